/*
 * Exercises the recall-search admin commands end to end against one shared installation.
 * initTestCase seeds a laboratory, writes an invoice and a quote, stamps batch numbers onto their
 * positions, commits, and then drops its own connection. Every test then goes through runCommand,
 * which runs the command against that database and hands back its exit code, standard output lines
 * and standard error. The data-driven test checks the CSV rows and error texts, and the last test
 * checks the text of the PDF.
 */
#include "reports/reportfixture.h"
#include "shell/admincommands.h"
#include "support/admincommandrun.h"

using namespace velmo;
using namespace velmo::test;

// "velmodental --trace-batch BATCH [--material NR]" and "--trace-patient PATIENT": the recall search without
// a window, as CSV on standard output or as the printed list in a PDF.
class TestTraceBatchCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void areCommandsThatNeedTheKey();
    void answersWithExitCodeAndOutput_data();
    void answersWithExitCodeAndOutput();
    void writesThePrintedList();

private:
    // Every row goes through the same installation, so all of them see the batches that
    // initTestCase stored.
    CommandResult runCommand(const QStringList &arguments) { return runAdminCommand(m_inst, arguments); }

    TestInstallation m_inst;
    // Held only while seeding; it is null whenever a command runs.
    std::unique_ptr<TdmAllData> m_data;
    // Document number of the invoice, which every CSV line and the PDF must show.
    QString m_invoice;
};

void TestTraceBatchCommand::initTestCase()
{
    m_inst = freshInstallation(QStringLiteral("tracebatchcommand"));
    m_data = m_inst.connect();
    seedLaboratory(*m_data);
    m_invoice = addDocument(*m_data, TBelegType::btRechnung, {{kKrone, 1, 100, 19}, {kGold, 2, 25, 7}, {kZahn, 6, 4, 7}});
    // The quote also holds kGold, so batch L-9 sits on a quote position too; the first data row
    // expects just one line, so quotes stay out of the search.
    const QString quote = addDocument(*m_data, TBelegType::btAngebot, {{kGold, 1, 25, 7}});
    // The update matches on BEBSATZNR, so it stamps the invoice and quote positions alike.
    m_data->db().execute("UPDATE POSITIONEN SET CHARGE = 'L-9' WHERE BEBSATZNR = ?", {kGold});
    // The batch contains the CSV separator, so the output has to quote it, as the patient row
    // expects "\"Z;1\"".
    m_data->db().execute("UPDATE POSITIONEN SET CHARGE = 'Z;1' WHERE BEBSATZNR = ?", {kZahn});
    // Commit before the reset below, or the command would not find the batches.
    m_data->CommitChanges();
    m_data.reset();  // the command opens the database itself
    QVERIFY(!quote.isEmpty());
}

// Each test function and data row starts from the same fixed date.
void TestTraceBatchCommand::init() { run().reset(QDate(2026, 3, 9)); }

void TestTraceBatchCommand::areCommandsThatNeedTheKey()
{
    for (const char *command : {"--trace-batch", "--trace-patient"}) {
        QVERIFY(AdminCommands::isAdminCommand({"velmodental", command, "X"}));
        QVERIFY(AdminCommands::needsCipherKey({"velmodental", command, "X"}));
        QVERIFY(!AdminCommands::needsGraphics({"velmodental", command, "X"}));
        // Graphics are needed only when --pdf is given with a file name; plain CSV output runs
        // without them.
        QVERIFY(AdminCommands::needsGraphics({"velmodental", command, "X", "--pdf", "a.pdf"}));
    }
}

