#include "reports/documentreportform.h"

#include "common/messages.h"
#include "common/runvalues.h"
#include "reports/tfrmqreps.h"

namespace velmo {

ReportFormPrinting::ReportFormPrinting(TfrmQReps &reports) : m_reports(reports) {}

bool ReportFormPrinting::print(const ReportChoice &report, const DocumentSelection &documents)
{
    const OptionReader options = run().optionReader();
    m_reports.SetMargins(options.readNumber(QStringLiteral("ReportLeftMargin")),
                         options.readNumber(QStringLiteral("ReportBottomMargin")),
                         options.readNumber(QStringLiteral("ReportTopMargin")));
    const ReportArguments arguments{documents};
    try {
        const ReportOutcome outcome = report.composite
                                          ? m_reports.DoExecQCompositeRep(report.kind, run().previewOrPrint(), arguments)
                                          : m_reports.DoExecQRep(report.kind, run().previewOrPrint(), arguments);
        return outcome.delivered();
    } catch (const ReportError &e) {
        showError(e.message());
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
    return false;
}

}
