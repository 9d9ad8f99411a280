#pragma once
#include "common/paths.h"
#include "common/runvalues.h"
#include "data/dbconf.h"
#include "data/fb/database.h"
#include "data/identifiers.h"
#include "data/programservices.h"

#include <QDate>
#include <functional>

namespace velmo {

// The central data module: the program's one database connection with its one open transaction,
// and the operations on it that many windows share. Every completed change is committed with the
// transaction kept open (CommitChanges), so other workstations see it at once.
class TdmAllData
{
public:
    // Called with the start-up step while connecting (6 "Öffne Datenbank...", 7 "Starte Transaktion...").
    using SplashStep = std::function<void(int)>;
    // Called while a new database is made: scripts run so far and all scripts.
    using CreationStep = std::function<void(int done, int total)>;

    // `values`: who works with the module, the options and rights, today — the program's run values. A module
    // made without them has values of its own: the defaults, today the day it was made, nobody logged in.
    TdmAllData(const AppPaths &paths, const QString &cipherKey, RunValues &values);
    TdmAllData(const AppPaths &paths, const QString &cipherKey);
    ~TdmAllData();
    TdmAllData(const TdmAllData &) = delete;
    TdmAllData &operator=(const TdmAllData &) = delete;

    // The creation sequence, attaching once: connect, make sure the structure is complete (making what
    // is missing), then the structure update. A failure is shown ("Ein Datenbankfehler ist aufgetreten."
    // with a German message naming the database file, Firebird's text as the detail; or the list of what
    // a damaged database lacks) and leaves the module without a connection.
    void dmAllDataCreate(const SplashStep &splash = {});

    // The program's first start: neither "dbconf.ini" nor the key file existed before this run. Only
    // then may a missing "dbconf.ini" be written, for the embedded database "velmodental6.fdb" in the
    // program's own database folder, and that database be created. Otherwise a missing "dbconf.ini"
    // or a missing configured database is an error naming the file: nothing new is made in its place.
    void setFirstStart(bool firstStart) { m_firstStart = firstStart; }
    // A new database was created by this run (the first-user dialog says so, and where).
    bool createdNewDatabase() const { return m_createdNewDatabase; }
    void setCreationProgress(CreationStep step) { m_creationProgress = std::move(step); }

    // Connects as "dbconf.ini" says; on a first start (above) the new database is made under a temporary
    // name and renamed into place only when it is complete, so an interrupted start leaves no half
    // database behind (the next start makes it again).
    // Throws fb::Error (German message naming the database, Firebird's text as detail) or std::runtime_error.
    void connect();
    void disconnect();
    // Where and as whom "dbconf.ini" says to connect (a relative file name is taken in the database folder),
    // without creating anything. Throws std::runtime_error when the file is missing or cannot be read.
    static fb::ConnectionSettings configuredConnection(const AppPaths &paths, const QString &cipherKey);
    bool isConnected() const { return m_db.isConnected(); }
    QString databasePath() const { return m_databasePath; }

    // Compares the database with the schema scripts (tables, columns, generators, functions,
    // procedures, triggers, indexes, seed rows) and makes what is missing. Returns what was made.
    // Throws std::runtime_error, naming the database file and what is missing, when something cannot
    // be made: the program then does not work on that database.
    QStringList ensureCompleteStructure();

    fb::Database &db() { return m_db; }

    RunValues &values() { return *m_values; }
    const RunValues &values() const { return *m_values; }
    const AppPaths &paths() const { return m_paths; }
    const QString &cipherKey() const { return m_cipherKey; }
    // What the windows use from the subsystems above their own; the program sets it up at start.
    ProgramServices &services() { return m_services; }

    void CommitChanges();
    // Hard commit, disconnect and connect again: a new transaction and a new session GUID.
    void Commit_Open();

    // Brings an older database up to the current structure. Safe to run at every start and on a
    // database that other workstations use: it changes only what is missing.
    void UpdateDBStructure();

    int GetRecCount(const QString &table);
    int GetRecCountSessionGuid(const QString &table);

    // Traces every statement's text ("SQL > …"), never its values.
    void setSqlMonitorActive(bool active);

    qint64 sessionGuid() const { return m_sessionGuid; }

    // Identifiers.
    qint64 GetGenID(const QString &generator, int step = 1);
    qint64 GetGUID() { return GetGenID(QStringLiteral("GEN_GUID")); }
    qint64 GetBelegGUID() { return GetGenID(QStringLiteral("GEN_BELEGGUID")); }
    qint64 GetMaxIntegerNr(const QString &table, const QString &column);
    QString GetBelegNrFromGuid(const QString &table, qint64 guid);
    qint64 GetBelegGuidFromNr(const QString &table, const QString &nr);
    // Gives the next invoice number for a chosen date (for SCHEINNR): past every invoice number of that
    // day, NR and SCHEINNR, and past every number given that day before, also of deleted invoices. The
    // number counts as given at once; it is committed unless the caller's all-or-nothing step is open.
    QString GenScheinNr(const QDate &date);

    // Runs an INSERT of a document header whose number (and day of creation, ANGELEGTAM) the database
    // assigns, as one all-or-nothing step; the caller commits. Workstations that insert at the same moment
    // get numbers one after the other.
    void insertNumberedDocument(const QString &sql, const QVariantList &params);

    // Creates a database with the whole schema and the seed data and checks it is complete. An embedded
    // database is built under a temporary name beside the file and renamed into place at the end;
    // nothing is left behind when it fails.
    static void createDatabase(const fb::ConnectionSettings &settings, const CreationStep &step = {});
    static QStringList schemaScripts();
    // The German message for a failed attach to `path` (on `server`; empty: embedded).
    static fb::Error connectFailure(const QString &path, const QString &server, const fb::Error &error);

private:
    fb::ConnectionSettings loadConnectionSettings();
    QString ownDatabaseFile() const;
    void createOwnDatabase(const fb::ConnectionSettings &settings);
    QString duplicateKeys(const QString &sql);
    void retryingNumberConflicts(const std::function<void()> &work);
    void afterConnect();

    AppPaths m_paths;
    QString m_cipherKey;
    RunValues m_ownValues;
    RunValues *m_values = &m_ownValues;
    ProgramServices m_services;
    fb::Database m_db;
    QString m_databasePath;
    bool m_firstStart = false;
    bool m_wroteDbConf = false;
    bool m_createdNewDatabase = false;
    CreationStep m_creationProgress;
    qint64 m_sessionGuid = 0;
    bool m_sqlMonitorActive = false;
};

}
