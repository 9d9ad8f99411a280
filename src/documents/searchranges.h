#pragma once
#include <QDate>
#include <QString>

namespace velmo {

struct DateRange
{
    QDate von;
    QDate bis;
};

// First and last day of the day's month (the range and revenue dialogs start with it).
DateRange monthRange(const QDate &day);
// 1 January of the day's year to the last day of its month (the extended search starts with it).
DateRange yearToMonthEndRange(const QDate &day);

// A calendar-week field of the extended search: the week counted by the laboratory's rule
// (common/dates.h); an empty field means week 1.
int weekOfField(const QString &text);
// The dates a week field sets: its Monday in the year and that Monday + 6.
DateRange weekRange(int year, int week);

// The text range dialog accepts only von <= bis, compared character by character (ordinal).
bool textRangeInOrder(const QString &von, const QString &bis);

}
