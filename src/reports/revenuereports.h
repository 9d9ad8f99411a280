#pragma once
#include "books/revenuestatistics.h"
#include "reports/pagefurniture.h"

namespace velmo {

// "Kundenumsätze" or "Technikerumsätze".
QString revenueReportTitle(RevenueSubject subject);

// The period list of customers or technicians: name, services, material and total per line and their sums.
ReportDocument layoutPeriodRevenue(LayoutContext &context, RevenueSubject subject, const QList<PeriodRevenueLine> &lines,
                                   const QDate &from, const QDate &to);
// The annual list in landscape: name, the twelve months and their total per line, the sums of every column; the
// column heads on every page.
ReportDocument layoutYearRevenue(LayoutContext &context, RevenueSubject subject, const QList<YearRevenueLine> &lines,
                                 int year);
// The services statistics: number, name, quantity and revenue per catalogue entry. Broken by groups, each
// group starts a page under its name and its further pages say "Fortsetzung..."; private entries may be
// shaded.
ReportDocument layoutServiceRevenue(LayoutContext &context, const ServiceRevenueRequest &request,
                                    const QList<ServiceRevenueLine> &lines);

// The shade of highlighted private services (the colour value 14540253, a light grey).
inline const QColor kPrivateShade(0xdd, 0xdd, 0xdd);

}
