/*
 * Tests printing through the system print path against a CUPS scheduler named by environment
 * variables, and skips everything when the variable for the scheduler is not set. initTestCase
 * points both Qt's print support and libcups at that scheduler before anything asks for printers.
 * jobsOnTheQueue lists every job of the test queue through libcups, asks the scheduler over IPP
 * for each job's copies, and counts the pages of the spooled job file with pdfinfo. The invoice
 * test compares the queue before and after one print run, expecting one job that carries the copy
 * count instead of repeated pages.
 */
#include "../reportfixture.h"
#include "reports/ui/reportwindows.h"
#include "shell/ui/optionsprinters.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cups/cups.h>

using namespace velmo;
using namespace velmo::test;

// Printing through the system's print path to a real CUPS scheduler: ./test starts one of its own
// (scripts/test-cups) with a queue that prints to nowhere and keeps each job's file.
class TestSystemPrinting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printerBoxesListTheQueue();
    void invoiceWithTwoCopiesReachesTheQueue();

private:
    // What the test reads back for one job on the queue; pages is -1 when the spooled file cannot
    // be read or measured.
    struct QueuedJob {
        int id = 0;
        QString title;
        int copies = 0;
        int pages = 0;  // of the file the scheduler received
    };
    QList<QueuedJob> jobsOnTheQueue() const;
    int pagesOfJobFile(int id) const;

    QString m_queue;
    QString m_spool;
    TestInstallation m_installation;
    std::unique_ptr<TdmAllData> m_data;
};

void TestSystemPrinting::initTestCase()
{
    // Set by ./test when it starts its own scheduler; an empty value skips the whole test case.
    const QByteArray server = qgetenv("VELMO_TEST_CUPS_SERVER");
    if (server.isEmpty())
        QSKIP("no CUPS scheduler of the test run (./test starts one)");
    // Before the print system is first asked: Qt's print support and libcups read it then.
    qputenv("CUPS_SERVER", server);
    // Sets the server for libcups calls in this process as well as through the environment, so
    // cupsGetJobs2 and cupsDoRequest below reach the test scheduler.
    cupsSetServer(server.constData());
    m_queue = QString::fromLocal8Bit(qgetenv("VELMO_TEST_PRINTER"));
    // The queue's name and the scheduler's spool folder, where the job files are read by
    // pagesOfJobFile.
    m_spool = QString::fromLocal8Bit(qgetenv("VELMO_TEST_CUPS_SPOOL"));

    m_installation = freshInstallation(QStringLiteral("systemprinting"));
    m_data = m_installation.connect();
    seedLaboratory(*m_data);
    run().reset(QDate(2026, 3, 9));
}

QList<TestSystemPrinting::QueuedJob> TestSystemPrinting::jobsOnTheQueue() const
{
    QList<QueuedJob> result;
    cups_job_t *jobs = nullptr;
    // CUPS_WHICHJOBS_ALL also lists completed jobs, and 0 means jobs of all users, so jobs that
    // printed earlier still count in "before".
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, m_queue.toUtf8().constData(), 0, CUPS_WHICHJOBS_ALL);
    for (int i = 0; i < count; ++i) {
        QueuedJob job;
        job.id = jobs[i].id;
        job.title = QString::fromUtf8(jobs[i].title);
        // cupsDoRequest deletes the request itself, so only the response is freed here.
        ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(job.id);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        if (ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/")) {
            if (ipp_attribute_t *copies = ippFindAttribute(response, "copies", IPP_TAG_INTEGER))
                job.copies = ippGetInteger(copies, 0);
            else
                job.copies = 1;  // the scheduler names no copies when one was asked for
            ippDelete(response);
        }
        job.pages = pagesOfJobFile(job.id);
        result << job;
    }
    // Frees the array that cupsGetJobs2 allocated, after every entry has been copied into result.
    cupsFreeJobs(count, jobs);
    return result;
}

int TestSystemPrinting::pagesOfJobFile(int id) const
{
    // The spooled document name is the job id padded to five digits: job 42 gives "d00042-001".
    const QString file = m_spool + QStringLiteral("/d%1-001").arg(id, 5, 10, QLatin1Char('0'));
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {file});
    // Waits up to 60 seconds; a timeout or a failing pdfinfo gives -1, which fails the page
    // comparison.
    if (!pdfinfo.waitForFinished(60000) || pdfinfo.exitCode() != 0)
        return -1;
    // Multiline mode lets ^ and $ match the single "Pages:  N" line within pdfinfo's full output.
    const auto match = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
                           .match(QString::fromUtf8(pdfinfo.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

void TestSystemPrinting::printerBoxesListTheQueue()
{
    QVERIFY2(printerNames().contains(m_queue), qPrintable(printerNames().join(", ")));
    QVERIFY(SystemPrintTargets().printerNames().contains(m_queue));
}

void TestSystemPrinting::invoiceWithTwoCopiesReachesTheQueue()
{
    QList<Pos> positions;
    for (int i = 0; i < 60; ++i)
        positions << Pos{i % 2 ? kKrone : kGold, 1, 10.0 + i, i % 2 ? 19.0 : 7.0};
    const QString nr = addDocument(*m_data, TBelegType::btRechnung, positions);
    // The index of the test queue in the list that SystemPrintTargets gives, stored as the invoice
    // printer; it is -1 if the queue is missing.
    const int printer = SystemPrintTargets().printerNames().indexOf(m_queue);
    run().options.setValue("PrintPreview", "0");
    run().options.setValue("KonformitaetAufRechnung", "1");
    run().options.setValue("DruckerRechnungen", QString::number(printer));
    // Asks for two copies, which the test expects as one job with copies = 2.
    run().options.setValue("PrintCountRechnungen", "2");
    // Counted before printing, because completed jobs from earlier runs stay on the list.
    const int before = jobsOnTheQueue().size();

    TfrmQReps reports(*m_data);
    reports.setPrintTargets(std::make_shared<SystemPrintTargets>());
    // The page count comes from a separately built report; it must exceed 1 so that duplicated
    // pages would show.
    const int pages = reports.makeReport(4, ReportArguments::document(TBelegType::btRechnung, nr)).pageCount();
    QVERIFY(pages > 1);
    const ReportOutcome outcome = reports.DoExecQRep(4, run().previewOrPrint(), ReportArguments::document(TBelegType::btRechnung, nr));
    QVERIFY(outcome.printed);

    const QList<QueuedJob> jobs = jobsOnTheQueue();
    // Exactly one new job, even with two copies.
    QCOMPARE(jobs.size(), before + 1);
    const QueuedJob &job = jobs.last();
    QCOMPARE(job.title, QStringLiteral("Rechnung"));
    QCOMPARE(job.copies, 2);
    // The invoice's pages, once: the scheduler makes the copies.
    QCOMPARE(job.pages, pages);
}

QTEST_MAIN(TestSystemPrinting)
#include "tst_systemprinting.moc"
