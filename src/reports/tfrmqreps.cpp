/*
 * Turns a report kind and its arguments into a document and sends it to preview, a printer or a
 * PDF file. Two static tables describe the single reports and the composites; list kinds come from
 * listKind and are converted to the same entry form. DoExecQRep or DoExecQCompositeRep calls
 * makeReport or makeComposite, which call layout with one shared Run; jobFor then picks printer
 * and copies, and output previews or prints. m_targets is never null, m_previewer may be, and the
 * masks are refreshed from the locale at the start of each execution.
 */
#include "reports/tfrmqreps.h"
#include "catalogue/pricelookup.h"
#include "common/trace.h"
#include "data/datamodule.h"
#include "reports/documentlayouts.h"
#include "reports/hybridinvoice.h"
#include "reports/listkinds.h"
#include "reports/listlayouts.h"

#include <optional>

namespace velmo {

namespace {

using BT = TBelegType;

namespace rk = reportkind;
namespace ck = compositekind;

// The document reports and statistics of this engine: printer and copies options, title, the document
// kind they print (none: any kind) and their name on the command line. The lists and journals are the
// entries of reports/listkinds.cpp.
struct KindEntry {
    int kind;
    // Name of the option whose number indexes the printer list in printerFor.
    const char *printer;
    const char *copies;  // nullptr: one copy
    const char *title;
    // The document type a selection must have; std::nullopt skips that check in checkArguments.
    std::optional<BT> documents;
    const char *commandName = nullptr;  // velmodental --print-pdf FILE --report NAME
    bool list = false;  // a list or journal: no documents
};

// Entries without a command name cannot be chosen through reportKindNamed. Konformitaet,
// Materialnachweis and Garantie print from invoices, while Kostennachweis, Differenzblatt and
// Patientenanteil accept any document type.
const KindEntry kKinds[] = {
    {rk::Angebot, "DruckerAngebote", "PrintCountAngebote", "Angebot", BT::btAngebot, "angebot"},
    {rk::Rechnung, "DruckerRechnungen", "PrintCountRechnungen", "Rechnung", BT::btRechnung, "rechnung"},
    {rk::Konformitaet, "DruckerKonformitaet", "PrintCountKonformitaet", "Konformitätserklärung", BT::btRechnung, "konformitaet"},
    {rk::Kulanz, "DruckerKulanzen", "PrintCountKulanzen", "Kulanz", BT::btKulanz, "kulanz"},
    {rk::Materialnachweis, "DruckerMatNachweis", "PrintCountMatNachweis", "Materialnachweis", BT::btRechnung, "materialnachweis"},
    {rk::Auftrag, "DruckerAuftraege", "PrintCountAuftraege", "Auftrag", BT::btAuftrag, "auftrag"},
    {rk::JahresUmsatz, "DruckerStandard", nullptr, "Kundenumsätze", std::nullopt},
    {rk::Garantie, "DruckerStandard", nullptr, "Garantieerklärung", BT::btRechnung, "garantie"},
    {rk::UmsatzKunden, "DruckerStandard", nullptr, "Kundenumsätze", std::nullopt},
    {rk::UmsatzTechniker, "DruckerStandard", nullptr, "Technikerumsätze", std::nullopt},
    {rk::Laufzettel, "DruckerLaufzettel", "PrintCountLaufzettel", "Technikerlaufzettel", BT::btAuftrag, "laufzettel"},
    {rk::Umsatzstatistik, "DruckerStandard", nullptr, "Umsatzstatistik", std::nullopt},
    {rk::Kostennachweis, "DruckerKostennachweis", "PrintCountKostennachweis", "Kostennachweis", std::nullopt, "kostennachweis"},
    {rk::Differenzblatt, "DruckerRechnungen", nullptr, "DIFFERENZKOSTEN", std::nullopt, "differenzblatt"},
    {rk::Patientenanteil, "DruckerRechnungen", nullptr, "PATIENTENANTEIL", std::nullopt, "patientenanteil"},
    {rk::KurzRechnung, "DruckerRechnungen", "PrintCountRechnungen", "RECHNUNG", BT::btRechnung, "kurzrechnung"},
    {rk::KurzAngebot, "DruckerAngebote", "PrintCountAngebote", "ANGEBOT", BT::btAngebot, "kurzangebot"},
    {rk::KurzAuftrag, "DruckerAuftraege", "PrintCountAuftraege", "AUFTRAG", BT::btAuftrag, "kurzauftrag"},
    {rk::KurzKulanz, "DruckerKulanzen", "PrintCountKulanzen", "KULANZ", BT::btKulanz, "kurzkulanz"},
};

struct CompositeEntry {
    int kind;
    const char *caption;
    const char *printer;
    const char *copies;
    // The one document type every member prints from; checkArguments compares it with the
    // selection.
    BT documents;
    QList<int> members;  // the declaration only while it is not printed on the invoice
};

// Each composite lists its main document first; members are laid out and appended in this order.
const CompositeEntry kComposites[] = {
    {ck::RechnungMitPapieren, "Rechnung, Konformitätserklärung, Materialnachweis", "DruckerRechnungen", "PrintCountRechnungen",
     BT::btRechnung, {rk::Rechnung, rk::Konformitaet, rk::Materialnachweis}},
    {ck::RechnungMitPapierenUndKostennachweis, "Rechnung, Konformitätserklärung, Materialnachweis, Kostennachweis",
     "DruckerRechnungen", "PrintCountRechnungen", BT::btRechnung,
     {rk::Rechnung, rk::Konformitaet, rk::Materialnachweis, rk::Kostennachweis}},
    {ck::RechnungMitKostennachweis, "Rechnung, Kostennachweis", "DruckerRechnungen", "PrintCountRechnungen", BT::btRechnung,
     {rk::Rechnung, rk::Kostennachweis}},
    {ck::AngebotMitKostennachweis, "Angebot, Kostennachweis", "DruckerAngebote", "PrintCountAngebote", BT::btAngebot,
     {rk::Angebot, rk::Kostennachweis}},
    {ck::AuftragMitKostennachweis, "Auftrag, Kostennachweis", "DruckerAuftraege", "PrintCountAuftraege", BT::btAuftrag,
     {rk::Auftrag, rk::Kostennachweis}},
    {ck::KulanzMitKostennachweis, "Kulanz, Kostennachweis", "DruckerKulanzen", "PrintCountKulanzen", BT::btKulanz,
     {rk::Kulanz, rk::Kostennachweis}},
};

// A document report of kKinds, or a list of reports/listkinds.cpp in the same form.
std::optional<KindEntry> kindEntry(int kind)
{
    // kKinds is searched first, so a kind found in both tables resolves to its document entry. A
    // list kind is converted with no document type and with list set.
    for (const KindEntry &entry : kKinds)
        if (entry.kind == kind)
            return entry;
    if (const ListKind *list = listKind(kind))
        return KindEntry{list->kind, list->printer, list->copies, list->title, std::nullopt, list->commandName, true};
    return std::nullopt;
}

// Returns a pointer into the static table, or nullptr for an unknown kind.
const CompositeEntry *compositeEntry(int kind)
{
    for (const CompositeEntry &entry : kComposites)
        if (entry.kind == kind)
            return &entry;
    return nullptr;
}

// The tables hold UTF-8 literals with umlauts, so they are converted as UTF-8 rather than Latin-1.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

}

// What one run reads once: the lab data, the options, the data reader and the price lookup.
struct TfrmQReps::Run {
    ReportLabData lab;
    ReportSettings settings;
    DocumentReportReader reader;
    PriceLookup prices;
    // Holds references to the members above, so it must stay declared after them: members are
    // built in declaration order.
    LayoutContext context;

