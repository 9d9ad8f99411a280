/*
 * Exercises the DATEV export command of the admin shell in two ways: inside the test process
 * through test::runAdminCommand, and once as the built program in a separate process without a
 * display. Before each case, init empties the export log and the DATEV settings, removes every
 * customer numbered above 2, stores the fixture's DATEV settings and books a month of documents,
 * whose numbers land in m_month. A bad call is expected to exit with 2 and the usage line, a call
 * that parses but cannot run with 1, and a successful export with 0. Each case checks the printed
 * lines, the written files and the rows in DATEVEXPORT, where every export that ran is recorded.
 */
#include "books/datevfixture.h"
#include "reports/reportfixture.h"
#include "shell/admincommands.h"
#include "support/admincommandrun.h"
#include "support/subsystemfixtures.h"
#include "support/testsupport.h"

#include <QProcess>
#include <QtTest>

using namespace velmo;
namespace datev = velmo::test::datev;

// "velmodental --datev-export FILE --from DATE --to DATE [--customers FILE] [--pdf FOLDER] [--again]": the
// hand-over to the tax advisor without a window.
class TestDatevCommand : public QObject, private test::PaymentFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void wrongCalls_data();
    void wrongCalls();
    void anExportedPeriodIsRefusedUnlessAgain();
    void theInvoicesAsPdfFilesNamedByTheirNumbers();
    void theProgramRunsItWithoutADisplay();

private:
    using Result = test::CommandResult;
    // Runs the command against the fixture installation and returns its exit code, its output
    // lines and its error text.
    Result runCommand(const QStringList &arguments) { return test::runAdminCommand(m_inst, arguments); }

    // A fresh work folder for each case, so that files from an earlier case can never satisfy this
    // case's checks.
    QString m_folder;
    // Documents booked by init; numbers maps a letter key such as "B" to the number the database
    // gave that document.
    datev::Month m_month;
};

void TestDatevCommand::initTestCase() { installPayments(QStringLiteral("datevcommand")); }

void TestDatevCommand::init()
{
    startPaymentCase();
    // DATEVEXPORT must be empty here: a March export left by an earlier case would make this
    // case's March export be refused as already exported.
    resetTables({"DELETE FROM DATEVEXPORT", "DELETE FROM DATEVEINSTELLUNG", "DELETE FROM KUNDEN WHERE NR > 2"});
    DatevSettingsStore(*m_data).save(datev::settings());
    // The numbers are only known after booking, so the checks further down take them from m_month
    // and do not hard-code them.
    m_month = datev::bookMonth(*m_data, context());
    m_folder = test::freshWorkFolder(QStringLiteral("datevcommand-files"));
}

void TestDatevCommand::cleanup() { endCase(); }

void TestDatevCommand::wrongCalls_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    // The first four rows fail while parsing (no file, no period, a date without a year, an
    // unknown option) and expect exit code 2 with the usage line. The last two parse but cannot
    // run and expect exit code 1 with their own message.
    QTest::newRow("no file") << QStringList{"--from", "01.03.2024", "--to", "31.03.2024"} << 2 << "Aufruf: velmodental --datev-export";
    QTest::newRow("no period") << QStringList{"x.csv"} << 2 << "Aufruf: velmodental --datev-export";
    QTest::newRow("no date") << QStringList{"x.csv", "--from", "1.3.", "--to", "31.03.2024"} << 2 << "Aufruf: velmodental --datev-export";
    QTest::newRow("unknown option") << QStringList{"x.csv", "--from", "2024-03-01", "--to", "2024-03-31", "--all"} << 2
                                    << "Aufruf: velmodental --datev-export";
    QTest::newRow("period backwards") << QStringList{"x.csv", "--from", "2024-03-31", "--to", "2024-03-01"} << 1
                                      << "Der Zeitraum ist ungültig.";
    QTest::newRow("folder missing") << QStringList{"fehlt/x.csv", "--from", "2024-03-01", "--to", "2024-03-31"} << 1
                                    << "kann nicht geschrieben werden";
}

void TestDatevCommand::wrongCalls()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    // Only a bare "x.csv" or "fehlt/x.csv" argument is moved into the work folder; the capture
    // keeps the "fehlt/" part. For example, "fehlt/x.csv" becomes m_folder + "/fehlt/x.csv", a
    // folder that does not exist, so the file cannot be written.
    arguments.replaceInStrings(QRegularExpression(QStringLiteral("^(fehlt/)?x\\.csv$")), m_folder + QStringLiteral("/\\1x.csv"));
    const Result result = runCommand(QStringList{"--datev-export"} + arguments);
    QCOMPARE(result.exitCode, exitCode);
    // A failed call prints nothing on standard output, writes no file and records no export.
    QVERIFY(result.out.isEmpty());
    QVERIFY2(result.err.contains(error), qPrintable(result.err));
    QVERIFY(!QFile::exists(m_folder + "/x.csv"));
    QCOMPARE(count("SELECT COUNT(*) FROM DATEVEXPORT"), 0);
}

