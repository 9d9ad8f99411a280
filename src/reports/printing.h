#pragma once
#include <functional>
#include "reports/reportdocument.h"

#include <QString>
#include <QStringList>
#include <stdexcept>

class QIODevice;

namespace velmo {

// A failure of a report run that is no database error (unknown kind, wrong documents, a file that cannot
// be written); the message is German and meant for the user.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// One print job: a laid-out report on a printer in a number of copies.
struct PrintJob {
    QString title;
    QString fileName;     // the name "Als PDF speichern" proposes (without ".pdf"); empty: the title
    QString printerName;  // empty: the system's default printer
    int copies = 1;
    const ReportDocument *document = nullptr;
};

// Where print jobs go. The program installs the system's printers (reports/ui); tests install a recorder.
class PrintTargets
{
public:
    virtual ~PrintTargets() = default;
    // The system's printers in the order the options store them (a printer option holds a position here).
    virtual QStringList printerNames() const = 0;
    // Prints the job; false when nothing was printed (no printer, cancelled, failed).
    virtual bool print(const PrintJob &job) = 0;
};

// No printer at all (the command line): every job fails.
class NoPrintTargets : public PrintTargets
{
public:
    QStringList printerNames() const override { return {}; }
    bool print(const PrintJob &) override { return false; }
};

// The name of a PDF file for a report: its title and, for one document, the document's number, with
// the characters a file name cannot hold replaced by blanks (umlauts stay): "Rechnung R20261213007.pdf".
QString pdfFileName(const QString &title, const QStringList &documentNumbers = {});

// Writes the report as a PDF (A4, the fonts embedded) into the device; a report that carries an
// e-invoice becomes a hybrid invoice PDF (PDF/A-3 with "factur-x.xml").
void writePdf(const ReportDocument &document, QIODevice &device);
// The same into a file, which is replaced only when the whole PDF was written. Throws ReportError (on a
// full disk its message begins "Kein Speicherplatz"). `beforeReplacing` runs once the PDF is written, just
// before it replaces the file: what it throws leaves the file as it was.
void writePdfFile(const ReportDocument &document, const QString &file, const std::function<void()> &beforeReplacing = {});

// What the preview shows and what its buttons do: "Drucken" runs the report's print job (the whole
// composite when the report belongs to one) as often as asked, each run one copy, the printer set-up
// chooses another printer for those runs, and the report can be saved as a PDF file. copies() is the
// report's copy count from the options, the number the preview offers.
class PreviewSession
{
public:
    PreviewSession(ReportDocument document, PrintJob job, PrintTargets &targets);

    const ReportDocument &document() const { return m_document; }
    QString title() const { return m_job.title; }
    QString fileName() const { return m_job.fileName.isEmpty() ? pdfFileName(m_job.title) : m_job.fileName; }
    int copies() const { return m_job.copies; }
    QString printerName() const { return m_job.printerName; }
    void setPrinterName(const QString &name) { m_job.printerName = name; }
    void setCopies(int copies) { m_job.copies = qMax(1, copies); }

    // Runs the print `times` times, one copy each (below 1: nothing); true when a run printed.
    bool print(int times);
    // Throws ReportError when the file cannot be written.
    void savePdf(const QString &file);

    bool printed() const { return m_printed; }
    bool savedAsPdf() const { return m_savedAsPdf; }

private:
    ReportDocument m_document;
    PrintJob m_job;
    PrintTargets &m_targets;
    bool m_printed = false;
    bool m_savedAsPdf = false;
};

// Shows the preview of a session modally (reports/ui); tests answer from a script.
class ReportPreviewer
{
public:
    virtual ~ReportPreviewer() = default;
    virtual void preview(PreviewSession &session) = 0;
};

}
