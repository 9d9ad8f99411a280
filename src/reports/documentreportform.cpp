/*
 * Prints a document selection through the report form. It applies the option margins, checks the
 * listed documents, then runs the composite or single report in the option print mode; errors
 * become a message and a false result.
 */
#include "reports/documentreportform.h"

#include "common/messages.h"
#include "reports/tfrmqreps.h"

namespace velmo {

ReportFormPrinting::ReportFormPrinting(TfrmQReps &reports) : m_reports(reports) {}

bool ReportFormPrinting::print(const ReportChoice &report, const DocumentSelection &documents)
{
    m_reports.SetMarginsFromOptions();
    const ReportArguments arguments{documents};
    try {
        // Another workstation may have deleted a listed document meanwhile.
        m_reports.checkArguments(report.composite, report.kind, arguments);
        const ReportOutcome outcome = report.composite
                                          ? m_reports.DoExecQCompositeRep(report.kind, m_reports.optionPrintMode(), arguments)
                                          : m_reports.DoExecQRep(report.kind, m_reports.optionPrintMode(), arguments);
        return outcome.delivered();
    } catch (const ReportError &e) {
        showError(e.message());
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
    return false;
}

}
