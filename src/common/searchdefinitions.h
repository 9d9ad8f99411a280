#pragma once
#include <QString>
#include <QVariantList>

namespace velmo {

// What the general record search shows: a statement for the full list, optionally one that takes the
// search pattern, and how the grid presents the rows. The result is the whole number in column
// ReturnField of the chosen row.
//
// SQLMitMuster holds exactly one "?" for the pattern; the pattern is always bound, never put into the
// text, and matches the start of the field (STARTING WITH), so "%" and "_" in it are plain characters.
// Like every search text it is taken as CAST(? AS VARCHAR(1000)) (see searchTextValue).
struct TOpenRecordData
{
    QString SQL;            // statement without pattern
    QString SQLMitMuster;   // statement with one "?" for the pattern; empty: always the full list
    QString ColWidths;      // e.g. "100,200"; the columns fit the grid where it is empty
    int ReturnField = 0;    // index of the result column
    bool AllowRowResizing = false;
    bool FirstFieldVisible = false;
};

// A search text as bound value. Without the cast the parameter would take the column's length and a
// longer text would fail instead of comparing; texts are cut to the cast's 1000 characters, which
// changes no comparison with our columns (all far shorter).
inline constexpr int searchTextLength = 1000;
QString searchTextValue(const QString &text);

// The statement and its values for a search with an optional pattern.
struct SimpleSearchQuery
{
    QString sql;
    QVariantList params;
};
// The pattern statement when a pattern is given and the definition has one, else the full list.
SimpleSearchQuery simpleSearchQuery(const TOpenRecordData &definition, const QString &pattern);

// The widths of ColWidths ("100,200" → 100, 200), for the visible columns from the left;
// entries that are no positive number are left out.
QList<int> columnWidths(const TOpenRecordData &definition);

}
