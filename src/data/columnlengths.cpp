#include "data/columnlengths.h"
#include "data/datamodule.h"

namespace velmo {

namespace {

// RDB$FIELDS.RDB$FIELD_TYPE of the text columns.
constexpr int kChar = 14;
constexpr int kVarchar = 37;

QString keyOf(const QString &table, const QString &column)
{
    return table.toUpper() + QLatin1Char('.') + column.toUpper();
}

// The lengths read for one connection of one data module.
struct CachedLengths
{
    QString database;
    qint64 session = 0;
    ColumnLengths lengths;
};

}

ColumnLengths ColumnLengths::read(fb::Database &db)
{
    // Every column of the database's own tables and views; the character length, in characters, is what
    // counts (the byte length is larger for multi-byte character sets).
    const QList<fb::Row> rows = db.query(QStringLiteral(
        "SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH, "
        "F.RDB$FIELD_LENGTH "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0"));
    ColumnLengths result;
    for (const fb::Row &row : rows) {
        const int type = row[2].toInt();
        int length = 0;
        if (type == kChar || type == kVarchar)
            length = row[3].isNull() ? row[4].toInt() : row[3].toInt();
        result.m_lengths.insert(keyOf(row[0].toString(), row[1].toString()), length);
    }
    return result;
}

ColumnLengths ColumnLengths::of(TdmAllData &data)
{
    // Windows are opened on one thread, the one of the data module.
    static QHash<const TdmAllData *, CachedLengths> cache;
    CachedLengths &cached = cache[&data];
    if (cached.lengths.m_lengths.isEmpty() || cached.session != data.sessionGuid()
        || cached.database != data.databasePath()) {
        cached.lengths = read(data.db());
        cached.session = data.sessionGuid();
        cached.database = data.databasePath();
    }
    return cached.lengths;
}

std::optional<int> ColumnLengths::lengthOf(const QString &table, const QString &column) const
{
    const int length = m_lengths.value(keyOf(table, column), 0);
    return length > 0 ? std::optional<int>(length) : std::nullopt;
}

bool ColumnLengths::has(const ColumnRef &column) const { return m_lengths.contains(keyOf(column.table, column.column)); }

QString ColumnLengths::fitted(const ColumnRef &column, const QString &text) const
{
    const std::optional<int> length = lengthOf(column);
    return length && text.size() > *length ? text.left(*length) : text;
}

}
