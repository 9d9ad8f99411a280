#pragma once
#include "common/paths.h"
#include "data/dbconf.h"
#include "data/fb/database.h"
#include "data/identifiers.h"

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

    TdmAllData(const AppPaths &paths, const QString &cipherKey);
    ~TdmAllData();
    TdmAllData(const TdmAllData &) = delete;
    TdmAllData &operator=(const TdmAllData &) = delete;

    // The creation sequence: structure repair, connect, and on failure the message
    // "Ein Datenbankfehler ist aufgetreten." — the program then goes on without a connection.
    void dmAllDataCreate(const SplashStep &splash = {});

    // Connects as "dbconf.ini" says. A missing "dbconf.ini" is written for the embedded database
    // "velmodental6.fdb"; a missing embedded database file is created with the whole schema.
    // Throws fb::Error or std::runtime_error.
    void connect();
    void disconnect();
    bool isConnected() const { return m_db.isConnected(); }
    QString databasePath() const { return m_databasePath; }

    fb::Database &db() { return m_db; }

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

    // Creates an empty database file with the whole schema and the seed data.
    static void createDatabase(const fb::ConnectionSettings &settings);
    static QStringList schemaScripts();

private:
    fb::ConnectionSettings loadConnectionSettings();
    QString duplicateInvoiceNumbers();
    void retryingNumberConflicts(const std::function<void()> &work);
    void afterConnect();

    AppPaths m_paths;
    QString m_cipherKey;
    fb::Database m_db;
    QString m_databasePath;
    qint64 m_sessionGuid = 0;
    bool m_sqlMonitorActive = false;
};

}
