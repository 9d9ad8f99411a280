#pragma once
#include <QString>
#include <QStringList>

namespace velmo {

QString repeatChar(QChar c, int count);
QString zeros(int count);
QString blanks(int count);

// Leading blanks removed, then padded on the left to the width with '0' or ' '. Longer texts unchanged.
QString padText(const QString &text, int width, bool withZeros);
QString padNumber(qint64 number, int width, bool withZeros);

// Memos keep their line breaks as "\n" on screen and as CR LF in the database, as the texts an earlier
// version stored have them.
QString editedLineBreaks(const QString &text);  // CR LF, CR or LF → "\n"
QString storedLineBreaks(const QString &text);  // every line break → CR LF

// Money and amounts: rounded half away from zero to cents. The database rounds position amounts
// with the same formula, so both sides always agree.
double roundCents(double value);

// Unit prices (catalogue base prices, list prices, a position's EINZELPREIS) keep up to four decimals,
// rounded half away from zero; only line amounts and sums are cents.
double roundUnitPrice(double value);
// Two decimals, or as many as the unit price really has up to four, so that unit price × quantity on
// paper is the line amount: 11.723 → "11,723", 12.5 → "12,50" (decimal comma of the program's locale).
QString unitPriceText(double value);
QString unitPriceCurrencyText(double value);  // "11,723 €"
// The VAT of an amount at a rate in percent, rounded to cents. A document's VAT is this per rate on the
// sum of its lines' net amounts (VatTotals); the database's position trigger keeps a line's own VAT with it.
double vatOf(double net, double ratePercent);

// An amount in cents with the currency symbol: "92,35 €".
QString currencyText(double value);
// A labelled amount as the status lines show it, the number right-aligned in ten places without
// thousands separators: "Gesamt:     336,00 €".
QString labelledAmountText(const QString &label, double value);

}
