/*
 * Runs the bank statement import and the open items list as commands, in-process through
 * runAdminCommand against the fixture's installation and through the built program in a process
 * without a display. init adds three invoices, two for DrB and one for DrA, and each case checks
 * the printed lines, the exit code and the ZAHLUNG rows. writeStatement turns camt053 XML into a
 * file the commands can read. Usage errors exit with 2, unreadable or wrong files with 1, and no
 * failing run writes a payment.
 */
#include "books/payments.h"
#include "shell/admincommands.h"
#include "support/admincommandrun.h"
#include "support/camtfiles.h"
#include "support/subsystemfixtures.h"
#include "support/testsupport.h"

#include <QProcess>
#include <QtTest>

using namespace velmo;

// "velmodental --import-statement FILE [--book-exact]" and "--open-items [--as-of DATE] [--csv FILE]": bank
// statements and open items without a window.
class TestPaymentCommands : public QObject, private test::PaymentFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void importPrintsEveryEntryAndBooksOnlyExactOnesWhenAsked();
    void importFailures_data();
    void importFailures();
    void openItemsPerCustomerWithTheirAgeAndAsCsv();
    void theProgramRunsThemWithoutADisplay();

private:
    using Result = test::CommandResult;
    // Runs the command in the fixture's installation and collects its exit code, its standard
    // output as lines and its standard error.
    Result runCommand(const QStringList &arguments) { return test::runAdminCommand(m_inst, arguments); }
    QString writeStatement(const QByteArray &xml);

    // Invoice numbers as addInvoice returned them; the expected lines are built from them because
    // the numbers are not fixed in advance.
    QString m_b1;
    QString m_b2;
    QString m_a1;
};

void TestPaymentCommands::initTestCase() { installPayments(QStringLiteral("paymentcommands")); }

void TestPaymentCommands::init()
{
    // DrB's invoices fall due 30 days after their date, DrA's after 14, as the due dates below
    // show.
    startPaymentCase();
    m_b1 = addInvoice(kDrB, QDate(2024, 1, 10), 50.0);   // due 9 February
    m_b2 = addInvoice(kDrB, QDate(2024, 3, 1), 70.0);    // due 31 March
    m_a1 = addInvoice(kDrA, QDate(2023, 11, 20), 100.0); // due 4 December
}

void TestPaymentCommands::cleanup() { endCase(); }

QString TestPaymentCommands::writeStatement(const QByteArray &xml)
{
    // Each call writes auszug.xml afresh; an empty path tells the caller that writing failed,
    // which the import case checks.
    const QString path = test::freshWorkFolder(QStringLiteral("paymentcommands-files")) + "/auszug.xml";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
        return {};
    return path;
}

