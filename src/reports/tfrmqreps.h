#pragma once
#include "data/listreports.h"
#include "reports/printing.h"
#include "reports/reportdata.h"
#include "reports/reportsettings.h"
#include "reports/revenuereports.h"

#include <QHash>
#include <memory>

namespace velmo {

struct BatchUse;
struct DunningLetter;
struct OpenItemsReport;

class TdmAllData;

// What a report prints. Callers pass typed values only; the engine binds them into its own queries.
// Document reports take the documents (one, a selection, or a number range such as a day or a month);
// reportkind::Laufzettel (job sheet) takes the one order in `documents`.
struct ReportArguments {
    DocumentSelection documents;
    ListArguments list{};  // the lists and journals (kinds of data/listreports.h)
    // The revenue lists (reportkind::JahresUmsatz, UmsatzKunden, UmsatzTechniker, Umsatzstatistik) read the work tables of the session and print this period.
    RevenueReportArguments revenue{};

    static ReportArguments document(TBelegType type, const QString &number)
    {
        return {DocumentSelection::one(type, number)};
    }
    static ReportArguments documentList(TBelegType type, const QStringList &numbers)
    {
        return {DocumentSelection::list(type, numbers)};
    }
    static ReportArguments revenueReport(const RevenueReportArguments &revenue) { return {{}, {}, revenue}; }
    static ReportArguments numberRange(TBelegType type, const NumberRange &range)
    {
        return {DocumentSelection::inRange(type, range)};
    }
    static ReportArguments forList(const ListArguments &list) { return {DocumentSelection(), list}; }
};

// What became of a run.
struct ReportOutcome {
    bool ran = false;         // the kind exists and its report was made
    bool printed = false;     // went to a printer, directly or from the preview's "Drucken"
    bool savedAsPdf = false;  // saved as a PDF file from the preview
    int pages = 0;

    // The documents left the house: mark them printed.
    bool delivered() const { return printed || savedAsPdf; }
};

// The report form: every printed document of the program comes from here. A caller names the report kind
// (data/reportkinds.h: reportkind::…, listkind::…, or the composite kind compositekind::…) and the mode, and passes typed arguments; the engine reads the user's options
// for printer, copies and page furniture, reads the data, lays out the pages and shows the preview or
// prints.
//
//   Print modes: 1 = preview (ReportPreviewer; its "Drucken" prints), 2 = print at once; for composites
//   2 prints each member report as its own job with its own printer and copies, and any other mode prints
//   the composite as one job. Callers take the mode from the option PrintPreview (RunValues::previewOrPrint).
//
//   Document editor, one document:
//       const ReportOutcome done = reports.DoExecQCompositeRep(compositekind::RechnungMitPapieren, reports.optionPrintMode(),
//                                                   ReportArguments::document(TBelegType::btRechnung, nr));
//   Main window, the selected documents, or a month / today:
//       reports.DoExecQRep(reportkind::Angebot, mode, ReportArguments::documentList(TBelegType::btAngebot, selectedNumbers));
//       reports.DoExecQCompositeRep(compositekind::RechnungMitPapieren, mode, ReportArguments::numberRange(TBelegType::btRechnung,
//                                                                      monthNumberRange('R', today)));
//   A PDF (mail, command line): reports.writePdf(false, reportkind::Rechnung, args, file), or makeReport + writePdf.
//
// Marking documents printed is the caller's: after the main document reports (every composite and the kinds
// Angebot, Rechnung, Kulanz, Auftrag and the short forms) with DocumentOperations::MarkSingleBelegAsPrinted or
// MarkMultipleBelegAsPrinted (the same selection or range). ReportOutcome says whether anything was
// printed or saved from the preview; a run that printed nothing (preview closed, printer cancelled) need
// not mark.
//
// Database errors are not caught: they reach the caller as fb::Error. Wrong arguments (a kind of this
// engine with documents of another kind) raise ReportError.
class TfrmQReps
{
public:
    explicit TfrmQReps(TdmAllData &data);

