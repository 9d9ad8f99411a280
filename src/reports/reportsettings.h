#pragma once
#include "common/options.h"
#include "reports/bandreport.h"

#include <QDate>
#include <QLocale>
#include <QStringList>

namespace velmo {

// How amounts and quantities print, from the locale's currency settings (refreshed before every run):
// quantities with the currency's decimals ("2,00"), amounts the same followed by the currency symbol
// ("1.234,56 €"), unit prices with as many decimals as they really have (up to four).
struct ReportMasks {
    int decimals = 2;
    QString symbol = QStringLiteral("€");

    static ReportMasks fromLocale(const QLocale &locale = QLocale());
    QString amount(double value) const;
    QString quantity(double value) const;
    QString unitPrice(double value) const;
    // A VAT rate as the mask "###,###,##0.##" shows it: "7", "19", "7,5".
    static QString rate(double value);
};

// The user's options the layouts read, taken once per run.
struct ReportSettings {
    PageSetup page;
    ReportMasks masks;
    QDate today;
    QString dateFormat = QStringLiteral("dd.MM.yyyy");

    bool vordruckVerwenden = false;       // preprinted stationery: the footer texts stay blank
    bool eigeneAdresse = false;           // the own address line above the address field
    bool spalte4Fusszeile = true;         // column 4 of the footer on the document layouts
    bool konformitaetAufRechnung = true;
    bool konformitaetBorder = true;
    bool konformitaetNachSumme = false;   // KonformitaetPosition 1: after the sums
    bool privatePreiseNichtDrucken = false;
    bool madeInGermany = false;
    bool discountOnService = true;        // the customer's cash discount applies to services …
    bool discountOnMaterial = false;      // … and to material
    bool statementDateRight = true;       // the collective statement's date and page number on the right
    QStringList separators;               // Separator1 … Separator5 (invoices)
    QStringList aarkSeparators;           // AARKSeparator1 … AARKSeparator5 (quotes, orders, goodwill)
    QString kostennachweisTitel = QStringLiteral("Kostenaufstellung");

    static ReportSettings fromOptions(const OptionReader &options, const PageSetup &page, const QDate &today,
                                      const QString &dateFormat);
    QString date(const QDate &day) const { return day.isValid() ? day.toString(dateFormat) : QString(); }
};

// The separator text of a status group (1, 2, 4, 8, 16 → the first to fifth text); empty for status 0.
QString separatorText(const QStringList &texts, int status);

}
