#include "data/datamodule.h"
#include "data/conformitytext.h"
#include "data/restoremark.h"
#include "common/messages.h"
#include "common/textutils.h"
#include "common/trace.h"
#include "data/fb/savepointguard.h"
#include "data/fb/scriptrunner.h"
#include "data/structurecheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <QMap>
#include <stdexcept>

static void initSchemaResources() { Q_INIT_RESOURCE(schema); }

namespace velmo {

namespace {

const QString kDatabaseFileName = QStringLiteral("velmodental6.fdb");

struct AddedColumn {
    const char *table;
    const char *column;
    const char *statement;
    const char *fill = nullptr;  // fills the new column of the rows there are, once the structure is complete
};

constexpr const char *kFillPatientShareMarks =
    "UPDATE RECHNUNG R SET MITEIGENANTEIL = 1 "
    "WHERE EXISTS (SELECT 1 FROM POSITIONEN P WHERE P.BELEGNR = R.NR AND P.STATUS + 0 = 1)";
constexpr const char *kFillComplaintMarks =
    "UPDATE RECHNUNG R SET MITREKLAMATION = 1 "
    "WHERE EXISTS (SELECT 1 FROM POSITIONEN P WHERE P.BELEGNR = R.NR AND P.ISTREKLAMIERT || '' = 'T')";

// Columns that older databases lack.
constexpr AddedColumn kAddedColumns[] = {
    {"KUNDEN", "IBAN", "ALTER TABLE KUNDEN ADD IBAN VARCHAR(34)"},
    {"KUNDEN", "BIC", "ALTER TABLE KUNDEN ADD BIC VARCHAR(11)"},
    {"LABORDATEN", "SMTPSERVER", "ALTER TABLE LABORDATEN ADD SMTPSERVER VARCHAR(50)"},
    {"LABORDATEN", "SMTPPORT", "ALTER TABLE LABORDATEN ADD SMTPPORT INTEGER"},
    {"LABORDATEN", "SMTPUSER", "ALTER TABLE LABORDATEN ADD SMTPUSER VARCHAR(50)"},
    {"LABORDATEN", "SMTPPASSWORD", "ALTER TABLE LABORDATEN ADD SMTPPASSWORD VARCHAR(512)"},
    {"LABORDATEN", "SMTPTIMEOUT", "ALTER TABLE LABORDATEN ADD SMTPTIMEOUT INTEGER"},
    {"LABORDATEN", "SMTPSSL", "ALTER TABLE LABORDATEN ADD SMTPSSL INTEGER"},
    {"LABORDATEN", "SMTPTLS", "ALTER TABLE LABORDATEN ADD SMTPTLS INTEGER"},
    {"LABORDATEN", "SMTPAUTH", "ALTER TABLE LABORDATEN ADD SMTPAUTH INTEGER"},
    {"LABORDATEN", "EMAIL", "ALTER TABLE LABORDATEN ADD EMAIL VARCHAR(50)"},
    {"RECHNUNG", "ABRBEREICH", "ALTER TABLE RECHNUNG ADD ABRBEREICH VARCHAR(10)"},
    {"RECHNUNG", "MITEIGENANTEIL", "ALTER TABLE RECHNUNG ADD MITEIGENANTEIL SMALLINT DEFAULT 0 NOT NULL",
     kFillPatientShareMarks},
    {"RECHNUNG", "MITREKLAMATION", "ALTER TABLE RECHNUNG ADD MITREKLAMATION SMALLINT DEFAULT 0 NOT NULL",
     kFillComplaintMarks},
};

struct WidenedColumn {
    const char *table;
    const char *column;
    int length;
    const char *statement;
};

// Text columns that older databases have narrower. The SMTP password is kept enciphered, which
// needs four characters per byte.
constexpr WidenedColumn kWidenedColumns[] = {
    {"KUNDEN", "EMAIL", 100, "ALTER TABLE KUNDEN ALTER COLUMN EMAIL TYPE VARCHAR(100)"},
    {"KUNDEN", "ZANR", 50, "ALTER TABLE KUNDEN ALTER COLUMN ZANR TYPE VARCHAR(50)"},
    {"BRIEFE", "ABSENDER", 255, "ALTER TABLE BRIEFE ALTER COLUMN ABSENDER TYPE VARCHAR(255)"},
    {"LABORDATEN", "SMTPPASSWORD", 512, "ALTER TABLE LABORDATEN ALTER COLUMN SMTPPASSWORD TYPE VARCHAR(512)"},
    {"BENUTZER", "PASSWORT", 512, "ALTER TABLE BENUTZER ALTER COLUMN PASSWORT TYPE VARCHAR(512)"},
};

// Unique indexes that an older database may hold duplicates against: the rows sharing a key (key, row) and
// the message that lists them (%1); `cleanUp` runs first.
struct UniqueKey {
    const char *index;
    const char *cleanUp;
    const char *duplicates;
    const char *message;
};

constexpr const char *kDuplicateInvoiceNumbers =
    "SELECT COALESCE(SCHEINNR, NR), NR FROM RECHNUNG WHERE COALESCE(SCHEINNR, NR) IN "
    "(SELECT COALESCE(SCHEINNR, NR) FROM RECHNUNG GROUP BY 1 HAVING COUNT(*) > 1) ORDER BY 1, 2";
constexpr const char *kInvoiceNumbersMessage =
    "Einige Rechnungsnummern sind mehrfach vergeben:\r\r%1\r\r"
    "Die Datenbank kann doppelte Rechnungsnummern erst verhindern, wenn jede Nummer nur einmal vorkommt. Bitte geben "
    "Sie diesen Rechnungen eindeutige Nummern.";

constexpr UniqueKey kUniqueKeys[] = {
    {"IDX_RECHNUNG_SCHEINNR", "UPDATE RECHNUNG SET SCHEINNR = NULL WHERE TRIM(SCHEINNR) = ''", kDuplicateInvoiceNumbers,
     kInvoiceNumbersMessage},
    {"IDX_RECHNUNG_DRUCKNR", "UPDATE RECHNUNG SET SCHEINNR = NULL WHERE TRIM(SCHEINNR) = ''", kDuplicateInvoiceNumbers,
     kInvoiceNumbersMessage},
    {"IDX_KUNDEN_KRZ_EINDEUTIG", nullptr,
     "SELECT UPPER(TRIM(KRZ)), TRIM(KRZ) || ' (' || COALESCE(TRIM(NAME), '') || ', Nr. ' || NR || ')' FROM KUNDEN "
     "WHERE UPPER(TRIM(KRZ)) IN (SELECT UPPER(TRIM(KRZ)) FROM KUNDEN GROUP BY 1 HAVING COUNT(*) > 1) ORDER BY 1, NR",
     "Einige Kürzel gehören mehreren Kunden (Groß- und Kleinschreibung zählt nicht):\r\r%1\r\r"
     "Die Datenbank kann doppelte Kürzel erst verhindern, wenn jedes Kürzel nur einem Kunden gehört. Bitte geben Sie "
     "diesen Kunden eindeutige Kürzel."},
    {"IDX_BENUTZER_KRZ_EINDEUTIG", nullptr,
     "SELECT UPPER(TRIM(KRZ)), TRIM(KRZ) || ' (' || COALESCE(TRIM(NAME), '') || ', Nr. ' || NR || ')' FROM BENUTZER "
     "WHERE UPPER(TRIM(KRZ)) IN (SELECT UPPER(TRIM(KRZ)) FROM BENUTZER GROUP BY 1 HAVING COUNT(*) > 1) ORDER BY 1, NR",
     "Einige Anmeldenamen gehören mehreren Benutzern (Groß- und Kleinschreibung zählt nicht):\r\r%1\r\r"
     "Die Datenbank kann doppelte Anmeldenamen erst verhindern, wenn jeder Name nur einem Benutzer gehört. Bitte geben "
     "Sie diesen Benutzern eindeutige Anmeldenamen."},
};

const UniqueKey *uniqueKeyOf(const QString &index)
{
    for (const UniqueKey &key : kUniqueKeys)
        if (index == QLatin1String(key.index))
            return &key;
    return nullptr;
}

const char *kColumnExists =
    "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? AND RDB$FIELD_NAME = ?";
const char *kColumnLength =
    "SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF "
    "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
    "WHERE RF.RDB$RELATION_NAME = ? AND RF.RDB$FIELD_NAME = ?";

QString messageOf(const std::exception &e)
{
    if (auto *fbError = dynamic_cast<const fb::Error *>(&e))
        return fbError->message();
    return QString::fromUtf8(e.what());
}

}

TdmAllData::TdmAllData(const AppPaths &paths, const QString &cipherKey, RunValues &values)
    : m_paths(paths), m_cipherKey(cipherKey), m_values(&values)
{
    initSchemaResources();
}

TdmAllData::TdmAllData(const AppPaths &paths, const QString &cipherKey) : m_paths(paths), m_cipherKey(cipherKey)
{
    m_ownValues.cipherKey = cipherKey;
    m_ownValues.reset(QDate::currentDate());
    initSchemaResources();
}

TdmAllData::~TdmAllData()
{
    try {
        disconnect();
    } catch (const fb::Error &e) {
        showError(QStringLiteral("Es ist ein DatenbankFehler mit folgender Nachricht aufgetreten:\r\r%1\r\rFehlernummer: %2")
                      .arg(e.message())
                      .arg(e.sqlCode()));
    } catch (const std::exception &e) {
        trace(QStringLiteral("Disconnect failed: ") + QString::fromUtf8(e.what()));
    }
}

void TdmAllData::dmAllDataCreate(const SplashStep &splash)
{
    trace(QStringLiteral("Creating DB module..."));
    try {
        disconnect();
    } catch (...) {
    }
    try {
        if (splash)
            splash(6);
        connect();
        if (splash)
            splash(7);
    } catch (const std::exception &e) {
        showDatabaseError(e);
        return;
    }
    try {
        ensureCompleteStructure();
    } catch (const std::exception &e) {
        // A database that lacks part of its structure is not worked on: a blank or failing program
        // would be all the user got.
        showError(messageOf(e));
        try {
            disconnect();
        } catch (const std::exception &e) {
            trace(QStringLiteral("Disconnect failed: ") + messageOf(e));
        }
        return;
    }
    try {
        UpdateDBStructure();
    } catch (const std::exception &e) {
        trace(QStringLiteral("Structure repair failed: ") + messageOf(e));
    }
}

QString TdmAllData::ownDatabaseFile() const
{
    return m_paths.databaseFolder + kDatabaseFileName;
}

namespace {

// Left in the database folder from the moment a first start writes "dbconf.ini" until its new database
// is in place: a start that finds it finishes the interrupted first start.
QString firstStartMarker(const QString &databaseFile) { return databaseFile + QStringLiteral(".creating"); }
QString temporaryDatabase(const QString &databaseFile) { return databaseFile + QStringLiteral(".tmp"); }

bool sameFile(const QString &a, const QString &b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

}

fb::ConnectionSettings TdmAllData::loadConnectionSettings()
{
    const QString confFile = m_paths.dbConfFile();
    if (!QFile::exists(confFile)) {
        if (!m_firstStart)
            throw std::runtime_error(missingDbConfText(confFile).toStdString());
        // First start: the embedded database in the program's own data folder.
        QDir().mkpath(m_paths.databaseFolder);
        QFile marker(firstStartMarker(ownDatabaseFile()));
        if (!marker.open(QIODevice::WriteOnly))
            throw std::runtime_error(QStringLiteral("Der Ordner \"%1\" ist nicht beschreibbar: %2")
                                         .arg(m_paths.databaseFolder, marker.errorString())
                                         .toStdString());
        marker.close();
        DbConf conf;
        conf.fileName = kDatabaseFileName;
        conf.user = QStringLiteral("SYSDBA");
        writeDbConf(confFile, m_cipherKey, conf);
        m_wroteDbConf = true;
        trace(QStringLiteral("First start: ") + confFile + QStringLiteral(" written."));
    }
    return configuredConnection(m_paths, m_cipherKey);
}

fb::ConnectionSettings TdmAllData::configuredConnection(const AppPaths &paths, const QString &cipherKey)
{
    DbConf conf = readDbConf(paths.dbConfFile(), cipherKey);
    fb::ConnectionSettings settings;
    settings.server = conf.server;
    settings.port = conf.port;
    settings.path = QDir::isAbsolutePath(conf.fileName) ? conf.fileName : paths.databaseFolder + conf.fileName;
    settings.user = conf.user;
    settings.password = conf.password;
    conf.wipe();
    return settings;
}

void TdmAllData::createOwnDatabase(const fb::ConnectionSettings &settings)
{
    // Two processes of a first start (the program and a command-line call) must not build it together.
    QLockFile lock(settings.path + QStringLiteral(".lock"));
    lock.setStaleLockTime(0);
    if (!lock.lock())
        throw std::runtime_error(QStringLiteral("Die Datenbank \"%1\" kann nicht angelegt werden: %2 ist gesperrt.")
                                     .arg(settings.path, lock.fileName())
                                     .toStdString());
    if (QFile::exists(settings.path))
        return;
    trace(QStringLiteral("Creating database ") + settings.path);
    traceFlush();  // the log tells how far a start came that was killed now
    createDatabase(settings, m_creationProgress);
    QFile::remove(firstStartMarker(settings.path));
    m_createdNewDatabase = true;
}

void TdmAllData::connect()
{
    if (m_db.isConnected())
        return;
    trace(QStringLiteral("> Connecting to DB ..."));
    fb::ConnectionSettings settings = loadConnectionSettings();
    m_databasePath = settings.path;
    trace(QStringLiteral("  DB file: ") + settings.connectionString());
    trace(QStringLiteral("  DB client library: ") + QStringLiteral("libfbclient.so.2"));
    trace(QStringLiteral("< Connecting to DB ..."));
    try {
        settleInterruptedRestore(m_paths.databaseFolder, settings);
        if (settings.server.isEmpty() && !QFile::exists(settings.path)) {
            const bool own = sameFile(settings.path, ownDatabaseFile());
            const bool firstStart = own && (m_wroteDbConf || QFile::exists(firstStartMarker(settings.path)));
            if (!firstStart)
                throw fb::Error(
                    QStringLiteral("Die Datenbank \"%1\" wurde nicht gefunden.\r\rIst ihr Ordner \"%2\" (etwa ein "
                                   "Netzlaufwerk) nicht verbunden, oder wurde die Datei verschoben? Eine neue, leere "
                                   "Datenbank wird an ihrer Stelle nicht angelegt.")
                        .arg(QDir::toNativeSeparators(settings.path),
                             QDir::toNativeSeparators(QFileInfo(settings.path).absolutePath())));
            createOwnDatabase(settings);
        }
        try {
            m_db.attach(settings);
        } catch (const fb::Error &e) {
            throw connectFailure(settings.path, settings.server, e);
        }
        refuseDatabaseShutDown(m_db, settings.path);
        if (settings.server.isEmpty())
            QFile::remove(firstStartMarker(settings.path));
    } catch (...) {
        wipeString(settings.password, QLatin1Char('x'));
        wipeString(settings.user, QLatin1Char('x'));
        throw;
    }
    wipeString(settings.password, QLatin1Char('x'));
    wipeString(settings.user, QLatin1Char('x'));
    afterConnect();
}

fb::Error TdmAllData::connectFailure(const QString &path, const QString &server, const fb::Error &error)
{
    constexpr int kBadDatabaseFormat = 335544323;  // isc_bad_db_format
    constexpr int kNetworkError = 335544721;       // isc_network_error
    constexpr int kLoginRefused = 335544472;       // isc_login
    constexpr int kIoError = 335544344;            // isc_io_error
    constexpr int kShutdown = 335544528;           // isc_shutdown
    const QString file = QDir::toNativeSeparators(path);
    QString message;
    if (error.isDiskFull())
        return error;  // its message names the folder that has no room
    if (error.hasCode(kShutdown)) {
        message = shutDownDatabaseText(path);
    } else if (!server.isEmpty() && error.hasCode(kNetworkError)) {
        message = QStringLiteral("Der Datenbankserver \"%1\" ist nicht erreichbar (Datenbank \"%2\").").arg(server, file);
    } else if (!server.isEmpty() && error.hasCode(kLoginRefused)) {
        message = QStringLiteral("Der Datenbankserver \"%1\" hat den Benutzernamen oder das Paßwort aus \"dbconf.ini\" "
                                 "für die Datenbank \"%2\" abgelehnt.")
                      .arg(server, file);
    } else if (server.isEmpty() && !QFile::exists(path)) {
        message = QStringLiteral("Die Datenbank \"%1\" wurde nicht gefunden.").arg(file);
    } else if (server.isEmpty() && (!QFileInfo(path).isReadable() || !QFileInfo(path).isWritable())) {
        message = QStringLiteral("Die Datenbank \"%1\" kann nicht geöffnet werden: das Programm darf die Datei nicht "
                                 "lesen und schreiben. Bitte prüfen Sie die Rechte der Datei und ihres Ordners.")
                      .arg(file);
    } else if (error.hasCode(kBadDatabaseFormat) || (server.isEmpty() && error.hasCode(kIoError))) {
        // A file the program may read and write, which Firebird cannot read as a database.
        message = QStringLiteral("Die Datei \"%1\" ist keine Datenbank dieses Programms, oder sie ist beschädigt.").arg(file);
    } else if (error.hasCode(kIoError)) {
        message = QStringLiteral("Die Datenbank \"%1\" kann nicht gelesen oder geschrieben werden.").arg(file);
    } else {
        message = QStringLiteral("Die Datenbank \"%1\" kann nicht geöffnet werden.").arg(file);
    }
    return fb::Error(message + QStringLiteral("\r\rMeldung von Firebird: ") + error.message(), error.gdsCodes(),
                     error.sqlCode());
}

QStringList TdmAllData::ensureCompleteStructure()
{
    StructureCheck check(m_db);
    const QStringList missing = check.missing();
    if (missing.isEmpty())
        return {};
    struct SessionGuidAfterwards {
        TdmAllData &data;
        ~SessionGuidAfterwards()
        {
            if (data.m_sessionGuid == 0 && data.isConnected()) {
                try {
                    data.m_sessionGuid = data.GetGUID();
                } catch (const std::exception &) {
                }
            }
        }
    } sessionGuid{*this};
    trace(QStringLiteral("Structure check: missing ") + missing.join(QStringLiteral(", ")));
    const StructureCheck::Repair repair = check.repair();
    if (!repair.complete())
        throw std::runtime_error(
            QStringLiteral("Die Datenbank \"%1\" ist unvollständig, und das Fehlende kann nicht ergänzt werden:\r\r%2"
                           "\r\rDas Programm arbeitet nicht mit dieser Datenbank. Bitte spielen Sie eine "
                           "Datensicherung zurück.")
                .arg(QDir::toNativeSeparators(m_databasePath), repair.failed.join(QStringLiteral("\r")))
                .toStdString());
    return repair.repaired;
}

void TdmAllData::afterConnect()
{
    setSqlMonitorActive(m_sqlMonitorActive);
    try {
        m_sessionGuid = GetGUID();
    } catch (const fb::Error &e) {
        // A database without its generators: the structure check at start makes them and draws it then.
        m_sessionGuid = 0;
        m_db.rollbackRetaining();
        trace(QStringLiteral("No session GUID: ") + e.message());
    }
}

void TdmAllData::disconnect()
{
    if (!m_db.isConnected())
        return;
    trace(QStringLiteral("> Disconnecting from DB ..."));
    m_db.commitRetaining();
    m_db.detach();
    trace(QStringLiteral("< Disconnecting from DB ..."));
}

void TdmAllData::CommitChanges()
{
    m_db.commitRetaining();
}

void TdmAllData::Commit_Open()
{
    m_db.commit();
    disconnect();
    connect();
}

void TdmAllData::setSqlMonitorActive(bool active)
{
    m_sqlMonitorActive = active;
    if (active)
        m_db.setSqlMonitor([](const QString &sql) { trace(QStringLiteral("SQL > ") + sql); });
    else
        m_db.setSqlMonitor({});
}

void TdmAllData::UpdateDBStructure()
{
    const bool wasConnected = m_db.isConnected();
    connect();
    auto attempt = [this](const QString &what, const std::function<void()> &step) {
        try {
            step();
            return true;
        } catch (const std::exception &e) {
            // Each repair step fails on its own; the next one still runs.
            trace(QStringLiteral("Structure repair: ") + what + QStringLiteral(": ") + messageOf(e));
            try {
                m_db.rollbackRetaining();
            } catch (...) {
            }
            return false;
        }
    };

    attempt(QStringLiteral("GEN_ACTIONS_ID"), [this] {
        raiseGeneratorToColumn(m_db, QStringLiteral("GEN_ACTIONS_ID"), QStringLiteral("ACTIONS"), QStringLiteral("PK_ID"));
    });

    bool changedStructure = false;
    QList<const AddedColumn *> toFill;
    for (const AddedColumn &c : kAddedColumns) {
        attempt(QLatin1String(c.statement), [&] {
            if (m_db.scalar(QLatin1String(kColumnExists), {QLatin1String(c.table), QLatin1String(c.column)}).toInt() == 0) {
                m_db.execute(QLatin1String(c.statement));
                m_db.commit();
                changedStructure = true;
                if (c.fill)
                    toFill << &c;
            }
        });
    }
    for (const WidenedColumn &c : kWidenedColumns) {
        attempt(QLatin1String(c.statement), [&] {
            const QVariant length = m_db.scalar(QLatin1String(kColumnLength), {QLatin1String(c.table), QLatin1String(c.column)});
            if (!length.isNull() && length.toInt() < c.length) {
                m_db.execute(QLatin1String(c.statement));
                m_db.commit();
                changedStructure = true;
            }
        });
    }
    // What the database lacks of the schema scripts, and the procedures and triggers it has in an older
    // form. The unique printed invoice numbers need a database without duplicates first.
    StructureCheck check(m_db);
    attempt(QStringLiteral("Struktur"), [&] {
        const StructureCheck::Repair repair = check.repair();
        changedStructure = changedStructure || !repair.repaired.isEmpty();
        for (const QString &failed : repair.failed)
            trace(QStringLiteral("Structure repair: ") + failed);
    });
    // A unique index waits until the rows it would refuse are gone; the message lists them, once per index kind.
    QSet<QString> duplicatesReported;
    const int schemaChanges = check.update(attempt, [&](const QString &index) {
        const UniqueKey *key = uniqueKeyOf(index);
        if (!key)
            return true;
        if (key->cleanUp)
            m_db.execute(QLatin1String(key->cleanUp));
        m_db.commitRetaining();
        const QString duplicates = duplicateKeys(QLatin1String(key->duplicates));
        if (duplicates.isEmpty())
            return true;
        if (!duplicatesReported.contains(QLatin1String(key->message)))
            showError(QString::fromUtf8(key->message).arg(duplicates));
        duplicatesReported.insert(QLatin1String(key->message));
        return false;
    });
    changedStructure = changedStructure || schemaChanges > 0;
    // New columns take their values from the rows there are once the triggers that keep them are in place.
    for (const AddedColumn *c : std::as_const(toFill))
        attempt(QLatin1String(c->fill), [&] {
            m_db.execute(QLatin1String(c->fill));
            m_db.commitRetaining();
        });

    // Credit notes of earlier versions negated only the line amounts: their quantities follow, so that a credit
    // note is the exact negation of its invoice everywhere it is counted (stock, gold book, statistics). The
    // amounts, and so the totals, stay as they were.
    // Runs once per database: the step and its record in STRUKTURSCHRITTE are one transaction, so a step that
    // fails runs again at the next start, and two workstations starting at once cannot both run it.
    const auto once = [&](const QString &step, const std::function<void()> &work) {
        attempt(step, [&] {
            if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM STRUKTURSCHRITTE WHERE SCHRITT = ?"), {step}).toInt() > 0)
                return;
            work();
            m_db.execute(QStringLiteral("INSERT INTO STRUKTURSCHRITTE (SCHRITT, AUSGEFUEHRTAM) VALUES (?, CURRENT_TIMESTAMP)"),
                         {step});
            m_db.commitRetaining();
        });
    };
    once(QStringLiteral("Gutschriften"), [this] {
        m_db.execute(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE VARIABLE NR VARCHAR(20); BEGIN "
            "FOR SELECT NR FROM RECHNUNG WHERE CONVERTIERTAM IS NOT NULL INTO :NR DO "
            "UPDATE POSITIONEN SET MENGE = -MENGE WHERE BELEGNR = :NR AND MENGE * EINZELPREIS * PREIS < 0; END"));
    });

