/*
 * Turns amounts, VAT rates and quantities into the XML invoice's number texts. Each value is
 * scaled by its fixed factor, rounded once to a whole number by scaled, and padded by
 * xmlPaddedNumber. xmlBelNumber pads only short texts made of digits.
 */
#include "exchange/xmlnumbers.h"
#include "common/textutils.h"

#include <algorithm>
#include <cmath>

namespace velmo {

namespace {

// Nearest whole number, halves away from zero.
qint64 scaled(double value, double factor)
{
    // NaN and infinities give 0, since llround has no result for them.
    if (!std::isfinite(value))
        return 0;
    return std::llround(value * factor);
}

}

QString xmlPaddedNumber(qint64 value, int minWidth)
{
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const QString digits = QString::number(value < 0 ? -value : value);
    const int zeros = minWidth - int(sign.size()) - int(digits.size());
    return sign + QString(qMax(0, zeros), QLatin1Char('0')) + digits;
}

QString xmlAmount(double euros, int minWidth)
{
    // Scaling after rounding to cents still rounds again: 0.29 * 100 is 28.999999999999996 in
    // double, and llround brings it to 29.
    return xmlPaddedNumber(scaled(roundCents(euros), 100), minWidth);
}

QString xmlVatRate(double percent, int minWidth)
{
    return xmlPaddedNumber(scaled(percent, 10), minWidth);
}

QString xmlMaterialQuantity(double quantity, int minWidth)
{
    return xmlPaddedNumber(scaled(quantity, 1000), minWidth);
}

QString xmlServiceQuantity(double quantity)
{
    return QString::number(scaled(quantity, 1));
}

QString xmlBelNumber(const QString &number)
{
    const QString trimmed = number.trimmed();
    const bool digitsOnly = !trimmed.isEmpty()
                            && std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isDigit(); });
    return digitsOnly && trimmed.size() < 4 ? trimmed.rightJustified(4, QLatin1Char('0')) : number;
}

}
