#pragma once
#include <QHash>
#include <QString>
#include <optional>

namespace velmo {

class TdmAllData;

namespace fb {
class Database;
}

// A column of a table, as a field of a window shows and stores it ("KUNDEN", "NAME").
struct ColumnRef
{
    QString table;
    QString column;

    QString text() const { return table + QLatin1Char('.') + column; }
};

// How many characters each text column (CHAR, VARCHAR) of the database holds, as the database itself
// describes its tables. A field that takes no more than that can never make a save fail with
// "string right truncation". Text blobs have no limit.
//
// Cheap to copy (the table is shared).
class ColumnLengths
{
public:
    // The lengths of the data module's connection, read once per connection: a new connection (another
    // database, or the same one after a reconnect) reads them again.
    static ColumnLengths of(TdmAllData &data);
    // Reads them from a connection.
    static ColumnLengths read(fb::Database &db);

    // The characters the column holds; nothing for a column without a limit (a text blob) or one the
    // database does not have. Names are matched as the database spells them (upper case).
    std::optional<int> lengthOf(const QString &table, const QString &column) const;
    std::optional<int> lengthOf(const ColumnRef &column) const { return lengthOf(column.table, column.column); }
    // Whether the database has the column (of any type).
    bool has(const ColumnRef &column) const;

    // The text cut to what the column holds.
    QString fitted(const ColumnRef &column, const QString &text) const;

private:
    // "TABLE.COLUMN" → characters; 0 for a column without a limit.
    QHash<QString, int> m_lengths;
};

}
