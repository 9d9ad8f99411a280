#pragma once
#include "common/paths.h"

#include <QDate>
#include <QString>

namespace velmo {

// What happens once when the program loads, before any window: the program's German locale, the
// folders, the trace log's opening lines, the number formats and the run values with their defaults.
void loadProgram(const AppPaths &where, const QDate &today);

// The program speaks German whatever the desktop's locale is: numbers, amounts with "€", dates.
void setProgramLocale();

// The number display formats built from the locale's currency settings.
struct NumberFormats {
    QString amount;             // "###,###,##0.00"
    QString amountCurrency;     // the same followed by the currency symbol
    QString shortAmount;        // "###,##0.00"
    QString shortAmountCurrency;
    QString quantity;           // "###,###,##0.##;-###,###,##0.##"
};
NumberFormats buildNumberFormats(int currencyDecimals, const QString &currencySymbol);
NumberFormats &numberFormats();

}
