/*
 * Runs the dunning command inside the test process, and once as the built program without a
 * display, against a payment fixture. For each case, init deletes every MAHNUNG row and adds three
 * invoices for two customers with different due dates. The cases check the proposal listing
 * grouped by customer with its totals, one PDF per customer letter named by customer code and
 * as-of date, and that letters reach MAHNUNG only when --record is given. Bad calls must exit with
 * 2 and the usage line, and they must record nothing. recorded() counts the MAHNUNG rows and
 * serves as the measure of what a run wrote.
 */
#include "books/dunning.h"
#include "reports/reportfixture.h"
#include "support/admincommandrun.h"
#include "support/subsystemfixtures.h"

#include <QDir>
#include <QProcess>
#include <QtTest>

using namespace velmo;

// "velmodental --dunning-run [--as-of DATE] [--pdf DIR] [--record]": the proposals per customer, a PDF per
// letter, and recording the letters that were written.
class TestDunningCommand : public QObject, private test::PaymentFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void proposalsPerCustomer();
    void aPdfPerLetterAndRecordedOnlyWhenAsked();
    void wrongCalls_data();
    void wrongCalls();
    void theProgramRunsItWithoutADisplay();

private:
    test::CommandResult runCommand(const QStringList &arguments) { return test::runAdminCommand(m_inst, arguments); }
    // Counts the recorded letters; a value of 0 after a run shows that the run wrote nothing to
    // the database.
    int recorded() { return count(QStringLiteral("SELECT COUNT(*) FROM MAHNUNG")); }

    // Invoice numbers returned by addInvoice, kept so that the expected lines and the MAHNUNG
    // lookups can name them.
    QString m_b1;
    QString m_b2;
    QString m_a1;
};

void TestDunningCommand::initTestCase() { installPayments(QStringLiteral("dunningcommand")); }

void TestDunningCommand::init()
{
    startPaymentCase();
    // Committed before the invoices are added, so that letters from an earlier case neither count
    // in recorded() nor stop the same invoices being proposed.
    db().execute(QStringLiteral("DELETE FROM MAHNUNG"));
    m_data->CommitChanges();
    m_b1 = addInvoice(kDrB, QDate(2024, 1, 10), 50.0);    // due 9 February
    m_b2 = addInvoice(kDrB, QDate(2024, 3, 1), 70.0);     // due 31 March: not yet
    m_a1 = addInvoice(kDrA, QDate(2023, 11, 20), 100.0);  // due 4 December
}

void TestDunningCommand::cleanup() { endCase(); }

void TestDunningCommand::proposalsPerCustomer()
{
    // As of 15 March, m_a1 (due 4 December) and m_b1 (due 9 February) are overdue, and m_b2 (due
    // 31 March) is not. The expected total is therefore 100 + 50 = 150.
    const test::CommandResult result = runCommand({"--dunning-run", "--as-of", "15.03.2024"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, QString());
    // Customers appear in code order, each with its invoice lines and its own sum, and a closing
    // line gives the letter count and the grand total.
    QCOMPARE(result.out, (QStringList{
                             "DRA Dr. Anders: Zahlungserinnerung",
                             "  " + m_a1 + "  20.11.2023  fällig 04.12.2023  offen 100,00 €  Zahlungserinnerung",
                             "  Summe DRA: 100,00 €",
                             "DRB Dr. Berg: Zahlungserinnerung",
                             "  " + m_b1 + "  10.01.2024  fällig 09.02.2024  offen 50,00 €  Zahlungserinnerung",
                             "  Summe DRB: 50,00 €",
                             "2 Mahnbriefe, zusammen 150,00 €",
                         }));
    QCOMPARE(recorded(), 0);
    // On 1 December 2023, the earliest due date (4 December) has not been reached, so nothing is
    // proposed. The date is given in ISO form here, which the command also accepts.
    const test::CommandResult early = runCommand({"--dunning-run", "--as-of", "2023-12-01"});
    QCOMPARE(early.exitCode, 0);
    QCOMPARE(early.out, QStringList{"Keine Rechnung ist zu mahnen."});
}

void TestDunningCommand::aPdfPerLetterAndRecordedOnlyWhenAsked()
{
    const QString folder = test::freshWorkFolder(QStringLiteral("dunningcommand-pdf"));
    test::CommandResult result = runCommand({"--dunning-run", "--as-of", "15.03.2024", "--pdf", folder});
    QCOMPARE(result.exitCode, 0);
    // File names follow the pattern Mahnung_<customer code>_<as-of date as yyyy-MM-dd>.pdf.
    const QString a = folder + "/Mahnung_DRA_2024-03-15.pdf";
    const QString b = folder + "/Mahnung_DRB_2024-03-15.pdf";
    QVERIFY(result.out.contains("PDF geschrieben: " + a));
    QCOMPARE(test::pdfPages(a).size(), 1);
    const QString text = test::pdfPages(b).join('\n');
    // Each letter lists only its own customer's invoices.
    QVERIFY2(text.contains(m_b1) && !text.contains(m_a1) && text.contains("Zahlungserinnerung"), qPrintable(text));
    QCOMPARE(recorded(), 0);

    // The same run with --record marks each PDF line with " – eingetragen" and writes both
    // letters, one for each customer.
    result = runCommand({"--dunning-run", "--as-of", "15.03.2024", "--pdf", folder, "--record"});
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.contains("PDF geschrieben: " + b + " – eingetragen"));
    QCOMPARE(recorded(), 2);
    // m_b1 had never been dunned before, so its letter is recorded at stage 1.
    QCOMPARE(db().scalar("SELECT STUFE FROM MAHNUNG WHERE RECHNUNGNR = ?", {m_b1}).toInt(), 1);
    // The reminders are out: the same day proposes nothing more.
    result = runCommand({"--dunning-run", "--as-of", "15.03.2024"});
    QCOMPARE(result.out, QStringList{"Keine Rechnung ist zu mahnen."});
}

