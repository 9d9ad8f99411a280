/*
 * Builds the statement and bound values for the general record search, and parses a definition's
 * column width list.
 */
#include "common/searchdefinitions.h"

namespace velmo {

QString searchTextValue(const QString &text)
{
    return text.left(searchTextLength);
}

SimpleSearchQuery simpleSearchQuery(const TOpenRecordData &definition, const QString &pattern)
{
    // The pattern is used only when both it and the pattern statement are non-empty; otherwise the
    // full list runs with no parameters.
    if (!pattern.isEmpty() && !definition.SQLMitMuster.isEmpty())
        return {definition.SQLMitMuster, {searchTextValue(pattern)}};
    return {definition.SQL, {}};
}

QList<int> columnWidths(const TOpenRecordData &definition)
{
    QList<int> widths;
    // "100, x,0,,200" gives 100 and 200: the empty entry is skipped, and "x" and "0" fail the
    // check below.
    for (const QString &part : definition.ColWidths.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int width = part.trimmed().toInt(&ok);
        if (ok && width > 0)
            widths.append(width);
    }
    return widths;
}

}
