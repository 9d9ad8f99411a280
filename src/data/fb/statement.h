#pragma once

#include "data/fb/error.h"
#include "data/fb/row.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace Firebird {
class IResultSet;
}

namespace velmo::fb {

class Cursor;
class Database;

namespace detail {
struct PreparedStatement;
}

// An SQL statement prepared once on a Database and run any number of times in its main transaction.
// Values are bound to positional "?" parameters, never put into the SQL text:
//
//     Statement price = db.prepare("SELECT PREIS FROM PREISE WHERE BEBNR = ? AND LISTE = ?");
//     for (const Row &row : price.query({bebNr, liste}))
//         total += row["PREIS"].toDouble();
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

    // Runs the statement; returns the number of rows inserted, updated or deleted.
    int execute(const QVariantList &params = {});

    // All rows of a SELECT; the single row of an INSERT/UPDATE/DELETE … RETURNING (none when no row was
    // touched) or of EXECUTE PROCEDURE.
    QList<Row> query(const QVariantList &params = {});

    // Opens a SELECT and reads its rows one by one.
    Cursor open(const QVariantList &params = {});

private:
    void run(const QVariantList &params, std::vector<unsigned char> &output);

    Database *m_database;
    std::shared_ptr<detail::PreparedStatement> m_prepared;
};

// Rows of an open SELECT:  for (Cursor c = st.open({nr}); c.next();) use(c.row());
class Cursor
{
public:
    ~Cursor();
    Cursor(Cursor &&) noexcept;
    Cursor &operator=(Cursor &&) noexcept;

    bool next();  // reads the next row; false after the last one
    const Row &row() const { return m_row; }

private:
    friend class Statement;
    Cursor(Database &database, std::shared_ptr<detail::PreparedStatement> prepared,
           Firebird::IResultSet *resultSet);
    void close();

    Database *m_database;
    std::shared_ptr<detail::PreparedStatement> m_prepared;
    Firebird::IResultSet *m_resultSet;
    std::vector<unsigned char> m_buffer;
    Row m_row;
};

}
