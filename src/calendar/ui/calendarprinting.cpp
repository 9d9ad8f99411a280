/*
 * Keeps one print output in a function-local static; setCalendarPrintOutput replaces it, and
 * printCalendarDocument calls it when one is set.
 */
#include "calendar/ui/calendarprinting.h"

namespace velmo {

namespace {
CalendarPrintOutput &installed()
{
    static CalendarPrintOutput output;
    return output;
}
}

void setCalendarPrintOutput(CalendarPrintOutput output)
{
    installed() = std::move(output);
}

bool printCalendarDocument(const ReportDocument &document)
{
    return installed() && installed()(document);
}

}
