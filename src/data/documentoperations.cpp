/*
 * Converts, copies, deletes and marks as printed the business documents (quotes, orders, invoices,
 * goodwill) in the shared database. Each change runs inside allOrNothing: a nested savepoint step,
 * committed through CommitChanges only when no outer step is still open, so a compound operation
 * commits once as a whole. New documents are made by INSERT … SELECT from the source header
 * through insertNumberedDocument, which lets the database give the number; the new number is then
 * found through the GUID written with the row. Positions are copied, negated where needed, and the
 * header totals are recomputed by the stored procedure for the type. State-guarded UPDATEs and
 * lock-conflict handling keep two workstations from converting the same invoice twice.
 */
#include "data/documentoperations.h"
#include "data/batchretention.h"
#include "common/messages.h"
#include "common/storerefusal.h"
#include "common/trace.h"
#include "data/chunkedin.h"
#include "data/datamodule.h"
#include "data/fb/savepointguard.h"

#include <QSet>

namespace velmo {

namespace {

// These header columns are copied unchanged when a quote or order is converted. The one list is
// used in both the INSERT column list and the SELECT, so every column must exist in the source
// table and in the target table.
const QString kCopiedHeaderColumns = QStringLiteral(
    "KUNDENNR, PREISLISTENNR, SKONTO, ISTSKONTOPROZENT, HINWEIS, PATIENTENNAME, PATIENTENNR, PATIENTENKASSE, "
    "PATIENTENZAHNFARBE1, PATIENTENZAHNFARBE2, PATIENTENZAHNFARBE3, PATIENTENARTIKULATORNR, "
    "PATIENTENARBEITSART, BILD, ISTPATIENTPRIVAT, KURZTEXT");

// Gives the name of the stored procedure that recomputes a header's totals from its positions, one
// for each of the four document types.
QString procedureOf(TBelegType type)
{
    switch (type) {
    case TBelegType::btRechnung: return QStringLiteral("SP_UPD_RECHNUNG_SUMMEN");
    case TBelegType::btAngebot: return QStringLiteral("SP_UPD_ANGEBOT_SUMMEN");
    case TBelegType::btAuftrag: return QStringLiteral("SP_UPD_AUFTRAG_SUMMEN");
    case TBelegType::btKulanz: return QStringLiteral("SP_UPD_KULANZ_SUMMEN");
    }
    return QString();
}

}

// Without a clock, the system date is used. The clock's date is what is written as CONVERTIERTAM,
// GEDRUCKTAM and the date checked for held batch records.
DocumentOperations::DocumentOperations(TdmAllData &data, int user, bool duplicateOnCreditNote, Clock today)
    : m_data(data), m_user(user), m_duplicateOnCreditNote(duplicateOnCreditNote),
      m_today(today ? std::move(today) : Clock([] { return QDate::currentDate(); }))
{
}

// One all-or-nothing step (a savepoint guard of its own, so it nests), committed afterwards unless the
// caller's own step is still open: then the caller commits the whole.
void DocumentOperations::allOrNothing(const std::function<void()> &work)
{
    fb::allOrNothing(m_data.db(), work);
    // Nested calls skip the commit. For example, inside Rechnung2Gutschrift's outer step, the
    // credit note and its copy are committed together once that step ends.
    if (!m_data.db().insideAllOrNothing())
        m_data.CommitChanges();
}

// The failure is traced with its context text and then rethrown unchanged, so callers still see
// the original exception.
void DocumentOperations::tracedAllOrNothing(const QString &what, const std::function<void()> &work)
{
    try {
        allOrNothing(work);
    } catch (const std::exception &e) {
        trace(what + QStringLiteral(" failed: ") + QString::fromUtf8(e.what()));
        throw;
    }
}

// An invoice counts as a credit note once CONVERTIERTAM is set. This happens both when an invoice
// is converted in place and when makeCreditNoteOf creates a credit note.
bool DocumentOperations::isCreditNote(const QString &invoiceNr)
{
    return !m_data.db().scalar(QStringLiteral("SELECT CONVERTIERTAM FROM RECHNUNG WHERE NR = ?"), {invoiceNr}).isNull();
}

// All invoices that carry the latest SRGEDRUCKTAMUM timestamp lose it together. They are the ones
// stamped by the last collective-invoice print, and afterwards they count as not issued again.
void DocumentOperations::undoLastCollectiveInvoice()
{
    allOrNothing([&] {
        m_data.db().execute(QStringLiteral("UPDATE RECHNUNG SET SRGEDRUCKTAMUM = NULL "
                                           "WHERE SRGEDRUCKTAMUM = (SELECT MAX (SRGEDRUCKTAMUM) FROM RECHNUNG)"));
    });
}

// The database gives the number, so the new number is looked up afterwards through the GUID. That
// GUID must be the same one passed in `params` to the INSERT.
QString DocumentOperations::insertCopy(const QString &insertSql, const QVariantList &params, qint64 guid, TBelegType type)
{
    m_data.insertNumberedDocument(insertSql, params);
    return m_data.GetBelegNrFromGuid(belegAttributes(type).TableName, guid);
}

// Copies every position of fromNr under toNr, keeping POSNR, prices, VAT rate and batch. The CAST
// gives the parameter in the select list a type.
void DocumentOperations::copyPositions(const QString &fromNr, const QString &toNr)
{
    m_data.db().execute(QStringLiteral(
        "INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, TECHNIKERNR, HINWEIS, EINZELPREIS, PREIS, "
        "ISTREKLAMIERT, STATUS, KOMBISATZNR, MWSTSATZ, CHARGE) "
        "SELECT CAST(? AS VARCHAR(20)), POSNR, BEBSATZNR, MENGE, TECHNIKERNR, HINWEIS, EINZELPREIS, PREIS, "
        "ISTREKLAMIERT, STATUS, KOMBISATZNR, MWSTSATZ, CHARGE FROM POSITIONEN WHERE (BELEGNR = ?)"),
        {toNr, fromNr});
}

// Applying it twice restores the original. For example, MENGE 2 with EINZELPREIS 15 and PREIS 30
// becomes -2, 15 and -30, and goes back to 2, 15 and 30.
void DocumentOperations::negatePositions(const QString &nr)
{
    // Every quantity and every line amount changes its sign (the unit price stays), so a credit note is the
    // exact negation of its invoice: unit price × quantity is still the line amount, the stock, the gold book
    // and the statistics count it back, and converting it back restores the invoice.
    m_data.db().execute(QStringLiteral("UPDATE POSITIONEN SET MENGE = -MENGE, PREIS = -PREIS WHERE (BELEGNR = ?)"), {nr});
}

// This must run after the positions change, because the procedure derives the header totals from
// the positions stored at that moment.
void DocumentOperations::updateTotalsByProcedure(TBelegType type, const QString &number)
{
    m_data.db().execute(QStringLiteral("EXECUTE PROCEDURE %1(?)").arg(procedureOf(type)), {number});
}

QString DocumentOperations::convertIntoNew(TBelegType from, TBelegType to, const QString &sourceNr)
{
    const TBelegAttributes &source = belegAttributes(from);
    const TBelegAttributes &target = belegAttributes(to);
    // An order records the quote in ANGEBOTSNR. An invoice records its source in AUFTRAGSNR, and
    // that includes a quote's number when Angebot2Rechnung converts a quote directly.
    const QString linkColumn = to == TBelegType::btAuftrag ? QStringLiteral("ANGEBOTSNR") : QStringLiteral("AUFTRAGSNR");
    QString newNr;
    allOrNothing([&] {
        const qint64 guid = m_data.GetBelegGUID();
        // The parameters, in order, are the source number for the link column, the user as
        // ANGELEGTVON, the new GUID, and the source number again in the WHERE clause.
        const QString sql = QStringLiteral("INSERT INTO %1 (%2, %3, ANGELEGTVON, GUID) "
                                           "SELECT %2, CAST(? AS VARCHAR(20)), CAST(? AS INTEGER), "
                                           "CAST(? AS BIGINT) FROM %4 WHERE (NR = ?)")
                                .arg(target.TableName, kCopiedHeaderColumns, linkColumn, source.TableName);
        newNr = insertCopy(sql, {sourceNr, m_user, guid, sourceNr}, guid, to);
        // If no number is found for the GUID, no positions are copied and no totals are computed.
        // The empty number goes back, and the wrappers then show no message.
        if (newNr.isEmpty())
            return;
        copyPositions(sourceNr, newNr);
        updateTotalsByProcedure(to, newNr);
    });
    return newNr;
}

// Angebot2Auftrag, Angebot2Rechnung and Auftrag2Rechnung are thin wrappers around convertIntoNew.
// They show a success message only for a non-empty number.
QString DocumentOperations::Angebot2Auftrag(const QString &quoteNr)
{
    const QString nr = convertIntoNew(TBelegType::btAngebot, TBelegType::btAuftrag, quoteNr);
    if (!nr.isEmpty())
        showInformation(QStringLiteral("Das Angebot \"%1\" wurde erfolgreich als Auftrag übernommen.\r\rAuftragsnummer: \"%2\"")
                            .arg(quoteNr, nr));
    return nr;
}

QString DocumentOperations::Angebot2Rechnung(const QString &quoteNr)
{
    const QString nr = convertIntoNew(TBelegType::btAngebot, TBelegType::btRechnung, quoteNr);
    if (!nr.isEmpty())
        showInformation(QStringLiteral("Das Angebot \"%1\" wurde erfolgreich als Rechnung übernommen.\r\rRechnungsnummer: \"%2\"")
                            .arg(quoteNr, nr));
    return nr;
}

QString DocumentOperations::Auftrag2Rechnung(const QString &orderNr)
{
    const QString nr = convertIntoNew(TBelegType::btAuftrag, TBelegType::btRechnung, orderNr);
    if (!nr.isEmpty())
        showInformation(QStringLiteral("Der Auftrag \"%1\" wurde erfolgreich als Rechnung übernommen.\r\rRechnungsnummer: \"%2\"")
                            .arg(orderNr, nr));
    return nr;
}

QString DocumentOperations::makeCreditNoteOf(const QString &invoiceNr)
{
    // Its own next invoice number; it names the invoice it corrects and keeps the invoice's billing numbers, so
    // that the dentist's software finds the case.
    const qint64 guid = m_data.GetBelegGUID();
    // This runs inside the caller's step. The parameters are the user as ANGELEGTVON, today as
    // CONVERTIERTAM (which marks the row as a credit note), the user as CONVERTIERTVON, and the
    // invoice number as AUFTRAGSNR. GUTSCHRIFTZU takes the invoice's own NR.
    const QString nr = insertCopy(QStringLiteral(
        "INSERT INTO RECHNUNG (KUNDENNR, PREISLISTENNR, ANGELEGTVON, CONVERTIERTAM, CONVERTIERTVON, "
        "AUFTRAGSNR, GUTSCHRIFTZU, ISTPATIENTPRIVAT, PATIENTENNAME, PATIENTENNR, PLANNR, ABRBEREICH, XMLLFDNR, "
        "LIEFERDATUM, KURZTEXT, GUID) "
        "SELECT KUNDENNR, PREISLISTENNR, CAST(? AS INTEGER), CAST(? AS DATE), CAST(? AS INTEGER), "
        "CAST(? AS VARCHAR(20)), NR, ISTPATIENTPRIVAT, PATIENTENNAME, PATIENTENNR, PLANNR, ABRBEREICH, XMLLFDNR, "
        "LIEFERDATUM, KURZTEXT, CAST(? AS BIGINT) "
        "FROM RECHNUNG WHERE (NR = ?)"),
        {m_user, m_today(), m_user, invoiceNr, guid, invoiceNr}, guid, TBelegType::btRechnung);
    // Only the new positions are negated, because negatePositions gets the new number, so the
    // issued invoice keeps its positions. The totals come last, after the negation.
    copyPositions(invoiceNr, nr);
    negatePositions(nr);
    updateTotalsByProcedure(TBelegType::btRechnung, nr);
    return nr;
}

// The copy is an ordinary invoice, because CONVERTIERTAM and CONVERTIERTVON are NULL. It has the
// same customer, price list and positions, and its AUFTRAGSNR names the invoice it was copied
// from.
QString DocumentOperations::makeCopyOf(const QString &invoiceNr)
{
    const qint64 guid = m_data.GetBelegGUID();
    const QString nr = insertCopy(QStringLiteral(
        "INSERT INTO RECHNUNG (KUNDENNR, PREISLISTENNR, ANGELEGTVON, CONVERTIERTAM, CONVERTIERTVON, "
        "AUFTRAGSNR, ISTPATIENTPRIVAT, PATIENTENNAME, KURZTEXT, GUID) "
        "SELECT KUNDENNR, PREISLISTENNR, CAST(? AS INTEGER), NULL, NULL, "
        "CAST(? AS VARCHAR(20)), ISTPATIENTPRIVAT, PATIENTENNAME, KURZTEXT, CAST(? AS BIGINT) "
        "FROM RECHNUNG WHERE (NR = ?)"),
        {m_user, invoiceNr, guid, invoiceNr}, guid, TBelegType::btRechnung);
    copyPositions(invoiceNr, nr);
    updateTotalsByProcedure(TBelegType::btRechnung, nr);
    return nr;
}

// An invoice is issued once it has been printed on its own (GEDRUCKTAM) or in a collective invoice
// (SRGEDRUCKTAMUM).
bool DocumentOperations::isIssued(const QString &invoiceNr)
{
    return m_data.db()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM RECHNUNG WHERE (NR = ?) AND "
                                      "(GEDRUCKTAM IS NOT NULL OR SRGEDRUCKTAMUM IS NOT NULL)"),
                       {invoiceNr})
               .toInt()
           > 0;
}

