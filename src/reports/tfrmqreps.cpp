#include "reports/tfrmqreps.h"
#include "catalogue/pricelookup.h"
#include "common/trace.h"
#include "data/datamodule.h"
#include "reports/documentlayouts.h"
#include "reports/hybridinvoice.h"
#include "reports/listlayouts.h"

#include <optional>

namespace velmo {

namespace {

using BT = TBelegType;

// The report kinds of this engine: printer and copies options, title, and the document kind they print
// (none: any kind).
struct KindEntry {
    int kind;
    const char *printer;
    const char *copies;  // nullptr: one copy
    const char *title;
    std::optional<BT> documents;
    bool list = false;  // a list or journal: no documents
};

const KindEntry kKinds[] = {
    {3, "DruckerAngebote", "PrintCountAngebote", "Angebot", BT::btAngebot},
    {4, "DruckerRechnungen", "PrintCountRechnungen", "Rechnung", BT::btRechnung},
    {5, "DruckerKonformitaet", "PrintCountKonformitaet", "Konformitätserklärung", BT::btRechnung},
    {14, "DruckerKulanzen", "PrintCountKulanzen", "Kulanz", BT::btKulanz},
    {17, "DruckerMatNachweis", "PrintCountMatNachweis", "Materialnachweis", BT::btRechnung},
    {20, "DruckerAuftraege", "PrintCountAuftraege", "Auftrag", BT::btAuftrag},
    {19, "DruckerStandard", nullptr, "Kundenumsätze", std::nullopt},
    {21, "DruckerStandard", nullptr, "Garantieerklärung", BT::btRechnung},
    {24, "DruckerStandard", nullptr, "Kundenumsätze", std::nullopt},
    {26, "DruckerStandard", nullptr, "Technikerumsätze", std::nullopt},
    {27, "DruckerLaufzettel", "PrintCountLaufzettel", "Technikerlaufzettel", BT::btAuftrag},
    {32, "DruckerStandard", nullptr, "Umsatzstatistik", std::nullopt},
    {33, "DruckerKostennachweis", "PrintCountKostennachweis", "Kostennachweis", std::nullopt},
    {34, "DruckerRechnungen", nullptr, "DIFFERENZKOSTEN", std::nullopt},
    {35, "DruckerRechnungen", nullptr, "PATIENTENANTEIL", std::nullopt},
    {40, "DruckerRechnungen", "PrintCountRechnungen", "RECHNUNG", BT::btRechnung},
    {41, "DruckerAngebote", "PrintCountAngebote", "ANGEBOT", BT::btAngebot},
    {42, "DruckerAuftraege", "PrintCountAuftraege", "AUFTRAG", BT::btAuftrag},
    {43, "DruckerKulanzen", "PrintCountKulanzen", "KULANZ", BT::btKulanz},
    {6, "DruckerSammelrechnung", "PrintCountSammelrechnung", "Sammelaufstellung", std::nullopt, true},
    {7, "DruckerStandard", nullptr, "Kundenliste", std::nullopt, true},
    {8, "DruckerStandard", nullptr, "Technikerliste", std::nullopt, true},
    {11, "DruckerStandard", nullptr, "Materialbestandsliste", std::nullopt, true},
    {12, "DruckerStandard", nullptr, "Jumbos", std::nullopt, true},
    {13, "DruckerLaufzettel", "PrintCountLaufzettel", "Technikerlaufzettel", std::nullopt, true},
    {15, "DruckerStandard", nullptr, "BEB-Liste", std::nullopt, true},
    {16, "DruckerStandard", nullptr, "Provisionsabrechnung", std::nullopt, true},
    {18, "DruckerStandard", nullptr, "Brief", std::nullopt, true},
    {25, "DruckerStandard", nullptr, "Materialliste", std::nullopt, true},
    {28, "DruckerStandard", nullptr, "Preisliste", std::nullopt, true},
    {29, "DruckerStandard", nullptr, "Kassenbuch", std::nullopt, true},
    {30, "DruckerStandard", nullptr, "Materialbestellliste", std::nullopt, true},
    {31, "DruckerStandard", nullptr, "Waren-Ein-/Ausgangs-Journal", std::nullopt, true},
    {39, "DruckerStandard", nullptr, "Goldbuch", std::nullopt, true},
};

struct CompositeEntry {
    int kind;
    const char *caption;
    const char *printer;
    const char *copies;
    BT documents;
    QList<int> members;  // kind 5 only while the declaration is not printed on the invoice
};

const CompositeEntry kComposites[] = {
    {0, "Rechnung, Konformitätserklärung, Materialnachweis", "DruckerRechnungen", "PrintCountRechnungen", BT::btRechnung, {4, 5, 17}},
    {1, "Rechnung, Konformitätserklärung, Materialnachweis, Kostennachweis", "DruckerRechnungen", "PrintCountRechnungen",
     BT::btRechnung, {4, 5, 17, 33}},
    {2, "Rechnung, Kostennachweis", "DruckerRechnungen", "PrintCountRechnungen", BT::btRechnung, {4, 33}},
    {36, "Angebot, Kostennachweis", "DruckerAngebote", "PrintCountAngebote", BT::btAngebot, {3, 33}},
    {37, "Auftrag, Kostennachweis", "DruckerAuftraege", "PrintCountAuftraege", BT::btAuftrag, {20, 33}},
    {38, "Kulanz, Kostennachweis", "DruckerKulanzen", "PrintCountKulanzen", BT::btKulanz, {14, 33}},
};

const KindEntry *kindEntry(int kind)
{
    for (const KindEntry &entry : kKinds)
        if (entry.kind == kind)
            return &entry;
    return nullptr;
}

const CompositeEntry *compositeEntry(int kind)
{
    for (const CompositeEntry &entry : kComposites)
        if (entry.kind == kind)
            return &entry;
    return nullptr;
}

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
    LayoutContext context;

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

TfrmQReps::TfrmQReps(TdmAllData &data) : m_data(data), m_targets(std::make_shared<NoPrintTargets>())
{
    ReportAnpassen();
}

TfrmQReps::~TfrmQReps() = default;

void TfrmQReps::setPrintTargets(std::shared_ptr<PrintTargets> targets)
{
    m_targets = targets ? std::move(targets) : std::make_shared<NoPrintTargets>();
}

void TfrmQReps::setPreviewer(std::shared_ptr<ReportPreviewer> previewer)
{
    m_previewer = std::move(previewer);
}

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
    m_masks = ReportMasks::fromLocale();
}

bool TfrmQReps::isReportKind(int kind)
{
    return kindEntry(kind) != nullptr;
}

bool TfrmQReps::isListKind(int kind)
{
    const KindEntry *entry = kindEntry(kind);
    return entry && entry->list;
}

bool TfrmQReps::isCompositeKind(int kind)
{
    return compositeEntry(kind) != nullptr;
}

ReportSettings TfrmQReps::settings() const
{
    const QDate today = m_data.values().currentDay();
    ReportSettings s = ReportSettings::fromOptions(m_data.values().optionReader(), m_page, today, m_data.values().shortDateFormat);
    s.masks = m_masks;
    return s;
}

QString TfrmQReps::printerFor(const QString &option) const
{
    const int index = m_data.values().readNumber(option);
    const QStringList names = m_targets->printerNames();
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

void TfrmQReps::checkArguments(bool composite, int kind, const ReportArguments &arguments)
{
    std::optional<BT> documents;
    if (composite) {
        const CompositeEntry *entry = compositeEntry(kind);
        if (!entry)
            throw ReportError(QStringLiteral("Unbekannte Zusammenstellung: %1").arg(kind));
        documents = entry->documents;
    } else {
        const KindEntry *entry = kindEntry(kind);
        if (!entry)
            throw ReportError(QStringLiteral("Unbekannte Berichtsart: %1").arg(kind));
        if (entry->list) {
            velmo::checkListArguments(m_data, kind, arguments.list);
            return;
        }
        documents = entry->documents;
    }
    const DocumentSelection &selection = arguments.documents;
    if (documents && *documents != selection.type)
        throw ReportError(QStringLiteral("%1 %2 druckt keine Belege der Art \"%3\".")
                              .arg(composite ? QStringLiteral("Die Zusammenstellung") : QStringLiteral("Die Berichtsart"))
                              .arg(kind)
                              .arg(belegAttributes(selection.type).Caption));
    if (!selection.range && selection.numbers.isEmpty())
        throw ReportError(QStringLiteral("Es ist kein Beleg angegeben."));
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
    const KindEntry *entry = kindEntry(kind);
    if (entry && entry->list) {
        const ListContext list{r.lab, r.settings, m_data, m_data.sessionGuid()};
        return layoutListKind(list, kind, arguments.list);
    }
    switch (kind) {
    case 3:
    case 14:
    case 20:
        return layoutQuoteOrderGoodwill(context, reader.headers(selection), reader.lines(selection, LineSelection::Printed),
                                        text(entry->title));
    case 4:
        return layoutInvoice(context, reader.headers(selection), reader.lines(selection, LineSelection::Printed));
    case 5:
        return layoutConformity(context, reader.headers(selection), reader.lines(selection, LineSelection::Material),
                                reader.lines(selection, LineSelection::Printed));
    case 17:
        return layoutMaterialCertificate(context, reader.headers(selection), reader.lines(selection, LineSelection::Material));
    case 21:
        return layoutGuarantee(context, reader.headers(selection));
    case 19:
        return layoutYearRevenue(context, arguments.revenue.subject,
                                 RevenueFigures(m_data).yearLines(arguments.revenue.subject), arguments.revenue.from.year());
    case 24:
    case 26: {
        const RevenueSubject subject = kind == 24 ? RevenueSubject::Customers : RevenueSubject::Technicians;
        return layoutPeriodRevenue(context, subject, RevenueFigures(m_data).periodLines(subject), arguments.revenue.from,
                                   arguments.revenue.to);
    }
    case 32:
        return layoutServiceRevenue(context, arguments.revenue.services,
                                    serviceRevenue(m_data.db(), arguments.revenue.services));
    case 27: {
        const QList<DocumentHeader> orders = reader.headers(selection);
        if (orders.isEmpty())
            return layoutJobSheet(context, DocumentHeader(), {});
        const DocumentSelection one = DocumentSelection::one(BT::btAuftrag, orders.first().nr);
        return layoutJobSheet(context, orders.first(), reader.lines(one, LineSelection::JobSheet));
    }
    case 33:
        return layoutCostStatement(context, reader.headers(selection), reader.lines(selection, LineSelection::CostStatement));
    case 34:
        return layoutDifferenceSheet(context, reader.headers(selection), reader.lines(selection, LineSelection::DifferenceSheet));
    case 35:
        return layoutPatientShare(context, reader.headers(selection), reader.lines(selection, LineSelection::PatientShare));
    case 40:
    case 41:
    case 42:
    case 43:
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
    if (!isListKind(kind) || document.title.isEmpty())
        document.title = kind == 33 ? r.settings.kostennachweisTitel : text(kindEntry(kind)->title);
    if (kind == 19)
        document.title = revenueReportTitle(arguments.revenue.subject);
    if (kind == 4)
        attachEInvoice(m_data, document, arguments.documents);
    return document;
}

QList<int> TfrmQReps::compositeMembers(int kind) const
{
    QList<int> members;
    const CompositeEntry *entry = compositeEntry(kind);
    if (!entry)
        return members;
    // With the declaration printed on the invoice it is no paper of its own.
    const bool onInvoice = m_data.values().readSwitch(QStringLiteral("KonformitaetAufRechnung"));
    for (int member : entry->members)
        if (member != 5 || !onInvoice)
            members << member;
    return members;
}

ReportDocument TfrmQReps::makeComposite(int kind, const ReportArguments &arguments)
{
    const CompositeEntry *entry = compositeEntry(kind);
    if (!entry)
        throw ReportError(QStringLiteral("Unbekannte Zusammenstellung: %1").arg(kind));
    Run r(m_data, settings());
    ReportDocument document;
    document.title = text(entry->caption);
    for (int member : compositeMembers(kind))
        document.append(layout(member, arguments, r));
    if (compositeMembers(kind).contains(4))
        attachEInvoice(m_data, document, arguments.documents);
    return document;
}

int TfrmQReps::copiesFor(int kind, const ReportArguments &arguments)
{
    const KindEntry *entry = kindEntry(kind);
    if (!entry || !entry->copies)
        return 1;
    QString option = QString::fromLatin1(entry->copies);
    if (kind == 4 || kind == 40) {
        // A credit note (the first document printed) takes the credit notes' count.
        if (DocumentReportReader(m_data.db()).firstIsCreditNote(arguments.documents))
            option = QStringLiteral("PrintCountGutschrift");
    }
    return qMax(1, m_data.values().readNumber(option));
}

PrintJob TfrmQReps::jobFor(int kind, const ReportDocument &document, const ReportArguments &arguments)
{
    PrintJob job;
    job.title = document.title;
    job.fileName = pdfFileName(document.title, arguments.documents.numbers);
    job.printerName = printerFor(QString::fromLatin1(kindEntry(kind)->printer));
    job.copies = copiesFor(kind, arguments);
    return job;
}

ReportOutcome TfrmQReps::output(ReportDocument document, PrintJob job, int mode)
{
    ReportOutcome outcome;
    outcome.ran = true;
    outcome.pages = document.pageCount();
    if (mode == 1) {
        PreviewSession session(std::move(document), std::move(job), *m_targets);
        if (m_previewer)
            m_previewer->preview(session);
        outcome.printed = session.printed();
        outcome.savedAsPdf = session.savedAsPdf();
        return outcome;
    }
    job.document = &document;
    outcome.printed = m_targets->print(job);
    if (!outcome.printed)
        trace(QStringLiteral("Report \"%1\" was not printed").arg(job.title));
    return outcome;
}

ReportOutcome TfrmQReps::DoExecQRep(int kind, int mode, const ReportArguments &arguments)
{
    ReportAnpassen();
    if (!isReportKind(kind))
        return {};
    ReportDocument document = makeReport(kind, arguments);
    PrintJob job = jobFor(kind, document, arguments);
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
    job.copies = qMax(1, m_data.values().readNumber(QString::fromLatin1(entry->copies)));
    return output(std::move(document), std::move(job), mode == 1 ? 1 : 3);
}

void TfrmQReps::writePdf(bool composite, int kind, const ReportArguments &arguments, const QString &file,
                         const std::function<void()> &beforeReplacing)
{
    checkArguments(composite, kind, arguments);
    const ReportDocument document = composite ? makeComposite(kind, arguments) : makeReport(kind, arguments);
    writePdfFile(document, file, beforeReplacing);
}

}
