#include "reports/listreportform.h"

#include "common/messages.h"
#include "common/runvalues.h"
#include "reports/tfrmqreps.h"

namespace velmo {

ReportFormLists::ReportFormLists(TfrmQReps &reports) : m_reports(reports) {}

bool ReportFormLists::print(int kind, const ListArguments &arguments)
{
    const OptionReader options = run().optionReader();
    m_reports.SetMargins(options.readNumber(QStringLiteral("ReportLeftMargin")),
                         options.readNumber(QStringLiteral("ReportBottomMargin")),
                         options.readNumber(QStringLiteral("ReportTopMargin")));
    const ReportArguments report = ReportArguments::forList(arguments);
    try {
        m_reports.checkArguments(false, kind, report);
        return m_reports.DoExecQRep(kind, run().previewOrPrint(), report).ran;
    } catch (const ReportError &e) {
        showError(e.message());
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
    return false;
}

}