QString DocumentOperations::Rechnung2Gutschrift(const QString &invoiceNr)
{
    fb::Database &db = m_data.db();
    // The row columns are 0 SRGEDRUCKTAMUM, 1 CONVERTIERTAM, 2 GEDRUCKTAM, and 3 the number the
    // customer knows: SCHEINNR when it is set, otherwise NR.
    const QList<fb::Row> rows = db.query(
        QStringLiteral("SELECT SRGEDRUCKTAMUM, CONVERTIERTAM, GEDRUCKTAM, COALESCE(SCHEINNR, NR) FROM RECHNUNG WHERE NR = ?"),
        {invoiceNr});
    if (rows.isEmpty()) {
        showError(QStringLiteral("Rechnung nicht gefunden."));
        return QString();
    }
    const fb::Row &row = rows.first();
    if (!row.value(1).isNull()) {
        showError(QStringLiteral("Die Rechnung \"%1\" ist bereits eine Gutschrift.").arg(invoiceNr));
        return QString();
    }

    // Neither print date is set, so the invoice is converted in place and keeps its number. The
    // negated positions and the CONVERTIERTAM mark are written in one step.
    if (row.value(0).isNull() && row.value(2).isNull()) {
        // Never issued: the invoice itself becomes the credit note.
        bool converted = false;
        try {
            allOrNothing([&] {
                // The guard keeps a second workstation from turning the positions twice, or turning an invoice
                // that was printed meanwhile.
                converted = db.execute(QStringLiteral(
                                           "UPDATE RECHNUNG SET CONVERTIERTAM = ?, CONVERTIERTVON = ? "
                                           "WHERE (NR = ?) AND (CONVERTIERTAM IS NULL) AND (SRGEDRUCKTAMUM IS NULL) "
                                           "AND (GEDRUCKTAM IS NULL)"),
                                       {m_today(), m_user, invoiceNr}) == 1;
                if (!converted)
                    return;
                negatePositions(invoiceNr);
                updateTotalsByProcedure(TBelegType::btRechnung, invoiceNr);
            });
        } catch (const fb::Error &e) {
            // A lock held by another workstation is treated like a failed guard: converted stays
            // false and the message below is shown. Any other database error is passed on.
            if (!e.isLockConflict())
                throw;
        }
        if (!converted)
            showError(QStringLiteral("Die Rechnung \"%1\" wurde gerade an einem anderen Arbeitsplatz geändert "
                                     "und nicht konvertiert.").arg(invoiceNr));
        // Both outcomes of the in-place path return an empty string, whether the invoice was
        // converted or not.
        return QString();
    }

    // An issued invoice never changes: a credit note of its own refers to it.
    const QString printedNr = row.value(3).toString().trimmed();
    if (askConfirmation(QStringLiteral("Die Rechnung %1 wurde bereits ausgestellt und bleibt unverändert.\r\r"
                                       "Soll eine Gutschrift mit eigener Nummer zu dieser Rechnung erstellt werden?")
                            .arg(printedNr))
        != Answer::Yes)
        return QString();
    QString creditNote;
    QString copy;
    // One outer step covers both documents. If making the copy fails, the credit note is undone
    // too, and the single commit happens only at the end.
    allOrNothing([&] {
        creditNote = makeCreditNoteOf(invoiceNr);
        if (m_duplicateOnCreditNote)
            copy = makeCopyOf(invoiceNr);
    });
    // When a copy was made, its number is what is returned and announced. Otherwise the credit
    // note's number is.
    if (!copy.isEmpty()) {
        showInformation(QStringLiteral("Die Rechnung <%1> wurde in Gutschrift konvertiert und\ranschließend wurde eine Kopie mit der Nummer <%2> erstellt.")
                            .arg(invoiceNr, copy));
        return copy;
    }
    showInformation(QStringLiteral("Zur Rechnung %1 wurde die Gutschrift %2 erstellt.").arg(printedNr, creditNote));
    return creditNote;
}

