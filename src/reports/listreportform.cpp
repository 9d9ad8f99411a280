/*
 * Prints a list through the report form: margins from the options, then an argument check, then
 * execution; report and database errors are shown as messages and yield a default outcome.
 */
#include "reports/listreportform.h"

#include "common/messages.h"
#include "reports/tfrmqreps.h"

namespace velmo {

ReportFormLists::ReportFormLists(TfrmQReps &reports) : m_reports(reports) {}

ListOutcome ReportFormLists::print(int kind, const ListArguments &arguments, ListOutput output)
{
    m_reports.SetMarginsFromOptions();
    const ReportArguments report = ReportArguments::forList(arguments);
    try {
        m_reports.checkArguments(false, kind, report);
        // Preview is mode 1 and Printer mode 2; any other output uses the form's print-mode
        // option.
        const int mode = output == ListOutput::Preview ? 1 : output == ListOutput::Printer ? 2 : m_reports.optionPrintMode();
        const ReportOutcome outcome = m_reports.DoExecQRep(kind, mode, report);
        return {outcome.ran, outcome.delivered()};
    } catch (const ReportError &e) {
        showError(e.message());
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
    return {};
}

}
