/*
 * Tests the reports' preview window: its page count and page navigation, the copies prompt behind
 * its print button, saving a PDF with its messages, and that printer output matches the PDF writer
 * page for page. initTestCase builds one installation with a single long invoice that every test
 * reuses, and each test makes its own TfrmQReps over that data. In printButtonAsksForCopies,
 * AnswerWhenShown callbacks act on the named dialogs and record what they saw, and the test checks
 * those records after the report run returns. RecordingPrintTargets keeps the print jobs so they
 * can be counted instead of reaching a printer.
 */
#include "../reportfixture.h"
#include "reports/ui/reportwindows.h"
#include "support/dialoganswer.h"

#include "common/messages.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>

using namespace velmo;
using namespace velmo::test;

// The preview window of the reports: what it shows and what its buttons print.
class TestReportPreview : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printButtonAsksForCopies_data();
    void printButtonAsksForCopies();
    void savesThePdf();
    void printerPagesAreThePdfPages();

private:
    // One installation for the whole test case; m_data is its open connection and m_invoice the
    // number of the invoice that addDocument made.
    TestInstallation m_installation;
    std::unique_ptr<TdmAllData> m_data;
    QString m_invoice;
};

void TestReportPreview::initTestCase()
{
    m_installation = freshInstallation(QStringLiteral("reportpreview"));
    m_data = m_installation.connect();
    seedLaboratory(*m_data);
    run().reset(QDate(2026, 3, 9));
    QList<Pos> positions;
    // 70 positions alternate kKrone and kGold and switch the last value between 19.0 and 7.0, so
    // the invoice runs to more than one page (i = 0 gives 10.0, i = 69 gives 79.0).
    for (int i = 0; i < 70; ++i)
        positions << Pos{i % 2 ? kKrone : kGold, 1, 10.0 + i, i % 2 ? 19.0 : 7.0};
    m_invoice = addDocument(*m_data, TBelegType::btRechnung, positions);
}

// A null "typed" leaves the offered text in the field, which gives 4 jobs. Cancelling, typing "0"
// or typing a word gives no job at all.
void TestReportPreview::printButtonAsksForCopies_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<int>("jobs");
    QTest::newRow("three copies") << "3" << true << 3;
    QTest::newRow("the offered number") << QString() << true << 4;
    QTest::newRow("cancelled") << "3" << false << 0;
    QTest::newRow("none") << "0" << true << 0;
    QTest::newRow("no number") << "drei" << true << 0;
}

void TestReportPreview::printButtonAsksForCopies()
{
    QFETCH(QString, typed);
    QFETCH(bool, confirmed);
    QFETCH(int, jobs);
    // Options are set again for each data row so that no row depends on an earlier one; printer
    // index 1 is expected to reach the target named "Drucker B".
    run().options.setValue("KonformitaetAufRechnung", "0");
    run().options.setValue("DruckerRechnungen", "1");
    TfrmQReps reports(*m_data);
    auto printers = std::make_shared<RecordingPrintTargets>();
    reports.setPrintTargets(printers);
    reports.setPreviewer(std::make_shared<WindowPreviewer>());

    QString offered;
    // The offered text is read before any typing, so every row can check that the prompt offers
    // "4".
    AnswerWhenShown copies("frmStringInput", [&](QDialog *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Drucken"));
        auto *edit = dialog->findChild<QLineEdit *>("edtInput");
        offered = edit->text();
        if (!typed.isNull())
            edit->setText(typed);
        confirmed ? dialog->accept() : dialog->reject();
    });
    int pages = 0, afterNext = 0, afterLast = 0;
    QString position;
    // The steps run in order: read the page count, step forward, jump to the end, read the
    // position label, then print and close. Printing before closing makes the copies prompt open
    // while the preview is still up.
    AnswerWhenShown preview("frmReportPreview", [&](QDialog *dialog) {
        auto *window = static_cast<TfrmReportPreview *>(dialog);
        pages = window->pageCount();
        dialog->findChild<QAction *>("actNextPage")->trigger();
        // Pages count from 1, so one step forward from the first page gives 2.
        afterNext = window->currentPage();
        dialog->findChild<QAction *>("actLastPage")->trigger();
        afterLast = window->currentPage();
        // The last label containing "Seite" wins; on the last page it must read, for example,
        // "Seite 4 von 4".
        for (QLabel *label : dialog->findChildren<QLabel *>())
            if (label->text().contains("Seite"))
                position = label->text().trimmed();
        dialog->findChild<QAction *>("actDrucken")->trigger();
        dialog->findChild<QAction *>("actSchliessen")->trigger();
    });
    const ReportOutcome outcome =
        reports.DoExecQCompositeRep(0, 1, ReportArguments::document(TBelegType::btRechnung, m_invoice));
    QCOMPARE(preview.shown(), 1);
    QCOMPARE(copies.shown(), 1);
    QCOMPARE(offered, QStringLiteral("4"));
    // Invoice (two pages), declaration and certificate.
    QCOMPARE(pages, outcome.pages);
    QVERIFY(pages >= 4);
    QCOMPARE(afterNext, 2);
    QCOMPARE(afterLast, pages);
    QCOMPARE(position, QStringLiteral("Seite %1 von %1").arg(pages));
    // Each copy becomes its own job of one copy over all pages: typing "3" gives three jobs, each
    // with copies 1 and pages equal to the preview's count.
    QCOMPARE(printers->jobs.size(), jobs);
    QCOMPARE(outcome.printed, jobs > 0);
    for (const RecordingPrintTargets::Job &job : std::as_const(printers->jobs)) {
        QCOMPARE(job.printer, QStringLiteral("Drucker B"));
        QCOMPARE(job.copies, 1);
        QCOMPARE(job.pages, pages);
    }
}

