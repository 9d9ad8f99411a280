#pragma once
#include "books/datevexport.h"

namespace velmo {

class TdmAllData;

// The PDF of an invoice or credit note for the DATEV hand-over: the document report of the program's printing
// (the same routine as "velmodental --print-pdf FILE --report rechnung"), written as a PDF file; nothing is
// marked printed.
DatevDocumentPdf datevDocumentPdf(TdmAllData &data);

}
