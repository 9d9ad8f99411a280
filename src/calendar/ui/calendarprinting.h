#pragma once
#include "reports/reportdocument.h"

#include <functional>

namespace velmo {

// Where the calendar's prints go: the program installs the report form's preview and printers; tests
// install their own. Without one nothing is printed.
using CalendarPrintOutput = std::function<bool(const ReportDocument &document)>;
void setCalendarPrintOutput(CalendarPrintOutput output);
// False when nothing is installed or nothing was printed.
bool printCalendarDocument(const ReportDocument &document);

}