// Drives the preview through a PreviewSession made by hand, with no dialog shown, while
// ScopedScriptedPrompter records every message instead of showing it.
void TestReportPreview::savesThePdf()
{
    TfrmQReps reports(*m_data);
    reports.setPrintTargets(std::make_shared<RecordingPrintTargets>());
    const QString folder = freshWorkFolder("reportpreview-pdf");
    ScopedScriptedPrompter prompter;
    PreviewSession session(reports.makeReport(4, ReportArguments::document(TBelegType::btRechnung, m_invoice)), PrintJob{},
                           reports.printTargets());
    TfrmReportPreview window(session);
    // The first save must succeed even though it raises a warning; the warning's text names the
    // invoice number.
    QVERIFY(window.savePdfTo(folder + "/rechnung.pdf"));
    QVERIFY(session.savedAsPdf());
    // The laboratory of this fixture lacks the data of an e-invoice: the PDF is saved, and the user learns
    // why it carries none.
    QCOMPARE(prompter->shown().size(), 1);
    QCOMPARE(prompter->shown().first().kind, MessageKind::Warning);
    QVERIFY2(prompter->shown().first().text.startsWith("Für die E-Rechnung " + m_invoice + " fehlt: "),
             qPrintable(prompter->shown().first().text));
    // The saved file is checked by its text: the first page must carry the invoice number.
    QVERIFY(pdfPages(folder + "/rechnung.pdf").first().contains("Rechnung-Nr: " + m_invoice));
    // A folder that is not there: the message says so, nothing is saved.
    QVERIFY(!window.savePdfTo(folder + "/missing/rechnung.pdf"));
    QCOMPARE(prompter->shown().size(), 2);
    QCOMPARE(prompter->shown().last().kind, MessageKind::Error);
    QVERIFY(prompter->shown().last().text.contains("kann nicht geschrieben werden"));
}

void TestReportPreview::printerPagesAreThePdfPages()
{
    // What goes to a printer (here one that prints into a file) is what the preview shows and the PDF holds.
    TfrmQReps reports(*m_data);
    const ReportDocument document = reports.makeReport(4, ReportArguments::document(TBelegType::btRechnung, m_invoice));
    const QString folder = freshWorkFolder("reportpreview-printer");
    // A high-resolution printer with an output file prints into a PDF, so its pages can be read
    // back as text and compared.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFileName(folder + "/printer.pdf");
    QVERIFY(paintOnPrinter(document, printer));
    writePdfFile(document, folder + "/writer.pdf");
    const QStringList printed = pdfPages(folder + "/printer.pdf");
    QCOMPARE(printed.size(), document.pageCount());
    // The per-page text lists must be equal, which checks both the page count and the page order
    // against writePdfFile's output.
    QCOMPARE(printed, pdfPages(folder + "/writer.pdf"));
    QVERIFY(printed.first().contains("Rechnung-Nr: " + m_invoice));
    QVERIFY(printed.last().contains("Rechnungsendbetrag:"));
}

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
