/*
 * Turns a ReportDocument into PDF output and backs the print preview. writePdf paints every page
 * with QPdfWriter. When the document carries e-invoice XML, it paints into memory as PDF/A-1b and
 * passes the bytes to embedFacturX before writing the result to the device. writePdfFile wraps
 * this in a QSaveFile so that the target file is replaced only on commit. PreviewSession keeps the
 * document and a job pointing at it, for repeated printing and saving.
 */
#include "reports/printing.h"
#include "common/fileutils.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace velmo {

QString pdfFileName(const QString &title, const QStringList &documentNumbers)
{
    QString name = title;
    // A number is appended only when there is exactly one; with none or several, the title alone
    // names the file.
    if (documentNumbers.size() == 1)
        name += QLatin1Char(' ') + documentNumbers.first();
    for (QChar &c : name)
        if (c.category() == QChar::Other_Control || QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char(' ');
    name = name.simplified();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    // A name that ends up empty falls back to "Bericht".
    return (name.isEmpty() ? QStringLiteral("Bericht") : name) + QStringLiteral(".pdf");
}


namespace {

void paintPdf(const ReportDocument &document, QIODevice &device, bool archival)
{
    QPdfWriter writer(&device);
    // An e-invoice PDF is archival: fonts embedded, colours with the sRGB output intent, no transparency.
    if (archival)
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    writer.setCreator(QStringLiteral("Velmo Dental"));
    writer.setTitle(document.title);
    // The resolution is set to the report's units per inch, and the dpi read back from the writer
    // is passed to paintPage.
    writer.setResolution(int(kReportUnitsPerInch));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     document.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        throw ReportError(QStringLiteral("Die PDF-Datei kann nicht geschrieben werden."));
    // At least one page is written, even when the document has none.
    const int pages = qMax(1, document.pageCount());
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        document.paintPage(painter, page, writer.logicalDpiX(), writer.logicalDpiY());
    }
    painter.end();
}

}

void writePdf(const ReportDocument &document, QIODevice &device)
{
    if (document.eInvoiceXml.isEmpty()) {
        paintPdf(document, device, false);
        return;
    }
    // The PDF is painted into memory first, because embedFacturX takes the whole PDF as bytes.
    QBuffer painted;
    painted.open(QIODevice::WriteOnly);
    paintPdf(document, painted, true);
    QByteArray hybrid;
    try {
        hybrid = embedFacturX(painted.data(), document.eInvoiceXml, document.eInvoiceInfo);
    } catch (const std::exception &e) {
        // Errors from embedding are rethrown as ReportError with the same message.
        throw ReportError(QString::fromUtf8(e.what()));
    }
    // A short write counts as a failure.
    if (device.write(hybrid) != hybrid.size())
        throw ReportError(QStringLiteral("Die PDF-Datei kann nicht geschrieben werden."));
}

void writePdfFile(const ReportDocument &document, const QString &file, const std::function<void()> &beforeReplacing)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw ReportError(writeFailureText(out));
    writePdf(document, out);
    // The callback runs after the data is flushed but before commit replaces the target. If it
    // throws, commit is not reached and the old file stays.
    if (!out.flush())
        throw ReportError(writeFailureText(out));
    if (beforeReplacing)
        beforeReplacing();
    if (!out.commit())
        throw ReportError(writeFailureText(out));
}

PreviewSession::PreviewSession(ReportDocument document, PrintJob job, PrintTargets &targets)
    : m_document(std::move(document)), m_job(std::move(job)), m_targets(targets)
{
    // The job points at this session's own member, so the pointer is valid only while the session
    // lives at this address.
    m_job.document = &m_document;
}

bool PreviewSession::print(int times)
{
    // Each run is one copy: the number asked for in the preview is the number of copies on paper.
    PrintJob once = m_job;
    // print is evaluated first in the || so that every run is attempted even after a success. The
    // result is true if any run printed, and times ≤ 0 returns false.
    once.copies = 1;
    bool printed = false;
    for (int run = 0; run < times; ++run)
        printed = m_targets.print(once) || printed;
    m_printed = m_printed || printed;
    return printed;
}

void PreviewSession::savePdf(const QString &file)
{
    writePdfFile(m_document, file);
    // Set only after writePdfFile returns, because it throws on any failure.
    m_savedAsPdf = true;
}

}
