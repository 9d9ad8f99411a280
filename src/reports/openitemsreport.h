#pragma once
#include "books/openitems.h"
#include "reports/listlayouts.h"

#include <QHash>

namespace velmo {

// The list "Offene Posten": per customer its open invoices (number, date, due date, days overdue, open amount,
// dunning level) and their sum, at the end the total in the age bands.
ReportDocument layoutOpenItems(const ListContext &context, const OpenItemsReport &report, const QHash<QString, int> &levels);

}
