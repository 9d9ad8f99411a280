/*
 * Gives the editor a connection wrapped in one savepoint guard, made in the constructor. setCell,
 * insertRow, deleteRow and execute all work inside that savepoint and set m_changed. keep()
 * releases the savepoint, commits with the transaction kept open and starts a new savepoint;
 * discard() and the destructor drop the guard, which takes the work back. Table and column names
 * are checked against the system tables and quoted before they go into SQL text, while values and
 * row keys are always bound as parameters.
 */
#include "maintenance/databaseeditor.h"

#include "common/trace.h"
#include "data/fb/database.h"

#include <QRegularExpression>

namespace velmo {

namespace {

// Doubles each embedded double quote and wraps the name in quotes, e.g. My"Tab becomes "My""Tab",
// so it is read as one identifier.
QString quoted(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Column names come from the first row, so an empty result gives no columns; execute() then
// numbers them itself.
TableRows rowsOf(const QList<fb::Row> &result)
{
    TableRows rows;
    if (!result.isEmpty())
        rows.columns = result.first().columnNames();
    for (const fb::Row &row : result)
        rows.rows << row.values();
    return rows;
}

}

DatabaseEditor::DatabaseEditor(fb::Database &db) : m_db(db), m_guard(std::make_unique<fb::SavepointGuard>(db))
{
    trace(QStringLiteral("> Database editor"));
}

DatabaseEditor::~DatabaseEditor()
{
    m_guard.reset();  // what was not kept is taken back
    trace(QStringLiteral("< Database editor"));
}

QStringList DatabaseEditor::tableNames() const
{
    QStringList names;
    // A NULL system flag counts as a user object; TRIM removes the padding of the stored names.
    for (const fb::Row &row : m_db.query(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                                        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$RELATION_NAME")))
        names << row.value(0).toString();
    return names;
}

QString DatabaseEditor::checkedTable(const QString &table) const
{
    // An exact, case-sensitive match against the real names; only that lets the quoted name be put
    // into SQL text.
    if (!tableNames().contains(table))
        throw fb::Error(QStringLiteral("Die Tabelle \"%1\" gibt es in der Datenbank nicht.").arg(table));
    return quoted(table);
}

QString DatabaseEditor::checkedColumn(const QString &table, const QString &column) const
{
    const QVariant found = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS "
                                                      "WHERE RDB$RELATION_NAME = ? AND TRIM(RDB$FIELD_NAME) = ?"),
                                       {table, column});
    // Anything but exactly one matching field is refused.
    if (found.toInt() != 1)
        throw fb::Error(QStringLiteral("Die Spalte \"%1\" gibt es in der Tabelle \"%2\" nicht.").arg(column, table));
    return quoted(column);
}

TableRows DatabaseEditor::openTable(const QString &table) const
{
    const QString from = checkedTable(table);
    // The row key is selected first so that mid(1) can strip it from both names and values, which
    // keeps rowKeys aligned index by index with rows.
    const QList<fb::Row> result = m_db.query(QStringLiteral("SELECT T.RDB$DB_KEY AS DB_KEY__, T.* FROM %1 T").arg(from));
    TableRows rows;
    if (!result.isEmpty())
        rows.columns = result.first().columnNames().mid(1);
    else
        for (const fb::Row &row : m_db.query(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                                            "WHERE RDB$RELATION_NAME = ? ORDER BY RDB$FIELD_POSITION"),
                                             {table}))
            rows.columns << row.value(0).toString();
    for (const fb::Row &row : result) {
        rows.rowKeys << row.value(0).toByteArray();
        rows.rows << row.values().mid(1);
    }
    return rows;
}

void DatabaseEditor::setCell(const QString &table, const QByteArray &rowKey, const QString &column, const QVariant &value)
{
    const QString target = checkedTable(table);
    // Both names are checked before the statement is built; the value and the row key are bound.
    m_db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE RDB$DB_KEY = ?").arg(target, checkedColumn(table, column)),
                 {value, rowKey});
    m_changed = true;
}

void DatabaseEditor::insertRow(const QString &table, const QStringList &columns, const QVariantList &values)
{
    const QString target = checkedTable(table);
    QStringList names;
    for (const QString &column : columns)
        names << checkedColumn(table, column);
    m_db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(target, names.join(QStringLiteral(", ")),
                          QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                 values);
    m_changed = true;
}

void DatabaseEditor::deleteRow(const QString &table, const QByteArray &rowKey)
{
    m_db.execute(QStringLiteral("DELETE FROM %1 WHERE RDB$DB_KEY = ?").arg(checkedTable(table)), {rowKey});
    m_changed = true;
}

TableRows DatabaseEditor::execute(const QString &sql)
{
    trace(QStringLiteral("Database editor: SQL > ") + QString(sql).simplified());
    // The editor's savepoint holds its work together; a statement that ended the transaction would end it.
    static const QRegularExpression transactionControl(QStringLiteral("^\\s*(COMMIT|ROLLBACK|SET\\s+TRANSACTION|SAVEPOINT|RELEASE)\\b"),
                                                       QRegularExpression::CaseInsensitiveOption);
    // Matched only at the start of the text, ignoring leading blanks and case, e.g. "  commit" is
    // refused.
    if (transactionControl.match(sql).hasMatch())
        throw fb::Error(QStringLiteral("Transaktionen steuert der Datenbank-Editor selbst: Die Änderungen werden beim "
                                       "Schließen übernommen oder verworfen."));
    fb::Statement statement = m_db.prepare(sql);
    TableRows rows;
    // A statement without output columns is executed and returns its count of changed rows; one
    // with columns is queried.
    if (statement.columnTypes().isEmpty()) {
        rows.affectedRows = statement.execute();
    } else {
        rows = rowsOf(statement.query());
        if (rows.columns.isEmpty())
            for (int i = 0; i < statement.columnTypes().size(); ++i)
                rows.columns << QString::number(i + 1);
    }
    m_changed = true;  // a statement may change anything, also a SELECT of a procedure
    return rows;
}

void DatabaseEditor::keep()
{
    // The savepoint is released before the commit, and the old guard is destroyed, so that neither
    // the commit nor the guard takes the work back.
    m_guard->release();
    m_guard.reset();
    // The commit keeps the transaction open, so the new savepoint can start in it at once.
    m_db.commitRetaining();
    m_guard = std::make_unique<fb::SavepointGuard>(m_db);
    m_changed = false;
}

void DatabaseEditor::discard()
{
    // Dropping the guard without release() takes everything back to the savepoint; a new one then
    // starts the next stretch of work.
    m_guard.reset();
    m_guard = std::make_unique<fb::SavepointGuard>(m_db);
    m_changed = false;
}

}
