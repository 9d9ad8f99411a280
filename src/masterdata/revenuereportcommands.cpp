/*
 * Keeps one process-wide revenue report runner in a function-local static; running a report while
 * none is installed does nothing.
 */
#include "masterdata/revenuereportcommands.h"

namespace velmo {

namespace {

RevenueReportRunner &installed()
{
    static RevenueReportRunner runner;
    return runner;
}

}

void setRevenueReportRunner(RevenueReportRunner runner) { installed() = std::move(runner); }

bool hasRevenueReportRunner() { return static_cast<bool>(installed()); }

void runRevenueReport(QWidget *owner, RevenueReportCommand command)
{
    if (installed())
        installed()(owner, command);
}

}
