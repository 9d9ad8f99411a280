#include "common/runvalues.h"
#include "common/dates.h"
#include "common/defaults.h"

namespace velmo {

void RunValues::reset(const QDate &day)
{
    const QString key = cipherKey;
    *this = RunValues();
    cipherKey = key;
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
