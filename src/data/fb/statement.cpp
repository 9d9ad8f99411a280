/*
 * Runs prepared SQL in a session's current transaction and reads its results, either all at once
 * or row by row through a Cursor. A Statement holds shared pointers to its session and to a
 * prepared statement from the session's cache. usable() checks the session and swaps in a freshly
 * prepared statement when the current one has lost its handle or still has a cursor open.
 * Statements without a cursor go through run(), which fills one output message, while those with a
 * cursor go through open(), which registers an OpenCursor with the session so the session can end
 * it. Failing client calls in run(), open() and the cursor methods go to Session::noteError before
 * the Error is rethrown.
 */
#include "data/fb/statement.h"

#include "data/fb/blobs.h"
#include "data/fb/database.h"
#include "data/fb/fbapi.h"
#include "data/fb/parametermessage.h"
#include "data/fb/rowreader.h"
#include "data/fb/session.h"

#include <cstring>

namespace velmo::fb {

using namespace detail;

Statement::Statement(Database &database, const QString &sql)
    : m_session(database.session()), m_prepared(m_session->prepare(sql))
{
}

Statement::~Statement() = default;
Statement::Statement(Statement &&) noexcept = default;
Statement &Statement::operator=(Statement &&) noexcept = default;

const QString &Statement::sql() const
{
    return m_prepared->sql;
}

bool Statement::isDdl() const
{
    return m_prepared->type == isc_info_sql_stmt_ddl;
}

QString Statement::plan() const
{
    // Called only for its check, so a statement of a detached or lost session throws the session's
    // error instead of using a released handle.
    m_session->attachment();
    Status status;
    return QString::fromUtf8(m_prepared->statement->getPlan(&status, false)).trimmed();
}

QStringList Statement::columnTypes() const
{
    return m_prepared->reader.columnTypes();
}

// The prepared statement, ready to run: the session must still be usable, and a statement whose cursor is
// still open gets a fresh one of its own.
PreparedStatement &Statement::usable()
{
    m_session->transaction();
    // The replacement comes from the cache when that one is free, otherwise it is a new handle;
    // the old object stays with its open cursor until that is closed.
    if (!m_prepared->statement || m_prepared->openCursors > 0)
        m_prepared = m_session->prepare(m_prepared->sql);
    return *m_prepared;
}

int Statement::execute(const QVariantList &params)
{
    PreparedStatement &p = usable();
    // A statement with a cursor is read to its end and closed by the Cursor's destructor; no row
    // count is taken, hence 0.
    if (p.hasCursor) {
        for (Cursor cursor = open(params); cursor.next();) {
        }
        return 0;
    }
    std::vector<unsigned char> output;
    run(params, output);
    // After DDL the cached statements may no longer match the structure, so the session's cache is
    // dropped.
    if (isDdl())
        m_session->forgetPreparedStatements();
    Status status;
    return int(p.statement->getAffectedRecords(&status));
}

QList<Row> Statement::query(const QVariantList &params)
{
    QList<Row> rows;
    PreparedStatement &p = usable();
    if (p.hasCursor) {
        for (Cursor cursor = open(params); cursor.next();)
            rows.append(cursor.row());
        return rows;
    }

    std::vector<unsigned char> output;
    run(params, output);
    Status status;
    // For an INSERT, UPDATE or DELETE with RETURNING, a count of 0 means no row was touched, so
    // the output message is not made into a row; EXECUTE PROCEDURE has changesRows false and gives
    // its row whenever it has output columns.
    const bool noRowTouched = p.changesRows && p.statement->getAffectedRecords(&status) == 0;
    if (p.reader.columnCount() > 0 && !noRowTouched)
        rows.append(p.reader.read(output.data(), m_session->attachment(), m_session->transaction()));
    return rows;
}

// Runs a statement without a cursor; output receives the values of RETURNING or EXECUTE PROCEDURE.
void Statement::run(const QVariantList &params, std::vector<unsigned char> &output)
{
    PreparedStatement &p = *m_prepared;
    ParameterMessage message(p.input.get(), params, m_session->characterSetId(), p.sql);
    m_session->trace(p.sql);
    try {
        message.build(m_session->attachment(), m_session->transaction());
        Status status;
        // The buffer is sized to the output message and zeroed before each run; a statement
        // without output columns passes no output metadata.
        output.assign(p.reader.messageLength(), 0);
        p.statement->execute(&status, m_session->transaction(), message.metadata(), message.data(),
                             p.reader.columnCount() > 0 ? p.output.get() : nullptr, output.data());
    } catch (const Error &error) {
        m_session->noteError(error);
        throw;
    }
}

Cursor Statement::open(const QVariantList &params)
{
    PreparedStatement &p = usable();
    // Parameters are converted before anything is traced or sent; build() is given the attachment
    // and transaction inside the try, so its failures reach noteError() too.
    ParameterMessage message(p.input.get(), params, m_session->characterSetId(), p.sql);
    m_session->trace(p.sql);
    auto open = std::make_shared<OpenCursor>();
    try {
        message.build(m_session->attachment(), m_session->transaction());
        Status status;
        open->resultSet.reset(p.statement->openCursor(&status, m_session->transaction(), message.metadata(),
                                                      message.data(), p.output.get(), 0));
    } catch (const Error &error) {
        m_session->noteError(error);
        throw;
    }
    // The statement counts the cursor and the session lists it only after openCursor() succeeded,
    // so a failed open leaves openCursors unchanged.
    open->prepared = m_prepared;
    ++p.openCursors;
    m_session->registerCursor(open);
    return Cursor(m_session, std::move(open));
}

Cursor::Cursor(std::shared_ptr<Session> session, std::shared_ptr<OpenCursor> open)
    : m_session(std::move(session)), m_open(std::move(open)), m_buffer(m_open->prepared->reader.messageLength())
{
}

Cursor::~Cursor()
{
    // Destroying or reassigning a Cursor closes its result set, which also frees its statement for
    // the next run.
    close();
}

Cursor::Cursor(Cursor &&other) noexcept = default;

Cursor &Cursor::operator=(Cursor &&other) noexcept
{
    if (this != &other) {
        close();
        m_session = std::move(other.m_session);
        m_open = std::move(other.m_open);
        m_buffer = std::move(other.m_buffer);
        m_row = std::move(other.m_row);
    }
    return *this;
}

bool Cursor::next()
{
    // Values are made only after a message was fetched; callers of nextMessage() skip this
    // conversion.
    const unsigned char *message = nextMessage();
    if (!message)
        return false;
    try {
        m_row = m_open->prepared->reader.read(message, m_session->attachment(), m_session->transaction());
    } catch (const Error &error) {
        m_session->noteError(error);
        throw;
    }
    return true;
}

const unsigned char *Cursor::nextMessage()
{
    if (!m_open)
        return nullptr;
    // The previous row is cleared, so row() is empty for callers of nextMessage() and after the
    // last row.
    if (m_row.size() > 0)
        m_row = Row();
    // Without a result set the cursor was either read to its end (empty reason, nullptr again) or
    // ended by the session, which reports why.
    if (!m_open->resultSet) {
        if (!m_open->endedBecause.isEmpty())
            throw Error(QStringLiteral("Die Abfrage ist beendet: %1").arg(m_open->endedBecause));
        return nullptr;
    }
    try {
        Status status;
        // Any result other than RESULT_OK, such as the end of the data, closes the cursor at once,
        // so its statement can run again.
        if (m_open->resultSet->fetchNext(&status, m_buffer.data()) != Firebird::IStatus::RESULT_OK) {
            m_open->close();
            return nullptr;
        }
    } catch (const Error &error) {
        m_session->noteError(error);
        throw;
    }
    return m_buffer.data();
}

const std::vector<MessageColumn> &Cursor::columns() const
{
    static const std::vector<MessageColumn> none;
    return m_open ? m_open->prepared->reader.layout() : none;
}

QByteArray Cursor::blob(int column) const
{
    const MessageColumn &c = columns().at(size_t(column));
    ISC_QUAD id;
    // The blob id is copied out of the last fetched message at the column's offset; memcpy avoids
    // reading it in place.
    std::memcpy(&id, m_buffer.data() + c.offset, sizeof id);
    try {
        return readBlob(m_session->attachment(), m_session->transaction(), id);
    } catch (const Error &error) {
        m_session->noteError(error);
        throw;
    }
}

void Cursor::close()
{
    if (m_open)
        m_open->close();
}

}