void TestTraceBatchCommand::answersWithExitCodeAndOutput_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("batches");  // the first field of each CSV line after the head
    QTest::addColumn<QString>("error");        // a part of standard error; empty: nothing there
    // Argument errors print the usage text of the command that was called; the last row expects
    // the --trace-patient text instead.
    const QString usage = QStringLiteral("Aufruf: velmodental --trace-batch CHARGE");
    QTest::newRow("a batch: the invoice, not the quote") << QStringList{"--trace-batch", "L-9"} << 0 << QStringList{"L-9"} << "";
    QTest::newRow("of its material") << QStringList{"--trace-batch", "L-9", "--material", "M100"} << 0 << QStringList{"L-9"} << "";
    // M200 filters out the only L-9 positions, so the answer is exit 1 with the same message as an
    // unknown batch.
    QTest::newRow("of another material")
        << QStringList{"--trace-batch", "L-9", "--material", "M200"} << 1 << QStringList{}
        << "Die Charge \"L-9\" ist in keinem Beleg verzeichnet.";
    QTest::newRow("an unknown batch") << QStringList{"--trace-batch", "X-1"} << 1 << QStringList{}
                                      << "Die Charge \"X-1\" ist in keinem Beleg verzeichnet.";
    QTest::newRow("a patient's batches") << QStringList{"--trace-patient", "mustermann"} << 0
                                         << QStringList{"L-9", "\"Z;1\""} << "";
    QTest::newRow("a patient without batches") << QStringList{"--trace-patient", "Niemand"} << 1 << QStringList{}
                                               << "Für den Patienten \"Niemand\" ist keine Charge verzeichnet.";
    // Exit 2 marks bad arguments, while exit 1 means the search found nothing.
    QTest::newRow("no batch") << QStringList{"--trace-batch"} << 2 << QStringList{} << usage;
    QTest::newRow("an unknown option") << QStringList{"--trace-batch", "L-9", "--from", "01.01.2026"} << 2 << QStringList{} << usage;
    QTest::newRow("--pdf without a file") << QStringList{"--trace-batch", "L-9", "--pdf"} << 2 << QStringList{} << usage;
    QTest::newRow("a patient has no material option")
        << QStringList{"--trace-patient", "Erika", "--material", "M100"} << 2 << QStringList{}
        << "Aufruf: velmodental --trace-patient PATIENT";
}

void TestTraceBatchCommand::answersWithExitCodeAndOutput()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, batches);
    QFETCH(QString, error);
    const CommandResult result = runCommand(arguments);
    QCOMPARE(result.exitCode, exitCode);
    // An empty expected error means standard error must be completely empty.
    if (error.isEmpty())
        QVERIFY2(result.err.isEmpty(), qPrintable(result.err));
    else
        QVERIFY2(result.err.contains(error), qPrintable(result.err));
    if (batches.isEmpty()) {
        // When nothing is found, not even the header line is printed.
        QVERIFY(result.out.isEmpty());
        return;
    }
    // One header line plus one line per batch, in the expected order: for the patient, L-9 before
    // "Z;1".
    QCOMPARE(result.out.size(), batches.size() + 1);
    QVERIFY(result.out.first().startsWith("Charge;Material-Nr;Material;Menge;Beleg;"));
    for (int i = 0; i < batches.size(); ++i) {
        const QString &line = result.out.at(i + 1);
        // The appended separator makes the whole first field match, so "L-9" would not accept
        // "L-90".
        QVERIFY2(line.startsWith(batches.at(i) + QLatin1Char(';')), qPrintable(line));
        // The document number is followed by its type, so each row must come from the invoice.
        QVERIFY(line.contains(QStringLiteral(";%1;Rechnung;").arg(m_invoice)));
        QVERIFY(line.contains(";Erika Mustermann;"));
        QVERIFY(line.endsWith(";1;Dr. med. dent. Hans Beispiel"));
    }
}

void TestTraceBatchCommand::writesThePrintedList()
{
    const QString file = freshWorkFolder(QStringLiteral("tracebatch-pdf")) + QStringLiteral("/rueckruf.pdf");
    // A fresh folder keeps a file left from an earlier run from passing the checks.
    const CommandResult result = runCommand({"--trace-batch", "L-9", "--pdf", file});
    QCOMPARE(result.exitCode, 0);
    // With --pdf, standard output holds only the confirmation line and no CSV.
    QCOMPARE(result.out, QStringList{"PDF geschrieben: " + file});
    // The pages are joined so a search still finds text that runs across a page break.
    const QString text = pdfPages(file).join('\n');
    QVERIFY2(text.contains("Chargenrückverfolgung"), qPrintable(text));
    QVERIFY(text.contains("Charge: L-9"));
    QVERIFY(text.contains(m_invoice));
    QVERIFY(text.contains("Erika Mustermann"));
    QVERIFY(text.contains("Dr. med. dent. Hans Beispiel"));
    // The printed row shows document type, material number, material, batch and the quantity 2,00,
    // in the order the text extraction gives them.
    QVERIFY(text.contains("Rechnung M100 Goldlegierung Bio 75 L-9 2,00"));
}

QTEST_MAIN(TestTraceBatchCommand)
#include "tst_tracebatchcommand.moc"
