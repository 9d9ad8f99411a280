#pragma once
#include "books/batchtrace.h"
#include "reports/listlayouts.h"

namespace velmo {

// The recall list "Chargenrückverfolgung": the heading lines (what was searched), then one line per use of
// a batch with document, date, patient, dentist, material, batch and quantity.
ReportDocument layoutBatchTrace(const ListContext &context, const QStringList &heading, const QList<BatchUse> &uses);

}
