#pragma once
#include <QtGlobal>

namespace velmo {

class TdmAllData;
class Progress;

// The stock of every material that has goods movements, as rows of MATBESTAND under one session GUID:
// WEA (the sum of the movements), VERKAUF (quantity on invoices) and KULANZ (quantity on goodwill
// documents), each counting only documents created on or after the day of the material's first
// movement, as the stock of one material does. A material without movements gets no row.
class MaterialStockSnapshot
{
public:
    explicit MaterialStockSnapshot(TdmAllData &data) : m_data(data) {}

    // Replaces the rows of the GUID and commits; all or nothing. A database error goes on to the caller
    // (the lists must not print empty as if there were no stock).
    void make(qint64 guid, Progress *progress = nullptr);

private:
    TdmAllData &m_data;
};

}
