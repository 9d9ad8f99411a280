#include "calendar/reminderperiods.h"

namespace velmo {

DayPeriod reminderWeek(const QDate &today)
{
    // Days from today to the week's Monday, Monday first: Monday … Thursday go back to this week's
    // Monday, Friday … Sunday go on to the next one.
    static constexpr int shift[7] = {0, -1, -2, -3, 3, 2, 1};
    const QDate start = today.addDays(shift[today.dayOfWeek() - 1]);
    return {start, start.addDays(6)};
}

DayPeriod reminderMonth(const QDate &today)
{
    const QDate first(today.year(), today.month(), 1);
    return {first, first.addMonths(1).addDays(-1)};
}

}
