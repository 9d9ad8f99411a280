/*
 * Takes over an old database into the current one. importFrom refuses the current database file
 * itself and a missing file, opens the old file through ImportSource and hands it to copyTables.
 * copyTables copies every user table both databases share, column by column, then fills users,
 * laboratory data, letters and cash book by hand, gives lost bundle positions a bundle and moves
 * the key generators past the imported keys, all inside one savepoint that is released and
 * committed only at the end. Rows that fail are written to a report in the log folder; any other
 * error writes the report and is rethrown. setVatRates and adjustTotals are separate later steps,
 * and the three message texts tell the user which step is still due.
 */
#include "maintenance/dataimport.h"
#include "data/conformitytext.h"

#include "common/textcipher.h"
#include "common/trace.h"
#include "data/datamodule.h"
#include "data/documentoperations.h"
#include "data/fb/database.h"
#include "data/fb/savepointguard.h"
#include "maintenance/importmapping.h"
#include "maintenance/importsource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace velmo {

namespace {

// Tables the generic copy leaves out: taken over column by column below, or scratch and leftover tables of
// the old versions.
const QSet<QString> kNotCopied{
    "ANGEBOTSPOS", "AUFTRAGSPOS", "BENUTZER", "BRIEFE",       "DUMMYNR",      "DUMMYPOS",   "EUROCONVERSION",
    "JUMBOPOS",    "KASSENBUCH",  "KDUMSATZ", "KDUMSATZRPT",  "KULANZPOS",    "LABORDATEN", "RECHNUNGSPOS",
    "RECHTEMP",    "TEST2",       "TEXTVORL", "TKUMSATZDIAG", "TKUMSDIAGRAM", "TKUMSATZRPT"};

// Columns the database computes itself, and leftovers of the old structure.
const QSet<QString> kNeverWritten{"C_MWSTFAKTOR1", "C_MWSTFAKTOR2", "BRUTTOPREIS", "MWSTBETRAG", "DUMMY", "STRGEBDATUM"};

// Rows of these tables get a new document GUID; the headers also lose the mark of a private patient, which
// the old versions used otherwise.
const QSet<QString> kNewGuid{"DUMMYKOMBI", "ANGEBOT", "AUFTRAG", "KULANZ", "RECHNUNG"};
// The document headers among kNewGuid: copyTable drops their old ISTPATIENTPRIVAT and writes "F"
// instead, when the current table has that column.
const QSet<QString> kDocumentHeaders{"ANGEBOT", "AUFTRAG", "KULANZ", "RECHNUNG"};

// One key generator and the table and column whose highest value it must continue from.
struct GeneratorKey
{
    const char *table;
    const char *column;
    const char *generator;
};
// Read by resetGenerators after every import step. BENUTZER, BRIEFE and KASSENBUCH are listed too,
// although the generic copy leaves them out, because importUsers, importLetters and importCashBook
// fill them.
const GeneratorKey kGenerators[] = {
    {"ABTEILUNG", "NR", "GEN_ABTEILUNGNR"},
    {"ANREDEN", "NR", "GEN_ANREDENNR"},
    {"ARBEITSART", "NR", "GEN_ARBEITSARTNR"},
    {"BEBGRP", "NR", "GEN_BEBGRPNR"},
    {"BEB", "SATZNR", "GEN_BEBSATZNR"},
    {"BENUTZER", "NR", "GEN_BENUTZERNR"},
    {"BRIEFE", "NR", "GEN_BRIEFENR"},
    {"JUMBOGRP", "NR", "GEN_JUMBOGRPNR"},
    {"JUMBO", "NR", "GEN_JUMBONR"},
    {"KASSEN", "NR", "GEN_KASSENNR"},
    {"KASSENBUCH", "SATZNR", "GEN_KASSENBUCHSATZNR"},
    {"KUNDEN", "NR", "GEN_KUNDENNR"},
    {"MENGENEINHEITEN", "NR", "GEN_MENGENEINHEITENNR"},
    {"PREISEINHEITEN", "NR", "GEN_PREISEINHEITENNR"},
    {"PREISLST", "NR", "GEN_PREISLSTNR"},
    {"TECHNIKER", "NR", "GEN_TECHNIKERNR"},
    {"TEXTVORLAGEN", "NR", "GEN_TEXTVORLNR"},
    {"TITEL", "NR", "GEN_TITELNR"},
    {"ZAHNFARBEN", "NR", "GEN_ZAHNFARBENNR"},
};

// Twelve laboratory columns read and written by name; importLaboratory uses this one order both
// for the column list and for the values, so the two always match.
const QString kLaboratoryFootnotes[] = {"FUSSNOTE1OBEN", "FUSSNOTE1MITTE", "FUSSNOTE1UNTEN", "FUSSNOTE2OBEN",
                                        "FUSSNOTE2MITTE", "FUSSNOTE2UNTEN", "FUSSNOTE3OBEN", "FUSSNOTE3MITTE",
                                        "FUSSNOTE3UNTEN", "FUSSNOTE4OBEN", "FUSSNOTE4MITTE", "FUSSNOTE4UNTEN"};

// The user tables of a database, by name (names come from the catalogue, never from the user).
QStringList tablesOf(fb::Database &db)
{
    // A system flag of 0 and no view BLR keep only user tables; TRIM is needed because catalogue
    // names are padded to a fixed width, and the padded name would match neither kNotCopied nor
    // the other database's list.
    QStringList names;
    for (const fb::Row &row : db.query(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                                      "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
                                                      "ORDER BY RDB$RELATION_NAME")))
        names << row.value(0).toString();
    return names;
}

