#pragma once
#include "data/listreports.h"

namespace velmo {

class TfrmQReps;

// The windows' list prints through the report form, in the user's margins, as a preview or at once.
class ReportFormLists : public ListReports
{
public:
    explicit ReportFormLists(TfrmQReps &reports);
    ListOutcome print(int kind, const ListArguments &arguments, ListOutput output) override;

private:
    TfrmQReps &m_reports;
};

}
