#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace velmo {

class TdmAllData;

// A material as the goods dialog offers it.
struct MaterialChoice
{
    QString nr;
    QString bezeichnung;
};

// One row of WARENEINAUSGANG: a quantity of a material received (positive) at a date and time, with a
// text, the supplier's batch number and the batch's expiry date. A movement is known by its material and its
// date and time.
struct GoodsMovement
{
    int artikelSatzNr = 0;  // the material's SATZNR; 0: no material
    QDateTime datum;
    double menge = 0;
    QString text;
    QString charge;         // the batch (Charge/LOT); empty: none recorded
    QDate verfallsDatum;    // invalid: no expiry date
};

// A material that has movements in the journal's filter.
struct JournalMaterial
{
    int satzNr = 0;
    QString nr;
    QString bezeichnung;
};

// What the goods journal lists: materials whose number lies between the bounds (an empty bound is
// open) and movements from the first day to the last day inclusive (a booking at 15:00 on the last day
// counts).
struct JournalFilter
{
    QString nrFrom;
    QString nrTo;
    QDate from;
    QDate to;
};

// Movements are kept to the second: the journal finds a movement again by its material and the time
// it has in the database.
QDateTime toTheSecond(const QDateTime &moment);

// The goods received into stock.
class GoodsMovements
{
public:
    explicit GoodsMovements(TdmAllData &data) : m_data(data) {}

    // Every material (catalogue group 1) by number.
    QList<MaterialChoice> materials();
    // The SATZNR of the item with exactly that number; 0 when there is none.
    int satzNrOf(const QString &nr);

    // Books a receipt (quantity above 0) or a withdrawal (below 0) of an existing material and commits;
    // no material or a quantity of 0 books nothing. True when it was booked.
    bool bookMovement(const GoodsMovement &movement);

    // The journal: materials (group 1) with movements in the filter, by number, and one material's
    // movements in the filter's days, by time.
    QList<JournalMaterial> journalMaterials(const JournalFilter &filter);
    QList<GoodsMovement> journalMovements(int satzNr, const JournalFilter &filter);
    // Deletes the movement (its material and its stored time) and commits; false when it was not there.
    bool remove(const GoodsMovement &movement);
    // Writes `changed` over the movement `before` (found by material and time) and commits; a quantity of
    // 0 or no material is refused (false, nothing changed).
    bool change(const GoodsMovement &before, const GoodsMovement &changed);

private:
    TdmAllData &m_data;
};

}