void TestDunningCommand::wrongCalls_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Each row is rejected while parsing: --record without --pdf, 31 February, an unknown option,
    // and --pdf with no folder after it.
    QTest::newRow("record without pdf") << QStringList{"--dunning-run", "--record"};
    QTest::newRow("no day") << QStringList{"--dunning-run", "--as-of", "31.02.2024"};
    QTest::newRow("unknown option") << QStringList{"--dunning-run", "--csv", "x.csv"};
    QTest::newRow("pdf without folder") << QStringList{"--dunning-run", "--pdf"};
}

void TestDunningCommand::wrongCalls()
{
    QFETCH(QStringList, arguments);
    const test::CommandResult result = runCommand(arguments);
    QCOMPARE(result.exitCode, 2);
    QVERIFY(result.out.isEmpty());
    // Every rejected call starts its error text with the usage line of the dunning command.
    QVERIFY(result.err.startsWith("Aufruf: velmodental --dunning-run"));
    QCOMPARE(recorded(), 0);
}

void TestDunningCommand::theProgramRunsItWithoutADisplay()
{
    const QString program = QCoreApplication::applicationDirPath() + "/../bin/velmodental";
    if (!QFile::exists(program))
        QSKIP("the program is not built");
    const QString copy = test::placeProgramBeside(m_inst, program);
    QVERIFY(!copy.isEmpty());
    const QString folder = test::freshWorkFolder(QStringLiteral("dunningcommand-program"));
    m_data.reset();  // the program opens the database itself

    QProcess process;
    process.setProcessEnvironment(test::environmentWithoutDisplay(m_inst));
    // The real program runs with --record, so its letters must still be in the database after it
    // exits.
    process.start(copy, {"--dunning-run", "--as-of", "2024-03-15", "--pdf", folder, "--record"});
    QVERIFY(process.waitForFinished(120000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(process.exitCode() == 0, qPrintable(err));
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.contains("2 Mahnbriefe, zusammen 150,00 €"), qPrintable(lines.join('\n')));
    QCOMPARE(QDir(folder).entryList({"*.pdf"}, QDir::Files),
             (QStringList{"Mahnung_DRA_2024-03-15.pdf", "Mahnung_DRB_2024-03-15.pdf"}));

    // --record without --pdf is a usage error in the real program too. After reconnecting, the
    // count is still 2, which shows the failed call wrote nothing.
    process.start(copy, {"--dunning-run", "--record"});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 2);
    m_data = m_inst.connect();
    QCOMPARE(recorded(), 2);
}

QTEST_MAIN(TestDunningCommand)
#include "tst_dunningcommand.moc"