// Only an in-place credit note can be turned back, that is, one with no GUTSCHRIFTZU that has not
// been printed. Rows 0 to 2 are SRGEDRUCKTAMUM, GEDRUCKTAM and GUTSCHRIFTZU.
QString DocumentOperations::Gutschrift2Rechnung(const QString &creditNoteNr)
{
    fb::Database &db = m_data.db();
    const QList<fb::Row> rows = db.query(
        QStringLiteral("SELECT SRGEDRUCKTAMUM, GEDRUCKTAM, GUTSCHRIFTZU FROM RECHNUNG WHERE NR = ?"), {creditNoteNr});
    if (rows.isEmpty()) {
        showError(QStringLiteral("Rechnung nicht gefunden."));
        return QString();
    }
    if (!rows.first().value(0).isNull()) {
        showError(QStringLiteral("Diese Rechnung wurde schon in einer Sammelrechnung gedruckt.\rDeshalb kann sie nicht konvertiert werden."));
        return QString();
    }
    if (!rows.first().value(1).isNull() || !rows.first().value(2).isNull()) {
        showError(QStringLiteral("Die Gutschrift \"%1\" wurde bereits ausgestellt oder bezieht sich auf eine eigene Rechnung.\r"
                                 "Deshalb kann sie nicht zurück konvertiert werden.").arg(creditNoteNr));
        return QString();
    }
    bool converted = false;
    try {
        allOrNothing([&] {
            // The WHERE clause repeats the checks made above. If another workstation changed the
            // row in between, the UPDATE matches 0 rows and nothing is negated.
            converted = db.execute(QStringLiteral(
                                       "UPDATE RECHNUNG SET CONVERTIERTAM = NULL, CONVERTIERTVON = NULL "
                                       "WHERE (NR = ?) AND (CONVERTIERTAM IS NOT NULL) AND (SRGEDRUCKTAMUM IS NULL) "
                                       "AND (GEDRUCKTAM IS NULL) AND (GUTSCHRIFTZU IS NULL)"),
                                   {creditNoteNr}) == 1;
            if (!converted)
                return;
            // Negating a second time restores the invoice's original signs, and the totals are
            // then recomputed from them.
            negatePositions(creditNoteNr);
            updateTotalsByProcedure(TBelegType::btRechnung, creditNoteNr);
        });
    } catch (const fb::Error &e) {
        if (!e.isLockConflict())
            throw;
    }
    if (!converted) {
        showError(QStringLiteral("Die Gutschrift \"%1\" wurde gerade an einem anderen Arbeitsplatz geändert "
                                 "und nicht konvertiert.").arg(creditNoteNr));
        return QString();
    }
    // On success the document keeps its number, so the same number is returned.
    return creditNoteNr;
}

