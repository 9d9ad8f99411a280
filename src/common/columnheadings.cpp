/*
 * Turns database column names into grid headings. Names without lower-case letters are looked up
 * in a fixed table; otherwise they are lower-cased, underscores become spaces and the first letter
 * is raised.
 */
#include "common/columnheadings.h"

namespace velmo {

namespace {

struct Heading {
    const char *column;
    const char *heading;
};

// Columns whose heading is not just the word itself.
constexpr Heading kHeadings[] = {
    {"NR", "Nr."},
    {"SATZNR", "Satz-Nr."},
    {"POSNR", "Pos."},
    {"BELEGNR", "Beleg-Nr."},
    {"KUNDENNR", "Kunden-Nr."},
    {"TECHNIKERNR", "Techniker-Nr."},
    {"GRUPPENNR", "Gruppen-Nr."},
    {"ARTIKELSATZNR", "Artikel"},
    {"KRZ", "Kürzel"},
    {"STRASSE", "Straße"},
    {"EMAIL", "E-Mail"},
    {"PLZ", "PLZ"},
    {"NAME2", "Name 2"},
    {"USTSATZ", "USt-Satz"},
    {"MWST", "MwSt."},
    {"BEB", "BEB"},
    {"BEL", "BEL"},
    {"GEDRUCKTAM", "Gedruckt am"},
    {"ANZAHL", "Anzahl"},
    {"AUFTRAEGE", "Aufträge"},
    {"ZAHNAERZTE", "Zahnärzte"},
};

bool isColumnName(const QString &text)
{
    // Only lower-case letters disqualify; digits and underscores pass, so NAME3 counts as a
    // column.
    for (const QChar c : text)
        if (c.isLower())
            return false;
    // An empty text is not a column name, which keeps the word[0] access below from running on an
    // empty string.
    return !text.isEmpty();
}

}

QString columnHeading(const QString &column)
{
    if (!isColumnName(column))
        return column;
    for (const Heading &known : kHeadings)
        if (column == QLatin1String(known.column))
            return QString::fromUtf8(known.heading);
    // ZAHN_FARBE becomes "zahn farbe", then "Zahn farbe".
    QString word = column.toLower();
    word.replace(QLatin1Char('_'), QLatin1Char(' '));
    word[0] = word[0].toUpper();
    return word;
}

}
