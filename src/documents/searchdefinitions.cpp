/*
 * Holds the record searches as TOpenRecordData values, together with the helpers that turn a
 * definition into a query or a list of column widths. Each definition is a function-local static.
 * It is built on the first call, and every caller gets a reference to that same object.
 * simpleSearchQuery chooses between a definition's plain SQL and its pattern SQL. columnWidths
 * reads the definition's comma-separated width list.
 */
#include "documents/searchdefinitions.h"

namespace velmo {

QString searchTextValue(const QString &text)
{
    // QString::left keeps at most searchTextLength characters. Shorter text comes back unchanged.
    return text.left(searchTextLength);
}

SimpleSearchQuery simpleSearchQuery(const TOpenRecordData &definition, const QString &pattern)
{
    // The pattern SQL is used only when both the pattern and SQLMitMuster are non-empty. It gets
    // the clipped pattern as its one bound parameter. For a definition without pattern SQL, such
    // as customers(), a typed pattern is ignored and the plain SQL runs with no parameters.
    if (!pattern.isEmpty() && !definition.SQLMitMuster.isEmpty())
        return {definition.SQLMitMuster, {searchTextValue(pattern)}};
    return {definition.SQL, {}};
}

QList<int> columnWidths(const TOpenRecordData &definition)
{
    QList<int> widths;
    // Empty parts are skipped. Parts that are not whole numbers, or are zero or negative, are
    // dropped. So "100,,x,-5,80" gives {100, 80}, and every width after a dropped part moves up to
    // an earlier column.
    for (const QString &part : definition.ColWidths.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int width = part.trimmed().toInt(&ok);
        if (ok && width > 0)
            widths.append(width);
    }
    return widths;
}

namespace searchdefs {

const TOpenRecordData &customers()
{
    // Built on the first call and then shared by every caller.
    static const TOpenRecordData d{
        QStringLiteral("SELECT K.NR, K.KRZ, T.BEZEICHNUNG, K.NAME FROM   KUNDEN K "
                       "LEFT OUTER JOIN TITEL T ON K.TITEL = T.NR ORDER BY K.KRZ"),
        {}, {}, 0, false, false};
    return d;
}

const TOpenRecordData &technicians()
{
    static const TOpenRecordData d{
        QStringLiteral("SELECT NR, KRZ, NAME, VORNAME FROM TECHNIKER ORDER BY KRZ"),
        QStringLiteral("SELECT NR, KRZ, NAME, VORNAME FROM TECHNIKER WHERE (KRZ STARTING WITH CAST(? AS VARCHAR(1000))) ORDER BY KRZ"),
        {}, 0, false, false};
    return d;
}

const TOpenRecordData &users()
{
    static const TOpenRecordData d{
        QStringLiteral("SELECT   NR, KRZ, NAME FROM     BENUTZER ORDER BY KRZ"), {}, {}, 0, false, false};
    return d;
}

const TOpenRecordData &bundles()
{
    static const TOpenRecordData d{
        QStringLiteral("SELECT   J.NR, G.BEZEICHNUNG AS GRUPPE, J.BEZEICHNUNG FROM     JUMBO J, JUMBOGRP G "
                       "WHERE    (J.GRPNR = G.NR) ORDER BY G.BEZEICHNUNG, J.BEZEICHNUNG"),
        {}, {}, 0, false, false};
    return d;
}

const TOpenRecordData &material()
{
    static const TOpenRecordData d{
        QStringLiteral("SELECT   SATZNR, NR, BEZEICHNUNG, INHALTSSTOFFE, BESTAND, MINDESTBESTAND FROM     BEB "
                       "WHERE    (GRPNR = 1) ORDER BY NR"),
        {}, {}, 0, false, false};
    return d;
}

const TOpenRecordData &letters()
{
    static const TOpenRecordData d{
        QStringLiteral("SELECT NR, DATUM, BEZEICHNUNG, BETREFF FROM BRIEFE ORDER BY DATUM DESCENDING"),
        {}, {}, 0, true, false};
    return d;
}

const TOpenRecordData &textTemplates()
{
    static const TOpenRecordData d{
        QStringLiteral("SELECT NR, BEZEICHNUNG, TEXT FROM TEXTVORLAGEN ORDER BY BEZEICHNUNG"),
        {}, QStringLiteral("100,200"), 0, true, false};
    return d;
}

const TOpenRecordData &catalogueAllGroups()
{
    static const TOpenRecordData d{
        QStringLiteral("SELECT   B.SATZNR, B.NR, B.BEZEICHNUNG, G.BEZEICHNUNG AS GRUPPE FROM     BEB B, BEBGRP G "
                       "WHERE    (B.GRPNR = G.NR) ORDER BY B.NR "),
        QStringLiteral("SELECT   B.SATZNR, B.NR, B.BEZEICHNUNG, G.BEZEICHNUNG AS GRUPPE FROM     BEB B, BEBGRP G "
                       "WHERE    (B.GRPNR = G.NR) AND          (B.NR STARTING WITH CAST(? AS VARCHAR(1000))) ORDER BY B.NR "),
        {}, 0, false, false};
    return d;
}

}

}