void TestPaymentCommands::importPrintsEveryEntryAndBooksOnlyExactOnesWhenAsked()
{
    const QDate day(2024, 3, 12);
    // Three entries on the same day: the full amount of B1, a partial payment naming B2 and a fee
    // that names no invoice.
    const QString file = writeStatement(test::camt053(QStringLiteral("08"),
                                                      {{"50.00", day, "RE " + m_b1, "REF-1"},
                                                       {"20.00", day, "Teilzahlung " + m_b2, "REF-2"},
                                                       {"9.99", day, "Gebühr", "REF-3"}}));
    QVERIFY(!file.isEmpty());
    const QStringList expected{"12.03.2024  50,00 €  genau: " + m_b1 + " 50,00 €",
                               "12.03.2024  20,00 €  Teilzahlung: " + m_b2 + " 20,00 €",
                               "12.03.2024  9,99 €  unbekannt: Zahnarztpraxis Anders Gebühr",
                               "3 Umsätze gelesen, 0 gebucht."};
    // Without --book-exact every entry is matched and printed, but nothing is booked.
    Result result = runCommand({"--import-statement", file});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, expected);
    QCOMPARE(count("SELECT COUNT(*) FROM ZAHLUNG"), 0);

    // With --book-exact only the exact match is booked: B1 is closed and B2 still owes 7000, the
    // open amount being kept in cents.
    result = runCommand({"--import-statement", file, "--book-exact"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, (QStringList{expected.at(0) + " – gebucht", expected.at(1), expected.at(2),
                                      "3 Umsätze gelesen, 1 gebucht."}));
    QCOMPARE(open(m_b1), 0);
    QCOMPARE(open(m_b2), 7000);

    // The same file a third time: the booked entry is recognised as already booked and nothing is
    // added, so ZAHLUNG still holds one row.
    result = runCommand({"--import-statement", file, "--book-exact"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.first(), QStringLiteral("12.03.2024  50,00 €  schon gebucht: Zahnarztpraxis Anders RE ") + m_b1);
    QCOMPARE(result.out.last(), QStringLiteral("3 Umsätze gelesen, 0 gebucht."));
    QCOMPARE(count("SELECT COUNT(*) FROM ZAHLUNG"), 1);
}

void TestPaymentCommands::importFailures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("content");  // written as the statement file; empty: none
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::newRow("no file") << QStringList{"--import-statement"} << QByteArray() << 2
                             << "Aufruf: velmodental --import-statement DATEI [--book-exact]";
    QTest::newRow("missing file") << QStringList{"--import-statement", "fehlt.xml"} << QByteArray() << 1
                                  << "fehlt.xml: Die Datei kann nicht gelesen werden (No such file or directory).";
    QTest::newRow("not a statement") << QStringList{"--import-statement", "FILE", "--book-exact"}
                                     << QByteArray("<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:pain.008.001.02\"/>")
                                     << 1
                                     << "auszug.xml: Das ist kein Kontoauszug im Format camt.052, camt.053 oder camt.054 "
                                        "(Namensraum \"urn:iso:std:iso:20022:tech:xsd:pain.008.001.02\").";
    // 31.02.2024 is no date, so --open-items reports a usage error and exits with 2.
    QTest::newRow("open items: a date that is none") << QStringList{"--open-items", "--as-of", "31.02.2024"}
                                                     << QByteArray() << 2
                                                     << "Aufruf: velmodental --open-items [--as-of DATUM] [--csv DATEI]";
}

void TestPaymentCommands::importFailures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, content);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    // FILE in the arguments is replaced by the path of the written statement; rows without content
    // keep their arguments as they are.
    if (!content.isEmpty())
        arguments.replaceInStrings(QStringLiteral("FILE"), writeStatement(content));
    const QString previous = QDir::currentPath();
    // In a fresh current folder the relative fehlt.xml does not exist; the old folder is restored
    // right after the run, before any check can end the case.
    QDir::setCurrent(test::freshWorkFolder(QStringLiteral("paymentcommands-cwd")));
    const Result result = runCommand(arguments);
    QDir::setCurrent(previous);
    QCOMPARE(result.exitCode, exitCode);
    // The message names the statement only by its file name, although a full path was given.
    QCOMPARE(result.err, error);
    QCOMPARE(count("SELECT COUNT(*) FROM ZAHLUNG"), 0);
}