    // A laboratory that never wrote its own conformity sentence kept the former standard text (Directive
    // 93/42/EEC) in KONFSATZ: emptied, the declaration prints the standard sentence of Regulation (EU) 2017/745.
    attempt(QStringLiteral("KONFSATZ"), [this] {
        const QList<fb::Row> rows = m_db.query(QStringLiteral("SELECT KONFSATZ FROM LABORDATEN WHERE KONFSATZ IS NOT NULL"));
        if (!rows.isEmpty() && isFormerStandardConformitySentence(rows.first().value(0).toString())) {
            m_db.execute(QStringLiteral("UPDATE LABORDATEN SET KONFSATZ = NULL"));
            m_db.commitRetaining();
        }
    });

    if (changedStructure)
        trace(QStringLiteral("Database structure repaired."));
    m_db.commitRetaining();
    if (!wasConnected)
        disconnect();
}

// The rows a query of (key, row) pairs names, one line per key: "R20110307005: R20110307005, R20110309002".
QString TdmAllData::duplicateKeys(const QString &sql)
{
    QMap<QString, QStringList> rows;  // key -> the rows that share it
    for (const fb::Row &row : m_db.query(sql))
        rows[row.value(0).toString().trimmed()] << row.value(1).toString().trimmed();
    QStringList lines;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        lines << it.key() + QStringLiteral(": ") + it.value().join(QStringLiteral(", "));
    return lines.join(QLatin1Char('\r'));
}

int TdmAllData::GetRecCount(const QString &table)
{
    return m_db.scalar(QStringLiteral("SELECT COUNT (*) FROM %1").arg(checkedTable(table))).toInt();
}

int TdmAllData::GetRecCountSessionGuid(const QString &table)
{
    return m_db.scalar(QStringLiteral("SELECT COUNT (*) FROM %1 WHERE GUID = ?").arg(checkedTable(table)), {m_sessionGuid}).toInt();
}

qint64 TdmAllData::GetGenID(const QString &generator, int step)
{
    return m_db.scalar(QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(checkedGenerator(generator)).arg(step)).toLongLong();
}

qint64 TdmAllData::GetMaxIntegerNr(const QString &table, const QString &column)
{
    const QVariant max = m_db.scalar(QStringLiteral("SELECT MAX (%1) FROM %2").arg(checkedColumn(column), checkedTable(table)));
    return max.isNull() ? 1 : max.toLongLong() + 1;
}

QString TdmAllData::GetBelegNrFromGuid(const QString &table, qint64 guid)
{
    return m_db.scalar(QStringLiteral("SELECT NR FROM %1 WHERE (GUID = ?)").arg(checkedTable(table)), {guid}).toString();
}

qint64 TdmAllData::GetBelegGuidFromNr(const QString &table, const QString &nr)
{
    return m_db.scalar(QStringLiteral("SELECT GUID FROM %1 WHERE (NR = ?)").arg(checkedTable(table)), {nr}).toLongLong();
}

// The number is given at once (committed, unless the caller's own all-or-nothing step is open): a number
// handed out is never handed out again, and the day's counter is not held while the user edits.
QString TdmAllData::GenScheinNr(const QDate &date)
{
    QString nr;
    retryingNumberConflicts([&] {
        nr = m_db.scalar(QStringLiteral("EXECUTE PROCEDURE SP_BELEGNR_NEXT('R', ?)"), {date}).toString();
    });
    if (!m_db.insideAllOrNothing())
        CommitChanges();
    return nr;
}

void TdmAllData::insertNumberedDocument(const QString &sql, const QVariantList &params)
{
    retryingNumberConflicts([&] { m_db.execute(sql, params); });
}

// Workstations that number documents of the same kind and day at once wait for each other inside the
// database (the day's counter is locked until the first one commits; the numbering procedure repeats its
// step after the wait). What still reaches the program (a lock that outlasted the lock timeout, a number
// written twice by hand) is tried again at once, a few times, each time as one all-or-nothing step.
void TdmAllData::retryingNumberConflicts(const std::function<void()> &work)
{
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        try {
            fb::allOrNothing(m_db, work);
            return;
        } catch (const fb::Error &e) {
            if (!(e.isUniqueViolation() || e.isLockConflict()) || attempt == kAttempts)
                throw;
            trace(QStringLiteral("Numbering conflict, trying again: ") + e.message());
        }
    }
}

