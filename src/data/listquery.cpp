/*
 * Builds a list's statement text with its ORDER BY clause and finds a column's position by name.
 */
#include "data/listquery.h"

namespace velmo {

QString ListQuery::sql(int sortColumn, bool descending) const
{
    // A column is ordered by its 1-based position in the select list: column 2 descending gives "3
    // DESCENDING".
    const QString order = sortColumn < 0 ? defaultOrder
                                         : QStringLiteral("%1%2").arg(sortColumn + 1).arg(descending ? QStringLiteral(" DESCENDING") : QString());
    return select + QStringLiteral(" ORDER BY ") + order;
}

int ListQuery::columnOf(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).name == name)
            return i;
    return -1;
}

}
