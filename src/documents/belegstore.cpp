/*
 * Loads and stores the headers of one document type in the table that belegAttributes names for
 * it, binding the editor's fields as parameters in the fixed column order of kHeaderColumns, with
 * the invoice columns appended for invoices. save() works on a copy inside one savepoint. It draws
 * a voucher number if one is due, inserts or updates the header, stores the positions, recomputes
 * the totals by procedure and reads back stamps and version. Only then does it commit and hand the
 * copy back to the caller. Updates match NR, GUID and the record version, so a row changed or
 * deleted elsewhere raises DocumentChangedElsewhere instead of being overwritten.
 */
#include "documents/belegstore.h"

#include "data/datamodule.h"
#include "data/documentoperations.h"
#include "data/fb/database.h"
#include "data/fb/savepointguard.h"
#include "documents/position.h"
#include "documents/positionstore.h"
#include "exchange/xmlinvoiceexport.h"

#include <stdexcept>

namespace velmo {

namespace {

// The header columns the editor writes, in the order of headerValues().
const QStringList kHeaderColumns = {
    QStringLiteral("KUNDENNR"), QStringLiteral("PREISLISTENNR"), QStringLiteral("PATIENTENNAME"),
    QStringLiteral("PATIENTENNR"), QStringLiteral("PLANNR"), QStringLiteral("PATIENTENARTIKULATORNR"),
    QStringLiteral("PATIENTENKASSE"), QStringLiteral("PATIENTENZAHNFARBE1"), QStringLiteral("PATIENTENZAHNFARBE2"),
    QStringLiteral("PATIENTENZAHNFARBE3"), QStringLiteral("PATIENTENARBEITSART"), QStringLiteral("PATIENTENANTEIL"),
    QStringLiteral("SKONTO"), QStringLiteral("ISTSKONTOPROZENT"), QStringLiteral("ISTPATIENTPRIVAT"),
    QStringLiteral("HINWEIS"), QStringLiteral("KURZTEXT"), QStringLiteral("SCHEINNR"), QStringLiteral("SCHEINDATUM"),
    QStringLiteral("BILD")};
// Only invoices have them.
const QStringList kInvoiceColumns = {QStringLiteral("ABRBEREICH"), QStringLiteral("XMLLFDNR"), QStringLiteral("LIEFERDATUM")};

// Empty text is written as null, so a cleared field leaves the column null rather than an empty
// string.
QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// 0 means nothing chosen for the list numbers, so it is written as null: kundenNr 0 gives NULL, 7
// gives 7.
QVariant numberOrNull(int nr)
{
    return nr != 0 ? QVariant(nr) : QVariant();
}

// Only text that parses as a whole number after trimming is written: " 12 " gives 12, while "" or
// "12a" give null.
QVariant wholeNumberOrNull(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? QVariant(value) : QVariant();
}

// Columns that only some document tables have are read through this, so a row without the column
// yields empty text instead of indexing a column that is not there.
QString text(const fb::Row &row, const QString &column)
{
    return row.indexOf(column) >= 0 ? row[column].toString() : QString();
}

}

// The message names the document and says whether it was deleted ("gelöscht") or changed
// ("geändert"); the other fields are kept for the caller to show.
DocumentChangedElsewhere::DocumentChangedElsewhere(const QString &nr, bool deleted, const QString &changedBy,
                                                   const QDate &changedOn)
    : std::runtime_error(QStringLiteral("Der Beleg %1 wurde inzwischen an einem anderen Arbeitsplatz %2.")
                             .arg(nr, deleted ? QStringLiteral("gelöscht") : QStringLiteral("geändert"))
                             .toStdString()),
      nr(nr), deleted(deleted), changedBy(changedBy), changedOn(changedOn)
{
}

BelegStore::BelegStore(TdmAllData &data, TBelegType type, int userNr)
    : m_data(data), m_type(type), m_userNr(userNr)
{
}

// The values must line up one for one with columnsOf(m_type): a new column goes into
// kHeaderColumns and here at the same position. istSkontoProzent has three states (unset is null,
// true is "T", false is "F"). SCHEINDATUM is written only when there is a voucher number and a
// valid date.
QVariantList BelegStore::headerValues(const TBelegHeader &h) const
{
    QVariantList values = {
        numberOrNull(h.kundenNr), numberOrNull(h.preislistenNr), textOrNull(h.patientenName),
        textOrNull(h.patientenNr), textOrNull(h.planNr), textOrNull(h.patientenArtikulatorNr),
        numberOrNull(h.patientenKasse), numberOrNull(h.zahnfarbe[0]), numberOrNull(h.zahnfarbe[1]),
        numberOrNull(h.zahnfarbe[2]), numberOrNull(h.arbeitsart), h.patientenAnteil, h.skonto,
        h.istSkontoProzent ? QVariant(*h.istSkontoProzent ? QStringLiteral("T") : QStringLiteral("F")) : QVariant(),
        h.istPatientPrivat ? QStringLiteral("T") : QStringLiteral("F"), textOrNull(h.hinweis), textOrNull(h.kurzText),
        textOrNull(h.scheinNr), h.scheinNr.isEmpty() || !h.scheinDatum.isValid() ? QVariant() : QVariant(h.scheinDatum),
        h.bild.isEmpty() ? QVariant() : QVariant(h.bild)};
    // Appended in the order of kInvoiceColumns, which columnsOf() also appends after the header
    // columns.
    if (m_type == TBelegType::btRechnung)
        values << textOrNull(h.abrBereich) << wholeNumberOrNull(h.xmlLfdNr)
               << (h.lieferDatum.isValid() ? QVariant(h.lieferDatum) : QVariant());
    return values;
}

static QStringList columnsOf(TBelegType type)
{
    QStringList columns = kHeaderColumns;
    if (type == TBelegType::btRechnung)
        columns << kInvoiceColumns;
    return columns;
}

// The creation date is left to the database: it dates the number and ANGELEGTAM by its own clock.
QString BelegStore::insertHeader(const TBelegHeader &header, qint64 guid)
{
    const QString table = belegAttributes(m_type).TableName;
    // ANGELEGTVON and GUID follow the header columns, matching the m_userNr and guid appended to
    // the values below; the sql gets one "?" per column.
    const QStringList columns = columnsOf(m_type) << QStringLiteral("ANGELEGTVON") << QStringLiteral("GUID");
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    m_data.insertNumberedDocument(sql, headerValues(header) << m_userNr << guid);
    // The insert does not return the new number, so it is looked up by the GUID just written; an
    // empty result throws, so save() never commits a document without a number.
    const QString nr = m_data.GetBelegNrFromGuid(table, guid);
    if (nr.isEmpty())
        throw std::runtime_error("Die neue Belegnummer wurde nicht gefunden.");
    return nr;
}

// Only the row as it was read is updated: a row another workstation stored in between has a newer
// version and is left alone.
void BelegStore::updateHeader(const TBelegHeader &header, qint64 guid)
{
    const QString table = belegAttributes(m_type).TableName;
    // GEAENDERTVON is bound to m_userNr, and GEAENDERTAM is set by the server's CURRENT_DATE
    // rather than a client date.
    const QStringList columns = columnsOf(m_type) << QStringLiteral("GEAENDERTVON");
    QStringList assignments;
    for (const QString &column : columns)
        assignments << column + QStringLiteral(" = ?");
    assignments << QStringLiteral("GEAENDERTAM = CURRENT_DATE");
    QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE (NR = ?) AND (GUID = ?)")
                      .arg(table, assignments.join(QStringLiteral(", ")));
    // Parameter order: header values, the user for GEAENDERTVON, then NR and GUID for the WHERE
    // clause, and finally the version if it is checked.
    QVariantList values = headerValues(header) << m_userNr << header.nr << guid;
    // Version 0 means the header was never read back, so only NR and GUID have to match.
    if (header.version != 0) {
        sql += QStringLiteral(" AND (RDB$RECORD_VERSION = ?)");
        values << header.version;
    }
    // Anything other than exactly one updated row means the row was changed or deleted since it
    // was read.
    if (m_data.db().execute(sql, values) != 1)
        throwChangedElsewhere(header.nr);
}

void BelegStore::throwChangedElsewhere(const QString &nr)
{
    // No row left means the document was deleted; otherwise the last editor's short name comes
    // from BENUTZER together with the change date.
    const QList<fb::Row> rows = m_data.db().query(
        QStringLiteral("SELECT (SELECT U.KRZ FROM BENUTZER U WHERE U.NR = D.GEAENDERTVON), D.GEAENDERTAM "
                       "FROM %1 D WHERE D.NR = ?").arg(belegAttributes(m_type).TableName),
        {nr});
    if (rows.isEmpty())
        throw DocumentChangedElsewhere(nr, true, QString(), QDate());
    throw DocumentChangedElsewhere(nr, false, rows.first()[0].toString(), rows.first()[1].toDate());
}

qint64 BelegStore::versionOf(const QString &nr)
{
    return m_data.db()
        .scalar(QStringLiteral("SELECT RDB$RECORD_VERSION FROM %1 WHERE NR = ?").arg(belegAttributes(m_type).TableName),
                {nr})
        .toLongLong();
}

// Run after storing so the header carries the server's dates and the new version that the next
// save checks against; a missing row leaves the header untouched.
void BelegStore::readBackStamps(TBelegHeader &header)
{
    const QList<fb::Row> rows = m_data.db().query(
        QStringLiteral("SELECT ANGELEGTAM, ANGELEGTVON, GEAENDERTAM, GEAENDERTVON, RDB$RECORD_VERSION FROM %1 "
                       "WHERE NR = ?").arg(belegAttributes(m_type).TableName),
        {header.nr});
    if (rows.isEmpty())
        return;
    const fb::Row &r = rows.first();
    header.angelegtAm = r[0].toDate();
    header.angelegtVon = r[1].toInt();
    header.geaendertAm = r[2].toDate();
    header.geaendertVon = r[3].toInt();
    header.version = r[4].toLongLong();
}

void BelegStore::save(TBelegHeader &header, const PositionList &positions)
{
    fb::Database &db = m_data.db();
    // All work happens on this copy; `header` is assigned only after the commit, so a throw leaves
    // the caller's header as it was.
    TBelegHeader stored = header;
    {
        fb::SavepointGuard guard(db);
        // A voucher number chosen for a date is taken from the counter now, when the invoice is stored, so that an
        // invoice never stored uses up no number.
        if (m_type == TBelegType::btRechnung && stored.scheinNr.isEmpty() && stored.scheinDatum.isValid())
            stored.scheinNr = m_data.GenScheinNr(stored.scheinDatum);
        // A new document gets its GUID first, because insertHeader() finds the assigned number
        // through it.
        if (stored.nr.isEmpty()) {
            stored.guid = m_data.GetBelegGUID();
            stored.nr = insertHeader(stored, stored.guid);
        } else {
            // A header without a GUID takes it from the stored row, since updateHeader() matches
            // on NR and GUID.
            if (stored.guid == 0)
                stored.guid = m_data.GetBelegGuidFromNr(belegAttributes(m_type).TableName, stored.nr);
            updateHeader(stored, stored.guid);
        }
        PositionStore::store(db, stored.nr, positions, stored.hinweis);
        // Totals are recomputed after the positions are stored, and the stamps are read back
        // afterwards so the version includes the procedure's change to the header row.
        DocumentOperations(m_data, m_userNr, false).updateTotalsByProcedure(m_type, stored.nr);
        readBackStamps(stored);
        // release() is reached only when every step above succeeded.
        guard.release();
    }
    m_data.CommitChanges();
    header = stored;
}

void BelegStore::remove(const QString &nr)
{
    deleteDocuments(m_data, m_userNr, m_type, {nr});
}

QDate BelegStore::printedOn(const QString &nr)
{
    return m_data.db()
        .scalar(QStringLiteral("SELECT GEDRUCKTAM FROM %1 WHERE NR = ?").arg(belegAttributes(m_type).TableName), {nr})
        .toDate();
}

// D.* is read together with the record version under the alias RECORDVERSION; no row, or a null
// first column, yields nothing.
std::optional<TBelegHeader> BelegStore::load(const QString &nr)
{
    const QList<fb::Row> rows = m_data.db().query(
        QStringLiteral("SELECT D.*, D.RDB$RECORD_VERSION AS RECORDVERSION FROM %1 D WHERE (D.NR = ?)")
            .arg(belegAttributes(m_type).TableName),
        {nr});
    if (rows.isEmpty() || rows.first()[0].isNull())
        return std::nullopt;
    const fb::Row &r = rows.first();
    TBelegHeader h;
    h.nr = r[QStringLiteral("NR")].toString();
    h.guid = r[QStringLiteral("GUID")].toLongLong();
    h.kundenNr = r[QStringLiteral("KUNDENNR")].toInt();
    h.preislistenNr = r[QStringLiteral("PREISLISTENNR")].toInt();
    // Orders read ANGEBOTSNR, offers have no source document, and every other type reads
    // AUFTRAGSNR.
    if (m_type == TBelegType::btAuftrag)
        h.vonBeleg = text(r, QStringLiteral("ANGEBOTSNR"));
    else if (m_type != TBelegType::btAngebot)
        h.vonBeleg = text(r, QStringLiteral("AUFTRAGSNR"));
    h.patientenName = r[QStringLiteral("PATIENTENNAME")].toString();
    h.patientenNr = r[QStringLiteral("PATIENTENNR")].toString();
    h.planNr = r[QStringLiteral("PLANNR")].toString();
    h.abrBereich = text(r, QStringLiteral("ABRBEREICH"));
    h.xmlLfdNr = text(r, QStringLiteral("XMLLFDNR"));
    h.patientenArtikulatorNr = r[QStringLiteral("PATIENTENARTIKULATORNR")].toString();
    h.patientenKasse = r[QStringLiteral("PATIENTENKASSE")].toInt();
    for (int i = 0; i < 3; ++i)
        h.zahnfarbe[i] = r[QStringLiteral("PATIENTENZAHNFARBE%1").arg(i + 1)].toInt();
    h.arbeitsart = r[QStringLiteral("PATIENTENARBEITSART")].toInt();
    h.patientenAnteil = r[QStringLiteral("PATIENTENANTEIL")].toDouble();
    h.skonto = r[QStringLiteral("SKONTO")].toDouble();
    const QVariant skontoProzent = r[QStringLiteral("ISTSKONTOPROZENT")];
    // A null value leaves istSkontoProzent unset, so saving writes null again.
    if (!skontoProzent.isNull())
        h.istSkontoProzent = skontoProzent.toString() == QLatin1String("T");
    h.istPatientPrivat = r[QStringLiteral("ISTPATIENTPRIVAT")].toString() == QLatin1String("T");
    h.scheinNr = r[QStringLiteral("SCHEINNR")].toString();
    h.scheinDatum = r[QStringLiteral("SCHEINDATUM")].toDate();
    // LIEFERDATUM and SRGEDRUCKTAMUM are read only when the table has them.
    if (r.indexOf(QStringLiteral("LIEFERDATUM")) >= 0)
        h.lieferDatum = r[QStringLiteral("LIEFERDATUM")].toDate();
    h.hinweis = r[QStringLiteral("HINWEIS")].toString();
    h.kurzText = r[QStringLiteral("KURZTEXT")].toString();
    h.bild = r[QStringLiteral("BILD")].toByteArray();
    h.angelegtAm = r[QStringLiteral("ANGELEGTAM")].toDate();
    h.angelegtVon = r[QStringLiteral("ANGELEGTVON")].toInt();
    h.geaendertAm = r[QStringLiteral("GEAENDERTAM")].toDate();
    h.geaendertVon = r[QStringLiteral("GEAENDERTVON")].toInt();
    h.gedrucktAm = r[QStringLiteral("GEDRUCKTAM")].toDate();
    h.gedrucktVon = r[QStringLiteral("GEDRUCKTVON")].toInt();
    h.convertiertAm = r[QStringLiteral("CONVERTIERTAM")].toDate();
    h.convertiertVon = r[QStringLiteral("CONVERTIERTVON")].toInt();
    if (r.indexOf(QStringLiteral("SRGEDRUCKTAMUM")) >= 0)
        h.srGedrucktAmUm = r[QStringLiteral("SRGEDRUCKTAMUM")].toDateTime();
    h.version = r[QStringLiteral("RECORDVERSION")].toLongLong();
    return h;
}

// Turns any std::exception from the export into the text returned to the caller; an empty result
// means the file was written.
QString writeInvoiceFile(TdmAllData &data, const QString &nr)
{
    try {
        XmlInvoiceExport(data).CreateXML4Rechnung(nr);
        return {};
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

void deleteDocuments(TdmAllData &data, int user, TBelegType type, const QStringList &numbers)
{
    DocumentOperations(data, user, false).DeleteBelege(type, numbers);
    // Only invoices have XML files, so the export is called just for that type, after the
    // documents are deleted.
    if (type == TBelegType::btRechnung)
        XmlInvoiceExport(data).retireFilesOfDeletedInvoices();
}

}
