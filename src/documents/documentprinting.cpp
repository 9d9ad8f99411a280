/*
 * Maps the print menu items to reports for each document kind and place, and prints a selection of
 * documents. printMenuEntries and printButtonReport both draw on reportFor, so a menu entry is
 * enabled exactly when reportFor has a report for it. DocumentPrinting::print runs in a fixed
 * order: it checks the write right, prints through DocumentReports, marks the documents printed
 * and commits, then writes the invoices' XML files again.
 */
#include "documents/documentprinting.h"

#include "common/messages.h"
#include "data/datamodule.h"
#include "data/documentoperations.h"
#include "data/fb/database.h"
#include "data/fb/row.h"
#include "data/reportkinds.h"
#include "exchange/xmlinvoiceexport.h"

namespace velmo {

namespace {

// By kind: invoice, quote, order, goodwill case.
int byKind(TBelegType type, int invoice, int quote, int order, int goodwill)
{
    // One case per kind; the return after the switch gives the invoice value to a value outside
    // these four.
    switch (type) {
    case TBelegType::btRechnung: return invoice;
    case TBelegType::btAngebot: return quote;
    case TBelegType::btAuftrag: return order;
    case TBelegType::btKulanz: return goodwill;
    }
    return invoice;
}

QString byKind(TBelegType type, const char *invoice, const char *quote, const char *order, const char *goodwill)
{
    // The array order matches the int overload's arguments, so its result indexes the text:
    // btAuftrag gives 2, the order text.
    const char *texts[] = {invoice, quote, order, goodwill};
    return QString::fromUtf8(texts[byKind(type, 0, 1, 2, 3)]);
}

// The papers: printed for documents of every kind but marking none.
ReportChoice paper(int kind) { return {false, kind, false, false}; }
// The document itself in a report or composite: marks and asks before printing again.
ReportChoice documentReport(bool composite, int kind) { return {composite, kind, true, true}; }

}

QList<PrintMenuEntry> printMenuEntries(TBelegType type, PrintPlace place)
{
    const bool editor = place == PrintPlace::Editor;
    // The caption of OnlyDocument follows the kind, e.g. "Nur Angebot" for a quote.
    const QString only = byKind(type, "Nur Rechnung", "Nur Angebot", "Nur Auftrag", "Nur Kulanz");
    // The lists keep "Nur Kurzrechnung" on the quote and order pages; the editor names each short form.
    const QString shortForm = editor ? byKind(type, "Nur Kurzrechnung", "Nur Kurzangebot", "Nur Kurzauftrag", "Nur Kurzkulanz")
                                     : byKind(type, "Nur Kurzrechnung", "Nur Kurzrechnung", "Nur Kurzrechnung", "Nur Kurzkulanz");
    // The order of this list is the order of the menu.
    const QList<std::pair<PrintItem, QString>> items = {
        {PrintItem::WithConformityAndMaterial, QStringLiteral("Mit Konformitätserklärung und Materialnachweis")},
        {PrintItem::WithConformityMaterialAndCost, QStringLiteral("Mit Konformitätserklärung, Materialnachweis und Kostennachweis")},
        {PrintItem::WithCostStatement, QStringLiteral("Mit Kostennachweis")},
        {PrintItem::OnlyDocument, only},
        {PrintItem::OnlyShortForm, shortForm},
        {PrintItem::OnlyConformity, QStringLiteral("Nur Konformitätserklärung")},
        {PrintItem::OnlyMaterialCertificate, QStringLiteral("Nur Materialnachweis")},
        {PrintItem::OnlyGuarantee, QStringLiteral("Nur Garantieerklärung")},
        {PrintItem::OnlyCostStatement, QStringLiteral("Nur Kostennachweis")},
        {PrintItem::DifferenceSheet, QStringLiteral("Differenzblatt")},
        {PrintItem::PatientShare, QStringLiteral("Patientenanteil")},
    };
    QList<PrintMenuEntry> entries;
    for (const auto &[item, text] : items)
        entries.append({item, text, reportFor(type, item, place).has_value()});
    return entries;
}

std::optional<ReportChoice> reportFor(TBelegType type, PrintItem item, PrintPlace place)
{
    const bool invoice = type == TBelegType::btRechnung;
    namespace rk = reportkind;
    namespace ck = compositekind;
    // The composite printed "with papers": for invoices the one with declaration and certificate,
    // for the other kinds the one with the cost statement.
    const int withPapers = byKind(type, ck::RechnungMitPapieren, ck::AngebotMitKostennachweis, ck::AuftragMitKostennachweis,
                                  ck::KulanzMitKostennachweis);
    switch (item) {
    case PrintItem::WithConformityAndMaterial:
        // Only invoices have the declaration and the certificate; the editor's item prints the other
        // kinds with their cost statement, like its print button.
        if (!invoice && place == PrintPlace::List)
            return std::nullopt;
        // Example: a quote in a list gets nullopt (a disabled entry), while in the editor it gets
        // the composite AngebotMitKostennachweis.
        return documentReport(true, withPapers);
    case PrintItem::WithConformityMaterialAndCost:
        // The combined composite exists only for invoices.
        return invoice ? std::optional(documentReport(true, ck::RechnungMitPapierenUndKostennachweis)) : std::nullopt;
    case PrintItem::WithCostStatement:
        return documentReport(true, byKind(type, ck::RechnungMitKostennachweis, ck::AngebotMitKostennachweis,
                                           ck::AuftragMitKostennachweis, ck::KulanzMitKostennachweis));
    case PrintItem::OnlyDocument: return documentReport(false, byKind(type, rk::Rechnung, rk::Angebot, rk::Auftrag, rk::Kulanz));
    case PrintItem::OnlyShortForm:
        return documentReport(false, byKind(type, rk::KurzRechnung, rk::KurzAngebot, rk::KurzAuftrag, rk::KurzKulanz));
    case PrintItem::OnlyConformity: return invoice ? std::optional(paper(rk::Konformitaet)) : std::nullopt;
    case PrintItem::OnlyMaterialCertificate: return invoice ? std::optional(paper(rk::Materialnachweis)) : std::nullopt;
    case PrintItem::OnlyGuarantee: return invoice ? std::optional(paper(rk::Garantie)) : std::nullopt;
    // The cost statement, difference sheet and patient share print for every kind and mark
    // nothing.
    case PrintItem::OnlyCostStatement: return paper(rk::Kostennachweis);
    case PrintItem::DifferenceSheet: return paper(rk::Differenzblatt);
    case PrintItem::PatientShare: return paper(rk::Patientenanteil);
    }
    // Reached only for a value outside the enum.
    return std::nullopt;
}

ReportChoice printButtonReport(TBelegType type, PrintPlace place)
{
    // Here reportFor cannot give nullopt for this item, because nullopt needs a non-invoice in a
    // list, so the dereference always finds a report.
    if (place == PrintPlace::Editor || type == TBelegType::btRechnung)
        return *reportFor(type, PrintItem::WithConformityAndMaterial, place);
    // OnlyDocument has a report for every kind.
    return *reportFor(type, PrintItem::OnlyDocument, place);
}

DocumentPrinting::DocumentPrinting(TdmAllData &data) : m_data(data) {}

// The write right is only checked when the report marks documents; hasUnprinted is queried only
// for users without that right.
bool DocumentPrinting::print(const ReportChoice &report, const DocumentSelection &documents)
{
    // The first print marks a document printed (an invoice: issued): a change that needs the write right. A
    // user who may only read prints again what was printed before.
    if (report.marksPrinted && !m_data.values().rightsOf(belegAttributes(documents.type).UserRights).canWrite()
        && hasUnprinted(documents)) {
        showWarning(QStringLiteral("Ein Beleg, der noch nicht gedruckt wurde, wird mit dem ersten Druck als gedruckt "
                                   "vermerkt (eine Rechnung gilt damit als ausgestellt). Dafür fehlt Ihnen das "
                                   "Schreibrecht; gedruckte Belege können Sie nochmals drucken."));
        return false;
    }
    // Without a report service, or when the report was not printed, nothing is marked and false is
    // returned.
    DocumentReports *reports = m_data.services().documentReports.get();
    if (!reports || !reports->print(report, documents))
        return false;
    // Marking comes only after a successful print, so a cancelled print leaves the documents
    // unmarked.
    if (report.marksPrinted)
        markPrinted(documents);
    return true;
}

bool DocumentPrinting::hasUnprinted(const DocumentSelection &documents)
{
    // The table name comes from the kind's attributes, not from the caller's text.
    const QString table = belegAttributes(documents.type).TableName;
    try {
        // For a range, one count of the rows from..to that have no print date answers the
        // question.
        if (documents.range)
            return m_data.db()
                       .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE (NR >= ?) AND (NR <= ?) AND (GEDRUCKTAM IS NULL)").arg(table),
                               {documents.range->from, documents.range->to})
                       .toInt()
                   > 0;
        // Duplicates are removed so the printed count compares with distinct numbers: {A, A, B}
        // with A printed becomes {A, B}, 1 < 2, so B is unprinted.
        QStringList numbers = documents.numbers;
        numbers.removeDuplicates();
        return DocumentOperations(m_data, m_data.values().userNr, false).printedAmong(documents.type, numbers).size() < numbers.size();
    } catch (const std::exception &e) {
        // On a database error the selection counts as unprinted, so a user without write right
        // gets the refusal rather than a mark.
        showDatabaseError(e);
        return true;
    }
}

