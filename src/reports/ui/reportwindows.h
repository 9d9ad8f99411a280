#pragma once
#include "reports/printing.h"

#include <QDialog>
#include <QPrinter>

class QAction;
class QLabel;
class QPrintPreviewWidget;

namespace velmo {

class TfrmQReps;

// Lays the report's pages onto a printer (or the preview's page device); false when the printer cannot
// be opened.
bool paintOnPrinter(const ReportDocument &document, QPrinter &printer);

// The system's printers (CUPS), in the order the options window lists them.
class SystemPrintTargets : public PrintTargets
{
public:
    QStringList printerNames() const override;
    bool print(const PrintJob &job) override;
};

// The report preview: page navigation and zoom, "Drucken" (asks "Anzahl Kopien" and prints the report,
// or the whole composite when it belongs to one), the printer set-up, and "Als PDF speichern".
class TfrmReportPreview : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmReportPreview(PreviewSession &session, QWidget *parent = nullptr);

    int currentPage() const;
    int pageCount() const;
    // Saves the report as a PDF file; a failure is shown through the message routine.
    bool savePdfTo(const QString &file);

private:
    void paintPages(QPrinter *printer);
    void print();
    void printerSetup();
    void savePdf();
    void showPagePosition();
    QAction *addCommand(const QString &objectName, const QString &text, const QString &icon);

    PreviewSession &m_session;
    QPrinter m_printer;
    QPrintPreviewWidget *m_view;
    QLabel *m_pagePosition;
};

// Shows the preview window modally over the active window.
class WindowPreviewer : public ReportPreviewer
{
public:
    void preview(PreviewSession &session) override;
};

// The program's report form prints on the system's printers and previews in TfrmReportPreview.
void installReportWindows(TfrmQReps &reports);

}
