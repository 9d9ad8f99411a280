#pragma once
#include <QString>

namespace velmo {

// Number texts of the XML invoice file: whole numbers in decimal digits, never a decimal separator,
// left-padded with "0" to a minimum width (a wider value is written in full).
//
// A negative value (credit notes) is written with its sign first, the zeros after it, so that the
// text is still a number: -12.34 as an amount of width 7 is "-001234".

// The value with the sign first and zeros filling the text to `minWidth`.
QString xmlPaddedNumber(qint64 value, int minWidth);

// An amount in euro as cents (rounded to cents first).
QString xmlAmount(double euros, int minWidth);

// A VAT rate in percent × 10, three digits: 19 % → "190", 7 % → "070" (no padding with width 0: "70").
QString xmlVatRate(double percent, int minWidth = 3);

// A material quantity × 1000, five digits: 2.5 → "02500" (no padding with width 0: "2500").
QString xmlMaterialQuantity(double quantity, int minWidth = 5);

// A service quantity as a plain whole number: 3 → "3".
QString xmlServiceQuantity(double quantity);

// A statutory service number of digits only, four digits wide: "10" → "0010"; any other text as it is.
QString xmlBelNumber(const QString &number);

}
