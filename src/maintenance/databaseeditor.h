#pragma once
#include "data/fb/savepointguard.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace velmo {

namespace fb {
class Database;
}

// Rows as the database editor shows them: column names and values (binary values as bytes).
struct TableRows
{
    QStringList columns;
    QList<QVariantList> rows;
    QList<QByteArray> rowKeys;  // RDB$DB_KEY of each row of an opened table; empty for a statement's result
    int affectedRows = 0;       // of a statement that returned no rows
};

// The database editor of the service account: any table of the database in an editable grid and any SQL
// statement. Everything runs in the connection's transaction inside a savepoint of the editor's own; the
// editor commits nothing by itself: keep() makes the work permanent, discard() (or the editor's end without
// keep()) takes all of it back.
//
// Table names come only from the database's own list of tables; cells are written with bound values,
// addressed by the row's database key.
class DatabaseEditor
{
public:
    explicit DatabaseEditor(fb::Database &db);
    ~DatabaseEditor();
    DatabaseEditor(const DatabaseEditor &) = delete;
    DatabaseEditor &operator=(const DatabaseEditor &) = delete;

    // The tables and views of the database, by name.
    QStringList tableNames() const;

    // The rows of a table of tableNames(); fb::Error for any other name.
    TableRows openTable(const QString &table) const;
    // Changes one cell of a row of openTable() (the text is converted by the database into the column's type;
    // an empty text of a nullable column stores NULL when `toNull`).
    void setCell(const QString &table, const QByteArray &rowKey, const QString &column, const QVariant &value);
    void insertRow(const QString &table, const QStringList &columns, const QVariantList &values);
    void deleteRow(const QString &table, const QByteArray &rowKey);

    // Runs a statement typed by the user; a result set comes back as rows. Throws fb::Error.
    TableRows execute(const QString &sql);

    // Whether the editor changed something since it began or last kept its work.
    bool hasChanges() const { return m_changed; }
    // Commits the work so far (the editor goes on with a new savepoint).
    void keep();
    // Takes back everything since the editor began or last kept its work.
    void discard();

private:
    QString checkedTable(const QString &table) const;
    QString checkedColumn(const QString &table, const QString &column) const;

    fb::Database &m_db;
    std::unique_ptr<fb::SavepointGuard> m_guard;
    bool m_changed = false;
};

}