// The columns of a table that may be written (computed columns left out), in their order.
QStringList writableColumnsOf(fb::Database &db, const QString &table)
{
    QStringList names;
    // Columns with a computed source are left out because an INSERT cannot name them; ordering by
    // field position keeps the table's own column order.
    for (const fb::Row &row : db.query(QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
                                                      "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                                      "WHERE RF.RDB$RELATION_NAME = ? AND F.RDB$COMPUTED_BLR IS NULL "
                                                      "ORDER BY RF.RDB$FIELD_POSITION"),
                                       {table}))
        names << row.value(0).toString();
    return names;
}

// A catalogue name as an SQL identifier.
QString quoted(QString name)
{
    // Doubles any inner quote and encloses the name, so the exact catalogue spelling is used; for
    // example AB"C becomes "AB""C".
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// A database error gives its own message and GDS code; any other exception gives what() with code
// 0, so the report line always has both parts.
QString errorLine(const std::exception &error)
{
    const auto *dbError = dynamic_cast<const fb::Error *>(&error);
    const QString message = dbError ? dbError->message() : QString::fromUtf8(error.what());
    return QStringLiteral("Fehlertext: %1 - %2").arg(message).arg(dbError ? dbError->gdsCode() : 0);
}

// A column of an old row as text; the row fails (fb::Error) when the column is missing.
QString text(const fb::Row &row, const QString &column)
{
    // A NULL value turns into an empty string through QVariant::toString.
    return row.value(column).toString();
}

// For flag columns: an empty or NULL value becomes "F".
QString textOrF(const fb::Row &row, const QString &column)
{
    const QString value = text(row, column);
    return value.isEmpty() ? QStringLiteral("F") : value;
}

// The rows of an old table; nothing when the table cannot be read (it is then left out).
std::optional<QList<fb::Row>> oldRows(fb::Database &source, const QString &sql, const QString &table)
{
    // Only database errors are caught here; any other exception still reaches copyTables and ends
    // the whole import.
    try {
        return source.query(sql);
    } catch (const fb::Error &e) {
        trace(QStringLiteral("Import: the old table %1 cannot be read: %2").arg(table, e.message()));
        return std::nullopt;
    }
}

}

// Only stores the arguments; nothing is opened until importFrom.
DataImport::DataImport(TdmAllData &data, QString cipherKey, QString logFolder, QString workFolder,
                       QString currentDatabase, QDate today, int userNr)
    : m_data(data),
      m_cipherKey(std::move(cipherKey)),
      m_logFolder(std::move(logFolder)),
      m_workFolder(std::move(workFolder)),
      m_currentDatabase(std::move(currentDatabase)),
      m_today(today),
      m_userNr(userNr)
{
}

