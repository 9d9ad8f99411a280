/*
 * Fills the scratch table GOLDBUCH, under one GUID, with the alloy movements of a period and reads
 * back which alloys it now holds. openingStock works directly on the source tables and gives an
 * alloy's stock before a day. assemble must run before alloys finds anything, and clear removes
 * the rows again. Each of the three writes commits on its own.
 */
#include "books/goldbook.h"
#include "data/datamodule.h"
#include "data/fb/savepointguard.h"

#include <QDateTime>

namespace velmo {

namespace {

// Yields one row per invoice and alloy (group 1, type 0): the alloy's positions on that invoice
// are summed and negated, and the row is dated by the invoice's creation time. Positions are
// joined to their invoice through BELEGNR.
const char *const kConsumption =
    "INSERT INTO GOLDBUCH (GUID, DATUM, BEBSATZNR, RECHNUNGSNR, KUNDENNR, PATIENT, MENGE) "
    "SELECT CAST(? AS INTEGER), R.ANGELEGTAM, P.BEBSATZNR, R.NR, R.KUNDENNR, R.PATIENTENNAME, -SUM(P.MENGE) "
    "FROM POSITIONEN P JOIN BEB B ON P.BEBSATZNR = B.SATZNR JOIN RECHNUNG R ON P.BELEGNR = R.NR "
    "WHERE (B.GRPNR = 1) AND (B.MATTYP = 0) AND (R.ANGELEGTAM >= ?) AND (R.ANGELEGTAM < ?) "
    "GROUP BY R.ANGELEGTAM, P.BEBSATZNR, R.NR, R.KUNDENNR, R.PATIENTENNAME";

// Copies every goods movement of an alloy in the period with its own time, quantity and text.
const char *const kReceipts =
    "INSERT INTO GOLDBUCH (GUID, DATUM, BEBSATZNR, MENGE, TEXT) "
    "SELECT CAST(? AS INTEGER), W.DATUM, W.ARTIKELSATZNR, W.MENGE, W.TEXT "
    "FROM WARENEINAUSGANG W JOIN BEB B ON W.ARTIKELSATZNR = B.SATZNR "
    "WHERE (B.GRPNR = 1) AND (B.MATTYP = 0) AND (W.DATUM >= ?) AND (W.DATUM < ?)";

}

QList<GoldBookAlloy> GoldBook::assemble(const QDate &from, const QDate &to)
{
    fb::Database &db = m_data.db();
    const QDateTime start(from, QTime(0, 0));
    // The end is the midnight after the last day and is excluded, so a receipt at 15:00 on the
    // last day still counts.
    const QDateTime end(to.addDays(1), QTime(0, 0));
    // The delete and both inserts stand or fall together, so a failing insert leaves the GUID's
    // earlier rows as they were.
    fb::allOrNothing(db, [&] {
        db.execute(QStringLiteral("DELETE FROM GOLDBUCH WHERE (GUID = ?)"), {m_guid});
        db.execute(QString::fromLatin1(kConsumption), {m_guid, from, to.addDays(1)});
        db.execute(QString::fromLatin1(kReceipts), {m_guid, start, end});
    });
    m_data.CommitChanges();
    // Reads back after the commit, so the list shows exactly what was stored.
    return alloys();
}

QList<GoldBookAlloy> GoldBook::alloys()
{
    QList<GoldBookAlloy> found;
    for (const fb::Row &row : m_data.db().query(
             QStringLiteral("SELECT DISTINCT G.BEBSATZNR, B.NR, B.BEZEICHNUNG FROM GOLDBUCH G "
                            "JOIN BEB B ON G.BEBSATZNR = B.SATZNR WHERE (G.GUID = ?) ORDER BY B.BEZEICHNUNG, B.NR"),
             {m_guid}))
        found << GoldBookAlloy{row[0].toInt(), row[1].toString(), row[2].toString()};
    return found;
}

void GoldBook::clear()
{
    m_data.db().execute(QStringLiteral("DELETE FROM GOLDBUCH WHERE (GUID = ?)"), {m_guid});
    m_data.CommitChanges();
}

double GoldBook::openingStock(TdmAllData &data, int satzNr, const QDate &day)
{
    fb::Database &db = data.db();
    const double received = db.scalar(QStringLiteral("SELECT SUM(W.MENGE) FROM WARENEINAUSGANG W "
                                                     "WHERE (W.ARTIKELSATZNR = ?) AND (W.DATUM < ?)"),
                                      {satzNr, QDateTime(day, QTime(0, 0))})
                                .toDouble();
    // Invoiced quantities count as used whatever their sign, so the result is receipts less usage:
    // 100 received and 30 invoiced give 70.
    const double used = db.scalar(QStringLiteral("SELECT SUM(P.MENGE) FROM POSITIONEN P JOIN RECHNUNG R ON P.BELEGNR = R.NR "
                                                 "WHERE (P.BEBSATZNR = ?) AND (R.ANGELEGTAM < ?)"),
                                  {satzNr, day})
                            .toDouble();
    return received - used;
}

}
