/*
 * Keeps fixed lookup lists for document kinds, known tables, generators and change events, and
 * derives the kind, printed label, printed number and number ranges from a document number. The
 * checked functions return a name unchanged when it is listed or shaped like an identifier and
 * otherwise throw std::invalid_argument. That way names put into SQL text come only from these
 * lists or match the identifier pattern. Number ranges are built from a one-letter prefix and a
 * date as yyyyMMdd or yyyyMM, followed by the serial digits.
 */
#include "data/identifiers.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <array>
#include <stdexcept>

namespace velmo {

namespace {

const std::array<TBelegAttributes, 4> &attributes()
{
    // Entries follow the enum's order, so belegAttributes() can index by the enum value;
    // reordering one means reordering the other.
    static const std::array<TBelegAttributes, 4> all{{
        {TBelegType::btRechnung, "RECHNUNGEN", "Rechnung", "RECHNUNG", 'R', "Rechnung-Nr: "},
        {TBelegType::btAngebot, "ANGEBOTE", "Angebot", "ANGEBOT", 'K', "Angebot-Nr: "},
        {TBelegType::btAuftrag, "AUFTRAEGE", "Auftrag", "AUFTRAG", 'A', "Auftrag-Nr: "},
        {TBelegType::btKulanz, "KULANZEN", "Kulanz", "KULANZ", 'U', "Kulanz-Nr: "},
    }};
    return all;
}

const QSet<QString> &knownTables()
{
    static const QSet<QString> tables{
        "ANGEBOT", "AUFTRAG", "RECHNUNG", "KULANZ", "POSITIONEN", "KUNDEN", "TECHNIKER", "BENUTZER",
        "LABORDATEN", "BEB", "BEBGRP", "PREISLST", "PREISE", "BEBKOMBI", "BEBKNKOMBI", "JUMBOGRP", "JUMBO",
        "JPOSITIONEN", "ANREDEN", "TITEL", "ZAHNFARBEN", "MENGENEINHEITEN", "KASSEN", "ARBEITSART",
        "ABTEILUNG", "PREISEINHEITEN", "ARBEITSBESCHR", "ABTEXTE", "TEXTVORLAGEN", "TEXTVORL", "BRIEFE",
        "KASSENBUCH", "WARENEINAUSGANG", "PLANNER", "ACTIONS", "MODULEBUTTONS", "DUMMYKOMBI", "MATBESTAND",
        "GOLDBUCH", "KDUMSATZ", "KDUMSATZRPT", "TKUMSATZDIAG", "TKUMSATZRPT", "BELEGZAEHLER",
        "GELOESCHTERECHNUNGEN", "ZAHLUNG", "BANKUMSATZ",
        "MAHNSTUFE", "MAHNEINSTELLUNG", "MAHNSPERREKUNDE", "MAHNSPERRERECHNUNG", "MAHNUNG"};
    return tables;
}

const QSet<QString> &knownGenerators()
{
    static const QSet<QString> generators{
        "GEN_GUID", "GEN_BELEGGUID", "GEN_ACTIONS_ID", "GEN_ABSATZNR", "GEN_ABTEXTESATZNR", "GEN_ABTEILUNGNR",
        "GEN_ANREDENNR", "GEN_ARBEITSARTNR", "GEN_BEBGRPNR", "GEN_BEBSATZNR", "GEN_BENUTZERNR", "GEN_BRIEFENR",
        "GEN_JUMBOGRPNR", "GEN_JUMBONR", "GEN_KASSENBUCHSATZNR", "GEN_KASSENNR", "GEN_KUNDENNR",
        "GEN_MENGENEINHEITENNR", "GEN_PREISEINHEITENNR", "GEN_PREISLSTNR", "GEN_TECHNIKERNR", "GEN_TEXTVORLNR",
        "GEN_TITELNR", "GEN_ZAHNFARBENNR", "GEN_ZAHLUNGNR", "GEN_MAHNUNGNR", "GEN_MAHNBRIEFNR"};
    return generators;
}

}

const TBelegAttributes &belegAttributes(TBelegType type)
{
    return attributes()[static_cast<std::size_t>(type)];
}

bool belegTypeOfNumber(const QString &nr, TBelegType *type)
{
    if (nr.isEmpty())
        return false;
    for (const TBelegAttributes &a : attributes()) {
        // The first matching prefix wins: "A20110307001" gives btAuftrag. The comparison is
        // case-sensitive, so "a…" gives false, and a null type pointer only tests the number.
        if (nr.at(0) == a.prefix) {
            if (type)
                *type = a.BelegType;
            return true;
        }
    }
    return false;
}

namespace {

const QStringList &changeEventTables()
{
    static const QStringList tables{"ANGEBOT", "AUFTRAG", "RECHNUNG", "KULANZ", "KUNDEN", "TECHNIKER", "KASSENBUCH", "BRIEFE"};
    return tables;
}

}

QString changeEventOf(const QString &table)
{
    // "KUNDEN" gives "VELMO_KUNDEN", while a table not in the list, such as "POSITIONEN", gives an
    // empty string.
    return changeEventTables().contains(table) ? QStringLiteral("VELMO_") + table : QString();
}

const QStringList &changeEvents()
{
    // Built once on first use from the same table list, so both functions stay in step.
    static const QStringList events = [] {
        QStringList names;
        for (const QString &table : changeEventTables())
            names << changeEventOf(table);
        return names;
    }();
    return events;
}

bool isKnownTable(const QString &name) { return knownTables().contains(name); }
bool isKnownGenerator(const QString &name) { return knownGenerators().contains(name); }

bool isSqlIdentifier(const QString &name)
{
    // Upper case only, starting with a letter, 1 to 63 characters: "NR_1" passes, while "nr",
    // "1NR" or a name with a space does not.
    static const QRegularExpression identifier(QStringLiteral("^[A-Z][A-Z0-9_$]{0,62}$"));
    return identifier.match(name).hasMatch();
}

const QString &checkedTable(const QString &name)
{
    // The argument itself is returned, so it can be used inline while building SQL and lives as
    // long as the caller's string.
    if (!isKnownTable(name))
        throw std::invalid_argument("unknown table: " + name.toStdString());
    return name;
}

const QString &checkedGenerator(const QString &name)
{
    if (!isKnownGenerator(name))
        throw std::invalid_argument("unknown generator: " + name.toStdString());
    return name;
}

const QString &checkedColumn(const QString &name)
{
    if (!isSqlIdentifier(name))
        throw std::invalid_argument("not a column name: " + name.toStdString());
    return name;
}

QString documentLabel(const QString &nr, const QString &scheinNr, bool isCreditNote)
{
    if (nr.isEmpty())
        return QString();
    // The first letter selects the label directly; only invoices depend on the credit-note flag
    // and on SCHEINNR, e.g. nr "R20110307001" with scheinNr "S17" and isCreditNote gives
    // "Gutschrift-Nr: S17".
    switch (nr.at(0).unicode()) {
    case 'A': return QStringLiteral("Auftrag-Nr: ") + nr;
    case 'K': return QStringLiteral("Angebot-Nr: ") + nr;
    case 'U': return QStringLiteral("Kulanz-Nr: ") + nr;
    case 'R':
        return (isCreditNote ? QStringLiteral("Gutschrift-Nr: ") : QStringLiteral("Rechnung-Nr: "))
               + documentNumberToPrint(nr, scheinNr);
    default: return QString();
    }
}

QString documentNumberToPrint(const QString &nr, const QString &scheinNr)
{
    // Only invoice numbers are replaced by SCHEINNR; for other kinds nr comes back even when
    // scheinNr is set.
    if (nr.startsWith(QLatin1Char('R')) && !scheinNr.isEmpty())
        return scheinNr;
    return nr;
}

QDate documentDateToPrint(const QString &scheinNr, const QDate &gedrucktAm, const QDate &scheinDatum, const QDate &today)
{
    // A SCHEINNR picks SCHEINDATUM even when that date is invalid; otherwise the print date wins,
    // and today is used when the document was never printed.
    if (!scheinNr.isEmpty())
        return scheinDatum;
    if (gedrucktAm.isValid())
        return gedrucktAm;
    return today;
}

NumberRange dayNumberRange(QChar prefix, const QDate &day)
{
    // Prefix 'R' on 7 March 2011 gives "R20110307001" … "R201103079999"; compared as strings,
    // "R201103071000" lies between them.
    const QString base = QString(prefix) + day.toString(QStringLiteral("yyyyMMdd"));
    // "9999" keeps a fourth digit of a busy day inside the range.
    return {base + QStringLiteral("001"), base + QStringLiteral("9999")};
}

NumberRange monthNumberRange(QChar prefix, const QDate &anyDayOfMonth)
{
    const QString base = QString(prefix) + anyDayOfMonth.toString(QStringLiteral("yyyyMM"));
    // The month runs from day 01 serial 001 to day 31 serial 9999, so 'R' with any day of March
    // 2011 gives "R20110301001" … "R201103319999"; shorter months simply have no numbers near the
    // top.
    return {base + QStringLiteral("01001"), base + QStringLiteral("319999")};
}

}
