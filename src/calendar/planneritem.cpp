/*
 * Creates new appointments with their default look and a fresh key, and converts the alarm lead
 * time between minutes and its stored date-time form, which counts from kLeadEpoch.
 */
#include "calendar/planneritem.h"

#include <QUuid>

namespace velmo {

namespace {
const QDate kLeadEpoch(1899, 12, 30);
}

PlannerItem newPlannerItem(const QDateTime &start, const QDateTime &end)
{
    PlannerItem item;
    item.key = newPlannerKey();
    item.start = start;
    item.end = end;
    item.subject = QStringLiteral("Neu");
    item.notes = QStringLiteral("Neuer Eintrag");
    item.baseColor = wincolour::InfoBackground;
    item.trackColor = wincolour::Maroon;
    item.selColor = wincolour::InactiveCaptionText;
    item.selFontColor = wincolour::HighlightText;
    return item;
}

QString newPlannerKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

int leadMinutesFromStored(const QVariant &stored)
{
    const QDateTime value = stored.toDateTime();
    if (stored.isNull() || !value.isValid())
        return 0;
    // Days and time apart, never through a time zone (1899 had other offsets than today).
    const qint64 minutes = kLeadEpoch.daysTo(value.date()) * 1440 + value.time().msecsSinceStartOfDay() / 60000;
    // Clamped to 0 … 366 days; for example 30 December 1899 01:30 gives 90, and 1 January 1900
    // 00:00 gives 2 × 1440 = 2880.
    return minutes < 0 ? 0 : int(qMin<qint64>(minutes, 366 * 1440));
}

QDateTime storedLead(int minutes)
{
    minutes = qMax(0, minutes);
    // The reverse conversion: 1500 minutes gives one day and 60 minutes, which is 31 December 1899
    // 01:00.
    return QDateTime(kLeadEpoch.addDays(minutes / 1440), QTime(0, 0).addSecs((minutes % 1440) * 60));
}

}
