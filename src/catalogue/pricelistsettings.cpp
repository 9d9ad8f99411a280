/*
 * Checks catalogue-number texts against the BEB.NR column length and turns percentages into
 * multipliers.
 */
#include "catalogue/pricelistsettings.h"
#include "data/columnlengths.h"

namespace velmo {

bool fitsBebNr(TdmAllData &data, const QString &bebNr)
{
    // An unknown column length falls back to 0 and so rejects every text.
    return !bebNr.isEmpty() && bebNr.size() <= ColumnLengths::of(data).lengthOf(QStringLiteral("BEB"), QStringLiteral("NR")).value_or(0);
}

double multiplierOf(double percent) { return 1.0 + percent / 100.0; }

}