    // Reads the lab data once per run; makeComposite shares one Run across all its members.
    Run(TdmAllData &data, ReportSettings s)
        : lab(readReportLabData(data.db())), settings(std::move(s)), reader(data.db()), prices(data),
          context{lab, settings, reader, &prices}
    {
    }
};

int TfrmQReps::optionPrintMode() const
{
    return m_data.values().previewOrPrint();
}

// Starts with NoPrintTargets so m_targets is never null, and sets the masks.
TfrmQReps::TfrmQReps(TdmAllData &data) : m_data(data), m_targets(std::make_shared<NoPrintTargets>())
{
    ReportAnpassen();
}

TfrmQReps::~TfrmQReps() = default;

void TfrmQReps::setPrintTargets(std::shared_ptr<PrintTargets> targets)
{
    // A null target resets to NoPrintTargets, so output and printerFor can always dereference
    // m_targets.
    m_targets = targets ? std::move(targets) : std::make_shared<NoPrintTargets>();
}

void TfrmQReps::setPreviewer(std::shared_ptr<ReportPreviewer> previewer)
{
    // May be null; output then skips the preview and only reports what the session recorded.
    m_previewer = std::move(previewer);
}

// The three options are read as millimetres; no right margin is set here.
void TfrmQReps::SetMarginsFromOptions()
{
    const OptionReader options = m_data.values().optionReader();
    SetMargins(options.readNumber(QStringLiteral("ReportLeftMargin")), options.readNumber(QStringLiteral("ReportBottomMargin")),
               options.readNumber(QStringLiteral("ReportTopMargin")));
}

void TfrmQReps::SetMargins(double left, double bottom, double top)
{
    m_page.left = mm(left);
    m_page.bottom = mm(bottom);
    m_page.top = mm(top);
}

void TfrmQReps::ReportAnpassen()
{
    // Called at the start of each execution, so a changed locale takes effect on the next report.
    m_masks = ReportMasks::fromLocale();
}

bool TfrmQReps::isReportKind(int kind)
{
    // True for document kinds and for list kinds.
    return kindEntry(kind).has_value();
}

bool TfrmQReps::isListKind(int kind)
{
    return listKind(kind) != nullptr;
}

int TfrmQReps::reportKindNamed(const QString &name)
{
    // Matching ignores surrounding spaces and case, so " Rechnung " gives rk::Rechnung. kKinds
    // entries without a command name are skipped, and -1 means no match.
    const QString given = name.trimmed();
    for (const KindEntry &entry : kKinds)
        if (entry.commandName && given.compare(QLatin1String(entry.commandName), Qt::CaseInsensitive) == 0)
            return entry.kind;
    for (const ListKind &entry : listKinds())
        if (given.compare(QLatin1String(entry.commandName), Qt::CaseInsensitive) == 0)
            return entry.kind;
    return -1;
}

bool TfrmQReps::isCompositeKind(int kind)
{
    return compositeEntry(kind) != nullptr;
}

ReportSettings TfrmQReps::settings() const
{
    // Rebuilt on each call from the current options, margins and day; masks come from m_masks, not
    // from the options.
    const QDate today = m_data.values().currentDay();
    ReportSettings s = ReportSettings::fromOptions(m_data.values().optionReader(), m_page, today, m_data.values().shortDateFormat);
    s.masks = m_masks;
    return s;
}

QString TfrmQReps::printerFor(const QString &option) const
{
    // The option holds an index into the target's printer names, so 2 picks the third name. A
    // negative or too large index gives an empty name.
    const int index = m_data.values().readNumber(option);
    const QStringList names = m_targets->printerNames();
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

void TfrmQReps::checkArguments(bool composite, int kind, const ReportArguments &arguments)
{
    // Throws ReportError for the first problem found; list kinds are checked by checkListArguments
    // and skip the document checks.
    std::optional<BT> documents;
    if (composite) {
        const CompositeEntry *entry = compositeEntry(kind);
        if (!entry)
            throw ReportError(QStringLiteral("Unbekannte Zusammenstellung: %1").arg(kind));
        documents = entry->documents;
    } else {
        const std::optional<KindEntry> entry = kindEntry(kind);
        if (!entry)
            throw ReportError(QStringLiteral("Unbekannte Berichtsart: %1").arg(kind));
        if (entry->list) {
            velmo::checkListArguments(m_data, kind, arguments.list);
            return;
        }
        documents = entry->documents;
    }
    const DocumentSelection &selection = arguments.documents;
    // Only a kind with a document type enforces it; Konformitaet with an offer selection throws
    // here.
    if (documents && *documents != selection.type)
        throw ReportError(QStringLiteral("%1 %2 druckt keine Belege der Art \"%3\".")
                              .arg(composite ? QStringLiteral("Die Zusammenstellung") : QStringLiteral("Die Berichtsart"))
                              .arg(kind)
                              .arg(belegAttributes(selection.type).Caption));
    // A selection needs either a range or at least one number.
    if (!selection.range && selection.numbers.isEmpty())
        throw ReportError(QStringLiteral("Es ist kein Beleg angegeben."));
    // Numbers missing from the database are reported with singular or plural wording.
    const QStringList missing = DocumentReportReader(m_data.db()).missing(selection);
    if (missing.size() == 1)
        throw ReportError(QStringLiteral("Den Beleg %1 gibt es nicht.").arg(missing.first()));
    if (!missing.isEmpty())
        throw ReportError(QStringLiteral("Die Belege %1 gibt es nicht.").arg(missing.join(QStringLiteral(", "))));
}

ReportDocument TfrmQReps::layout(int kind, const ReportArguments &arguments, Run &r)
{
    const DocumentSelection &selection = arguments.documents;
    DocumentReportReader &reader = r.reader;
    LayoutContext &context = r.context;
    const std::optional<KindEntry> entry = kindEntry(kind);
    // List kinds get a ListContext with the session GUID and bypass the switch.
    if (entry && entry->list) {
        const ListContext list{r.lab, r.settings, m_data, m_data.sessionGuid()};
        return layoutListKind(list, kind, arguments.list);
    }
    switch (kind) {
    case rk::Angebot:
    case rk::Kulanz:
    case rk::Auftrag:
        // One layout serves offer, goodwill and order, and the title from kKinds tells them apart.
        // entry is set, since these kinds are in kKinds.
        return layoutQuoteOrderGoodwill(context, reader.headers(selection), reader.lines(selection, LineSelection::Printed),
                                        text(entry->title));
    case rk::Rechnung:
        return layoutInvoice(context, reader.headers(selection), reader.lines(selection, LineSelection::Printed));
    case rk::Konformitaet:
        // The declaration receives both the material lines and the printed lines.
        return layoutConformity(context, reader.headers(selection), reader.lines(selection, LineSelection::Material),
                                reader.lines(selection, LineSelection::Printed));
    case rk::Materialnachweis:
        return layoutMaterialCertificate(context, reader.headers(selection), reader.lines(selection, LineSelection::Material));
    case rk::Garantie:
        return layoutGuarantee(context, reader.headers(selection));
    case rk::JahresUmsatz:
        return layoutYearRevenue(context, arguments.revenue.subject,
                                 RevenueFigures(m_data).yearLines(arguments.revenue.subject), arguments.revenue.from.year());
    case rk::UmsatzKunden:
    case rk::UmsatzTechniker: {
        const RevenueSubject subject = kind == rk::UmsatzKunden ? RevenueSubject::Customers : RevenueSubject::Technicians;
        return layoutPeriodRevenue(context, subject, RevenueFigures(m_data).periodLines(subject), arguments.revenue.from,
                                   arguments.revenue.to);
    }
    case rk::Umsatzstatistik:
        return layoutServiceRevenue(context, arguments.revenue.services,
                                    serviceRevenue(m_data.db(), arguments.revenue.services));
    case rk::Laufzettel: {
        // Only the first order of the selection is printed, and its lines are reread for that one
        // order. An empty selection gives a sheet with an empty header and no lines.
        const QList<DocumentHeader> orders = reader.headers(selection);
        if (orders.isEmpty())
            return layoutJobSheet(context, DocumentHeader(), {});
        const DocumentSelection one = DocumentSelection::one(BT::btAuftrag, orders.first().nr);
        return layoutJobSheet(context, orders.first(), reader.lines(one, LineSelection::JobSheet));
    }
    case rk::Kostennachweis:
        return layoutCostStatement(context, reader.headers(selection), reader.lines(selection, LineSelection::CostStatement));
    case rk::Differenzblatt:
        return layoutDifferenceSheet(context, reader.headers(selection), reader.lines(selection, LineSelection::DifferenceSheet));
    case rk::Patientenanteil:
        return layoutPatientShare(context, reader.headers(selection), reader.lines(selection, LineSelection::PatientShare));
    case rk::KurzRechnung:
    case rk::KurzAngebot:
    case rk::KurzAuftrag:
    case rk::KurzKulanz:
        return layoutShortDocument(context, reader.headers(selection), text(entry->title));
    default:
        throw ReportError(QStringLiteral("Unbekannte Berichtsart: %1").arg(kind));
    }
}

ReportDocument TfrmQReps::makeReport(int kind, const ReportArguments &arguments)
{
    if (!isReportKind(kind))
        throw ReportError(QStringLiteral("Unbekannte Berichtsart: %1").arg(kind));
    Run r(m_data, settings());
    ReportDocument document = layout(kind, arguments, r);
    // Document kinds always take the table title, and Kostennachweis takes the configured title
    // instead. A list keeps its layout's title unless that title is empty. JahresUmsatz then gets
    // the title for its subject.
    if (!isListKind(kind) || document.title.isEmpty())
        document.title = kind == rk::Kostennachweis ? r.settings.kostennachweisTitel : text(kindEntry(kind)->title);
    if (kind == rk::JahresUmsatz)
        document.title = revenueReportTitle(arguments.revenue.subject);
    if (kind == rk::Rechnung)
        attachEInvoice(m_data, document, arguments.documents);
    return document;
}

QList<int> TfrmQReps::compositeMembers(int kind) const
{
    QList<int> members;
    const CompositeEntry *entry = compositeEntry(kind);
    // An unknown kind gives an empty list.
    if (!entry)
        return members;
    // With the declaration printed on the invoice it is no paper of its own.
    const bool onInvoice = m_data.values().readSwitch(QStringLiteral("KonformitaetAufRechnung"));
    // With the switch on, RechnungMitPapieren gives Rechnung and Materialnachweis.
    for (int member : entry->members)
        if (member != rk::Konformitaet || !onInvoice)
            members << member;
    return members;
}

ReportDocument TfrmQReps::makeComposite(int kind, const ReportArguments &arguments)
{
    const CompositeEntry *entry = compositeEntry(kind);
    if (!entry)
        throw ReportError(QStringLiteral("Unbekannte Zusammenstellung: %1").arg(kind));
    // One Run serves all members, so lab data, settings and prices are read once for the whole
    // document.
    Run r(m_data, settings());
    ReportDocument document;
    document.title = text(entry->caption);
    for (int member : compositeMembers(kind))
        document.append(layout(member, arguments, r));
    // The e-invoice goes on the combined document when an invoice is among the members; the switch
    // is read again for this test.
    if (compositeMembers(kind).contains(rk::Rechnung))
        attachEInvoice(m_data, document, arguments.documents);
    return document;
}

int TfrmQReps::copiesFor(int kind, const ReportArguments &arguments)
{
    const std::optional<KindEntry> entry = kindEntry(kind);
    // Kinds without a copies option print one copy.
    if (!entry || !entry->copies)
        return 1;
    QString option = QString::fromLatin1(entry->copies);
    if (kind == rk::Rechnung || kind == rk::KurzRechnung) {
        // A credit note (the first document printed) takes the credit notes' count.
        if (DocumentReportReader(m_data.db()).firstIsCreditNote(arguments.documents))
            option = QStringLiteral("PrintCountGutschrift");
    }
    // qMax keeps the count at least 1, so an option value of 0 still prints one copy.
    return qMax(1, m_data.values().readNumber(option));
}

PrintJob TfrmQReps::jobFor(int kind, const ReportDocument &document, const ReportArguments &arguments)
{
    PrintJob job;
    job.title = document.title;
    job.fileName = pdfFileName(document.title, arguments.documents.numbers);
    // The kind is known here, because makeReport has already thrown for an unknown one.
    job.printerName = printerFor(QString::fromLatin1(kindEntry(kind)->printer));
    job.copies = copiesFor(kind, arguments);
    return job;
}

ReportOutcome TfrmQReps::output(ReportDocument document, PrintJob job, int mode)
{
    ReportOutcome outcome;
    outcome.ran = true;
    // The page count is taken before the document is moved into the session.
    outcome.pages = document.pageCount();
    // Mode 1 previews; any other value prints directly.
    if (mode == 1) {
        PreviewSession session(std::move(document), std::move(job), *m_targets);
        if (m_previewer)
            m_previewer->preview(session);
        outcome.printed = session.printed();
        outcome.savedAsPdf = session.savedAsPdf();
        return outcome;
    }
    // job.document points at this local document, so the pointer only holds during the print call.
    job.document = &document;
    outcome.printed = m_targets->print(job);
    if (!outcome.printed)
        trace(QStringLiteral("Report \"%1\" was not printed").arg(job.title));
    return outcome;
}

ReportOutcome TfrmQReps::DoExecQRep(int kind, int mode, const ReportArguments &arguments)
{
    ReportAnpassen();
    // An unknown kind returns a default outcome instead of throwing.
    if (!isReportKind(kind))
        return {};
    ReportDocument document = makeReport(kind, arguments);
    PrintJob job = jobFor(kind, document, arguments);
    // Every mode other than 1 becomes 2, a direct print.
    return output(std::move(document), std::move(job), mode == 1 ? 1 : 2);
}

ReportOutcome TfrmQReps::DoExecQCompositeRep(int kind, int mode, const ReportArguments &arguments)
{
    ReportAnpassen();
    const CompositeEntry *entry = compositeEntry(kind);
    if (!entry)
        return {};
    if (mode == 2) {
        // Each paper as a job of its own, on its own printer with its own copies.
        ReportOutcome all;
        for (int member : compositeMembers(kind)) {
            const ReportOutcome one = DoExecQRep(member, 2, arguments);
            // The combined outcome has ran or printed set if any member had it, and its pages are
            // the sum of all members.
            all.ran = all.ran || one.ran;
            all.printed = all.printed || one.printed;
            all.pages += one.pages;
        }
        return all;
    }
    ReportDocument document = makeComposite(kind, arguments);
    PrintJob job;
    job.title = document.title;
    job.fileName = pdfFileName(document.title, arguments.documents.numbers);
    job.printerName = printerFor(QString::fromLatin1(entry->printer));
    // Every composite names a copies option; the count is at least 1.
    job.copies = qMax(1, m_data.values().readNumber(QString::fromLatin1(entry->copies)));
    // Any mode other than 1 or 2 prints the combined document as one job.
    return output(std::move(document), std::move(job), mode == 1 ? 1 : 3);
}

void TfrmQReps::writePdf(bool composite, int kind, const ReportArguments &arguments, const QString &file,
                         const std::function<void()> &beforeReplacing)
{
    // Arguments are checked first, so a bad selection throws before any layout is made or any file
    // is written.
    checkArguments(composite, kind, arguments);
    const ReportDocument document = composite ? makeComposite(kind, arguments) : makeReport(kind, arguments);
    // beforeReplacing is handed on unchanged to writePdfFile.
    writePdfFile(document, file, beforeReplacing);
}

}
