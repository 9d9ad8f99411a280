#pragma once

// What one attachment owns: its handles, its prepared statements and its open cursors; internal to
// src/data/fb. Statements and cursors hold the session they belong to (never a Database pointer), so they
// outlive a detach or a reconnect safely and then refuse to run with a clear error.

#include "data/fb/error.h"
#include "data/fb/fbapi.h"
#include "data/fb/rowreader.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace velmo::fb::detail {

struct PreparedStatement
{
    QString sql;
    Ref<Firebird::IStatement> statement;
    Ref<Firebird::IMessageMetadata> input;
    Ref<Firebird::IMessageMetadata> output;
    RowReader reader;
    unsigned type = 0;
    bool hasCursor = false;
    bool changesRows = false;  // INSERT, UPDATE, DELETE; with RETURNING, too
    int openCursors = 0;       // a statement with an open cursor cannot run again until it is closed
    quint64 lastUsed = 0;
};

// The result set of an open cursor; the session closes it when the transaction or the attachment ends.
struct OpenCursor
{
    Ref<Firebird::IResultSet> resultSet;
    std::shared_ptr<PreparedStatement> prepared;
    QString endedBecause;  // why the session closed it, empty while open or after the last row

    void close();
};

class Session
{
public:
    enum class State { Ready, WithoutTransaction, Lost, Detached };

    Session(Firebird::IAttachment *attachment, unsigned characterSetId, std::function<void(const QString &)> trace);
    ~Session();

    Firebird::IAttachment *attachment() const;   // these throw a clear Error unless the session is usable
    Firebird::ITransaction *transaction() const;
    unsigned characterSetId() const { return m_characterSetId; }
    State state() const { return m_state; }
    void trace(const QString &sql) const;
    void setTrace(std::function<void(const QString &)> trace) { m_trace = std::move(trace); }

    void startTransaction(int lockTimeoutSeconds);
    void commit(bool retaining);
    void rollback(bool retaining);
    void detach();
    // After an error: when it says the connection is gone, the session is marked lost and gives up its
    // handles, so that every later use says so instead of failing somewhere inside the client library.
    void noteError(const Error &error);

    std::shared_ptr<PreparedStatement> prepare(const QString &sql, bool useCache = true);
    void forgetPreparedStatements();  // after a change of structure

    void registerCursor(const std::shared_ptr<OpenCursor> &cursor);

    static constexpr int kCacheSize = 128;

private:
    void endCursors(const QString &why);
    void releaseHandles(State state);
    std::shared_ptr<PreparedStatement> prepareNew(const QString &sql);

    Ref<Firebird::IAttachment> m_attachment;
    Ref<Firebird::ITransaction> m_transaction;
    unsigned m_characterSetId;
    State m_state = State::WithoutTransaction;
    QString m_lastError;
    std::function<void(const QString &)> m_trace;
    QHash<QString, std::shared_ptr<PreparedStatement>> m_cache;
    std::vector<std::weak_ptr<PreparedStatement>> m_statements;  // every statement prepared here
    std::vector<std::weak_ptr<OpenCursor>> m_cursors;
    quint64 m_useCounter = 0;
};

}
