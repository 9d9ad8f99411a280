/*
 * Picks the planner items whose reminder is due now and remembers each one that fired, so an
 * appointment goes off once per start time. It also builds the alarm text.
 */
#include "calendar/alarms.h"


namespace velmo {

QList<PlannerItem> AlarmSchedule::takeDue(const QList<PlannerItem> &candidates, const QDateTime &now)
{
    QList<PlannerItem> due;
    for (const PlannerItem &item : candidates) {
        if (!item.reminder || !item.start.isValid())
            continue;
        // An alarm is due from its alarm time until the end, which is at least one minute after
        // the start. For example, a 10:00 start and end stays due until 10:01.
        const QDateTime over = std::max(item.end, item.start.addSecs(60));
        if (now < alarmTime(item) || now >= over)
            continue;
        // The key and the start together form the id, so a moved appointment alarms again.
        const QString id = item.key + QLatin1Char('@') + item.start.toString(Qt::ISODate);
        if (m_goneOff.contains(id))
            continue;
        m_goneOff.insert(id);
        due << item;
    }
    return due;
}

QString AlarmSchedule::message(const PlannerItem &item, const QString &dateFormat)
{
    if (!item.remindMessage.trimmed().isEmpty())
        return item.remindMessage;
    return QStringLiteral("Termin: %1\r%2").arg(item.subject, item.start.toString(dateFormat + QStringLiteral(" HH:mm")));
}

}
