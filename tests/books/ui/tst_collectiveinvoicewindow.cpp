// The collective invoice window: choosing customers, viewing and printing, and when the invoices get marked.
#include "books/ui/collectiveinvoicewindow.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "support/databasefixture.h"
#include "support/fixtures.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace velmo;

class TestCollectiveInvoiceWindow : public QObject, test::DatabaseFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup() { endCase(); }

    void theMonthsCustomersAreOfferedAndMoved();
    void printingMarksOnlyWhenThePrintHappened_data();
    void printingMarksOnlyWhenThePrintHappened();
    void aPeriodEndingBeforeItStartsIsRefused();

private:
    // Counts invoices that carry a date in SRGEDRUCKTAMUM, the mark set after a collective print.
    int marked() { return count("SELECT COUNT(*) FROM RECHNUNG WHERE SRGEDRUCKTAMUM IS NOT NULL"); }
    // Records the statements asked for and answers whether they were printed.
    struct RecordedPrints
    {
        bool printed = true;
        QList<std::pair<CollectiveRun, bool>> runs;
        CollectiveStatementPrint function()
        {
            return [this](const CollectiveRun &run, bool preview) {
                runs.append({run, preview});
                return printed;
            };
        }
    };
};

void TestCollectiveInvoiceWindow::initTestCase()
{
    install(QStringLiteral("books-collective-window"));
    test::insertCustomer(db(), {1, QStringLiteral("ABEL"), QStringLiteral("Dr. Abel"), {}, {}, {}, {}, QStringLiteral("Köln")});
    test::insertCustomer(db(), {2, QStringLiteral("BERG"), QStringLiteral("Dr. Berg")});
    test::insertCustomer(db(), {3, QStringLiteral("CARL"), QStringLiteral("Dr. Carl")});
    // Customers are added once per run; init deletes only invoices.
    m_data->CommitChanges();
}

// The case day is 15 March 2011. Customers 1 and 2 get March invoices and customer 3 only one in
// February, so the March period offers two customers.
void TestCollectiveInvoiceWindow::init()
{
    resetTables({"DELETE FROM RECHNUNG"});
    startCase({QStringLiteral("RECHNUNGEN")}, QDate(2011, 3, 15));
    for (int customer : {1, 2})
        test::insertDocument(*m_data, QStringLiteral("RECHNUNG"), QDate(2011, 3, 2), customer);
    test::insertDocument(*m_data, QStringLiteral("RECHNUNG"), QDate(2011, 2, 2), 3);
    m_data->CommitChanges();
}

void TestCollectiveInvoiceWindow::theMonthsCustomersAreOfferedAndMoved()
{
    RecordedPrints prints;
    TfrmSammelrechnung window(*m_data, prints.function());
    // The period defaults to the month of the case day.
    QCOMPARE(window.findChild<QDateEdit *>("DatumVon")->date(), QDate(2011, 3, 1));
    QCOMPARE(window.findChild<QDateEdit *>("DatumBis")->date(), QDate(2011, 3, 31));
    QTreeWidget *available = window.available();
    QCOMPARE(available->topLevelItemCount(), 2);
    // The columns are number, short name, name and city.
    QCOMPARE((QStringList{available->topLevelItem(0)->text(0), available->topLevelItem(0)->text(1),
                          available->topLevelItem(0)->text(2), available->topLevelItem(0)->text(3)}),
             (QStringList{"1", "ABEL", "Dr. Abel", "Köln"}));

    window.print();  // nothing chosen yet
    QCOMPARE(prompts().texts(), QStringList{"Sie haben keine Kunden ausgewählt."});
    QVERIFY(prints.runs.isEmpty());

    // Moves BERG first; btnAlleRechts then adds ABEL after it, giving the order 2, 1 checked
    // below.
    available->topLevelItem(1)->setSelected(true);
    window.findChild<QPushButton *>("btnRechts")->click();
    QCOMPARE(available->topLevelItemCount(), 1);
    QCOMPARE(window.chosen()->topLevelItem(0)->text(1), QStringLiteral("BERG"));
    window.findChild<QPushButton *>("btnAlleRechts")->click();
    QCOMPARE(available->topLevelItemCount(), 0);
    window.print();
    QCOMPARE(prints.runs.size(), 1);
    QCOMPARE(prints.runs.first().first.customers, (QList<int>{2, 1}));  // in the chosen order
    QCOMPARE(prints.runs.first().first.period.to, QDate(2011, 3, 31));
    // print() passes false for preview.
    QVERIFY(!prints.runs.first().second);
    window.findChild<QPushButton *>("btnAlleLinks")->click();
    QCOMPARE(window.chosen()->topLevelItemCount(), 0);
}

// Printing marks both March invoices only when the print function reports a print, and asks
// nothing. Viewing asks the question and marks on Yes only.
void TestCollectiveInvoiceWindow::printingMarksOnlyWhenThePrintHappened_data()
{
    QTest::addColumn<bool>("preview");
    QTest::addColumn<bool>("printed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("marked");
    QTest::addColumn<QStringList>("asked");
    const QStringList question{"Sollen die Rechnungen als \"in einer Sammelrechnung gedruckt\" markiert werden?"};
    QTest::newRow("printed") << false << true << int(Answer::Yes) << 2 << QStringList();
    QTest::newRow("print cancelled") << false << false << int(Answer::Yes) << 0 << QStringList();
    QTest::newRow("viewed, Ja") << true << false << int(Answer::Yes) << 2 << question;
    QTest::newRow("viewed, Nein") << true << false << int(Answer::No) << 0 << question;
}

void TestCollectiveInvoiceWindow::printingMarksOnlyWhenThePrintHappened()
{
    QFETCH(bool, preview);
    QFETCH(bool, printed);
    QFETCH(int, answer);
    QFETCH(int, marked);
    QFETCH(QStringList, asked);
    RecordedPrints prints;
    prints.printed = printed;
    // The answer is queued before the window exists, so it serves the question asked after
    // viewing.
    prompts().answerNext(Answer(answer));
    TfrmSammelrechnung window(*m_data, prints.function());
    window.findChild<QPushButton *>("btnAlleRechts")->click();
    preview ? window.view() : window.print();
    QCOMPARE(prints.runs.size(), 1);
    QCOMPARE(prints.runs.first().second, preview);
    QCOMPARE(prompts().texts(), asked);
    QCOMPARE(marked, this->marked());
}

void TestCollectiveInvoiceWindow::aPeriodEndingBeforeItStartsIsRefused()
{
    RecordedPrints prints;
    TfrmSammelrechnung window(*m_data, prints.function());
    // 1 February lies before the default start of 1 March.
    window.findChild<QDateEdit *>("DatumBis")->setDate(QDate(2011, 2, 1));
    window.findChild<QPushButton *>("btnAktualisieren")->click();
    QCOMPARE(prompts().texts(), QStringList{"Bis-Datum ist kleiner als Von-Datum."});
    QCOMPARE(window.available()->topLevelItemCount(), 2);  // the lists stay as they were
}

QTEST_MAIN(TestCollectiveInvoiceWindow)
#include "tst_collectiveinvoicewindow.moc"
