#pragma once

namespace velmo {

class TdmAllData;

// "Keine Mahnungen": a customer that never gets a dunning letter (table MAHNSPERREKUNDE). Part of the
// customer's data; the dunning run reads it.
bool customerDunningBlocked(TdmAllData &data, int kundenNr);
// Sets or lifts the block in the open transaction; the caller commits.
void writeCustomerDunningBlock(TdmAllData &data, int kundenNr, bool blocked);

}
