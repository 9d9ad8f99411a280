/*
 * Builds the batch list of one material from two grouped queries: the used quantities per batch
 * are read into a hash first, then each received batch takes its used total from that hash by its
 * trimmed batch number. open() and firstOpen() only filter the result of of(), so each call reads
 * the database afresh.
 */
#include "catalogue/materialbatches.h"
#include "data/fb/database.h"

#include <QHash>

namespace velmo {

namespace {

// Receipts grouped by batch give the first receipt date, the latest expiry date and the summed
// quantity; ORDER BY 2, 1 sorts by that first date, then by batch number.
const char *const kReceivedSql =
    "SELECT W.CHARGE, MIN(W.DATUM), MAX(W.VERFALLSDATUM), SUM(W.MENGE) FROM WARENEINAUSGANG W "
    "WHERE (W.ARTIKELSATZNR = ?) AND (W.CHARGE IS NOT NULL) AND (W.CHARGE <> '') "
    "GROUP BY W.CHARGE ORDER BY 2, 1";

// Invoices (credit notes with their negative quantities) and goodwill documents use a batch.
const char *const kUsedSql =
    "SELECT P.CHARGE, SUM(P.MENGE) FROM POSITIONEN P "
    "WHERE (P.BEBSATZNR = ?) AND (P.CHARGE IS NOT NULL) AND "
    "(EXISTS (SELECT 1 FROM RECHNUNG R WHERE R.NR = P.BELEGNR) OR "
    " EXISTS (SELECT 1 FROM KULANZ U WHERE U.NR = P.BELEGNR)) "
    "GROUP BY P.CHARGE";

}

QVariant batchOrNull(const QString &charge)
{
    const QString trimmed = charge.trimmed();
    // Input of only whitespace is stored as NULL, never as an empty string.
    return trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
}

QList<MaterialBatch> MaterialBatches::of(int satzNr)
{
    // Both queries are keyed by the trimmed batch number, so a position stored with extra spaces
    // still matches its receipt; a batch that was used but never received is not listed.
    QHash<QString, double> used;
    for (const fb::Row &row : m_db.query(QString::fromLatin1(kUsedSql), {satzNr}))
        used.insert(row.value(0).toString().trimmed(), row.value(1).toDouble());
    QList<MaterialBatch> batches;
    for (const fb::Row &row : m_db.query(QString::fromLatin1(kReceivedSql), {satzNr})) {
        MaterialBatch batch;
        batch.charge = row.value(0).toString().trimmed();
        batch.eingang = row.value(1).toDateTime();
        batch.verfallsDatum = row.value(2).toDate();
        batch.eingegangen = row.value(3).toDouble();
        batch.verbraucht = used.value(batch.charge);
        batches << batch;
    }
    return batches;
}

QList<MaterialBatch> MaterialBatches::open(int satzNr)
{
    QList<MaterialBatch> result;
    for (const MaterialBatch &batch : of(satzNr))
        if (batch.isOpen())
            result << batch;
    return result;
}

QString MaterialBatches::firstOpen(int satzNr)
{
    const QList<MaterialBatch> batches = open(satzNr);
    return batches.isEmpty() ? QString() : batches.first().charge;
}

}
