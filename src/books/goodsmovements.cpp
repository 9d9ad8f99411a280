/*
 * Books, lists, changes and deletes the goods movements of materials in WARENEINAUSGANG. The rows
 * have no key of their own: a movement is found by its material and its time. For that reason
 * bookMovement and change store the time cut to the second, while remove and change match on the
 * time as it was read back. The journal's two queries share one filter, which journalConditions
 * turns into SQL pieces and bound values. Every write commits at once.
 */
#include "books/goodsmovements.h"
#include "catalogue/bebcatalogue.h"
#include "catalogue/materialbatches.h"
#include "data/datamodule.h"

#include <cmath>

namespace velmo {

namespace {

// The filter's conditions from fixed pieces; the values are bound in the same order.
struct Conditions
{
    QString sql;
    QVariantList values;
};

// Only fixed text enters the SQL, and each "?" gets its value in the order the values are
// appended. With bounds "100" and "199" and no days, there are three conditions, bound to the
// group, "100" and "199". The number bounds compare as text.
Conditions journalConditions(const JournalFilter &filter)
{
    Conditions c;
    c.sql = QStringLiteral("(B.GRPNR = ?)");
    c.values << kBebMaterialGroup;
    if (!filter.nrFrom.trimmed().isEmpty()) {
        c.sql += QStringLiteral(" AND (B.NR >= CAST(? AS VARCHAR(10)))");
        c.values << filter.nrFrom.trimmed();
    }
    if (!filter.nrTo.trimmed().isEmpty()) {
        c.sql += QStringLiteral(" AND (B.NR <= CAST(? AS VARCHAR(10)))");
        c.values << filter.nrTo.trimmed();
    }
    if (filter.from.isValid()) {
        c.sql += QStringLiteral(" AND (W.DATUM >= ?)");
        c.values << QDateTime(filter.from, QTime(0, 0));
    }
    if (filter.to.isValid()) {
        c.sql += QStringLiteral(" AND (W.DATUM < ?)");
        // The midnight after the last day is excluded, so the whole last day counts.
        c.values << QDateTime(filter.to.addDays(1), QTime(0, 0));
    }
    return c;
}

// An invalid date is stored as NULL.
QVariant dateOrNull(const QDate &date) { return date.isValid() ? QVariant(date) : QVariant(); }

}

QDateTime toTheSecond(const QDateTime &moment)
{
    // An invalid moment comes back unchanged.
    if (!moment.isValid())
        return moment;
    QTime time = moment.time();
    // Milliseconds are dropped, so the stored time is the one the journal later reads back and
    // matches on.
    return QDateTime(moment.date(), QTime(time.hour(), time.minute(), time.second()));
}

QList<MaterialChoice> GoodsMovements::materials()
{
    QList<MaterialChoice> materials;
    for (const fb::Row &row : m_data.db().query(
             QStringLiteral("SELECT NR,BEZEICHNUNG FROM BEB WHERE GRPNR = ? ORDER BY NR"), {kBebMaterialGroup}))
        materials << MaterialChoice{row[0].toString(), row[1].toString()};
    return materials;
}

int GoodsMovements::satzNrOf(const QString &nr)
{
    // An empty number gives 0 without asking the database.
    if (nr.isEmpty())
        return 0;
    return m_data.db().scalar(QStringLiteral("SELECT SATZNR FROM BEB WHERE NR = CAST(? AS VARCHAR(100))"), {nr}).toInt();
}

// Quantities that are NaN or infinite are refused as well as 0 and a missing material.
bool GoodsMovements::bookMovement(const GoodsMovement &movement)
{
    // A positive quantity is a receipt, a negative one a withdrawal (stock counts both).
    if (movement.artikelSatzNr <= 0 || movement.menge == 0 || !std::isfinite(movement.menge))
        return false;
    m_data.db().execute(
        QStringLiteral("INSERT INTO WARENEINAUSGANG (ARTIKELSATZNR,DATUM,MENGE,TEXT,CHARGE,VERFALLSDATUM) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {movement.artikelSatzNr, toTheSecond(movement.datum), movement.menge, movement.text,
         batchOrNull(movement.charge), dateOrNull(movement.verfallsDatum)});
    m_data.CommitChanges();
    return true;
}

QList<JournalMaterial> GoodsMovements::journalMaterials(const JournalFilter &filter)
{
    const Conditions c = journalConditions(filter);
    QList<JournalMaterial> materials;
    for (const fb::Row &row : m_data.db().query(
             QStringLiteral("SELECT DISTINCT W.ARTIKELSATZNR, B.NR, B.BEZEICHNUNG FROM WARENEINAUSGANG W "
                            "JOIN BEB B ON W.ARTIKELSATZNR = B.SATZNR WHERE ")
                 + c.sql + QStringLiteral(" ORDER BY B.NR"),
             c.values))
        materials << JournalMaterial{row[0].toInt(), row[1].toString(), row[2].toString()};
    return materials;
}

QList<GoodsMovement> GoodsMovements::journalMovements(int satzNr, const JournalFilter &filter)
{
    Conditions c = journalConditions(filter);
    // The movement query's own "(W.ARTIKELSATZNR = ?)" comes before the filter's text, so its
    // value must be bound first.
    c.values.prepend(satzNr);
    QList<GoodsMovement> movements;
    for (const fb::Row &row : m_data.db().query(
             QStringLiteral("SELECT W.ARTIKELSATZNR, W.DATUM, W.MENGE, W.TEXT, W.CHARGE, W.VERFALLSDATUM FROM WARENEINAUSGANG W "
                            "JOIN BEB B ON W.ARTIKELSATZNR = B.SATZNR WHERE (W.ARTIKELSATZNR = ?) AND ")
                 + c.sql + QStringLiteral(" ORDER BY W.DATUM"),
             c.values))
        movements << GoodsMovement{row[0].toInt(), row[1].toDateTime(), row[2].toDouble(), row[3].toString(),
                                   row[4].toString().trimmed(), row[5].toDate()};
    return movements;
}

bool GoodsMovements::remove(const GoodsMovement &movement)
{
    // Every row with that material and exactly that time is deleted; the count tells whether any
    // was there.
    const int deleted = m_data.db().execute(
        QStringLiteral("DELETE FROM WARENEINAUSGANG WHERE (ARTIKELSATZNR = ?) AND (DATUM = ?)"),
        {movement.artikelSatzNr, movement.datum});
    m_data.CommitChanges();
    return deleted > 0;
}

bool GoodsMovements::change(const GoodsMovement &before, const GoodsMovement &changed)
{
    if (changed.artikelSatzNr <= 0 || changed.menge == 0)
        return false;
    // The old time is bound as read from the database, and only the new time is cut to the second.
    // Unlike bookMovement, the check above tests only for quantity 0 and no material.
    const int updated = m_data.db().execute(
        QStringLiteral("UPDATE WARENEINAUSGANG SET ARTIKELSATZNR = ?, DATUM = ?, MENGE = ?, TEXT = ?, CHARGE = ?, "
                       "VERFALLSDATUM = ? WHERE (ARTIKELSATZNR = ?) AND (DATUM = ?)"),
        {changed.artikelSatzNr, toTheSecond(changed.datum), changed.menge, changed.text, batchOrNull(changed.charge),
         dateOrNull(changed.verfallsDatum), before.artikelSatzNr, before.datum});
    m_data.CommitChanges();
    return updated > 0;
}

}
