#pragma once
#include <QDate>
#include <QString>

namespace velmo {

// What happens once when the program loads, before any window: the folders, the trace log's
// opening lines, the number formats and the run values with their defaults.
void loadProgram(const QString &programFolder, const QString &programData, const QDate &today);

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
