/*
 * Converts edited values to bound database values, storing empty or invalid ones as NULL, converts
 * back, and reads a row's creation and change stamps.
 */
#include "data/recordvalues.h"
#include "data/fb/row.h"

namespace velmo {

QVariant nullIfEmpty(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }

QVariant nullIfEmpty(const QByteArray &bytes) { return bytes.isEmpty() ? QVariant() : QVariant(bytes); }

QVariant nullIfInvalid(const QDate &date) { return date.isValid() ? QVariant(date) : QVariant(); }

QVariant nullIfNone(std::optional<int> number) { return number ? QVariant(*number) : QVariant(); }

std::optional<int> optionalNumber(const QVariant &value)
{
    // An invalid or null variant gives no number; any other is read by toInt, so a non-numeric
    // text gives 0.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toInt();
}

// Zero and negative user numbers both give NULL.
QVariant stampingUser(int userNr) { return userNr > 0 ? QVariant(userNr) : QVariant(); }

RecordStamps stampsOf(const fb::Row &row)
{
    return {row[QStringLiteral("ANGELEGTAM")].toDate(), row[QStringLiteral("BENANGELEGT")].toString(),
            row[QStringLiteral("GEAENDERTAM")].toDate(), row[QStringLiteral("BENGEAENDERT")].toString()};
}


}