QStringList TdmAllData::schemaScripts()
{
    initSchemaResources();
    QStringList scripts;
    const QStringList names = QDir(QStringLiteral(":/schema")).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        QFile file(QStringLiteral(":/schema/") + name);
        if (file.open(QIODevice::ReadOnly))
            scripts << QString::fromUtf8(file.readAll());
    }
    return scripts;
}

void TdmAllData::createDatabase(const fb::ConnectionSettings &settings, const CreationStep &step)
{
    initSchemaResources();
    const bool embedded = settings.server.isEmpty();
    fb::ConnectionSettings target = settings;
    if (embedded) {
        target.path = temporaryDatabase(settings.path);
        QFile::remove(target.path);  // left by an interrupted creation
    }
    try {
        fb::Database db;
        db.create(target);
        fb::ScriptRunner runner(db);
        const QStringList scripts = schemaScripts();
        for (int i = 0; i < scripts.size(); ++i) {
            if (step)
                step(i, int(scripts.size()));
            runner.run(scripts.at(i));
        }
        db.commit();
        const QStringList missing = StructureCheck(db).missing();
        if (!missing.isEmpty())
            throw std::runtime_error(QStringLiteral("Die neue Datenbank ist unvollständig: %1")
                                         .arg(missing.join(QStringLiteral(", ")))
                                         .toStdString());
        db.detach();
        if (step)
            step(int(scripts.size()), int(scripts.size()));
    } catch (...) {
        if (embedded)
            QFile::remove(target.path);
        throw;
    }
    if (embedded && std::rename(QFile::encodeName(target.path).constData(), QFile::encodeName(settings.path).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(target.path);
        throw std::runtime_error(QStringLiteral("Die neue Datenbank kann nicht nach \"%1\" gebracht werden: %2")
                                     .arg(settings.path, reason)
                                     .toStdString());
    }
}

}