void TestPaymentCommands::openItemsPerCustomerWithTheirAgeAndAsCsv()
{
    // A partial payment of 40 leaves 60 of A1's 100 open; B2 is paid in full, but on 20 March,
    // after the day asked for.
    PaymentRequest part;
    part.invoices = {m_a1};
    part.datum = QDate(2024, 3, 1);
    part.amount = toCents(40.0);
    book().book(part);
    part.invoices = {m_b2};
    part.datum = QDate(2024, 3, 20);  // after the day asked for: still open then
    part.amount = toCents(70.0);
    book().book(part);

    const QString csv = test::freshWorkFolder(QStringLiteral("paymentcommands-csv")) + "/op.csv";
    // Ages are counted to 15 March: A1, due 4 December 2023, is 27 + 31 + 29 + 15 = 102 days
    // overdue (2024 is a leap year), and B1, due 9 February, is 20 + 15 = 35 days overdue. So A1's
    // 60 falls under over 90 days, B1's 50 under 31–60, and B2's 70 is not due yet; the total is
    // 180 in 3 invoices.
    const Result result = runCommand({"--open-items", "--as-of", "15.03.2024", "--csv", csv});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, (QStringList{
                             "Offene Posten am 15.03.2024",
                             "DRA Dr. Anders",
                             "  " + m_a1 + "  20.11.2023  fällig 04.12.2023  102 Tage überfällig  offen 60,00 €",
                             "  Summe DRA: 60,00 €",
                             "DRB Dr. Berg",
                             "  " + m_b1 + "  10.01.2024  fällig 09.02.2024  35 Tage überfällig  offen 50,00 €",
                             "  " + m_b2 + "  01.03.2024  fällig 31.03.2024  nicht fällig  offen 70,00 €",
                             "  Summe DRB: 120,00 €",
                             "Gesamt: 180,00 € in 3 Rechnungen (nicht fällig 70,00 €, 1–30 Tage 0,00 €, 31–60 Tage 50,00 €, "
                             "61–90 Tage 0,00 €, über 90 Tage 60,00 €)"}));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));  // a spreadsheet takes it as UTF-8
    // Lines end in CRLF; the three bytes of the byte order mark are cut off first.
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Header, three invoices, one sum per customer and the grand total; the fields use semicolons
    // and a decimal comma without the euro sign.
    QCOMPARE(lines.size(), 1 + 3 + 2 + 1);
    QCOMPARE(lines.at(0), QStringLiteral("Kunde;Name;Rechnung;Datum;Fällig;Tage überfällig;Brutto;Offen;"
                                         "nicht fällig;1–30 Tage;31–60 Tage;61–90 Tage;über 90 Tage"));
    QCOMPARE(lines.at(1), "DRA;Dr. Anders;" + m_a1 + ";20.11.2023;04.12.2023;102;100,00;60,00;0,00;0,00;0,00;0,00;60,00");
    QCOMPARE(lines.at(5), QStringLiteral("DRB;Summe Dr. Berg;;;;;;120,00;70,00;0,00;50,00;0,00;0,00"));
    QCOMPARE(lines.at(6), QStringLiteral(";Gesamt;;;;;;180,00;70,00;0,00;50,00;0,00;60,00"));

    // Without a day: today's open items, the payment of 20 March counted.
    const Result now = runCommand({"--open-items"});
    QCOMPARE(now.exitCode, 0);
    // Counted for today, B2 is paid and only A1's 60 and B1's 50 are open; this holds on any day
    // after 20 March 2024.
    QVERIFY2(now.out.last().startsWith(QStringLiteral("Gesamt: 110,00 € in 2 Rechnungen")), qPrintable(now.out.last()));
}

void TestPaymentCommands::theProgramRunsThemWithoutADisplay()
{
    // The built program is looked for beside the test binary; without it the case is skipped
    // instead of failed.
    const QString program = QCoreApplication::applicationDirPath() + "/../bin/velmodental";
    if (!QFile::exists(program))
        QSKIP("the program is not built");
    const QString copy = test::placeProgramBeside(m_inst, program);
    QVERIFY(!copy.isEmpty());
    // A statement with one exact payment of B1.
    const QString file = writeStatement(test::camt053(QStringLiteral("02"), {{"50.00", QDate(2024, 3, 12), m_b1, "REF-9"}}));

    m_data.reset();  // the program opens the database itself

    QProcess process;
    process.setProcessEnvironment(test::environmentWithoutDisplay(m_inst));
    process.start(copy, {QStringLiteral("--import-statement"), file, QStringLiteral("--book-exact")});
    // Each run of the program gets up to two minutes.
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
             (QStringList{"12.03.2024  50,00 €  genau: " + m_b1 + " 50,00 € – gebucht", "1 Umsätze gelesen, 1 gebucht."}));

    // The ISO form of the date is accepted as well as dd.MM.yyyy.
    process.start(copy, {QStringLiteral("--open-items"), QStringLiteral("--as-of"), QStringLiteral("2024-03-15")});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.last().startsWith(QStringLiteral("Gesamt: 170,00 € in 2 Rechnungen")),  // B1 was booked
             qPrintable(lines.join('\n')));

    // A missing file gives exit code 1, nothing on standard output and the message on standard
    // error.
    process.start(copy, {QStringLiteral("--import-statement"), m_inst.folder + "/fehlt.zip"});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(process.readAllStandardOutput().isEmpty());
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).startsWith(QStringLiteral("fehlt.zip: Die Datei kann nicht gelesen werden")));
    // The test's own connection is opened again after the program's runs, as it was when the case
    // began.
    m_data = m_inst.connect();
}

QTEST_GUILESS_MAIN(TestPaymentCommands)
#include "tst_paymentcommands.moc"
