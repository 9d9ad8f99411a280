/*
 * Holds the fixed definitions of the lookup-table windows and finds the one a main-window command
 * opens. Each entry fills LookupTableDefinition by position: command, window name, caption, table,
 * grid, columns, generator, help topic, delete rule, status text, then the two flags, so the
 * entries must follow the struct's field order.
 */
#include "masterdata/lookuptables.h"

namespace velmo {

namespace {

// The one editable column of most of the tables.
LookupColumn bezeichnung() { return {QStringLiteral("BEZEICHNUNG"), QStringLiteral("Bezeichnung")}; }

QString topic(const char *page)
{
    // topic("stamm_titel") gives "velmodental.chm::/html/stamm_titel.html", a page inside the help
    // file.
    return QStringLiteral("velmodental.chm::/html/") + QLatin1String(page) + QStringLiteral(".html");
}

}

const QList<LookupTableDefinition> &lookupTableDefinitions()
{
    using R = LookupDeleteRule;
    // Only Abteilungen sets hidesMaterialGroup, and only Mengeneinheiten, the one table with two
    // columns, sets enterMovesAcrossColumns. Anreden, Zahnfarben, Mengeneinheiten and Titel use
    // None, so their windows do not delete.
    static const QList<LookupTableDefinition> definitions{
        {10001, QStringLiteral("frmAbteilungen"), QStringLiteral("Abteilungen"), QStringLiteral("BEBGRP"),
         QStringLiteral("gridAbteilungen"), {bezeichnung()}, QStringLiteral("GEN_BEBGRPNR"), topic("stamm_abteilung"),
         R::WithCatalogueItems, QStringLiteral("Abteilung gelöscht."), true, false},
        {10002, QStringLiteral("frmAnreden"), QStringLiteral("Anreden"), QStringLiteral("ANREDEN"),
         QStringLiteral("gridAnreden"), {bezeichnung()}, QStringLiteral("GEN_ANREDENNR"), topic("stamm_anrede"),
         R::None, {}, false, false},
        {10003, QStringLiteral("frmArbeitsarten"), QStringLiteral("Arbeitsarten"), QStringLiteral("ARBEITSART"),
         QStringLiteral("gridArbeitsarten"), {bezeichnung()}, QStringLiteral("GEN_ARBEITSARTNR"),
         topic("stamm_arbeitsart"), R::UnlessUsedByDocuments, {}, false, false},
        {10006, QStringLiteral("frmKassen"), QStringLiteral("Kassen"), QStringLiteral("KASSEN"),
         QStringLiteral("gridKassen"), {{QStringLiteral("NAME"), QStringLiteral("Name")}},
         QStringLiteral("GEN_KASSENNR"), topic("stamm_kassen"), R::Unchecked, QStringLiteral("Kasse gelöscht."),
         false, false},
        {10007, QStringLiteral("frmZahnfarben"), QStringLiteral("Zahnfarben"), QStringLiteral("ZAHNFARBEN"),
         QStringLiteral("gridZahnfarben"), {bezeichnung()}, QStringLiteral("GEN_ZAHNFARBENNR"),
         topic("stamm_zahnfarbe"), R::None, {}, false, false},
        {10008, QStringLiteral("frmMengeneinheiten"), QStringLiteral("Mengeneinheiten"),
         QStringLiteral("MENGENEINHEITEN"), QStringLiteral("gridMengeneinheiten"),
         {{QStringLiteral("KRZ"), QStringLiteral("Kürzel")}, bezeichnung()},
         QStringLiteral("GEN_MENGENEINHEITENNR"), topic("stamm_mengeneinheit"), R::None, {}, false, true},
        {10009, QStringLiteral("frmTitel"), QStringLiteral("Titel"), QStringLiteral("TITEL"),
         QStringLiteral("gridTitel"), {bezeichnung()}, QStringLiteral("GEN_TITELNR"), topic("stamm_titel"), R::None,
         {}, false, false},
    };
    return definitions;
}

const LookupTableDefinition *lookupTableForCommand(int command)
{
    // The returned pointer points into the static list and stays valid; the first matching command
    // wins.
    for (const LookupTableDefinition &definition : lookupTableDefinitions()) {
        if (definition.command == command)
            return &definition;
    }
    return nullptr;
}

}