    // The print mode the option PrintPreview gives (1 preview, 2 print at once).
    int optionPrintMode() const;
    ~TfrmQReps();
    TfrmQReps(const TfrmQReps &) = delete;
    TfrmQReps &operator=(const TfrmQReps &) = delete;

    // The program installs the system's printers and the preview window (reports/ui, installReportWindows);
    // without them nothing can be printed or previewed.
    void setPrintTargets(std::shared_ptr<PrintTargets> targets);
    void setPreviewer(std::shared_ptr<ReportPreviewer> previewer);
    PrintTargets &printTargets() { return *m_targets; }

    // Left, bottom and top page margin in millimetres for every layout (the options ReportLeftMargin,
    // ReportBottomMargin, ReportTopMargin); the right margin stays 10 mm.
    void SetMargins(double left, double bottom, double top);
    // The margins as this run's options set them.
    void SetMarginsFromOptions();
    // Refreshes the amount masks from the locale (the logo's stretch is read with the lab data at every run).
    void ReportAnpassen();

    ReportOutcome DoExecQRep(int kind, int mode, const ReportArguments &arguments);
    ReportOutcome DoExecQCompositeRep(int kind, int mode, const ReportArguments &arguments);

    // The laid-out report without printing (PDF, tests). Throws ReportError for an unknown kind.
    ReportDocument makeReport(int kind, const ReportArguments &arguments);
    ReportDocument makeComposite(int kind, const ReportArguments &arguments);
    // The report or composite as a PDF file; nothing is marked. Throws ReportError or fb::Error.
    // `beforeReplacing` as for writePdfFile().
    void writePdf(bool composite, int kind, const ReportArguments &arguments, const QString &file,
                  const std::function<void()> &beforeReplacing = {});

    // The recall list of the batch search ("Chargenrückverfolgung") under its heading lines; shown in the
    // preview (mode 1) or printed on the default printer (mode 0). Made in batchtracereport.cpp.
    ReportDocument batchTraceReport(const QStringList &heading, const QList<BatchUse> &uses);
    ReportOutcome showBatchTrace(const QStringList &heading, const QList<BatchUse> &uses, int mode);
    // The dunning letters of a run, one per customer (dunningletter.cpp).
    ReportDocument dunningLettersReport(const QList<DunningLetter> &letters);
    // The open items on their day with each invoice's dunning level (openitemsreport.cpp); shown in the preview
    // (mode 1) or printed (mode 0).
    ReportDocument openItemsReport(const OpenItemsReport &report, const QHash<QString, int> &levels);
    ReportOutcome showOpenItems(const OpenItemsReport &report, const QHash<QString, int> &levels, int mode);

    // The kinds this engine lays out (the document kind each of them prints: any for the cost statement,
    // difference sheet and patient share).
    static bool isReportKind(int kind);
    // The lists and journals among them (they take ReportArguments::list, no documents).
    static bool isListKind(int kind);
    static bool isCompositeKind(int kind);
    // The kind a name of the command line means ("rechnung", "kassenbuch"; case does not matter); -1 when
    // no report has that name.
    static int reportKindNamed(const QString &name);
    // Throws ReportError (German) when the kind does not exist, does not print documents of the selection's
    // kind, or when a chosen number is not there.
    void checkArguments(bool composite, int kind, const ReportArguments &arguments);

    // The printer a printer option chooses: a position in the printer list, -1 or a position past its end
    // meaning the system's default printer (empty).
    QString printerFor(const QString &option) const;

private:
    struct Run;
    ReportSettings settings() const;
    ReportDocument layout(int kind, const ReportArguments &arguments, Run &run);
    int copiesFor(int kind, const ReportArguments &arguments);
    PrintJob jobFor(int kind, const ReportDocument &document, const ReportArguments &arguments);
    ReportOutcome output(ReportDocument document, PrintJob job, int mode);
    QList<int> compositeMembers(int kind) const;

    TdmAllData &m_data;
    std::shared_ptr<PrintTargets> m_targets;
    std::shared_ptr<ReportPreviewer> m_previewer;
    PageSetup m_page;
    ReportMasks m_masks;
};

}
