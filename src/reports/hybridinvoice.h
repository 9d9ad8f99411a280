#pragma once
#include "data/documentselection.h"

namespace velmo {

class ReportDocument;
class TdmAllData;

// Gives an invoice report its e-invoice when the laboratory embeds it ("E-Rechnung (ZUGFeRD) in PDF
// einbetten"): only a report of exactly one invoice or credit note can be a hybrid invoice. A missing
// field leaves the report without it and says why in eInvoiceProblem.
void attachEInvoice(TdmAllData &data, ReportDocument &document, const DocumentSelection &documents);

// Whether the laboratory embeds e-invoices in its invoice PDFs (on unless switched off).
bool laboratoryEmbedsEInvoices(TdmAllData &data);

}
