/*
 * Deletes catalogue items and every row that refers to them. deleteService, deleteAllServices and
 * cleanUp each open a savepoint guard, delete rows, run the shared clean-ups (documents without
 * positions, then prices and bundle lines of vanished items), release the guard, commit and only
 * then retire the files of deleted invoices. deleteItemsOfGroup runs the same steps without a
 * guard, a commit or a progress bar, inside its caller's transaction. Bulk deletions go through
 * forEachChunk, so no statement's IN list is longer than kChunkSize placeholders.
 */
#include "catalogue/bebdeletion.h"
#include "exchange/xmlinvoiceexport.h"
#include "catalogue/bebcatalogue.h"
#include "common/progress.h"
#include "data/datamodule.h"
#include "data/documentoperations.h"
#include "data/fb/savepointguard.h"
#include "data/identifiers.h"

#include <stdexcept>

namespace velmo {

namespace {

// Firebird takes at most 1500 values in an IN list; smaller chunks keep the statements short.
constexpr qsizetype kChunkSize = 500;

// Calls `work` with the statement for each chunk of the values: `sql` with its "%1" replaced by as many
// places as the chunk has values.
template <class Work>
void forEachChunk(const QString &sql, const QVariantList &values, Work work)
{
    // Example: 1200 values give starts 0, 500 and 1000, so three statements with 500, 500 and 200
    // places. mid() clamps the last chunk. An empty list runs no statement at all.
    for (qsizetype start = 0; start < values.size(); start += kChunkSize) {
        const QVariantList chunk = values.mid(start, kChunkSize);
        // For a chunk of 3 values, "%1" becomes "?,?,?", and the chunk's values are bound to those
        // places in order.
        work(sql.arg(QStringList(chunk.size(), QStringLiteral("?")).join(QLatin1Char(','))), chunk);
    }
}

// Runs one statement for each chunk. With an empty list it runs nothing.
void executeForChunks(fb::Database &db, const QString &sql, const QVariantList &values)
{
    forEachChunk(sql, values, [&](const QString &statement, const QVariantList &chunk) { db.execute(statement, chunk); });
}

}

// Names at most ten numbers. With 12 used items, the message lists the first 10 joined by ", " and
// then appends ", …".
QString groupInUseMessage(const QStringList &usedItemNumbers)
{
    constexpr qsizetype kNamed = 10;
    QString numbers = usedItemNumbers.mid(0, kNamed).join(QStringLiteral(", "));
    if (usedItemNumbers.size() > kNamed)
        numbers += QStringLiteral(", …");
    return QStringLiteral("Die Abteilung kann nicht gelöscht werden:\rIhre BEB-Positionen %1 werden in den Belegen "
                          "benutzt.")
        .arg(numbers);
}

// Any count above zero from BebCatalogue::GetBEBCountInPos counts as use.
bool BebDeletion::isUsedInDocuments(int satzNr) { return BebCatalogue(m_data).GetBEBCountInPos(satzNr) > 0; }

// An empty list means no position uses any item of the group, so the group may go.
QStringList BebDeletion::groupItemsUsedInDocuments(int grpNr)
{
    QStringList numbers;
    const QList<fb::Row> rows = m_data.db().query(
        QStringLiteral("SELECT B.NR FROM BEB B WHERE B.GRPNR = ? "
                       "AND EXISTS (SELECT 1 FROM POSITIONEN P WHERE P.BEBSATZNR = B.SATZNR) ORDER BY B.NR"),
        {grpNr});
    for (const fb::Row &row : rows)
        numbers << row[0].toString();
    return numbers;
}

void BebDeletion::deleteItemRows(int satzNr, Progress &progress)
{
    fb::Database &db = m_data.db();
    // Every row that names the item by BEBSATZNR goes before the BEB row itself. There are six
    // statements, each followed by one progress step.
    for (const char *sql : {"DELETE FROM POSITIONEN WHERE BEBSATZNR = ?", "DELETE FROM PREISE WHERE BEBSATZNR = ?",
                            "DELETE FROM JPOSITIONEN WHERE BEBSATZNR = ?", "DELETE FROM BEBKOMBI WHERE BEBSATZNR = ?",
                            "DELETE FROM BEBKNKOMBI WHERE BEBSATZNR = ?", "DELETE FROM BEB WHERE SATZNR = ?"}) {
        db.execute(QLatin1String(sql), {satzNr});
        progress.step();
    }
}

void BebDeletion::deleteService(int satzNr, Progress &progress)
{
    // The savepoint covers every step below. release() is reached only when all of them succeed,
    // which is what makes the deletion all or nothing.
    fb::SavepointGuard guard(m_data.db());
    // 13 steps = 6 from deleteItemRows + 4 from deleteEmptyDocuments + 3 from
    // deleteLeftoversOfVanishedItems.
    progress.setMaximum(kServiceSteps);
    deleteItemRows(satzNr, progress);
    deleteEmptyDocuments(progress);
    deleteLeftoversOfVanishedItems(progress);
    guard.release();
    m_data.CommitChanges();
    // Runs only after the commit, so a deletion that failed and was undone never reaches it.
    XmlInvoiceExport(m_data).retireFilesOfDeletedInvoices();
}

void BebDeletion::deleteItemsOfGroup(int grpNr)
{
    // The check runs before any deletion, so a refusal leaves the database untouched.
    if (const QStringList used = groupItemsUsedInDocuments(grpNr); !used.isEmpty())
        throw std::runtime_error(groupInUseMessage(used).toStdString());
    NoProgress quiet;
    // Because of the check above, these items have no positions, so the POSITIONEN delete in
    // deleteItemRows removes nothing here.
    for (const fb::Row &row : m_data.db().query(QStringLiteral("SELECT SATZNR FROM BEB WHERE GRPNR = ?"), {grpNr}))
        deleteItemRows(row[0].toInt(), quiet);
    deleteEmptyDocuments(quiet);
    deleteLeftoversOfVanishedItems(quiet);
}

void BebDeletion::deleteAllServices(Progress &progress)
{
    fb::Database &db = m_data.db();
    fb::SavepointGuard guard(db);
    // The 10 steps are the query, the positions, 4 document types, the items and 3 clean-ups. When
    // no service exists, only the first step is taken, yet the commit still runs.
    progress.setMaximum(kAllServicesSteps);
    QVariantList services;
    // The join keeps only items whose group row exists in BEBGRP and is not the material group.
    for (const fb::Row &row : db.query(QStringLiteral("SELECT BEB.SATZNR FROM BEB, BEBGRP "
                                                      "WHERE (BEB.GRPNR = BEBGRP.NR) AND (BEBGRP.NR <> ?)"),
                                       {kBebMaterialGroup}))
        services << row[0];
    progress.step();
    if (!services.isEmpty()) {
        // These documents must be collected before their positions are deleted, because afterwards
        // nothing links them to the items.
        const QStringList touched = documentsUsing(services);
        executeForChunks(db, QStringLiteral("DELETE FROM POSITIONEN WHERE BEBSATZNR IN (%1)"), services);
        // Totals are recomputed before empty documents are removed. Documents left with no
        // position are then deleted by the next call.
        updateTotals(touched);
        progress.step();
        deleteEmptyDocuments(progress);
        // The item rows go only after every position that named them.
        executeForChunks(db, QStringLiteral("DELETE FROM BEB WHERE SATZNR IN (%1)"), services);
        progress.step();
        deleteLeftoversOfVanishedItems(progress);
    }
    guard.release();
    m_data.CommitChanges();
    XmlInvoiceExport(m_data).retireFilesOfDeletedInvoices();
}

// The documents that have positions of these items.
QStringList BebDeletion::documentsUsing(const QVariantList &items)
{
    QStringList numbers;
    forEachChunk(QStringLiteral("SELECT DISTINCT BELEGNR FROM POSITIONEN WHERE BEBSATZNR IN (%1)"), items,
                 [&](const QString &statement, const QVariantList &chunk) {
                     for (const fb::Row &row : m_data.db().query(statement, chunk))
                         numbers << row[0].toString();
                 });
    // DISTINCT applies within a single chunk, so a document with positions in two chunks would
    // otherwise be listed twice.
    numbers.removeDuplicates();
    return numbers;
}

// Documents that lost positions but keep others must not show the old totals.
void BebDeletion::updateTotals(const QStringList &documents)
{
    DocumentOperations operations(m_data, m_data.values().userNr, false);
    for (const QString &nr : documents) {
        TBelegType type;
        // A number whose document type belegTypeOfNumber cannot determine is skipped, and its
        // totals stay as they are.
        if (belegTypeOfNumber(nr, &type))
            operations.updateTotalsByProcedure(type, nr);
    }
}

void BebDeletion::deleteRow(int satzNr, const QString &nr)
{
    fb::Database &db = m_data.db();
    // Unlike deleteService, this touches no positions and no documents. It has its own savepoint
    // and commit.
    fb::SavepointGuard guard(db);
    // Bundle lines are matched by the item's number (BEBNR), not by SATZNR.
    db.execute(QStringLiteral("DELETE FROM JPOSITIONEN WHERE BEBNR = ?"), {nr});
    db.execute(QStringLiteral("DELETE FROM PREISE WHERE BEBSATZNR = ?"), {satzNr});
    db.execute(QStringLiteral("DELETE FROM BEB WHERE SATZNR = ?"), {satzNr});
    guard.release();
    m_data.CommitChanges();
}

void BebDeletion::cleanUp(Progress &progress)
{
    // Same savepoint, commit and file-retiring order as deleteService, without any item deletion.
    fb::SavepointGuard guard(m_data.db());
    deleteEmptyDocuments(progress);
    deleteLeftoversOfVanishedItems(progress);
    guard.release();
    m_data.CommitChanges();
    XmlInvoiceExport(m_data).retireFilesOfDeletedInvoices();
}

// The one routine that deletes documents without positions: inside this deletion's step it is a part of it,
// and it names the user for the log of deleted printed invoices.
void BebDeletion::deleteEmptyDocuments(Progress &progress)
{
    DocumentOperations operations(m_data, m_data.values().userNr, false);
    // One progress step per document type, four steps in all.
    for (TBelegType type : {TBelegType::btRechnung, TBelegType::btAuftrag, TBelegType::btAngebot, TBelegType::btKulanz}) {
        operations.deleteWithoutPositions(type);
        progress.step();
    }
}

void BebDeletion::deleteLeftoversOfVanishedItems(Progress &progress)
{
    BebCatalogue catalogue(m_data);
    // The order matters: bundle lines of vanished items are removed before bundles without lines,
    // so bundles that the second call empties are removed by the third.
    catalogue.DelBEBFromPreise();
    progress.step();
    catalogue.DelBEBFromJumboPos();
    progress.step();
    catalogue.DelJumbosOhnePos();
    progress.step();
}

}