// Returns an empty string when the file may be imported. An empty file name or no current database
// is never refused here.
QString DataImport::refusalOfChosenFile(const QString &file) const
{
    if (file.isEmpty() || m_currentDatabase.isEmpty())
        return QString();
    // canonicalFilePath resolves links and "..", so another spelling of the same file is still
    // refused; it is empty for a file that does not exist, and then the cleaned absolute path is
    // compared instead.
    auto canonical = [](const QString &path) {
        const QFileInfo info(path);
        const QString resolved = info.canonicalFilePath();
        return resolved.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : resolved;
    };
    if (canonical(file) != canonical(m_currentDatabase))
        return QString();
    return QStringLiteral("Das ist die aktuelle Velmo Dental 5.0 Datenbank. Wählen Sie eine andere Datenbank aus.");
}

void DataImport::importFrom(const QString &file, ImportProgress &progress)
{
    // The refusal comes before the existence check, so choosing the current database always gets
    // its own message.
    if (const QString refusal = refusalOfChosenFile(file); !refusal.isEmpty())
        throw ImportError(refusal);
    if (!QFileInfo(file).isFile())
        throw ImportError(QStringLiteral("Die angegebene Datenbank-Datei existiert nicht!"));
    // The ImportSource lives until copyTables returns, so the old database stays open for every
    // step of the copy.
    ImportSource source(file, m_workFolder);
    copyTables(source.db(), progress);
}

void DataImport::copyTables(fb::Database &source, ImportProgress &progress)
{
    trace(QStringLiteral("> Import of the old database"));
    // Emptied first, so each report holds only the lines of this import.
    m_report.clear();
    fb::Database &db = m_data.db();
    const QStringList sourceTables = tablesOf(source);
    const QStringList targetTables = tablesOf(db);
    // The count covers every old table, including skipped ones, because tableDone is called for
    // each of them.
    progress.tablesStarted(int(sourceTables.size()));
    try {
        fb::SavepointGuard guard(db);
        for (const QString &table : sourceTables) {
            // Only tables present in both databases are copied, with the writable columns of the
            // current table as the target.
            if (!kNotCopied.contains(table) && targetTables.contains(table))
                copyTable(source, table, writableColumnsOf(db, table), progress);
            progress.tableDone();
        }
        // The hand-made tables come after the generic loop; importLetters decides by itself which
        // old table it reads.
        if (sourceTables.contains(QStringLiteral("BENUTZER")))
            importUsers(source, progress);
        if (sourceTables.contains(QStringLiteral("LABORDATEN")))
            importLaboratory(source, progress);
        importLetters(source, sourceTables, progress);
        if (sourceTables.contains(QStringLiteral("KASSENBUCH")))
            importCashBook(source, progress);
        // Runs after JUMBO and JPOSITIONEN have been copied, and resetGenerators runs last so that
        // its maxima include every inserted row, the new bundles among them.
        adoptOrphanBundles();
        resetGenerators();
        // Reached only when every step succeeded; the changes are then committed as one.
        guard.release();
        m_data.CommitChanges();
    } catch (const std::exception &e) {
        // The report is written on failure too, so the user sees the error, before the exception
        // goes on to the caller.
        m_report << QStringLiteral("Der Import wurde abgebrochen, die Datenbank nicht verändert.") << errorLine(e);
        saveReport();
        trace(QStringLiteral("< Import failed: ") + QString::fromUtf8(e.what()));
        throw;
    }
    saveReport();
    trace(QStringLiteral("< Import of the old database"));
}

