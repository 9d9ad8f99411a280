/*
 * Turns the locale and the user's stored options into the number formats and switches that the
 * report layouts read. ReportMasks formats amounts, quantities, unit prices and VAT rates with the
 * current locale's separators. ReportSettings::fromOptions reads each option once per run.
 * separatorText maps a status bit to one of the five separator texts.
 */
#include "reports/reportsettings.h"
#include "common/textutils.h"

#include <cmath>

namespace velmo {

ReportMasks ReportMasks::fromLocale(const QLocale &locale)
{
    ReportMasks masks;
    masks.symbol = locale.currencySymbol();
    // When the locale gives no currency symbol, the euro sign is used, so amounts always print
    // with a symbol.
    if (masks.symbol.isEmpty())
        masks.symbol = QStringLiteral("€");
    // Qt gives no number of currency decimals; every currency the laboratory bills in has two.
    masks.decimals = 2;
    return masks;
}

QString ReportMasks::amount(double value) const
{
    // Adding 0.0 turns a negative zero into positive zero, so an amount that rounds to nothing
    // does not print with a minus sign.
    return QLocale().toString(roundCents(value) + 0.0, 'f', decimals) + QLatin1Char(' ') + symbol;
}

QString ReportMasks::quantity(double value) const
{
    return QLocale().toString(value, 'f', decimals);
}

QString ReportMasks::unitPrice(double value) const
{
    return unitPriceText(value) + QLatin1Char(' ') + symbol;
}

QString ReportMasks::rate(double value)
{
    // Rounds to two decimals, prints both, then strips trailing zeros: 7.5 gives "7,50" then
    // "7,5"; 19 gives "19,00", then "19," and finally "19".
    const double rounded = std::round(value * 100.0) / 100.0;
    QString text = QLocale().toString(rounded, 'f', 2);
    const QChar comma = QLocale().decimalPoint().at(0);
    // Zeros are stripped only while a decimal separator remains, so "100" keeps its zeros.
    while (text.contains(comma) && (text.endsWith(QLatin1Char('0'))))
        text.chop(1);
    if (text.endsWith(comma))
        text.chop(1);
    return text;
}

ReportSettings ReportSettings::fromOptions(const OptionReader &options, const PageSetup &page, const QDate &today,
                                           const QString &dateFormat)
{
    ReportSettings s;
    s.page = page;
    s.masks = ReportMasks::fromLocale();
    s.today = today;
    s.dateFormat = dateFormat;
    s.vordruckVerwenden = options.readSwitch(QStringLiteral("VordruckVerwenden"));
    s.eigeneAdresse = options.readSwitch(QStringLiteral("EigeneAdrDrucken"));
    s.spalte4Fusszeile = options.readSwitch(QStringLiteral("Spalte4Fusszeile"));
    s.konformitaetAufRechnung = options.readSwitch(QStringLiteral("KonformitaetAufRechnung"));
    // This option is compared as text with "1" instead of being read as a switch.
    s.konformitaetBorder = options.readText(QStringLiteral("KonformitaetAufRechnungBorder")) == QLatin1String("1");
    s.konformitaetNachSumme = options.readNumber(QStringLiteral("KonformitaetPosition")) == 1;
    s.privatePreiseNichtDrucken = options.readSwitch(QStringLiteral("PrivPosPreiseNichtDrucken"));
    s.madeInGermany = options.readSwitch(QStringLiteral("PrintMadeInGermany"));
    s.discountOnService = options.readSwitch(QStringLiteral("DiscountOnService"));
    s.discountOnMaterial = options.readSwitch(QStringLiteral("DiscountOnMaterial"));
    s.statementDateRight = options.readSwitch(QStringLiteral("SRDatePageNrRightAlign"));
    // Exactly five texts are added to each list, possibly empty, so separatorText's indexes 0 to 4
    // always exist.
    for (int i = 1; i <= 5; ++i) {
        s.separators << options.readText(QStringLiteral("Separator%1").arg(i));
        s.aarkSeparators << options.readText(QStringLiteral("AARKSeparator%1").arg(i));
    }
    const QString title = options.readText(QStringLiteral("Kostennachweistitel")).trimmed();
    // A blank or whitespace-only title falls back to "Kostenaufstellung".
    s.kostennachweisTitel = title.isEmpty() ? QStringLiteral("Kostenaufstellung") : title;
    return s;
}

QString separatorText(const QStringList &texts, int status)
{
    // Only the single bits 1 to 16 select a text, as indexes 0 to 4. Status 0 and combined values
    // such as 3 give an empty string.
    switch (status) {
    case 1: return texts.value(0);
    case 2: return texts.value(1);
    case 4: return texts.value(2);
    case 8: return texts.value(3);
    case 16: return texts.value(4);
    default: return QString();
    }
}

}
