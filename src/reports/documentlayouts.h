#pragma once
#include "reports/pagefurniture.h"

namespace velmo {

// The layouts of the invoice and its papers. Each takes the rows its report kind selects (headers and
// lines from DocumentReportReader) and lays out the pages.

// Invoice (qrRechnung): a page group per status of each document, headed by the full header and the
// status's separator text, with running sums, "Seite n" and "Zwischensumme:" per group.
ReportDocument layoutInvoice(LayoutContext &context, const QList<DocumentHeader> &headers,
                             const QList<DocumentLine> &lines);
// Quote, order and goodwill case (qrAAK): as the invoice; the final amount is the stored gross total,
// entries of group 15 numbered "K…" print blue and are explained at the end of their document.
ReportDocument layoutQuoteOrderGoodwill(LayoutContext &context, const QList<DocumentHeader> &headers,
                                        const QList<DocumentLine> &lines, const QString &title);
// Cost statement (qrKostennachweis): one group per document; cost-statement combination rows are valued
// at the list price of the document's price list.
ReportDocument layoutCostStatement(LayoutContext &context, const QList<DocumentHeader> &headers,
                                   const QList<DocumentLine> &lines);
// Short document (qrKurzrechnung): the short text and the totals, one page per document.
ReportDocument layoutShortDocument(LayoutContext &context, const QList<DocumentHeader> &headers, const QString &title);

// Declaration of conformity, material certificate and guarantee: one paper per invoice. The declaration
// of a custom-made device names the manufacturer, the patient, the dentist, the device (the kind of work and
// the services of `serviceLines`), the materials with their batches and the person responsible.
ReportDocument layoutConformity(LayoutContext &context, const QList<DocumentHeader> &headers,
                                const QList<DocumentLine> &materialLines, const QList<DocumentLine> &serviceLines);
ReportDocument layoutMaterialCertificate(LayoutContext &context, const QList<DocumentHeader> &headers,
                                         const QList<DocumentLine> &materialLines);
ReportDocument layoutGuarantee(LayoutContext &context, const QList<DocumentHeader> &headers);

// Difference sheet and patient share: sums only, one page group per document.
ReportDocument layoutDifferenceSheet(LayoutContext &context, const QList<DocumentHeader> &headers,
                                     const QList<DocumentLine> &lines);
ReportDocument layoutPatientShare(LayoutContext &context, const QList<DocumentHeader> &headers,
                                  const QList<DocumentLine> &lines);

// Technician job sheet of one order (qrLaufzettel).
ReportDocument layoutJobSheet(LayoutContext &context, const DocumentHeader &order, const QList<DocumentLine> &lines);

// Pieces the document layouts share.
double paintDocumentHeader(BandCanvas &canvas, const PageFurniture &furniture, const ReportSettings &settings,
                           const DocumentHeader &header, const QString &title);
struct SumsBlock {
    double metal = 0, teeth = 0, other = 0, services = 0, material = 0, gross = 0;
    QList<VatLine> vat;
    QString grossLabel = QStringLiteral("Rechnungsendbetrag:");
};
double sumsBlockHeight(const SumsBlock &sums, bool madeInGermany);
// "Edelmetall:", "Zähne:", "Sonst. Material:", "Summe Leistung:", "Summe Material:", "Gesamtbetrag:", the VAT
// lines in rate order and the gross under its label ("Rechnungsendbetrag:", "Gutschriftsbetrag:" …).
void paintSumsBlock(BandCanvas &canvas, const SumsBlock &sums, const ReportSettings &settings,
                    const PageFurniture &furniture);
// The payment terms a document prints: an invoice's or credit note's whole terms (invoicePaymentTerms, the
// same words as its e-invoice and mail), the discount sentence alone on quotes, orders and goodwill cases.
QString printedPaymentTerms(const LayoutContext &context, const DocumentHeader &header);
// The conformity sentence (when it prints on the document) and the payment terms, an empty line between.
QString conformityAndDiscountText(const LayoutContext &context, const QString &terms);
Band conformityBand(LayoutContext &context, std::function<QString()> terms);

// The values the layouts compute, shared by the cost statement, the difference sheet and the patient share:
// a cost-statement combination row (status 91) is worth the list price × quantity, material of type 4 nothing.
double costStatementUnitPrice(LayoutContext &context, const DocumentHeader &header, const DocumentLine &line);

}
