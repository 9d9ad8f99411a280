#pragma once

#include "data/fb/error.h"
#include "data/fb/messagecolumn.h"
#include "data/fb/row.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace velmo::fb {

class Cursor;
class Database;

namespace detail {
struct OpenCursor;
struct PreparedStatement;
class Session;
}

// An SQL statement prepared on a Database and run any number of times in its main transaction.
// Values are bound to positional "?" parameters, never put into the SQL text:
//
//     Statement price = db.prepare("SELECT PREIS FROM PREISE WHERE BEBNR = ? AND LISTE = ?");
//     for (const Row &row : price.query({bebNr, liste}))
//         total += row["PREIS"].toDouble();
//
// The connection keeps its prepared statements: preparing the same text again (also through
// Database::execute, query and scalar) reuses the one prepared before. A statement belongs to the
// connection it was prepared on: after that connection was detached (or lost, or attached anew) it
// throws an Error saying so instead of running.
//
// Parameter values: int, qint64, bool → whole numbers; double; QString → text; QByteArray → bytes;
// QDate, QTime, QDateTime; QVariant() (or an invalid date) → NULL. A null QString is the empty text,
// not NULL. The engine converts each value into the parameter's type (a QString "12" into an INTEGER,
// an int into a VARCHAR); text and bytes for a BLOB parameter become the blob's content.
class Statement
{
public:
    Statement(Database &database, const QString &sql);
    ~Statement();
    Statement(Statement &&) noexcept;
    Statement &operator=(Statement &&) noexcept;

    const QString &sql() const;
    bool isDdl() const;
    // The engine's plan for the statement (e.g. "PLAN (BRIEFE ORDER IDX_BRIEFE_NR_DESC)").
    QString plan() const;
    // The SQL types of the result's columns, as declarations ("INTEGER", "VARCHAR(30)", …).
    QStringList columnTypes() const;

    // Runs the statement; returns the number of rows inserted, updated or deleted (a SELECT is read to
    // its end and gives 0).
    int execute(const QVariantList &params = {});

    // All rows of a SELECT; the single row of an INSERT/UPDATE/DELETE … RETURNING (none when no row was
    // touched) or of EXECUTE PROCEDURE.
    QList<Row> query(const QVariantList &params = {});

    // Opens a SELECT and reads its rows one by one.
    Cursor open(const QVariantList &params = {});

private:
    void run(const QVariantList &params, std::vector<unsigned char> &output);
    detail::PreparedStatement &usable();

    std::shared_ptr<detail::Session> m_session;
    std::shared_ptr<detail::PreparedStatement> m_prepared;
};

// Rows of an open SELECT:  for (Cursor c = st.open({nr}); c.next();) use(c.row());
// The cursor ends with its transaction (commit(), rollback()) or its connection; next() then throws an
// Error that says so. commitRetaining() keeps it open.
class Cursor
{
public:
    ~Cursor();
    Cursor(Cursor &&) noexcept;
    Cursor &operator=(Cursor &&) noexcept;

    bool next();  // reads the next row; false after the last one
    const Row &row() const { return m_row; }

    // Reads the next row without making values of it: the message as the engine wrote it, laid out as
    // columns() says, valid until the next call; nullptr after the last row. row() stays empty.
    const unsigned char *nextMessage();
    const std::vector<MessageColumn> &columns() const;
    // The content of a blob column of the message nextMessage() gave last.
    QByteArray blob(int column) const;

private:
    friend class Statement;
    Cursor(std::shared_ptr<detail::Session> session, std::shared_ptr<detail::OpenCursor> open);
    void close();

    std::shared_ptr<detail::Session> m_session;
    std::shared_ptr<detail::OpenCursor> m_open;
    std::vector<unsigned char> m_buffer;
    Row m_row;
};

}
