#pragma once
#include <QDate>
#include <QString>

namespace velmo {

bool isLeapYear(int year);
int daysInMonth(int year, int month);

// The laboratory's week numbers: week 1 starts on the Monday nearest to 1 January as the lab has
// always counted it (Sunday +1 day, Monday 0, Tuesday -1, Wednesday -2, Thursday -3, Friday +3,
// Saturday +2). Days before that Monday are week 0; weeks never wrap into the next year.
// Not ISO 8601: QDate::weekNumber gives other numbers.
int weekNumber(const QDate &date);
QDate mondayOfWeek(int year, int week);

QString germanWeekdayName(const QDate &date);   // "Sonntag" … "Samstag"
QString germanMonthName(int month);             // "Januar" … "Dezember"
QString upperMonthColumnName(int month);        // "JANUAR" … "MAERZ" … "DEZEMBER"

// "Montag, 7.3.2011" as the status bar shows it.
QString weekdayAndDateText(const QDate &date);

struct MonthBounds {
    QDate firstOfMonth;
    QDate firstOfNextMonth;
};
MonthBounds monthBounds(const QDate &date);
// The last day of the month of a date.
QDate lastOfMonth(const QDate &date);

// A short date format always shows the year with four digits ("dd.MM.yy" becomes "dd.MM.yyyy").
QString withFourDigitYear(const QString &shortDateFormat);

}
