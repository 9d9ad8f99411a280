/*
 * Tracks one Firebird attachment through four states and owns everything prepared or opened on it.
 * attachment() and transaction() are the gates the other methods pass: they return a handle only
 * in a usable state and otherwise throw an Error built from the reason kept in m_lastError.
 * Prepared statements and open cursors are held weakly in m_statements and m_cursors. Ending a
 * transaction closes the cursors, and a detach or a lost connection strips the handles from every
 * statement and cursor still alive. noteError() follows failing client calls and moves the session
 * to Lost when the error reports a lost connection, while prepare() reuses statements from a cache
 * of at most kCacheSize entries.
 */
#include "data/fb/session.h"

#include "data/fb/databasetext.h"

#include <QRegularExpression>
#include <QtGlobal>

#include <algorithm>

namespace velmo::fb::detail {

namespace {

// With RETURNING, Firebird reports an INSERT, UPDATE or DELETE as EXECUTE PROCEDURE; only the text tells.
bool startsWithDml(const QString &sql)
{
    // Anchored at the start after optional whitespace and case-insensitive: "  insert into T …"
    // matches, while "SELECT …" or text starting with a comment does not.
    static const QRegularExpression dml(QStringLiteral("^\\s*(INSERT|UPDATE|DELETE|MERGE)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    return dml.match(sql).hasMatch();
}

template <class T>
void dropExpired(std::vector<std::weak_ptr<T>> &list)
{
    // Erase-remove idiom; it runs before each push_back so the weak lists do not keep growing with
    // entries whose objects are gone.
    list.erase(std::remove_if(list.begin(), list.end(), [](const std::weak_ptr<T> &p) { return p.expired(); }),
               list.end());
}

}

void OpenCursor::close()
{
    // Once the result set is gone, whether closed before or taken by the session, there is nothing
    // left to close here.
    if (!resultSet)
        return;
    try {
        Status status;
        resultSet->close(&status);  // releases it
        // close() already freed the handle, so it is taken out rather than released again; if
        // close() throws, it is reset instead, and in both cases the cursor counts as closed.
        resultSet.take();
    } catch (const Error &) {
        resultSet.reset();
    }
    // Lowering openCursors lets prepare() hand the cached statement out again and lets
    // Statement::usable() keep it.
    if (prepared) {
        --prepared->openCursors;
        prepared.reset();
    }
}

Session::Session(Firebird::IAttachment *attachment, unsigned characterSetId,
                 std::function<void(const QString &)> trace)
    : m_attachment(attachment), m_characterSetId(characterSetId), m_trace(std::move(trace))
{
}

Session::~Session()
{
    // Unlike detach(), nothing is committed and no detach call is made; the session simply ends as
    // Detached.
    releaseHandles(State::Detached);
}

Firebird::IAttachment *Session::attachment() const
{
    // Ready and WithoutTransaction still have an attachment; Lost reports the recorded error with
    // the isc_att_shutdown code, and Detached falls through to the general message below.
    switch (m_state) {
    case State::Ready:
    case State::WithoutTransaction:
        return m_attachment.get();
    case State::Lost:
        throw Error(QStringLiteral("Die Verbindung zur Datenbank ist verloren gegangen (%1). "
                                   "Bitte verbinden Sie sich neu.")
                        .arg(m_lastError),
                    {int(isc_att_shutdown)});
    case State::Detached:
        break;
    }
    throw Error(QStringLiteral("Die Datenbankverbindung, zu der diese Abfrage gehört, ist getrennt."));
}

Firebird::ITransaction *Session::transaction() const
{
    // Called for its checks: a lost or detached session throws the attachment's error first, so
    // only a live session without a transaction reaches the message that appends m_lastError, e.g.
    // that the transaction was committed and not restarted.
    attachment();
    if (m_state != State::Ready)
        throw Error(QStringLiteral("Die Datenbankverbindung hat keine offene Transaktion: %1").arg(m_lastError));
    return m_transaction.get();
}

void Session::trace(const QString &sql) const
{
    if (m_trace)
        m_trace(sql);
}

void Session::startTransaction(int lockTimeoutSeconds)
{
    Status status;
    // Writable, read committed with record versions; a positive timeout waits up to that many
    // seconds for a locked row, while zero or less fails at once on a conflict.
    Xpb tpb = newXpb(Firebird::IXpbBuilder::TPB);
    tpb->insertTag(&status, isc_tpb_write);
    tpb->insertTag(&status, isc_tpb_read_committed);
    tpb->insertTag(&status, isc_tpb_rec_version);
    if (lockTimeoutSeconds > 0) {
        tpb->insertTag(&status, isc_tpb_wait);
        tpb->insertInt(&status, isc_tpb_lock_timeout, lockTimeoutSeconds);
    } else {
        tpb->insertTag(&status, isc_tpb_nowait);
    }
    try {
        m_transaction.reset(attachment()->startTransaction(&status, tpb->getBufferLength(&status),
                                                           tpb->getBuffer(&status)));
        // The state becomes Ready only after the engine started the transaction; on failure the
        // attachment stays, there is no transaction, and noteError() may still turn the session to
        // Lost.
        m_state = State::Ready;
    } catch (const Error &error) {
        m_lastError = error.message();
        m_state = State::WithoutTransaction;
        noteError(error);
        throw;
    }
}

void Session::commit(bool retaining)
{
    // Going through transaction() makes a commit on a session without a transaction throw its
    // reason instead of touching a missing handle.
    Firebird::ITransaction *current = transaction();
    // A retaining commit keeps the transaction context and with it the cursors; a full commit ends
    // the cursors first, giving each the reason its next() will report.
    if (!retaining)
        endCursors(QStringLiteral("Die Transaktion wurde beendet."));
    try {
        Status status;
        if (retaining) {
            current->commitRetaining(&status);
        } else {
            current->commit(&status);
            m_transaction.take();  // commit() released it
            // The session stays attached but has no transaction until startTransaction(); the text
            // set next is what transaction() appends to its error.
            m_state = State::WithoutTransaction;
            m_lastError = QStringLiteral("Sie wurde festgeschrieben und nicht neu begonnen.");
        }
    } catch (const Error &error) {
        noteError(error);  // a failed commit leaves the transaction as it was, unless the connection is gone
        throw;
    }
}

void Session::rollback(bool retaining)
{
    Firebird::ITransaction *current = transaction();
    // Same order as commit(): cursors end only on a full rollback, and afterwards transaction()
    // reports that the transaction was rolled back.
    if (!retaining)
        endCursors(QStringLiteral("Die Transaktion wurde zurückgesetzt."));
    try {
        Status status;
        if (retaining) {
            current->rollbackRetaining(&status);
        } else {
            current->rollback(&status);
            m_transaction.take();
            m_state = State::WithoutTransaction;
            m_lastError = QStringLiteral("Sie wurde zurückgesetzt und nicht neu begonnen.");
        }
    } catch (const Error &error) {
        noteError(error);
        throw;
    }
}

void Session::detach()
{
    // A second detach does nothing; a lost session has no handles left to detach, only its
    // statements and cursors to disown.
    if (m_state == State::Detached)
        return;
    if (m_state == State::Lost) {
        releaseHandles(State::Detached);
        return;
    }
    endCursors(QStringLiteral("Die Datenbankverbindung wurde getrennt."));
    // Pending work is committed before detaching; if that commit throws, detach stops here and,
    // unless the connection was lost, the session stays attached.
    if (m_state == State::Ready)
        commit(false);
    // Statements go before the attachment that made them.
    for (const std::weak_ptr<PreparedStatement> &weak : m_statements) {
        if (const auto prepared = weak.lock())
            prepared->statement.reset();
    }
    // Dropping the cache removes its strong references; Statement objects keep theirs, but with
    // the handle already reset above.
    m_cache.clear();
    try {
        Status status;
        m_attachment->detach(&status);
        // Whether detach() succeeds or throws, releaseHandles() leaves the session Detached, and
        // an error still propagates to the caller.
        m_attachment.take();  // detach() released it
    } catch (const Error &) {
        releaseHandles(State::Detached);
        throw;
    }
    releaseHandles(State::Detached);
}

void Session::noteError(const Error &error)
{
    // Only lost-connection errors change the state, and a detached session stays detached rather
    // than turning into Lost.
    if (!error.isConnectionLost() || m_state == State::Detached)
        return;
    m_lastError = error.message();
    // endCursors() records the lost-connection reason on every open cursor and empties the list,
    // so releaseHandles() then only has statements and handles left.
    endCursors(QStringLiteral("Die Verbindung zur Datenbank ist verloren gegangen."));
    releaseHandles(State::Lost);
}

void Session::endCursors(const QString &why)
{
    for (const std::weak_ptr<OpenCursor> &weak : m_cursors) {
        if (const auto cursor = weak.lock()) {
            // Cursors already read to their end keep an empty reason, so their next() goes on
            // returning false instead of throwing.
            if (cursor->resultSet) {
                cursor->close();
                cursor->endedBecause = why;
            }
        }
    }
    m_cursors.clear();
}

// Gives every handle back; the objects that still hold this session then refuse to run.
void Session::releaseHandles(State state)
{
    // Cursors still listed here, e.g. when the destructor runs, lose their handles without a close
    // call; the general reason is set only where no other was recorded.
    for (const std::weak_ptr<OpenCursor> &weak : m_cursors) {
        if (const auto cursor = weak.lock()) {
            cursor->resultSet.reset();
            cursor->prepared.reset();
            if (cursor->endedBecause.isEmpty())
                cursor->endedBecause = QStringLiteral("Die Datenbankverbindung wurde getrennt.");
        }
    }
    m_cursors.clear();
    // With its handle reset, a statement can no longer run on this session; Statement::usable()
    // throws through transaction() before it would prepare again.
    for (const std::weak_ptr<PreparedStatement> &weak : m_statements) {
        if (const auto prepared = weak.lock())
            prepared->statement.reset();
    }
    m_statements.clear();
    m_cache.clear();
    m_transaction.reset();
    m_attachment.reset();
    m_state = state;
}

std::shared_ptr<PreparedStatement> Session::prepare(const QString &sql, bool useCache)
{
    attachment();
    if (useCache) {
        // A cached statement is handed out only while none of its cursors is open and it still has
        // a handle; otherwise a new one is prepared below, and the existing cache entry is kept
        // rather than replaced.
        const auto cached = m_cache.constFind(sql);
        if (cached != m_cache.constEnd() && (*cached)->openCursors == 0 && (*cached)->statement) {
            (*cached)->lastUsed = ++m_useCounter;
            return *cached;
        }
    }
    std::shared_ptr<PreparedStatement> prepared = prepareNew(sql);
    if (useCache && !m_cache.contains(sql)) {
        // Linear scan for the smallest lastUsed: among 128 entries, the one last used at counter 5
        // is evicted before the one at counter 9.
        if (m_cache.size() >= kCacheSize) {
            auto oldest = m_cache.begin();
            for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
                if (it.value()->lastUsed < oldest.value()->lastUsed)
                    oldest = it;
            }
            m_cache.erase(oldest);
        }
        m_cache.insert(sql, prepared);
    }
    return prepared;
}

std::shared_ptr<PreparedStatement> Session::prepareNew(const QString &sql)
{
    // The SQL is converted to the connection's text form and prepared inside the current
    // transaction, so a session without one throws here through transaction().
    const QByteArray text = toDatabaseText(sql);
    auto prepared = std::make_shared<PreparedStatement>();
    PreparedStatement &p = *prepared;
    p.sql = sql;
    p.lastUsed = ++m_useCounter;
    try {
        Status status;
        p.statement.reset(attachment()->prepare(&status, transaction(), unsigned(text.size()), text.constData(),
                                                SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA));
        p.type = p.statement->getType(&status);
        p.changesRows = startsWithDml(sql);
        p.hasCursor = p.statement->getFlags(&status) & Firebird::IStatement::FLAG_HAS_CURSOR;
        p.input.reset(p.statement->getInputMetadata(&status));
        p.output.reset(p.statement->getOutputMetadata(&status));
        p.reader = RowReader(p.output.get());
    } catch (const Error &error) {
        noteError(error);
        throw;
    }
    // Only the engine's type reveals such statements, so the check comes after preparing; the
    // throw keeps the object out of m_statements and, in prepare(), out of the cache.
    if (p.type == isc_info_sql_stmt_start_trans || p.type == isc_info_sql_stmt_commit
        || p.type == isc_info_sql_stmt_rollback) {
        throw Error(QStringLiteral("Transaktionen werden mit den Methoden von Database beendet, nicht mit "
                                   "der Anweisung \"%1\".")
                        .arg(sql));
    }
    dropExpired(m_statements);
    m_statements.push_back(prepared);
    return prepared;
}

void Session::forgetPreparedStatements()
{
    // Only the cache is emptied: statements already handed out keep their handles and stay in
    // m_statements, reachable by a later detach or loss.
    m_cache.clear();
}

void Session::registerCursor(const std::shared_ptr<OpenCursor> &cursor)
{
    dropExpired(m_cursors);
    // Only registered cursors can be reached by endCursors() and releaseHandles().
    m_cursors.push_back(cursor);
}

}
