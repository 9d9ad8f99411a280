#include "calendar/remindersearch.h"

#include "common/dates.h"
#include "data/fb/database.h"

#include <algorithm>

namespace velmo {

namespace {

// Month and day of a date as one number (30 January → 130).
int monthDay(const QDate &date) { return date.month() * 100 + date.day(); }

// The condition on the month and day of GEBURTSTAG for a period: one range, or two around the turn of
// the year. The values are bound, never part of the text.
struct BirthdayCondition
{
    QString sql;
    QVariantList params;
};

BirthdayCondition birthdayCondition(const DayPeriod &period)
{
    static const QString md = QStringLiteral("(EXTRACT(MONTH FROM GEBURTSTAG) * 100 + EXTRACT(DAY FROM GEBURTSTAG))");
    if (period.first.daysTo(period.last) >= 365)
        return {QStringLiteral("(GEBURTSTAG IS NOT NULL)"), {}};
    int low = monthDay(period.first);
    int high = monthDay(period.last);
    // A 29 February birthday falls on 28 February in a year without that day.
    const auto widen = [](int md, int year) { return md == 228 && !isLeapYear(year) ? 229 : md; };
    high = widen(high, period.last.year());
    if (period.first.year() == period.last.year())
        return {QStringLiteral("(%1 BETWEEN ? AND ?)").arg(md), {low, high}};
    return {QStringLiteral("((%1 >= ?) OR (%1 <= ?))").arg(md), {low, high}};
}

}

QDate birthdayIn(int year, const QDate &birthDate)
{
    if (birthDate.month() == 2 && birthDate.day() == 29 && !isLeapYear(year))
        return QDate(year, 2, 28);
    return QDate(year, birthDate.month(), birthDate.day());
}

QList<ReminderEntry> ReminderSearch::birthdays(const char *table, ReminderEntry::Kind kind, const DayPeriod &period)
{
    const BirthdayCondition condition = birthdayCondition(period);
    // The table name comes from this file only.
    const QString sql = QStringLiteral("SELECT GEBURTSTAG, NAME FROM %1 WHERE %2 ORDER BY GEBURTSTAG")
                            .arg(QLatin1String(table), condition.sql);
    QList<ReminderEntry> result;
    for (const fb::Row &row : m_db.query(sql, condition.params)) {
        const QDate born = row.value(0).toDate();
        if (!born.isValid())
            continue;
        for (int year = period.first.year(); year <= period.last.year(); ++year) {
            const QDate day = birthdayIn(year, born);
            if (!period.contains(day))
                continue;
            ReminderEntry entry;
            entry.kind = kind;
            entry.when = QDateTime(day, QTime(0, 0));
            entry.datum = born.toString(m_dateFormat);
            entry.beschreibung = QStringLiteral("Geburtstag: ") + row.value(1).toString();
            result << entry;
            break;
        }
    }
    return result;
}

QList<ReminderEntry> ReminderSearch::appointments(const DayPeriod &period)
{
    // Up to the start of the day after the last one, so that an evening appointment on the last day counts.
    const QList<fb::Row> rows = m_db.query(
        QStringLiteral("SELECT STARTTIME, SUBJECT FROM PLANNER WHERE (STARTTIME >= ?) AND (STARTTIME < ?) ORDER BY STARTTIME"),
        {QDateTime(period.first, QTime(0, 0)), QDateTime(period.last.addDays(1), QTime(0, 0))});
    QList<ReminderEntry> result;
    for (const fb::Row &row : rows) {
        ReminderEntry entry;
        entry.kind = ReminderEntry::Appointment;
        entry.when = row.value(0).toDateTime();
        entry.datum = entry.when.toString(m_dateFormat + QStringLiteral(" HH:mm"));
        entry.beschreibung = row.value(1).toString();
        result << entry;
    }
    return result;
}

QList<ReminderEntry> ReminderSearch::search(const DayPeriod &period)
{
    QList<ReminderEntry> result = birthdays("KUNDEN", ReminderEntry::CustomerBirthday, period);
    result << birthdays("TECHNIKER", ReminderEntry::TechnicianBirthday, period);
    result << appointments(period);
    std::stable_sort(result.begin(), result.end(),
                     [](const ReminderEntry &a, const ReminderEntry &b) { return a.when < b.when; });
    return result;
}

}
