#pragma once
#include <QList>
#include <QString>
#include <QVariantList>

namespace velmo {

// How a list shows a column's values.
enum class ColumnFormat { Plain, Date, Currency, Amount, Percent };

// A column of a list: its name in the statement, the heading the grid shows and its format. The list's
// headings and formats come from here, so an empty list looks like a full one.
struct ListColumn
{
    QString name;
    QString heading;
    ColumnFormat format = ColumnFormat::Plain;
};

// A list's statement: values are bound, the order can be replaced by a column of the list.
struct ListQuery
{
    QString select;      // without ORDER BY
    QString defaultOrder;
    QVariantList params;
    QList<ListColumn> columns;  // in the order the statement selects them; the first is the key

    // The statement ordered by the default or by a column (0-based) of the list.
    QString sql(int sortColumn = -1, bool descending = false) const;
    // The position of a named column; -1 when the list has none.
    int columnOf(const QString &name) const;
};

}
