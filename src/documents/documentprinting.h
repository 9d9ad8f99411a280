#pragma once
#include "data/programservices.h"

#include <QList>
#include <QString>
#include <optional>

namespace velmo {

class TdmAllData;

// The items of the print menu of the document editor and of the document lists.
enum class PrintItem {
    WithConformityAndMaterial,      // "Mit Konformitätserklärung und Materialnachweis" (also the print button)
    WithConformityMaterialAndCost,  // "Mit Konformitätserklärung, Materialnachweis und Kostennachweis"
    WithCostStatement,              // "Mit Kostennachweis"
    OnlyDocument,                   // "Nur Rechnung", "Nur Angebot" …
    OnlyShortForm,                  // "Nur Kurzrechnung" …
    OnlyConformity,
    OnlyMaterialCertificate,
    OnlyGuarantee,
    OnlyCostStatement,
    DifferenceSheet,
    PatientShare,
};

// Where the menu is shown: the editor prints the document on screen, a list prints the selected rows.
enum class PrintPlace { Editor, List };

struct PrintMenuEntry {
    PrintItem item;
    QString text;
    bool enabled;
};
// The menu as it reads for a kind of document: captions and enabled items follow the kind and the place.
QList<PrintMenuEntry> printMenuEntries(TBelegType type, PrintPlace place);

// The report an item prints (ReportChoice); nothing for an item the kind does not have (a disabled item).
std::optional<ReportChoice> reportFor(TBelegType type, PrintItem item, PrintPlace place);
// The print button: the editor prints the document with its papers; a list prints invoices with their
// papers and the other kinds alone.
ReportChoice printButtonReport(TBelegType type, PrintPlace place);

// Prints documents and, when they were really printed, marks them printed (only those never printed
// before keep the date of this print) and writes the XML files of the invoices again, which carry the
// print date.
class DocumentPrinting
{
public:
    explicit DocumentPrinting(TdmAllData &data);
    // True when the report was printed. A failing mark or XML file is shown; the print stays done.
    bool print(const ReportChoice &report, const DocumentSelection &documents);

private:
    void markPrinted(const DocumentSelection &documents);
    // Whether a selected document was never printed.
    bool hasUnprinted(const DocumentSelection &documents);

    TdmAllData &m_data;
};

// Writes the XML files of the invoices again (after a print or a conversion); an invoice without
// positions has none. A failure is shown with the invoice's number; the others are written.
void rewriteInvoiceXml(TdmAllData &data, const QStringList &invoiceNumbers);

}
