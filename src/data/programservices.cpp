/*
 * Forwards prints to the services the struct holds. An empty service yields false or an empty
 * outcome instead of printing.
 */
#include "data/programservices.h"

namespace velmo {

bool ProgramServices::printList(int kind, const ListArguments &arguments) const
{
    return printListTo(kind, arguments, ListOutput::AsOptionSays).made;
}

ListOutcome ProgramServices::printListTo(int kind, const ListArguments &arguments, ListOutput output) const
{
    return listReports ? listReports->print(kind, arguments, output) : ListOutcome{};
}

bool ProgramServices::printCalendar(const ReportDocument &document) const
{
    // An empty std::function converts to false, so it is never called.
    return calendarOutput && calendarOutput(document);
}

}
