#pragma once
#include "calendar/planneritem.h"

#include <QList>
#include <QSet>

namespace velmo {

// The appointment alarms of one program run: an item's alarm is due from its start less its lead time
// until the appointment ends, and it goes off once per run (an item moved to another time may go off
// again).
class AlarmSchedule
{
public:
    // The items among `candidates` whose alarm is due at `now` and has not gone off yet; they count as
    // gone off from now on.
    QList<PlannerItem> takeDue(const QList<PlannerItem> &candidates, const QDateTime &now);

    // The text the alarm shows: the item's alarm message, or its caption with the start (in `dateFormat`
    // and its time).
    static QString message(const PlannerItem &item, const QString &dateFormat);

private:
    QSet<QString> m_goneOff;  // key and start of each item whose alarm went off
};

}
