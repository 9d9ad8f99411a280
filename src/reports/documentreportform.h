#pragma once
#include "documents/documentprinting.h"

namespace velmo {

class TfrmQReps;

// The editor's and the lists' document prints through the report form, in the user's margins, as a
// preview or at once as the option PrintPreview says.
class ReportFormPrinting : public DocumentReports
{
public:
    explicit ReportFormPrinting(TfrmQReps &reports);
    bool print(const ReportChoice &report, const DocumentSelection &documents) override;

private:
    TfrmQReps &m_reports;
};

}
