/*
 * Calendar helpers for the laboratory's own week count, German day and month names, date text and
 * month ranges. weekNumber and mondayOfWeek both rest on mondayOfWeekOne, so they always agree on
 * where week 1 of a year begins.
 */
#include "common/dates.h"

#include <array>

namespace velmo {

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    // Indexed by month - 1, and February gets its extra day below: daysInMonth(2000, 2) is 29,
    // daysInMonth(1900, 2) is 28, and a month outside 1 to 12 gives 0.
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return days[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
}

static QDate mondayOfWeekOne(int year)
{
    const QDate first(year, 1, 1);
    // Qt: Monday = 1 … Sunday = 7.
    static constexpr std::array<int, 8> shift{0, 0, -1, -2, -3, 3, 2, 1};
    return first.addDays(shift[first.dayOfWeek()]);
}

int weekNumber(const QDate &date)
{
    // Days counted from the Monday of week 1 of the date's own year. A date can lie at most 3 days
    // before that Monday. Example: 10 days after it gives 10/7 + 1 = 2.43, so week 2.
    const qint64 days = mondayOfWeekOne(date.year()).daysTo(date);
    // Truncation toward zero: the three days before week 1 give week 0, never -1.
    return static_cast<int>(static_cast<double>(days) / 7.0 + 1.0);
}

QDate mondayOfWeek(int year, int week)
{
    // Week 0 gives the Monday before week 1.
    return mondayOfWeekOne(year).addDays(7 * (week - 1));
}

QString germanWeekdayName(const QDate &date)
{
    static const std::array<const char *, 7> names{"Montag", "Dienstag", "Mittwoch", "Donnerstag",
                                                    "Freitag", "Samstag", "Sonntag"};
    // Qt numbers Monday 1, so Monday maps to index 0. An invalid date gives an empty string
    // instead of indexing with -1.
    return date.isValid() ? QString::fromUtf8(names[date.dayOfWeek() - 1]) : QString();
}

QString germanMonthName(int month)
{
    static const std::array<const char *, 12> names{"Januar", "Februar", "März", "April", "Mai", "Juni",
                                                     "Juli", "August", "September", "Oktober", "November", "Dezember"};
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

QString upperMonthColumnName(int month)
{
    static const std::array<const char *, 12> names{"JANUAR", "FEBRUAR", "MAERZ", "APRIL", "MAI", "JUNI",
                                                     "JULI", "AUGUST", "SEPTEMBER", "OKTOBER", "NOVEMBER", "DEZEMBER"};
    return month >= 1 && month <= 12 ? QString::fromLatin1(names[month - 1]) : QString();
}

QString weekdayAndDateText(const QDate &date)
{
    // Day and month get no leading zero, so 7 March 2011 becomes "7.3.2011".
    return QStringLiteral("%1, %2.%3.%4").arg(germanWeekdayName(date)).arg(date.day()).arg(date.month()).arg(date.year());
}

MonthBounds monthBounds(const QDate &date)
{
    const QDate first(date.year(), date.month(), 1);
    // A half-open range: firstOfNextMonth is the first day outside the month, and for December
    // addMonths rolls into January of the next year.
    return {first, first.addMonths(1)};
}

QString withFourDigitYear(const QString &format)
{
    // Only the first "yy" is widened. "dd.MM.yy" has it at index 6, and inserting another "yy"
    // there gives "dd.MM.yyyy". A format without "yy" comes back unchanged.
    if (format.contains(QLatin1String("yyyy")))
        return format;
    QString result = format;
    const int at = result.indexOf(QLatin1String("yy"));
    if (at >= 0)
        result.insert(at, QLatin1String("yy"));
    return result;
}

// For any day of February 2024 the next month starts on 1 March, so the result is 29 February.
QDate lastOfMonth(const QDate &date) { return monthBounds(date).firstOfNextMonth.addDays(-1); }

}
