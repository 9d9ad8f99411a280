#include "data/fb/statement.h"

#include "data/fb/database.h"
#include "data/fb/databasetext.h"
#include "data/fb/fbapi.h"
#include "data/fb/parametermessage.h"
#include "data/fb/rowreader.h"

#include <QRegularExpression>

namespace velmo::fb {

namespace detail {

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
};

// With RETURNING, Firebird reports an INSERT, UPDATE or DELETE as EXECUTE PROCEDURE; only the text tells.
static bool startsWithDml(const QString &sql)
{
    static const QRegularExpression dml(QStringLiteral("^\\s*(INSERT|UPDATE|DELETE)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    return dml.match(sql).hasMatch();
}

}

using namespace detail;

Statement::Statement(Database &database, const QString &sql)
    : m_database(&database), m_prepared(std::make_shared<PreparedStatement>())
{
    const QByteArray text = toDatabaseText(sql);
    PreparedStatement &p = *m_prepared;
    p.sql = sql;

    Status status;
    p.statement.reset(database.attachment()->prepare(&status, database.transaction(), unsigned(text.size()),
                                                     text.constData(), SQL_DIALECT_V6,
                                                     Firebird::IStatement::PREPARE_PREFETCH_METADATA));
    p.type = p.statement->getType(&status);
    if (p.type == isc_info_sql_stmt_start_trans || p.type == isc_info_sql_stmt_commit
        || p.type == isc_info_sql_stmt_rollback) {
        throw Error(QStringLiteral("Transaktionen werden mit den Methoden von Database beendet, nicht mit "
                                   "der Anweisung \"%1\".")
                        .arg(sql));
    }
    p.changesRows = startsWithDml(sql);
    p.hasCursor = p.statement->getFlags(&status) & Firebird::IStatement::FLAG_HAS_CURSOR;
    p.input.reset(p.statement->getInputMetadata(&status));
    p.output.reset(p.statement->getOutputMetadata(&status));
    p.reader = RowReader(p.output.get());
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

int Statement::execute(const QVariantList &params)
{
    if (m_prepared->hasCursor) {
        open(params);
        return 0;
    }
    std::vector<unsigned char> output;
    run(params, output);
    Status status;
    return int(m_prepared->statement->getAffectedRecords(&status));
}

QList<Row> Statement::query(const QVariantList &params)
{
    QList<Row> rows;
    PreparedStatement &p = *m_prepared;
    if (p.hasCursor) {
        for (Cursor cursor = open(params); cursor.next();)
            rows.append(cursor.row());
        return rows;
    }

    std::vector<unsigned char> output;
    run(params, output);
    Status status;
    const bool noRowTouched = p.changesRows && p.statement->getAffectedRecords(&status) == 0;
    if (p.reader.columnCount() > 0 && !noRowTouched)
        rows.append(p.reader.read(output.data(), m_database->attachment(), m_database->transaction()));
    return rows;
}

// Runs a statement without a cursor; output receives the values of RETURNING or EXECUTE PROCEDURE.
void Statement::run(const QVariantList &params, std::vector<unsigned char> &output)
{
    PreparedStatement &p = *m_prepared;
    ParameterMessage message(p.input.get(), params, m_database->characterSetId(), p.sql);
    m_database->trace(p.sql);
    message.build(m_database->attachment(), m_database->transaction());

    Status status;
    output.assign(p.reader.messageLength(), 0);
    p.statement->execute(&status, m_database->transaction(), message.metadata(), message.data(),
                         p.reader.columnCount() > 0 ? p.output.get() : nullptr, output.data());
}

Cursor Statement::open(const QVariantList &params)
{
    PreparedStatement &p = *m_prepared;
    ParameterMessage message(p.input.get(), params, m_database->characterSetId(), p.sql);
    m_database->trace(p.sql);
    message.build(m_database->attachment(), m_database->transaction());

    Status status;
    Firebird::IResultSet *resultSet = p.statement->openCursor(
        &status, m_database->transaction(), message.metadata(), message.data(), p.output.get(), 0);
    return Cursor(*m_database, m_prepared, resultSet);
}

Cursor::Cursor(Database &database, std::shared_ptr<PreparedStatement> prepared, Firebird::IResultSet *resultSet)
    : m_database(&database),
      m_prepared(std::move(prepared)),
      m_resultSet(resultSet),
      m_buffer(m_prepared->reader.messageLength())
{
}

Cursor::~Cursor()
{
    close();
}

Cursor::Cursor(Cursor &&other) noexcept
    : m_database(other.m_database),
      m_prepared(std::move(other.m_prepared)),
      m_resultSet(std::exchange(other.m_resultSet, nullptr)),
      m_buffer(std::move(other.m_buffer)),
      m_row(std::move(other.m_row))
{
}

Cursor &Cursor::operator=(Cursor &&other) noexcept
{
    if (this != &other) {
        close();
        m_database = other.m_database;
        m_prepared = std::move(other.m_prepared);
        m_resultSet = std::exchange(other.m_resultSet, nullptr);
        m_buffer = std::move(other.m_buffer);
        m_row = std::move(other.m_row);
    }
    return *this;
}

bool Cursor::next()
{
    if (!m_resultSet)
        return false;
    Status status;
    if (m_resultSet->fetchNext(&status, m_buffer.data()) != Firebird::IStatus::RESULT_OK) {
        close();
        m_row = Row();
        return false;
    }
    m_row = m_prepared->reader.read(m_buffer.data(), m_database->attachment(), m_database->transaction());
    return true;
}

void Cursor::close()
{
    if (!m_resultSet)
        return;
    try {
        Status status;
        m_resultSet->close(&status);  // releases it
    } catch (const Error &) {
        m_resultSet->release();
    }
    m_resultSet = nullptr;
}

}
