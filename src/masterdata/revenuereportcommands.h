#pragma once
#include <functional>

class QWidget;

namespace velmo {

// The revenue windows and lists that the customer and technician windows' print menus start. They live
// in a layer above the master data; the main window installs what runs them.
enum class RevenueReportCommand { CustomerChart, CustomerPeriodList, CustomerYearList, TechnicianYearList };

using RevenueReportRunner = std::function<void(QWidget *owner, RevenueReportCommand command)>;
void setRevenueReportRunner(RevenueReportRunner runner);
// Whether the menus can offer the entries.
bool hasRevenueReportRunner();
void runRevenueReport(QWidget *owner, RevenueReportCommand command);

}
