/*
 * Holds one result row as a list of values, plus a list of column names shared by all rows of a
 * result. Looking up a column by position or by name throws an Error when the column is absent.
 */
#include "data/fb/row.h"

#include "data/fb/error.h"

namespace velmo::fb {

Row::Row(std::shared_ptr<const QStringList> columnNames, QVariantList values)
    : m_columnNames(std::move(columnNames)), m_values(std::move(values))
{
}

QStringList Row::columnNames() const
{
    // A default-constructed row has no names and yields an empty list.
    return m_columnNames ? *m_columnNames : QStringList();
}

int Row::indexOf(const QString &columnName) const
{
    if (!m_columnNames)
        return -1;
    // A linear, case-insensitive search; with duplicate aliases the first match wins.
    for (int i = 0; i < m_columnNames->size(); ++i) {
        if (m_columnNames->at(i).compare(columnName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const QVariant &Row::value(int index) const
{
    if (index < 0 || index >= size())
        throw Error(QStringLiteral("Die Ergebniszeile hat keine Spalte %1.").arg(index));
    return m_values.at(index);
}

const QVariant &Row::value(const QString &columnName) const
{
    const int index = indexOf(columnName);
    if (index < 0)
        throw Error(QStringLiteral("Die Ergebniszeile hat keine Spalte \"%1\".").arg(columnName));
    return m_values.at(index);
}

}
