#pragma once

#include "data/fb/connectionsettings.h"
#include "data/fb/error.h"
#include "data/fb/row.h"
#include "data/fb/statement.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace Firebird {
class IAttachment;
class ITransaction;
}

namespace velmo::fb {

// One attachment to a Firebird database with its one main transaction (read committed, record version,
// waiting at most the lock timeout for a locked row). All statements run in that transaction; a completed
// change is made durable and visible to others with commitRetaining(). The connection's character set is
// ISO8859_1, the SQL dialect 3. Errors are thrown as velmo::fb::Error.
//
//     Database db;
//     db.attach({.path = file, .user = "SYSDBA"});
//     db.execute("UPDATE RECHNUNG SET BETRAG = ? WHERE NR = ?", {3.5, QStringLiteral("R2011")});
//     QVariant name = db.scalar("SELECT NAME FROM KUNDEN WHERE NR = ?", {nr});
//     db.commitRetaining();
//
// Used from one thread only.
class Database
{
public:
    using SqlMonitor = std::function<void(const QString &sql)>;

    Database();
    ~Database();  // detaches (committing) when still attached; errors are only logged
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Creates the database file (page size 8192 or 16384, default character set ISO8859_1, dialect 3)
    // and stays attached to it.
    void create(const ConnectionSettings &settings, int pageSize = 8192);
    void attach(const ConnectionSettings &settings);
    void detach();  // commits the main transaction first
    bool isConnected() const { return m_attachment != nullptr; }

    Statement prepare(const QString &sql);
    int execute(const QString &sql, const QVariantList &params = {});
    QList<Row> query(const QString &sql, const QVariantList &params = {});
    QVariant scalar(const QString &sql, const QVariantList &params = {});  // null when there is no row

    void commitRetaining();
    void rollbackRetaining();
    void commit();    // ends the main transaction and starts a new one
    void rollback();  // the same, undoing the work

    // Names are identifiers of the code (letters, digits, "_", "$"), never user input.
    void savepoint(const QString &name);
    void rollbackToSavepoint(const QString &name);  // the savepoint stays set
    void releaseSavepoint(const QString &name);

    // Called with the text of each statement (never its parameter values) before it runs.
    void setSqlMonitor(SqlMonitor monitor) { m_monitor = std::move(monitor); }

private:
    friend class Statement;
    friend class Cursor;

    Firebird::IAttachment *attachment() const;  // both throw an Error when not attached
    Firebird::ITransaction *transaction() const;
    void trace(const QString &sql) const;

    void connect(const ConnectionSettings &settings, bool create, int pageSize);
    void startTransaction();
    void endTransaction(bool commit);
    void executeSavepointStatement(const QString &statement, const QString &name);
    void release();

    Firebird::IAttachment *m_attachment = nullptr;
    Firebird::ITransaction *m_transaction = nullptr;
    int m_lockTimeoutSeconds = 5;
    SqlMonitor m_monitor;
};

}
