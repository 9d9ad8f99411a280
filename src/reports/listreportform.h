#pragma once
#include "data/listreports.h"

namespace velmo {

class TfrmQReps;

// The windows' list prints through the report form, in the user's margins, as a preview or at once as
// the option PrintPreview says.
class ReportFormLists : public ListReports
{
public:
    explicit ReportFormLists(TfrmQReps &reports);
    bool print(int kind, const ListArguments &arguments) override;

private:
    TfrmQReps &m_reports;
};

}
