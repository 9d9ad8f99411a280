/*
 * Puts reports on paper and on screen. paintOnPrinter draws a laid-out ReportDocument page by page
 * on any QPrinter. SystemPrintTargets sends print jobs through it to the system's printers.
 * TfrmReportPreview shows the same painting in a QPrintPreviewWidget with page, zoom, print and
 * PDF commands. Printing and PDF saving from the preview go through the PreviewSession; the
 * preview's own printer serves the on-screen layout and the printer setup. installReportWindows
 * hands both pieces to a TfrmQReps so that its runs can print and preview.
 */
#include "reports/ui/reportwindows.h"
#include "common/messages.h"
#include "widgets/stringinput.h"
#include "reports/tfrmqreps.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QToolBar>
#include <QVBoxLayout>

namespace velmo {

namespace {

void preparePrinter(QPrinter &printer, const ReportDocument &document)
{
    // Full page with zero margins means the document places everything itself, measured from the
    // sheet's corner, on A4 in the document's orientation.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                      document.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    printer.setDocName(document.title);
}

}

bool paintOnPrinter(const ReportDocument &document, QPrinter &printer)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // At least one page is painted, so an empty document still gives a blank sheet. newPage comes
    // before each page except the first.
    for (int page = 0; page < qMax(1, document.pageCount()); ++page) {
        if (page > 0)
            printer.newPage();
        // The document is given the device's logical resolution to paint with, the same call for
        // paper and preview.
        document.paintPage(painter, page, printer.logicalDpiX(), printer.logicalDpiY());
    }
    // Returns false when the painter cannot begin on the printer or does not end cleanly.
    return painter.end();
}

QStringList SystemPrintTargets::printerNames() const
{
    return QPrinterInfo::availablePrinterNames();
}

bool SystemPrintTargets::print(const PrintJob &job)
{
    if (!job.document)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    // An empty name keeps the default printer that a new QPrinter starts with.
    if (!job.printerName.isEmpty())
        printer.setPrinterName(job.printerName);
    // A printer name that the system does not know leaves the printer invalid, and the job then
    // fails without printing.
    if (!printer.isValid())
        return false;
    preparePrinter(printer, *job.document);
    // Replaces the document title that preparePrinter set with the job's title.
    printer.setDocName(job.title);
    printer.setCopyCount(job.copies);
    return paintOnPrinter(*job.document, printer);
}

TfrmReportPreview::TfrmReportPreview(PreviewSession &session, QWidget *parent)
    : QDialog(parent), m_session(session), m_printer(QPrinter::HighResolution), m_pagePosition(new QLabel(this))
{
    setObjectName(QStringLiteral("frmReportPreview"));
    setWindowTitle(QStringLiteral("Vorschau - ") + session.title());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // The preview lays out the pages for the session's printer, or for the default printer when
    // the session names none.
    if (!session.printerName().isEmpty())
        m_printer.setPrinterName(session.printerName());
    preparePrinter(m_printer, session.document());

    m_view = new QPrintPreviewWidget(&m_printer, this);
    m_view->setObjectName(QStringLiteral("previewPages"));
    // updatePreview() emits paintRequested, and paintPages answers it with the same painting used
    // for paper.
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, &TfrmReportPreview::paintPages);
    connect(m_view, &QPrintPreviewWidget::previewChanged, this, &TfrmReportPreview::showPagePosition);

    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("tbrPreview"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Makes a dialog-wide command through addCommand, puts it on the toolbar and returns it so
    // that the caller can connect it.
    auto add = [&](const QString &name, const QString &text, const QString &icon, const QString &shown = QString()) {
        QAction *action = addCommand(name, text, icon);
        if (!shown.isEmpty() && action->icon().isNull())
            action->setIconText(shown);  // without an icon theme a short sign stands for the command
        toolbar->addAction(action);
        return action;
    };
    connect(add(QStringLiteral("actDrucken"), QStringLiteral("Drucken"), QStringLiteral("document-print")), &QAction::triggered,
            this, &TfrmReportPreview::print);
    connect(add(QStringLiteral("actDruckereinrichtung"), QStringLiteral("Druckereinrichtung"), QStringLiteral("document-properties")),
            &QAction::triggered, this, &TfrmReportPreview::printerSetup);
    connect(add(QStringLiteral("actPdf"), QStringLiteral("Als PDF speichern"), QStringLiteral("document-save-as")),
            &QAction::triggered, this, &TfrmReportPreview::savePdf);
    toolbar->addSeparator();
    // The page label is refreshed after each jump as well as on previewChanged. Pages in
    // QPrintPreviewWidget are counted from 1.
    connect(add(QStringLiteral("actFirstPage"), QStringLiteral("Erste Seite"), QStringLiteral("go-first"), QStringLiteral("|◀")),
            &QAction::triggered, m_view, [this] { m_view->setCurrentPage(1); showPagePosition(); });
    connect(add(QStringLiteral("actPreviousPage"), QStringLiteral("Vorige Seite"), QStringLiteral("go-previous"), QStringLiteral("◀")),
            &QAction::triggered, m_view, [this] { m_view->setCurrentPage(m_view->currentPage() - 1); showPagePosition(); });
    toolbar->addWidget(m_pagePosition);
    connect(add(QStringLiteral("actNextPage"), QStringLiteral("Nächste Seite"), QStringLiteral("go-next"), QStringLiteral("▶")),
            &QAction::triggered, m_view, [this] { m_view->setCurrentPage(m_view->currentPage() + 1); showPagePosition(); });
    connect(add(QStringLiteral("actLastPage"), QStringLiteral("Letzte Seite"), QStringLiteral("go-last"), QStringLiteral("▶|")),
            &QAction::triggered, m_view, [this] { m_view->setCurrentPage(m_view->pageCount()); showPagePosition(); });
    toolbar->addSeparator();
    connect(add(QStringLiteral("actZoomIn"), QStringLiteral("Vergrößern"), QStringLiteral("zoom-in"), QStringLiteral("+")),
            &QAction::triggered, m_view, [this] { m_view->zoomIn(); });
    connect(add(QStringLiteral("actZoomOut"), QStringLiteral("Verkleinern"), QStringLiteral("zoom-out"), QStringLiteral("−")),
            &QAction::triggered, m_view, [this] { m_view->zoomOut(); });
    connect(add(QStringLiteral("actFitWidth"), QStringLiteral("Seitenbreite"), QStringLiteral("zoom-fit-width")),
            &QAction::triggered, m_view, &QPrintPreviewWidget::fitToWidth);
    connect(add(QStringLiteral("actFitPage"), QStringLiteral("Ganze Seite"), QStringLiteral("zoom-fit-best")),
            &QAction::triggered, m_view, &QPrintPreviewWidget::fitInView);
    toolbar->addSeparator();
    connect(add(QStringLiteral("actSchliessen"), QStringLiteral("Schließen"), QStringLiteral("window-close")),
            &QAction::triggered, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolbar);
    layout->addWidget(m_view, 1);
    resize(900, 1000);
    // The pages must be painted first, because fitToWidth and the page label depend on them.
    m_view->updatePreview();
    m_view->fitToWidth();
    showPagePosition();
}