void TestDatevCommand::anExportedPeriodIsRefusedUnlessAgain()
{
    const QString file = m_folder + "/maerz.csv";
    const QString customers = m_folder + "/debitoren.csv";
    const QStringList march{"--from", "01.03.2024", "--to", "31.03.2024"};
    const Result first = runCommand(QStringList{"--datev-export", file, "--customers", customers} + march);
    QCOMPARE(first.exitCode, 0);
    // The summary names the file and the booking counts, and a second line follows only because
    // --customers was given.
    QCOMPARE(first.out, (QStringList{"Buchungsstapel geschrieben: " + file
                                         + " (12 Buchungen: 4 Rechnungen und Gutschriften, 4 Zahlungen, 2 Kassenbuchungen)",
                                     "Debitoren geschrieben: " + customers + " (3 Kunden)"}));
    QVERIFY(first.err.isEmpty());
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // Two lines come before the twelve booking lines; the program test below shows that the first
    // of them starts with "EXTF".
    QCOMPARE(datev::lines(bytes).size(), 2 + 12);

    // The second export of a part of March is refused; the file stays as the first export wrote it.
    const Result refused = runCommand({"--datev-export", file, "--from", "15.03.2024", "--to", "15.04.2024"});
    // The refusal exits with 1, and its message points to --again as the way to export the period
    // anyway.
    QCOMPARE(refused.exitCode, 1);
    QVERIFY(refused.out.isEmpty());
    QVERIFY2(refused.err.contains(QStringLiteral("wurde bereits exportiert")) && refused.err.contains(QStringLiteral("--again")),
             qPrintable(refused.err));
    // Reads the same handle again from the start, so any change the refused run made to the file
    // would show.
    QVERIFY(written.seek(0));
    QCOMPARE(written.readAll(), bytes);
    // The refused run recorded nothing; the count still holds only the first export.
    QCOMPARE(count("SELECT COUNT(*) FROM DATEVEXPORT"), 1);

    // With --again, the same March period is exported into another file and recorded as a second
    // export.
    const Result again = runCommand(QStringList{"--datev-export", m_folder + "/nochmal.csv", "--again"} + march);
    QCOMPARE(again.exitCode, 0);
    QVERIFY(QFile::exists(m_folder + "/nochmal.csv"));
    QCOMPARE(count("SELECT COUNT(*) FROM DATEVEXPORT"), 2);
}

void TestDatevCommand::theInvoicesAsPdfFilesNamedByTheirNumbers()
{
    // The PDF folder lies inside this case's fresh work folder, so the listing below sees only
    // this run's receipts.
    const QString folder = m_folder + "/belege";
    const Result result = runCommand({"--datev-export", m_folder + "/maerz.csv", "--from", "01.03.2024", "--to", "31.03.2024",
                                      "--pdf", folder});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.last(), "Belege geschrieben: " + folder + " (4 PDF-Dateien)");
    // The invoices and the credit note of March, printed or made in it; not February's, not the unprinted one.
    QStringList expected;
    // Receipts are named after the document number plus ".pdf". The expected list is sorted
    // because entryList below sorts by name.
    for (const char *key : {"A", "B", "C", "G"})
        expected << m_month.numbers.value(QLatin1String(key)) + ".pdf";
    expected.sort();
    // Hidden entries are listed too, so a stray file of any kind fails the comparison.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name), expected);
    const QStringList pages = test::pdfPages(folder + "/" + m_month.numbers["B"] + ".pdf");
    QVERIFY(!pages.isEmpty());
    QVERIFY2(pages.first().contains(m_month.numbers["B"]), qPrintable(pages.first()));
    // The PDF text must carry B's own number and the amount written with a decimal comma.
    QVERIFY2(pages.first().contains(QStringLiteral("79,33")), qPrintable(pages.first()));
}

void TestDatevCommand::theProgramRunsItWithoutADisplay()
{
    // The program is looked for in ../bin relative to the test binary; if it has not been built,
    // the case is skipped rather than failed.
    const QString program = QCoreApplication::applicationDirPath() + "/../bin/velmodental";
    if (!QFile::exists(program))
        QSKIP("the program is not built");
    // placeProgramBeside puts a copy of the program into the test installation; an empty path
    // means the copy could not be made.
    const QString copy = test::placeProgramBeside(m_inst, program);
    QVERIFY(!copy.isEmpty());
    m_data.reset();  // the program opens the database itself

    QProcess process;
    // Without a display in the environment, the run succeeding shows that the export needs no
    // window system.
    process.setProcessEnvironment(test::environmentWithoutDisplay(m_inst));
    const QString file = m_folder + "/EXTF_Buchungsstapel.csv";
    const QStringList march{"--datev-export", file, "--from", "2024-03-01", "--to", "2024-03-31"};
    process.start(copy, march + QStringList{"--pdf", m_folder + "/belege"});
    // Waits up to two minutes; waitForFinished returns false on a timeout, and that fails the
    // case.
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 0);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY2(out.startsWith("Buchungsstapel geschrieben: " + file + " (12 Buchungen"), qPrintable(out));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QStringList lines = datev::lines(written.readAll());
    QCOMPARE(lines.size(), 2 + 12);
    QCOMPARE(datev::fields(lines.at(0)).at(0).text, QStringLiteral("EXTF"));
    QCOMPARE(QDir(m_folder + "/belege").entryList(QDir::Files).size(), 4);

    // The same March period without --again must now be refused by the real program, because the
    // first run recorded its export.
    process.start(copy, march);
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(process.readAllStandardOutput().isEmpty());
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(QStringLiteral("wurde bereits exportiert")));
    // Restores the connection that was released before the program ran, so the fixture holds one
    // again after the case.
    m_data = m_inst.connect();
}

QTEST_MAIN(TestDatevCommand)
#include "tst_datevcommand.moc"
