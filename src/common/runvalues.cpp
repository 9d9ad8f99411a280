/*
 * Resets the process-wide run values to their load-time state and provides the single instance
 * that run() returns.
 */
#include "common/runvalues.h"
#include "common/dates.h"
#include "common/defaults.h"

namespace velmo {

void RunValues::reset(const QDate &day)
{
    // The key and date format are saved because the assignment to a fresh RunValues would clear
    // them.
    const QString key = cipherKey;
    const QString dateFormat = shortDateFormat;
    *this = RunValues();
    cipherKey = key;
    shortDateFormat = dateFormat;
    // Options and default options start as the same text, so readNumber's fallback gives identical
    // values until options change.
    options.setText(defaultOptionsText());
    defaultOptions.setText(defaultOptionsText());
    rights.setText(defaultRightsText());
    today = day;
    const MonthBounds bounds = monthBounds(day);
    firstOfMonth = bounds.firstOfMonth;
    firstOfNextMonth = bounds.firstOfNextMonth;
}

RunValues &run()
{
    static RunValues values;
    return values;
}

}