// Makes a new invoice from customer, price list, private flag, short text and positions. No
// patient or billing data are copied.
QString DocumentOperations::Rechnung2Rechnung(const QString &invoiceNr)
{
    fb::Database &db = m_data.db();
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM RECHNUNG WHERE NR = ?"), {invoiceNr}).toInt() == 0) {
        showError(QStringLiteral("Rechnung nicht gefunden."));
        return QString();
    }
    QString nr;
    allOrNothing([&] {
        const qint64 guid = m_data.GetBelegGUID();
        nr = insertCopy(QStringLiteral(
                            "INSERT INTO RECHNUNG (KUNDENNR, PREISLISTENNR, ANGELEGTVON, ISTPATIENTPRIVAT, "
                            "KURZTEXT, GUID) SELECT KUNDENNR, PREISLISTENNR, CAST(? AS INTEGER), "
                            "ISTPATIENTPRIVAT, KURZTEXT, CAST(? AS BIGINT) FROM RECHNUNG WHERE (NR = ?)"),
                        {m_user, guid, invoiceNr}, guid, TBelegType::btRechnung);
        copyPositions(invoiceNr, nr);
        updateTotalsByProcedure(TBelegType::btRechnung, nr);
    });
    showInformation(QStringLiteral("Die Rechnung \"%1\" wurde erfolgreich als neue Rechnung übernommen.\r\rNeue Rechnungsnummer: \"%2\"")
                        .arg(invoiceNr, nr));
    return nr;
}

