/*
 * Computes the date ranges and the text-order check that the search dialogs start with. Each
 * function depends only on its arguments.
 */
#include "documents/searchranges.h"
#include "common/dates.h"

namespace velmo {

DateRange monthRange(const QDate &day)
{
    const QDate first(day.year(), day.month(), 1);
    // The month's first day plus one month, minus one day. For 15 Feb 2024 this gives 1 Feb to 29
    // Feb 2024.
    return {first, first.addMonths(1).addDays(-1)};
}

DateRange yearToMonthEndRange(const QDate &day)
{
    return {QDate(day.year(), 1, 1), monthRange(day).bis};
}

int weekOfField(const QString &text)
{
    bool ok = false;
    const int week = text.trimmed().toInt(&ok);
    // Text that is not a number, including an empty field, falls back to week 1.
    return ok ? week : 1;
}

DateRange weekRange(int year, int week)
{
    const QDate monday = mondayOfWeek(year, week);
    return {monday, monday.addDays(6)};
}

bool textRangeInOrder(const QString &von, const QString &bis)
{
    return QString::compare(von, bis, Qt::CaseSensitive) <= 0;
}


}