QAction *TfrmReportPreview::addCommand(const QString &objectName, const QString &text, const QString &icon)
{
    auto *action = new QAction(QIcon::fromTheme(icon), text, this);
    action->setObjectName(objectName);
    action->setToolTip(text);
    addAction(action);
    return action;
}

int TfrmReportPreview::currentPage() const
{
    return m_view->currentPage();
}

int TfrmReportPreview::pageCount() const
{
    return m_view->pageCount();
}

void TfrmReportPreview::paintPages(QPrinter *printer)
{
    paintOnPrinter(m_session.document(), *printer);
}

void TfrmReportPreview::showPagePosition()
{
    m_pagePosition->setText(QStringLiteral(" Seite %1 von %2 ").arg(m_view->currentPage()).arg(m_view->pageCount()));
}

void TfrmReportPreview::print()
{
    // Asks for the number of copies, starting from the session's number. Cancelling or a number
    // below 1 prints nothing.
    const NumberInputResult copies = inputNumber(this, QStringLiteral("Drucken"), QStringLiteral("Anzahl Kopien"), m_session.copies());
    if (copies.accepted && copies.number > 0)
        m_session.print(copies.number);
}

void TfrmReportPreview::printerSetup()
{
    QPrintDialog dialog(&m_printer, this);
    dialog.setWindowTitle(QStringLiteral("Druckereinrichtung"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The printer chosen in the dialog becomes the session's printer. A non-native output format,
    // such as PDF, sets an empty name, which stands for the default printer.
    m_session.setPrinterName(m_printer.outputFormat() == QPrinter::NativeFormat ? m_printer.printerName() : QString());
}

// Returns whether the PDF was written. A ReportError is shown and gives false; other exceptions
// pass to the caller.
bool TfrmReportPreview::savePdfTo(const QString &file)
{
    try {
        m_session.savePdf(file);
        // The PDF is there, but without its e-invoice: say what is missing.
        if (!m_session.document().eInvoiceProblem.isEmpty())
            showMessage(MessageKind::Warning, m_session.document().eInvoiceProblem);
        return true;
    } catch (const ReportError &e) {
        showError(e.message());
    }
    return false;
}

namespace {

// The folder a PDF was last saved into in this run; the documents folder before.
QString &lastPdfFolder()
{
    static QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder;
}

}

void TfrmReportPreview::savePdf()
{
    QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Als PDF speichern"),
                                                QDir(lastPdfFolder()).filePath(m_session.fileName()),
                                                QStringLiteral("PDF-Dateien (*.pdf)"));
    if (file.isEmpty())
        return;
    // Example: "brief" becomes "brief.pdf", while "brief.PDF" is kept as it is.
    if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    // The folder is remembered only after a successful save.
    if (savePdfTo(file))
        lastPdfFolder() = QFileInfo(file).absolutePath();
}

void WindowPreviewer::preview(PreviewSession &session)
{
    // Modal over the active window, so the caller's run waits until the preview is closed.
    TfrmReportPreview window(session, QApplication::activeWindow());
    window.exec();
}

void installReportWindows(TfrmQReps &reports)
{
    // Each call gives the engine new instances of the system printers and the preview window.
    reports.setPrintTargets(std::make_shared<SystemPrintTargets>());
    reports.setPreviewer(std::make_shared<WindowPreviewer>());
}

}