void DataImport::copyTable(fb::Database &source, const QString &table, const QStringList &targetColumns,
                           ImportProgress &progress)
{
    fb::Database &db = m_data.db();
    const QString from = quoted(table);
    // Used only to size the progress of this table.
    const int rows = source.scalar(QStringLiteral("SELECT COUNT (*) FROM ") + from).toInt();
    progress.tableStarted(QStringLiteral("Tabelle %1 wird importiert...").arg(table), rows);
    // The current table is emptied even when the old one has no rows, so an empty old table leaves
    // an empty table here.
    db.execute(QStringLiteral("DELETE FROM ") + from);

    fb::Cursor cursor = source.prepare(QStringLiteral("SELECT * FROM ") + from).open();
    // The shared columns are learnt from the first row, so an empty old table ends here.
    if (!cursor.next()) {
        return;
    }
    // The columns both tables have, each old column read by its place in the old row.
    QStringList columns;
    QList<int> sourceIndex;
    for (const QString &column : cursor.row().columnNames()) {
        // These columns are never copied: computed and leftover columns, the GUID of documents
        // that get a new one, and the private mark of headers, which is set below.
        if (kNeverWritten.contains(column) || (kNewGuid.contains(table) && column == QLatin1String("GUID"))
            || (kDocumentHeaders.contains(table) && column == QLatin1String("ISTPATIENTPRIVAT")))
            continue;
        // An old column the current table lacks is reported and its values dropped.
        if (!targetColumns.contains(column)) {
            m_report << QStringLiteral("Tabelle: %1 - Feld: %2").arg(table, column);
            continue;
        }
        columns << column;
        sourceIndex << cursor.row().indexOf(column);
    }
    // A new GUID and the "F" mark are only written when the current table has those columns.
    const bool newGuid = kNewGuid.contains(table) && targetColumns.contains(QLatin1String("GUID"));
    const bool publicPatient = kDocumentHeaders.contains(table) && targetColumns.contains(QLatin1String("ISTPATIENTPRIVAT"));
    QStringList targets = columns;
    if (newGuid)
        targets << QStringLiteral("GUID");
    if (publicPatient)
        targets << QStringLiteral("ISTPATIENTPRIVAT");
    // No shared column and nothing to set: no row can be inserted.
    if (targets.isEmpty())
        return;
    QStringList quotedTargets;
    for (const QString &column : targets)
        quotedTargets << quoted(column);
    // One prepared statement per table with one placeholder per target; for example NR, NAME and a
    // new GUID give three placeholders.
    fb::Statement insert = db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                          .arg(from, quotedTargets.join(QStringLiteral(", ")),
                                               QStringList(targets.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
    do {
        const fb::Row &row = cursor.row();
        QVariantList values;
        values.reserve(targets.size());
        // Values follow the order of targets: shared columns by their place in the old row, then
        // GUID, then ISTPATIENTPRIVAT, just as they were appended above.
        for (int index : sourceIndex)
            values << row.value(index);
        if (newGuid)
            values << m_data.GetBelegGUID();
        if (publicPatient)
            values << QStringLiteral("F");
        // A failing row is reported and skipped; the following rows are still inserted.
        try {
            insert.execute(values);
        } catch (const fb::Error &e) {
            m_report << QStringLiteral("Tabelle   : ") + table << QStringLiteral("Feld      : ") + targets.last()
                     << errorLine(e) << QString();
        }
        progress.rowDone();
    } while (cursor.next());
}

// One line for the table, one per detail, the error line and an empty line that separates the
// entries.
void DataImport::reportRowError(const QString &table, const QStringList &details, const std::exception &error)
{
    m_report << QStringLiteral("Tabelle   : ") + table;
    for (const QString &detail : details)
        m_report << QStringLiteral("Feldinfo  : ") + detail;
    m_report << errorLine(error) << QString();
}

void DataImport::importUsers(fb::Database &source, ImportProgress &progress)
{
    // An unreadable old table leaves the current BENUTZER table as it was, since the DELETE comes
    // after this check.
    const auto rows = oldRows(source, QStringLiteral("SELECT * FROM BENUTZER"), QStringLiteral("BENUTZER"));
    if (!rows)
        return;
    progress.tableStarted(QStringLiteral("Tabelle BENUTZER wird importiert..."), int(rows->size()));
    fb::Database &db = m_data.db();
    db.execute(QStringLiteral("DELETE FROM BENUTZER"));
    for (const fb::Row &row : *rows) {
        // Returns nothing for a column the old row lacks, so importedUserOptions and
        // importedUserRights can tell a missing column from an empty one.
        auto column = [&row](const QString &name) -> std::optional<QString> {
            if (row.indexOf(name) < 0)
                return std::nullopt;
            return row.value(name).toString();
        };
        try {
            // Every imported user starts without a password and sets one at his first login.
            db.execute(QStringLiteral("INSERT INTO BENUTZER (NR, KRZ, NAME, PASSWORT, OPTIONEN, RECHTE) VALUES (?, ?, ?, ?, ?, ?)"),
                       {row.value("NR"), text(row, "KRZ"), text(row, "NAME"), encipherText(m_cipherKey, QString()),
                        importedUserOptions(column), importedUserRights(column(QStringLiteral("RECHTE")))});
        } catch (const fb::Error &e) {
            // Unlike text, this reads a missing column as empty, so writing the report cannot fail
            // on the row that just failed.
            const auto info = [&row](const char *name) { return row.indexOf(name) < 0 ? QString() : row.value(name).toString(); };
            reportRowError(QStringLiteral("BENUTZER"), {QStringList{info("NR"), info("KRZ"), info("NAME")}.join("; ")}, e);
        }
        progress.rowDone();
    }
}

void DataImport::importLaboratory(fb::Database &source, ImportProgress &progress)
{
    const auto rows = oldRows(source, QStringLiteral("SELECT * FROM LABORDATEN"), QStringLiteral("LABORDATEN"));
    if (!rows)
        return;
    progress.tableStarted(QStringLiteral("Tabelle LABORDATEN wird importiert..."), int(rows->size()));
    fb::Database &db = m_data.db();
    db.execute(QStringLiteral("DELETE FROM LABORDATEN"));
    // Five columns, the twelve footnotes and six more: 23 columns, matched one by one by the
    // values built below.
    QStringList columns{"NAME", "STRASSE", "PLZ", "ORT", "KONFSATZ"};
    for (const QString &footnote : kLaboratoryFootnotes)
        columns << footnote;
    columns << QStringList{"ZAHLUNGSBEDINGUNGEN", "UMSATZSTEUER", "LOGO", "VORDRUCKVERWENDEN", "LOGOSTRECH", "PROXY"};
    // Built once, before the loop; each row supplies its values in the same order.
    const QString insert = QStringLiteral("INSERT INTO LABORDATEN (%1) VALUES (%2)")
                               .arg(columns.join(QStringLiteral(", ")),
                                    QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    for (const fb::Row &row : *rows) {
        // The declaration is TEXTOBEN followed by TEXTUNTEN when the old row has TEXTOBEN,
        // otherwise KONFSATZ.
        try {
            // The old versions kept the declaration of conformity in two parts.
            const QString declaration = row.indexOf(QStringLiteral("TEXTOBEN")) >= 0
                                            ? text(row, "TEXTOBEN") + (row.indexOf(QStringLiteral("TEXTUNTEN")) >= 0
                                                                          ? text(row, "TEXTUNTEN")
                                                                          : QString())
                                            : text(row, "KONFSATZ");
            // The former standard sentence is not the laboratory's own: left empty, today's standard applies.
            QVariantList values{text(row, "NAME"), text(row, "STRASSE"), text(row, "PLZ"), text(row, "ORT"),
                                isFormerStandardConformitySentence(declaration) ? QString() : declaration};
            for (const QString &footnote : kLaboratoryFootnotes)
                values << text(row, footnote);
            // A NULL VAT stays NULL; any other value is written as a double.
            const QVariant vat = row.value("UMSATZSTEUER");
            values << text(row, "ZAHLUNGSBEDINGUNGEN") << (vat.isNull() ? QVariant() : QVariant(vat.toDouble()))
                   << row.value("LOGO") << textOrF(row, "VORDRUCKVERWENDEN") << textOrF(row, "LOGOSTRECH")
                   << text(row, "PROXY");
            db.execute(insert, values);
        } catch (const fb::Error &e) {
            reportRowError(QStringLiteral("LABORDATEN"), {}, e);
        }
        progress.rowDone();
    }
}

void DataImport::importLetters(fb::Database &source, const QStringList &sourceTables, ImportProgress &progress)
{
    // The versions 4.x kept their letters in TEXTVORL, earlier ones in BRIEFE.
    QString sql;
    // When both old tables exist, TEXTVORL is the one taken.
    if (sourceTables.contains(QStringLiteral("TEXTVORL")))
        sql = QStringLiteral("SELECT * FROM TEXTVORL");
    else if (sourceTables.contains(QStringLiteral("BRIEFE")))
        sql = QStringLiteral("SELECT * FROM BRIEFE");
    else
        return;
    // Reported as BRIEFE even when TEXTVORL is read, since that is the table filled here.
    const auto rows = oldRows(source, sql, QStringLiteral("BRIEFE"));
    if (!rows)
        return;
    progress.tableStarted(QStringLiteral("Tabelle BRIEFE wird importiert..."), int(rows->size()));
    fb::Database &db = m_data.db();
    db.execute(QStringLiteral("DELETE FROM BRIEFE"));
    for (const fb::Row &row : *rows) {
        try {
            // Every letter gets today's date as DATUM, not a date from the old row.
            db.execute(QStringLiteral("INSERT INTO BRIEFE (NR, BEZEICHNUNG, ABSENDER, ADRESSAT, BETREFF, TEXT, DATUM) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {row.value("NR"), text(row, "BEZEICHNUNG"), text(row, "ABSENDER"), text(row, "ADRESSAT"),
                        text(row, "BETREFF"), text(row, "TEXT"), m_today});
        } catch (const fb::Error &e) {
            const auto info = [&row](const char *name) { return row.indexOf(name) < 0 ? QString() : row.value(name).toString(); };
            reportRowError(QStringLiteral("BRIEFE"), {info("NR") + QStringLiteral("; ") + info("BEZEICHNUNG")}, e);
        }
        progress.rowDone();
    }
}

void DataImport::importCashBook(fb::Database &source, ImportProgress &progress)
{
    const auto rows = oldRows(source, QStringLiteral("SELECT * FROM KASSENBUCH"), QStringLiteral("KASSENBUCH"));
    if (!rows)
        return;
    progress.tableStarted(QStringLiteral("Tabelle KASSENBUCH wird importiert..."), int(rows->size()));
    fb::Database &db = m_data.db();
    db.execute(QStringLiteral("DELETE FROM KASSENBUCH"));
    for (const fb::Row &row : *rows) {
        try {
            const QVariant amount = row.value("BETRAG");
            const QVariant rate = row.value("USTSATZ");
            // SATZNR is drawn new from the generator for each row, not taken over; amount and rate
            // stay NULL when NULL and are otherwise written as doubles.
            db.execute(QStringLiteral("INSERT INTO KASSENBUCH (SATZNR, DATUM, BETRAG, GEGENKONTO, BELEGNR, USTSATZ, TEXT) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                       {m_data.GetGenID(QStringLiteral("GEN_KASSENBUCHSATZNR")), row.value("DATUM"),
                        amount.isNull() ? QVariant() : QVariant(amount.toDouble()), text(row, "GEGENKONTO"),
                        text(row, "BELEGNR"), rate.isNull() ? QVariant() : QVariant(rate.toDouble()), text(row, "TEXT")});
        } catch (const fb::Error &e) {
            const auto info = [&row](const char *name) { return row.indexOf(name) < 0 ? QString() : row.value(name).toString(); };
            reportRowError(QStringLiteral("KASSENBUCH"),
                           {QStringList{info("DATUM"), info("BETRAG"), info("TEXT")}.join(QStringLiteral("; "))}, e);
        }
        progress.rowDone();
    }
}

// Bundle positions whose bundle the old database had lost get a bundle again, in a group of their own, so
// that they can be seen and deleted.
void DataImport::adoptOrphanBundles()
{
    fb::Database &db = m_data.db();
    const QString orphans = QStringLiteral("FROM JPOSITIONEN WHERE (JUMBONR NOT IN (SELECT NR FROM JUMBO))");
    // Without orphan positions no group is created.
    if (db.scalar(QStringLiteral("SELECT COUNT (DISTINCT(JUMBONR)) ") + orphans).toInt() <= 0)
        return;
    // One above the highest group number, or 1 when JUMBOGRP is empty; for example a highest NR of
    // 7 gives group 8.
    const int group = db.scalar(QStringLiteral("SELECT COALESCE(MAX (NR), 0) + 1 FROM JUMBOGRP")).toInt();
    db.execute(QStringLiteral("INSERT INTO JUMBOGRP (NR, BEZEICHNUNG) VALUES (?, ?)"), {group, QStringLiteral("Waisen-Jumbos")});
    int k = 0;
    // Each orphan keeps its old JUMBONR, so its positions point to it again; the names count up as
    // Jumbo-1, Jumbo-2 and so on.
    for (const fb::Row &row : db.query(QStringLiteral("SELECT DISTINCT(JUMBONR) ") + orphans))
        db.execute(QStringLiteral("INSERT INTO JUMBO (NR, GRPNR, BEZEICHNUNG) VALUES (?, ?, ?)"),
                   {row.value(0), group, QStringLiteral("Jumbo-%1").arg(++k)});
}

// Each key generator continues above the highest key imported.
void DataImport::resetGenerators()
{
    fb::Database &db = m_data.db();
    for (const GeneratorKey &key : kGenerators) {
        // The generator is moved by the difference to this value, so it ends exactly there: at 40
        // with a value of 55 it steps by 15 to 55, and at 60 it steps by -5 to 55.
        const qint64 next = m_data.GetMaxIntegerNr(QLatin1String(key.table), QLatin1String(key.column));
        db.scalar(QStringLiteral("SELECT GEN_ID(%1, CAST(? AS BIGINT) - GEN_ID(%1, 0)) FROM RDB$DATABASE").arg(QLatin1String(key.generator)),
                  {next});
    }
}

void DataImport::saveReport()
{
    // The log folder is created first; QSaveFile writes a temporary file and replaces the report
    // only on commit, so a failed write leaves the earlier report whole.
    QDir().mkpath(m_logFolder);
    QSaveFile file(reportFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        trace(QStringLiteral("Import: the report cannot be written: ") + file.errorString());
        return;
    }
    // Each line ends in CR LF.
    for (const QString &line : m_report)
        file.write((line + QStringLiteral("\r\n")).toUtf8());
    // Write errors are only traced, so a report that cannot be saved never hides the import's own
    // result or error.
    if (!file.commit())
        trace(QStringLiteral("Import: the report cannot be written: ") + file.errorString());
}

VatPeriod DataImport::defaultVatPeriod()
{
    // The proposed default period and rates for the VAT step.
    return {QDate(1990, 1, 1), QDate(2006, 12, 31), 7.0, 7.0};
}

// The day a document was created is part of its number: the letter of its kind, then "yyyymmdd".
void DataImport::setVatRates(const VatPeriod &period, Progress &progress)
{
    fb::Database &db = m_data.db();
    progress.setMaximum(2);
    progress.setPosition(0);
    // Dates as yyyyMMdd are compared as text with characters 2 to 9 of the document number; equal
    // widths make that comparison follow the calendar, so for example "R20050314..." falls between
    // "19900101" and "20061231".
    const QString from = period.from.toString(QStringLiteral("yyyyMMdd"));
    const QString to = period.to.toString(QStringLiteral("yyyyMMdd"));
    fb::allOrNothing(db, [&] {
        // Group 1 gets the material rate and every other group the services rate; the EXISTS test
        // leaves positions without a BEB row untouched, where the subquery would otherwise set
        // NULL.
        db.execute(QStringLiteral("UPDATE POSITIONEN P SET P.MWSTSATZ = "
                                  "(SELECT IIF(B.GRPNR = 1, CAST(? AS DOUBLE PRECISION), CAST(? AS DOUBLE PRECISION)) "
                                  "FROM BEB B WHERE B.SATZNR = P.BEBSATZNR) "
                                  "WHERE SUBSTRING(P.BELEGNR FROM 2 FOR 8) BETWEEN ? AND ? "
                                  "AND EXISTS (SELECT 1 FROM BEB B WHERE B.SATZNR = P.BEBSATZNR)"),
                   {period.materialRate, period.servicesRate, from, to});
    });
    // The positions are committed before BEB is changed, so the two updates are two separate
    // commits.
    m_data.CommitChanges();
    progress.step();
    // Every BEB row gets the new rates, whatever the period.
    db.execute(QStringLiteral("UPDATE BEB SET MWSTSATZ = IIF(GRPNR = 1, CAST(? AS DOUBLE PRECISION), CAST(? AS DOUBLE PRECISION))"),
               {period.materialRate, period.servicesRate});
    m_data.CommitChanges();
    progress.step();
}

void DataImport::adjustTotals(Progress &progress)
{
    fb::Database &db = m_data.db();
    const TBelegType kinds[] = {TBelegType::btAngebot, TBelegType::btAuftrag, TBelegType::btRechnung, TBelegType::btKulanz};
    int documents = 0;
    for (TBelegType kind : kinds)
        documents += db.scalar(QStringLiteral("SELECT COUNT (NR) FROM ") + belegAttributes(kind).TableName).toInt();
    // Three progress units per document, matching step(3) below.
    progress.setMaximum(3 * documents);
    progress.setPosition(0);
    DocumentOperations operations(m_data, m_userNr, false);
    for (TBelegType kind : kinds) {
        const QString table = belegAttributes(kind).TableName;
        QStringList numbers;
        // The numbers are read into a list first; the totals are then computed one document at a
        // time.
        for (const fb::Row &row : db.query(QStringLiteral("SELECT NR FROM %1 ORDER BY NR").arg(table)))
            numbers << row.value(0).toString();
        for (const QString &nr : numbers) {
            try {
                operations.SetBelegSumme(kind, nr);
            } catch (const std::exception &e) {
                // The document keeps its totals; the others go on.
                trace(QStringLiteral("Import: the totals of %1 %2 cannot be computed: %3").arg(table, nr, QString::fromUtf8(e.what())));
            }
            // Advanced for failed documents as well, so the progress still reaches its maximum.
            progress.step(3);
        }
    }
}

QString DataImport::tablesImportedMessage() const
{
    // Lines are broken by CR; this text follows the import and names the two steps still due.
    return QStringLiteral("Daten wurden importiert. \r\rEin Bericht wurde erstellt und in ") + QDir::toNativeSeparators(reportFile())
           + QStringLiteral(" gespeichert.\r\r") + QStringLiteral("!!! WICHTIG !!!\r\r")
           + QStringLiteral("SIE MÜSSEN DIE SCHRITTE 2 UND 3 UNBEDINGT DURCHFÜHREN,\r")
           + QStringLiteral("BEVOR SIE MIT VELMO DENTAL WEITERARBEITEN.\r\r")
           + QStringLiteral("Wenn Sie alle 3 Schritte durchgeführt haben,\r")
           + QStringLiteral("sehen Sie bitte in Optionen und Labordaten nach, ob alle Einstellungen richtig übernommen wurden.");
}

QString DataImport::vatRatesSetMessage()
{
    // Shown after the VAT rates were set, naming the third step as still due.
    return QStringLiteral("USt-Sätze wurden gesetzt. \r\r!!! WICHTIG !!!\r\rSIE MÜSSEN DEN 3. SCHRITT AUCH UNBEDINGT DURCHFÜHREN,\r"
                          "BEVOR SIE MIT VELMO DENTAL WEITERARBEITEN.\r\rWenn Sie alle 3 Schritte durchgeführt haben,\r"
                          "sehen Sie bitte in Optionen und Labordaten nach, ob alle Einstellungen richtig übernommen wurden.");
}

QString DataImport::totalsAdjustedMessage()
{
    // Shown when the totals have been adjusted, as the last of the three steps.
    return QStringLiteral("Die Anpassung der Datenbank ist abgeschlossen. \r\rAlle Daten wurden importiert und Sie können jetzt "
                          "mit Velmo Dental weiterarbeiten.\r\rSehen Sie bitte in Optionen und Labordaten nach, ob alle "
                          "Einstellungen richtig übernommen wurden.");
}

}