// Stores the user number as text in the USER_SESSION context variable VELMO_BENUTZERNR, where SQL
// later run on the same connection can read it with RDB$GET_CONTEXT. The deletions set it inside
// their step, before deleting.
void nameUserForDeletionLog(fb::Database &db, int userNr)
{
    db.scalar(QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', 'VELMO_BENUTZERNR', ?) FROM RDB$DATABASE"),
               {QString::number(userNr)});
}

// The numbers are queried in chunks. The result keeps the input order and drops duplicates: for
// example, [B, A, B] with A and B printed gives [B, A].
QStringList DocumentOperations::printedAmong(TBelegType type, const QStringList &numbers)
{
    const QString printed = type == TBelegType::btRechnung
                                ? QStringLiteral("(GEDRUCKTAM IS NOT NULL OR SRGEDRUCKTAMUM IS NOT NULL)")
                                : QStringLiteral("(GEDRUCKTAM IS NOT NULL)");
    QSet<QString> found;
    forEachChunk(numbers, [&](const QString &marks, const QVariantList &params) {
        for (const fb::Row &row : m_data.db().query(QStringLiteral("SELECT NR FROM %1 WHERE NR IN (%2) AND %3")
                                                        .arg(belegAttributes(type).TableName, marks, printed),
                                                    params))
            found << row.value(0).toString();
    });
    QStringList result;
    for (const QString &nr : numbers) {
        if (found.contains(nr) && !result.contains(nr))
            result << nr;
    }
    return result;
}

