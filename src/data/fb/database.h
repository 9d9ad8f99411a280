#pragma once

#include "data/fb/connectionsettings.h"
#include "data/fb/error.h"
#include "data/fb/row.h"
#include "data/fb/statement.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

#include <memory>
#include <vector>

namespace velmo::fb {

class EventListener;

namespace detail {
class Session;
}

// One attachment to a Firebird database with its one main transaction (read committed, record version,
// waiting at most the lock timeout for a locked row). All statements run in that transaction; a completed
// change is made durable and visible to others with commitRetaining(). Text goes to and from the database
// as Windows-1252 (see databasetext.h); the SQL dialect is 3. Errors are thrown as velmo::fb::Error.
//
//     Database db;
//     db.attach({.path = file, .user = "SYSDBA"});
//     db.execute("UPDATE RECHNUNG SET BETRAG = ? WHERE NR = ?", {3.5, QStringLiteral("R2011")});
//     QVariant name = db.scalar("SELECT NAME FROM KUNDEN WHERE NR = ?", {nr});
//     db.commitRetaining();
//
// The connection owns what depends on it: its prepared statements (kept and reused, see Statement) and
// its open cursors end when it detaches, is lost or attaches anew, and then refuse to run with an Error
// that says so. A connection whose attachment was lost (network, server shut down) reports state() Lost
// and can only be detached; a hard commit whose new transaction could not start reports
// WithoutTransaction.
//
// Used from one thread only.
class Database
{
public:
    using SqlMonitor = std::function<void(const QString &sql)>;
    enum class State { Detached, Ready, WithoutTransaction, Lost };

    Database();
    ~Database();  // detaches (committing) when still attached; errors are only logged
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // The character set of new databases.
    static constexpr const char *NewDatabaseCharSet = "WIN1252";

    // Creates the database file (page size 4096, 8192 or 16384, dialect 3) and stays attached to it. Its
    // character set is WIN1252; ISO8859_1 makes a database as earlier versions of the program had.
    void create(const ConnectionSettings &settings, int pageSize = 8192,
                const QString &characterSet = QString::fromLatin1(NewDatabaseCharSet));
    // The connection speaks WIN1252. A database of the character set ISO8859_1 (or NONE) is attached in its
    // own character set instead, so that the engine hands the Windows-1252 bytes of its rows over as they
    // are (it would refuse to convert the bytes 0x80–0x9F into WIN1252).
    void attach(const ConnectionSettings &settings);
    void detach();  // commits the main transaction first; a lost connection is only given up
    bool isConnected() const { return state() == State::Ready || state() == State::WithoutTransaction; }
    State state() const;
    // The character set the connection declares: WIN1252, or the older database's own.
    const QString &characterSet() const { return m_characterSet; }

    Statement prepare(const QString &sql);
    int execute(const QString &sql, const QVariantList &params = {});
    QList<Row> query(const QString &sql, const QVariantList &params = {});
    QVariant scalar(const QString &sql, const QVariantList &params = {});  // null when there is no row

    // The commits throw an Error while a SavepointGuard is open: a commit would end its savepoint, and the
    // all-or-nothing step would no longer be one.
    void commitRetaining();
    void rollbackRetaining();
    void commit();    // ends the main transaction and starts a new one
    void rollback();  // the same, undoing the work
    // Whether an all-or-nothing step (a SavepointGuard) is open: then its owner commits, not a step inside.
    bool insideAllOrNothing() const { return m_openGuards > 0; }

    // Names are identifiers of the code (letters, digits, "_", "$"), never user input.
    void savepoint(const QString &name);
    void rollbackToSavepoint(const QString &name);  // the savepoint stays set
    void releaseSavepoint(const QString &name);

    // Called with the text of each statement (never its parameter values) before it runs.
    void setSqlMonitor(SqlMonitor monitor);

private:
    friend class Statement;
    friend class SavepointGuard;
    friend class EventListener;

    // The current session; throws an Error when not attached.
    const std::shared_ptr<detail::Session> &session() const;

    void connect(const ConnectionSettings &settings, bool create, int pageSize, const QString &characterSet);
    QString databaseCharacterSet();
    void executeSavepointStatement(const QString &statement, const QString &name);
    void refuseCommitInsideGuard() const;

    std::shared_ptr<detail::Session> m_session;
    std::vector<EventListener *> m_listeners;
    int m_lockTimeoutSeconds = 5;
    QString m_characterSet;
    SqlMonitor m_monitor;
    int m_openGuards = 0;
    bool m_embedded = false;  // attached through the embedded engine of this process
};

}
