#pragma once
#include <QDate>
#include <QList>
#include <QString>

namespace velmo {

class TdmAllData;

// An alloy the assembled gold book holds.
struct GoldBookAlloy
{
    int satzNr = 0;
    QString nr;
    QString bezeichnung;
};

// The gold book: the movements of the alloys (materials of type "Legierung") in a period, gathered into
// GOLDBUCH under the session GUID: one consumption row per invoice and alloy (the negated quantity, at
// the invoice's creation date) and every goods receipt (its quantity, time and text). Both days of the
// period count whole.
class GoldBook
{
public:
    GoldBook(TdmAllData &data, qint64 guid) : m_data(data), m_guid(guid) {}

    // Replaces the rows of the GUID and commits; all or nothing. Returns the alloys found, by name.
    QList<GoldBookAlloy> assemble(const QDate &from, const QDate &to);
    QList<GoldBookAlloy> alloys();
    // Removes the rows of the GUID and commits (the window's rows are scratch).
    void clear();

    // What an alloy had before the day: its goods movements less its quantities on invoices created before
    // it; 0 without any.
    static double openingStock(TdmAllData &data, int satzNr, const QDate &day);

private:
    TdmAllData &m_data;
    qint64 m_guid;
};

}