void DocumentOperations::DeleteBelege(TBelegType type, const QStringList &numbers)
{
    // The refusals are checked before any step starts. First a held batch record for these numbers
    // on today's date is looked for, then, for invoices only, booked payments.
    if (const std::optional<BatchRetention> held = heldBatchRecord(m_data.db(), type, numbers, m_today()))
        throw BatchRetentionRefusal(*held);
    const QString table = belegAttributes(type).TableName;
    if (type == TBelegType::btRechnung)
        refuseInvoicesWithPayments(numbers);
    allOrNothing([&] {
        nameUserForDeletionLog(m_data.db(), m_user);
        // Positions are deleted before their headers in each chunk. Because all chunks share one
        // step, a failure in a later chunk also undoes the earlier ones.
        forEachChunk(numbers, [&](const QString &marks, const QVariantList &params) {
            m_data.db().execute(QStringLiteral("DELETE FROM POSITIONEN WHERE BELEGNR IN (%1)").arg(marks), params);
            m_data.db().execute(QStringLiteral("DELETE FROM %1 WHERE NR IN (%2)").arg(table, marks), params);
        });
    });
}

// Collects invoice numbers that have ZAHLUNG rows and, if any are found, refuses the whole
// deletion. The message lists the numbers sorted, with a singular or plural text; for example,
// "R2, R7".
void DocumentOperations::refuseInvoicesWithPayments(const QStringList &numbers)
{
    QStringList paid;
    forEachChunk(numbers, [&](const QString &marks, const QVariantList &params) {
        for (const fb::Row &row : m_data.db().query(
                 QStringLiteral("SELECT DISTINCT RECHNUNGNR FROM ZAHLUNG WHERE RECHNUNGNR IN (%1)").arg(marks), params))
            paid << row.value(0).toString();
    });
    if (paid.isEmpty())
        return;
    paid.sort();
    throw StoreRefusal((paid.size() == 1
                           ? QStringLiteral("Die Rechnung %1 kann nicht gelöscht werden: zu ihr sind Zahlungen gebucht. "
                                            "Stellen Sie stattdessen eine Gutschrift aus.").arg(paid.first())
                           : QStringLiteral("Die Rechnungen %1 können nicht gelöscht werden: zu ihnen sind Zahlungen "
                                            "gebucht. Stellen Sie stattdessen Gutschriften aus.")
                                 .arg(paid.join(QStringLiteral(", "))))
                           .toStdString());
}

