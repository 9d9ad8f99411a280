#pragma once
#include "calendar/reminderperiods.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace velmo {

namespace fb {
class Database;
}

// One line of the reminder: a customer's or technician's birthday, or an appointment.
struct ReminderEntry
{
    enum Kind { CustomerBirthday, TechnicianBirthday, Appointment };

    Kind kind = Appointment;
    // When it falls in the period: the day of the birthday this year (00:00), or the appointment's start.
    QDateTime when;
    QString datum;         // column "Datum": the date of birth, or the appointment's start
    QString beschreibung;  // column "Beschreibung": "Geburtstag: " + name, or the appointment's subject

    // Month and day as four digits ("0130"), the reminder's hidden sort column.
    QString sortDate() const { return when.toString(QStringLiteral("MMdd")); }
};

// The day a birthday falls on in `year`: a birthday on 29 February is kept on 28 February in a year
// without it.
QDate birthdayIn(int year, const QDate &birthDate);

// The birthdays and appointments of a period for the reminder window.
class ReminderSearch
{
public:
    // Dates are shown in `dateFormat` (an appointment's with its time).
    ReminderSearch(fb::Database &db, const QString &dateFormat) : m_db(db), m_dateFormat(dateFormat) {}

    // Customers' birthdays, technicians' birthdays and appointments of the period, each group by date,
    // all of them then ordered by when they fall (a birthday on 31 December comes before one on
    // 2 January in a week over the turn of the year; an appointment after the birthdays of its day).
    // An appointment counts when it starts on one of the period's days, the last day's evening included.
    QList<ReminderEntry> search(const DayPeriod &period);

private:
    QList<ReminderEntry> birthdays(const char *table, ReminderEntry::Kind kind, const DayPeriod &period);
    QList<ReminderEntry> appointments(const DayPeriod &period);

    fb::Database &m_db;
    QString m_dateFormat;
};

}
