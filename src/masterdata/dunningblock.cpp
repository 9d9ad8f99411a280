/*
 * Reads and writes a customer's dunning block, which is simply whether MAHNSPERREKUNDE holds a row
 * for the customer.
 */
#include "masterdata/dunningblock.h"
#include "data/datamodule.h"

namespace velmo {

bool customerDunningBlocked(TdmAllData &data, int kundenNr)
{
    // No row gives an invalid scalar, which reads as not blocked.
    return data.db().scalar(QStringLiteral("SELECT KUNDENNR FROM MAHNSPERREKUNDE WHERE KUNDENNR = ?"), {kundenNr}).isValid();
}

void writeCustomerDunningBlock(TdmAllData &data, int kundenNr, bool blocked)
{
    // Writing the state already stored does nothing, so no duplicate row is inserted.
    if (blocked == customerDunningBlocked(data, kundenNr))
        return;
    if (blocked)
        data.db().execute(QStringLiteral("INSERT INTO MAHNSPERREKUNDE (KUNDENNR) VALUES (?)"), {kundenNr});
    else
        data.db().execute(QStringLiteral("DELETE FROM MAHNSPERREKUNDE WHERE KUNDENNR = ?"), {kundenNr});
}

}