// Deletes every header of the type in the whole table that has no positions at all, not only the
// ones a window shows.
void DocumentOperations::deleteWithoutPositions(TBelegType type)
{
    // Invoices with payments stay, with or without positions.
    const QString paid = type == TBelegType::btRechnung
                             ? QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM ZAHLUNG Z WHERE Z.RECHNUNGNR = D.NR)")
                             : QString();
    allOrNothing([&] {
        nameUserForDeletionLog(m_data.db(), m_user);
        m_data.db().execute(QStringLiteral("DELETE FROM %1 D WHERE NOT EXISTS (SELECT 1 FROM POSITIONEN P WHERE P.BELEGNR = D.NR)%2")
                                .arg(belegAttributes(type).TableName, paid));
    });
}

void DocumentOperations::DelRechnungenOhnePos() { deleteWithoutPositions(TBelegType::btRechnung); }
void DocumentOperations::DelAuftraegeOhnePos() { deleteWithoutPositions(TBelegType::btAuftrag); }

void DocumentOperations::MarkMultipleBelegAsPrinted(TBelegType type, const QStringList &numbers)
{
    const QString table = belegAttributes(type).TableName;
    tracedAllOrNothing(QStringLiteral("Marking as printed"), [&] {
        forEachChunk(numbers, [&](const QString &marks, const QVariantList &params) {
            // Only documents that have not been printed yet get a date. Already printed ones keep
            // their first date and user. The parameters are today and the user, followed by the
            // chunk's numbers.
            m_data.db().execute(QStringLiteral("UPDATE %1 SET GEDRUCKTAM = ?, GEDRUCKTVON = ? "
                                               "WHERE (NR IN (%2)) AND (GEDRUCKTAM IS NULL)").arg(table, marks),
                                QVariantList{m_today(), m_user} + params);
        });
    });
}

void DocumentOperations::MarkMultipleBelegAsPrinted(TBelegType type, const NumberRange &range)
{
    const QString table = belegAttributes(type).TableName;
    tracedAllOrNothing(QStringLiteral("Marking as printed"), [&] {
        // Every number from range.from to range.to is included, both ends too, in the order the
        // database compares NR values.
        m_data.db().execute(QStringLiteral("UPDATE %1 SET GEDRUCKTAM = ?, GEDRUCKTVON = ? "
                                           "WHERE (NR >= ?) AND (NR <= ?) AND (GEDRUCKTAM IS NULL)").arg(table),
                            {m_today(), m_user, range.from, range.to});
    });
}

// This has no step of its own and commits nothing, so the caller commits. A failure is traced and
// rethrown.
void DocumentOperations::MarkSingleBelegAsPrinted(TBelegType type, const QString &number)
{
    try {
        m_data.db().execute(QStringLiteral("UPDATE %1 SET GEDRUCKTAM = ?, GEDRUCKTVON = ? "
                                           "WHERE (NR = ?) AND (GEDRUCKTAM IS NULL)").arg(belegAttributes(type).TableName),
                            {m_today(), m_user, number});
    } catch (const std::exception &e) {
        trace(QStringLiteral("Marking as printed failed: ") + QString::fromUtf8(e.what()));
        throw;
    }
}

void DocumentOperations::SetBelegSumme(TBelegType type, const QString &number)
{
    // The totals are recomputed as a step of their own, which is committed unless an outer step is
    // open.
    tracedAllOrNothing(QStringLiteral("Totals"), [&] { updateTotalsByProcedure(type, number); });
}

}
