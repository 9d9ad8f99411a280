/*
 * Builds number-and-text choice lists for the editors' combo boxes, one fixed query per master
 * table, and keeps the billing regions as a fixed list that is parsed only once. Each table
 * function passes its SQL to choicesOf, which reads the first selected column as the number and
 * the second as the text.
 */
#include "masterdata/choicelists.h"
#include "data/datamodule.h"

#include <QStringList>

namespace velmo {

namespace {

// The query must select the number first and the text second, since the columns are read by
// position; an empty table gives an empty list.
QList<Choice> choicesOf(TdmAllData &data, const QString &sql)
{
    QList<Choice> choices;
    for (const fb::Row &row : data.db().query(sql))
        choices.append({row[0].toInt(), row[1].toString()});
    return choices;
}

}

QList<Choice> salutationChoices(TdmAllData &data)
{
    return choicesOf(data, QStringLiteral("SELECT NR, BEZEICHNUNG FROM ANREDEN ORDER BY NR"));
}

QList<Choice> titleChoices(TdmAllData &data)
{
    return choicesOf(data, QStringLiteral("SELECT NR, BEZEICHNUNG FROM TITEL ORDER BY NR"));
}

QList<Choice> priceListChoices(TdmAllData &data)
{
    return choicesOf(data, QStringLiteral("SELECT NR, BEZEICHNUNG FROM PREISLST ORDER BY NR"));
}

QList<Choice> departmentChoices(TdmAllData &data)
{
    return choicesOf(data, QStringLiteral("SELECT NR, BEZEICHNUNG FROM BEBGRP ORDER BY NR"));
}

const QList<BillingRegion> &billingRegions()
{
    // A function-local static is built on the first call only, so later calls return the same list
    // and the reference stays valid.
    static const QList<BillingRegion> regions = [] {
        const QStringList entries{
            QStringLiteral("BE=Berlin"), QStringLiteral("BBG=LandBrandenburg"),
            QStringLiteral("BW=Baden-Württemberg"), QStringLiteral("BY=Bayern"), QStringLiteral("HB=LandBremen"),
            QStringLiteral("HH=Hamburg"), QStringLiteral("HS=Hessen"), QStringLiteral("MVO=Mecklenburg-Vorpommern"),
            QStringLiteral("NR=Nordrhein"), QStringLiteral("NS=Niedersachsen"), QStringLiteral("RP=Rheinland-Pfalz"),
            QStringLiteral("SAA=Saarland"), QStringLiteral("SA=Sachsen"), QStringLiteral("SAN=Sachsen-Anhalt"),
            QStringLiteral("SH=Schleswig-Holstein"), QStringLiteral("TH=Thüringen"),
            QStringLiteral("WL=Westfalen-Lippe")};
        QList<BillingRegion> list;
        for (const QString &entry : entries) {
            // Splits at the first '=': "BBG=LandBrandenburg" gives code "BBG" and name
            // "LandBrandenburg". Every entry contains '=', so split is never -1.
            const qsizetype split = entry.indexOf(QLatin1Char('='));
            list.append({entry.left(split), entry.mid(split + 1)});
        }
        return list;
    }();
    return regions;
}

}
