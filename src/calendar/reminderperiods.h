#pragma once
#include <QDate>

namespace velmo {

// A span of whole days, both ends included.
struct DayPeriod
{
    QDate first;
    QDate last;

    bool contains(const QDate &day) const { return day >= first && day <= last; }
    bool operator==(const DayPeriod &other) const = default;
};

// The week the reminder shows: Monday to Sunday of this week, and from Friday on of the coming week
// (a laboratory looks ahead over the weekend).
DayPeriod reminderWeek(const QDate &today);
// The calendar month of `today`.
DayPeriod reminderMonth(const QDate &today);

}
