/*
 * Helpers for fixed-width text, line breaks and money. Padding works on texts with their leading
 * blanks stripped. Line breaks are normalised to LF for editing and to CR LF for storing. Amounts
 * are rounded half away from zero, to cents or to four decimals, before any formatting.
 */
#include "common/textutils.h"

#include <QLocale>
#include <cmath>

namespace velmo {

QString repeatChar(QChar c, int count)
{
    return count > 0 ? QString(count, c) : QString();
}

QString zeros(int count) { return repeatChar(QLatin1Char('0'), count); }
QString blanks(int count) { return repeatChar(QLatin1Char(' '), count); }

QString padText(const QString &text, int width, bool withZeros)
{
    int start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char(' '))
        ++start;
    const QString trimmed = text.mid(start);
    // Example: "  42" at width 5 with zeros becomes "42", then "00042"; "123456" at width 5 comes
    // back unpadded.
    if (trimmed.size() >= width)
        return trimmed;
    return repeatChar(withZeros ? QLatin1Char('0') : QLatin1Char(' '), width - trimmed.size()) + trimmed;
}

QString padNumber(qint64 number, int width, bool withZeros)
{
    return padText(QString::number(number), width, withZeros);
}

QString editedLineBreaks(const QString &text)
{
    QString edited = text;
    // CR LF must be replaced first; replacing lone CRs first would turn each CR LF into two line
    // breaks.
    edited.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    edited.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return edited;
}

QString storedLineBreaks(const QString &text)
{
    return editedLineBreaks(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

double roundCents(double value)
{
    if (!std::isfinite(value))
        return 0.0;
    // The 1e-7 nudges values held just below a half upward. 2.675 is held as 267.4999… cents;
    // adding 0.5 and 1e-7 floors to 268, giving 2.68. The sign is put back afterwards, so −2.675
    // becomes −2.68.
    const double magnitude = std::floor(std::fabs(value) * 100.0 + 0.5 + 1e-7) / 100.0;
    return value < 0 ? -magnitude : magnitude;
}

double roundUnitPrice(double value)
{
    if (!std::isfinite(value))
        return 0.0;
    const double magnitude = std::floor(std::fabs(value) * 10000.0 + 0.5 + 1e-5) / 10000.0;
    return value < 0 ? -magnitude : magnitude;
}

static int unitPriceDecimals(double rounded)
{
    // Example: 11.723 scaled by 100 leaves 0.3, but scaled by 1000 it is whole, so it gets three
    // decimals.
    for (int decimals = 2; decimals < 4; ++decimals) {
        const double scaled = rounded * std::pow(10.0, decimals);
        if (std::fabs(scaled - std::round(scaled)) < 1e-6)
            return decimals;
    }
    return 4;
}

QString unitPriceText(double value)
{
    const double rounded = roundUnitPrice(value);
    return QLocale().toString(rounded, 'f', unitPriceDecimals(rounded));
}

QString unitPriceCurrencyText(double value)
{
    return unitPriceText(value) + QLatin1Char(' ') + QLocale().currencySymbol();
}

double vatOf(double net, double ratePercent)
{
    return roundCents(net * ratePercent / 100.0);
}

QString currencyText(double value)
{
    return QLocale().toString(roundCents(value), 'f', 2) + QLatin1Char(' ') + QLocale().currencySymbol();
}

QString labelledAmountText(const QString &label, double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // A field width of 10 pads the number on the left with blanks.
    return QStringLiteral("%1: %2 %3").arg(label).arg(locale.toString(roundCents(value), 'f', 2), 10).arg(locale.currencySymbol());
}

}
