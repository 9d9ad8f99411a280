#pragma once
#include "calendar/planneritem.h"
#include "calendar/remindersearch.h"
#include "reports/reportdocument.h"

#include <QList>

namespace velmo {

// The job name of a planner print.
inline const QString kPlannerPrintTitle = QStringLiteral("Velmo Dental - Kontakte & Termine");

// What the print options dialog chooses.
struct PlannerPrintOptions
{
    int pages = 1;          // the day's hours are spread over this many pages
    QString header;         // may hold several lines
    QString footer;
    bool landscape = false;
    bool fitToPage = true;  // the rows fill each page; off: rows keep the planner's row height and
                            // further pages follow when they do not fit
};

// What the planner shows: its days and hours and the height of one row.
struct PlannerView
{
    QDate firstDay;
    int days = 7;
    int firstHour = 0;
    int lastHour = 24;        // exclusive
    int slotMinutes = 30;     // one row
    int rowHeightPixels = 24;

    int slotCount() const { return (lastHour - firstHour) * 60 / slotMinutes; }
};

// The caption of a day column: "Mo, 29.01.2024".
QString plannerDayCaption(const QDate &day);

// The planner as a report: on every page the header, the day captions, the time column, a part of the
// rows with the appointments in them (overlapping ones side by side) and the footer.
ReportDocument plannerReport(const QList<PlannerItem> &items, const PlannerView &view, const PlannerPrintOptions &options);

// The reminder list as printed from "Termine": its period and the rows "Datum", "Beschreibung".
ReportDocument reminderReport(const QList<ReminderEntry> &entries, const DayPeriod &period);

}