void DocumentPrinting::markPrinted(const DocumentSelection &documents)
{
    QStringList numbers = documents.numbers;
    try {
        // The program's date, as the editor shows the mark.
        DocumentOperations operations(m_data, m_data.values().userNr, false, [this] { return m_data.values().today; });
        if (documents.range) {
            // For an invoice range, the numbers for the XML files are read after marking, in
            // number order, so every invoice in the range is covered; other kinds need no numbers.
            operations.MarkMultipleBelegAsPrinted(documents.type, *documents.range);
            if (documents.type == TBelegType::btRechnung) {
                numbers.clear();
                for (const fb::Row &row : m_data.db().query(QStringLiteral("SELECT NR FROM RECHNUNG WHERE (NR >= ?) AND (NR <= ?) ORDER BY NR"),
                                                            {documents.range->from, documents.range->to}))
                    numbers.append(row.value(0).toString());
            }
        } else {
            operations.MarkMultipleBelegAsPrinted(documents.type, documents.numbers);
        }
        // The commit comes before the XML files, so the files carry the committed print date;
        // after a failure no file is written.
        m_data.CommitChanges();
    } catch (const std::exception &e) {
        showDatabaseError(e);
        return;
    }
    // Only invoices have XML files; for a numbered selection the caller's numbers are used as
    // given.
    if (documents.type == TBelegType::btRechnung)
        rewriteInvoiceXml(m_data, numbers);
}

void rewriteInvoiceXml(TdmAllData &data, const QStringList &invoiceNumbers)
{
    XmlInvoiceExport xml(data);
    // Each invoice is written on its own: a failure is shown with its number and the loop goes on
    // with the next one.
    for (const QString &nr : invoiceNumbers) {
        try {
            xml.CreateXML4Rechnung(nr);
        } catch (const std::exception &e) {
            showError(QStringLiteral("Die XML-Datei der Rechnung %1 konnte nicht geschrieben werden.\r\n\r\n%2")
                          .arg(nr, QString::fromUtf8(e.what())));
        }
    }
}

}
