// The revenue windows as the user works them: the customer and technician charts with their totals, the
// removal of customers without revenue, a failing computation, "Als Bericht", the chart print of the page in
// front, and the choices of "Umsatzstatistik".
#include "books/revenuefixture.h"
#include "books/ui/revenuewindows.h"
#include "common/runvalues.h"
#include "support/databasefixture.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QLineEdit>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QDir>
#include <QtTest>

using namespace velmo;
using namespace velmo::test::revenue;

namespace {

// "label=value" of every bar of the set.
QStringList bars(QChartView *view, const QString &setName)
{
    // Only the first series is read, as a bar series, and the first horizontal axis gives the
    // category of each bar index; a chart without series yields an empty list.
    QStringList result;
    const QList<QAbstractSeries *> series = view->chart()->series();
    if (series.isEmpty())
        return result;
    auto *barSeries = qobject_cast<QBarSeries *>(series.first());
    const auto axes = view->chart()->axes(Qt::Horizontal);
    auto *categories = qobject_cast<QBarCategoryAxis *>(axes.value(0));
    for (QBarSet *set : barSeries->barSets())
        if (set->label() == setName)
            for (int i = 0; i < set->count(); ++i)
                result << categories->at(i) + QLatin1Char('=') + QString::number(set->at(i), 'f', 2);
    return result;
}

QStringList slices(QChartView *view)
{
    // Labels of the slices of every pie series in the chart, in slice order; series that are not
    // pies are skipped.
    QStringList result;
    for (QAbstractSeries *series : view->chart()->series())
        if (auto *pie = qobject_cast<QPieSeries *>(series))
            for (QPieSlice *slice : pie->slices())
                result << slice->label();
    return result;
}

// One call of the report callback, kept so a test can check which report kind was asked for and
// with which arguments.
struct RecordedReport {
    int kind;
    RevenueReportArguments arguments;
};

}

class TestRevenueWindows : public QObject, test::DatabaseFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup() { endCase(); }

    void customerChartsShowEveryCustomerWithItsTotal();
    void customersWithoutRevenueAreLeftOut();
    void aFailingComputationShowsNoFigures();
    void reportAndChartPrint();
    void technicianChartsAndTheirRowsGoWithTheWindow();
    void pageKeys_data();
    void pageKeys();
    void statisticsChoices_data();
    void statisticsChoices();

private:
    RevenueReportPrint recorder()
    {
        // Hands a window a callback that appends each report request to m_printed instead of
        // printing it.
        return [this](int kind, const RevenueReportArguments &arguments) { m_printed.append({kind, arguments}); };
    }
    QList<RecordedReport> m_printed;
};

void TestRevenueWindows::initTestCase()
{
    install(QStringLiteral("books-revenue-windows"));
    insertLaboratory(*m_data);
}

void TestRevenueWindows::init()
{
    // Both revenue tables are emptied before each test, so neither earlier figures nor leftover
    // session rows reach the checks.
    resetTables({"DELETE FROM KDUMSATZ", "DELETE FROM TKUMSATZDIAG"});
    // The windows preset the month of today.
    startCase({}, QDate(2011, 3, 15));
    // Cleared so each test counts only its own report requests.
    m_printed.clear();
}

void TestRevenueWindows::customerChartsShowEveryCustomerWithItsTotal()
{
    TfrmKundenumsaetze window(*m_data, recorder());
    QVERIFY(window.refresh());
    // After a refresh the window shows the € page, index 1, not the first tab.
    QCOMPARE(window.pages()->currentIndex(), 1);
    QCOMPARE(window.pages()->tabText(1), QStringLiteral("€"));
    auto *barsView = window.findChild<QChartView *>("dbcDMark");
    QCOMPARE(barsView->chart()->title(), QStringLiteral("Kundenumsätze in €"));
    // ÄHM billed services only: its total is there.
    QCOMPARE(bars(barsView, "Gesamt"), (QStringList{"ABEL=251.00", "BERG=5.00", "ZORN=0.00", "ÄHM=80.00"}));
    QCOMPARE(bars(barsView, "Leistung"), (QStringList{"ABEL=201.00", "BERG=5.00", "ZORN=0.00", "ÄHM=80.00"}));
    QCOMPARE(bars(barsView, "Material"), (QStringList{"ABEL=50.00", "BERG=0.00", "ZORN=0.00", "ÄHM=0.00"}));
    // The pie shares the total among those who have one.
    QCOMPARE(slices(window.findChild<QChartView *>("dbcProzent")),
             (QStringList{"ABEL 74,7 %", "BERG 1,5 %", "ÄHM 23,8 %"}));
    // 251 + 5 + 0 + 80 = 336,00 in all; the services are 201 + 5 + 80 = 286,00, and the material
    // is only ABEL's 50,00.
    QCOMPARE(window.displayTexts(), (QStringList{"Gesamt:     336,00 €", "Material:      50,00 €", "Leistung:     286,00 €"}));
    // Pictures to look at: VELMO_SCREENSHOTS=<folder>.
    if (const QString folder = qEnvironmentVariable("VELMO_SCREENSHOTS"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        window.resize(1000, 650);
        // Pages 1 and 2 are saved as pictures; none of the checks above depend on this block.
        for (int page : {1, 2}) {
            window.pages()->setCurrentIndex(page);
            QVERIFY(window.grab().save(QStringLiteral("%1/kundenumsaetze-%2.png").arg(folder).arg(page)));
        }
    }
}

void TestRevenueWindows::customersWithoutRevenueAreLeftOut()
{
    TfrmKundenumsaetze window(*m_data, recorder());
    // Hiding customers without revenue drops ZORN, and starting at "B" drops ABEL, leaving 5,00 +
    // 80,00 = 85,00.
    window.findChild<QCheckBox *>("cbKundenOhneUmsatz")->setChecked(true);
    window.findChild<QLineEdit *>("KundeVon")->setText("B");
    window.findChild<QPushButton *>("btnAktualisieren")->click();
    QCOMPARE(bars(window.findChild<QChartView *>("dbcDMark"), "Gesamt"), (QStringList{"BERG=5.00", "ÄHM=80.00"}));
    QCOMPARE(window.displayTexts().value(0), QStringLiteral("Gesamt:      85,00 €"));
}

void TestRevenueWindows::aFailingComputationShowsNoFigures()
{
    TfrmKundenumsaetze window(*m_data, recorder());
    QVERIFY(window.refresh());
    // The trigger makes inserting the ZORN row into KDUMSATZ fail, so the second refresh breaks
    // off part way; the commit puts the exception and the trigger in place before it runs.
    db().execute("CREATE EXCEPTION E_REVENUE_WINDOW 'refused'");
    db().execute("CREATE TRIGGER KDUMSATZ_REVENUE_WINDOW FOR KDUMSATZ BEFORE INSERT AS BEGIN "
                 "IF (NEW.KUNDENKRZ = 'ZORN') THEN EXCEPTION E_REVENUE_WINDOW; END");
    m_data->CommitChanges();
    const bool refreshed = window.refresh();
    // The trigger and the exception are dropped before any check, because a failing check returns
    // from the test and would leave them in the database for the later tests.
    db().execute("DROP TRIGGER KDUMSATZ_REVENUE_WINDOW");
    db().execute("DROP EXCEPTION E_REVENUE_WINDOW");
    m_data->CommitChanges();
    QVERIFY(!refreshed);
    // A failed refresh shows exactly one error and keeps neither bars, slices nor totals from the
    // first, successful refresh.
    QCOMPARE(prompts().shown().size(), 1);
    QCOMPARE(prompts().shown().first().kind, MessageKind::Error);
    QVERIFY(bars(window.findChild<QChartView *>("dbcDMark"), "Gesamt").isEmpty());
    QVERIFY(slices(window.findChild<QChartView *>("dbcProzent")).isEmpty());
    QVERIFY(window.displayTexts().isEmpty());
}

void TestRevenueWindows::reportAndChartPrint()
{
    TfrmKundenumsaetze window(*m_data, recorder());
    QStringList printedCharts;
    // The chart print callback records which chart view btnDrucken hands over.
    window.setChartPrint([&](QChartView *chart) { printedCharts << chart->objectName(); });
    window.refresh();
    // Drucken prints the chart of the page in front: dbcDMark on page 1, and dbcProzent once page
    // 2 is current.
    window.findChild<QPushButton *>("btnDrucken")->click();
    window.pages()->setCurrentIndex(2);
    window.findChild<QPushButton *>("btnDrucken")->click();
    QCOMPARE(printedCharts, (QStringList{"dbcDMark", "dbcProzent"}));

    // Als Bericht goes to the report callback, as kind 24 for the preset month, and not to the
    // chart print.
    window.findChild<QPushButton *>("btnAlsBericht")->click();
    QCOMPARE(m_printed.size(), 1);
    QCOMPARE(m_printed.first().kind, 24);
    QCOMPARE(m_printed.first().arguments.from, kMarchFirst);
    QCOMPARE(m_printed.first().arguments.to, kMarchLast);
}

void TestRevenueWindows::technicianChartsAndTheirRowsGoWithTheWindow()
{
    {
        // The window lives in this block, so its rows in TKUMSATZDIAG can be counted again after
        // it is destroyed at the closing brace.
        TfrmTechnikerumsaetze window(*m_data);
        QVERIFY(window.refresh());
        QVERIFY(!window.findChild<QPushButton *>("btnAlsBericht"));
        auto *barsView = window.findChild<QChartView *>("dbcDMark");
        QCOMPARE(barsView->chart()->title(), QStringLiteral("Technikerumsätze in €"));
        // 150,00 + 0,00 + 85,00 = 235,00; ANNA's -100,00 in complaints are shown as a set of their
        // own.
        QCOMPARE(bars(barsView, "Gesamt"), (QStringList{"ANNA=150.00", "ZENO=0.00", "ÖTZI=85.00"}));
        QCOMPARE(bars(barsView, "Reklamation"), (QStringList{"ANNA=-100.00", "ZENO=0.00", "ÖTZI=0.00"}));
        QCOMPARE(bars(barsView, "Kulanz"), (QStringList{"ANNA=40.00", "ZENO=0.00", "ÖTZI=0.00"}));
        QCOMPARE(window.displayTexts(), (QStringList{"Gesamt: 235,00 €", "Reklamation: -100,00 €", "Kulanz: 40,00 €"}));
        // While the window is open it keeps one TKUMSATZDIAG row per technician under the session
        // GUID, three here; once it is gone, none remain.
        QCOMPARE(count("SELECT COUNT(*) FROM TKUMSATZDIAG WHERE GUID = ?", {m_data->sessionGuid()}), 3);
        window.findChild<QPushButton *>("btnSchliessen")->click();
    }
    QCOMPARE(count("SELECT COUNT(*) FROM TKUMSATZDIAG WHERE GUID = ?", {m_data->sessionGuid()}), 0);
}

void TestRevenueWindows::pageKeys_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<int>("page");
    // PageDown and PageUp move one tab and stop at the ends; with Ctrl they jump to the first or
    // the last of the three pages.
    QTest::newRow("Page Down") << 0 << int(Qt::Key_PageDown) << false << 1;
    QTest::newRow("Page Down on the last page") << 2 << int(Qt::Key_PageDown) << false << 2;
    QTest::newRow("Page Up") << 2 << int(Qt::Key_PageUp) << false << 1;
    QTest::newRow("Ctrl+Page Down: the last page") << 0 << int(Qt::Key_PageDown) << true << 2;
    QTest::newRow("Ctrl+Page Up: the first page") << 2 << int(Qt::Key_PageUp) << true << 0;
}

void TestRevenueWindows::pageKeys()
{
    QFETCH(int, start);
    QFETCH(int, key);
    QFETCH(bool, ctrl);
    QFETCH(int, page);
    TfrmTechnikerumsaetze window(*m_data);
    window.pages()->setCurrentIndex(start);
    QTest::keyClick(&window, Qt::Key(key), ctrl ? Qt::ControlModifier : Qt::NoModifier);
    QCOMPARE(window.pages()->currentIndex(), page);
}

void TestRevenueWindows::statisticsChoices_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("order");
    QTest::addColumn<bool>("groupsEnabled");
    QTest::addColumn<bool>("highlightEnabled");
    QTest::addColumn<bool>("breaksByGroup");
    QTest::addColumn<bool>("shadesPrivate");
    // Both check boxes are ticked; whether they count depends on the choices.
    QTest::newRow("all, by revenue") << "Alle Leistungen" << "Umsatz" << false << true << false << true;
    QTest::newRow("all, by services") << "Alle Leistungen" << "Leistungen" << true << true << true << true;
    QTest::newRow("private, by services") << "Privatleistungen" << "Leistungen" << true << false << true << false;
    QTest::newRow("statutory, by quantity") << "Kassenleistungen" << "Menge" << false << false << false << false;
}

void TestRevenueWindows::statisticsChoices()
{
    QFETCH(QString, selection);
    QFETCH(QString, order);
    QFETCH(bool, groupsEnabled);
    QFETCH(bool, highlightEnabled);
    QFETCH(bool, breaksByGroup);
    QFETCH(bool, shadesPrivate);
    // The statistics window takes no data module, only the report callback.
    TfrmUmsatzstatistik window(recorder());
    QCOMPARE(window.findChild<QLineEdit *>("edtBEBVon")->text(), QString());
    window.findChild<QCheckBox *>("cbGruppen")->setChecked(true);
    window.findChild<QCheckBox *>("cbPrivatHervorheben")->setChecked(true);
    // Radio buttons are chosen by their visible text, one for the selection and one for the order.
    for (QRadioButton *radio : window.findChildren<QRadioButton *>())
        if (radio->text() == selection || radio->text() == order)
            radio->click();
    QCOMPARE(window.findChild<QCheckBox *>("cbGruppen")->isEnabled(), groupsEnabled);
    QCOMPARE(window.findChild<QCheckBox *>("cbPrivatHervorheben")->isEnabled(), highlightEnabled);
    window.findChild<QLineEdit *>("edtBEBVon")->setText("0010");
    window.findChild<QPushButton *>("btnAusfuehren")->click();
    // Ausführen hands one request of kind 32 to the callback, carrying the BEB start and the
    // preset March range.
    QCOMPARE(m_printed.size(), 1);
    QCOMPARE(m_printed.first().kind, 32);
    const ServiceRevenueRequest &request = m_printed.first().arguments.services;
    QCOMPARE(request.bebFrom, QStringLiteral("0010"));
    QCOMPARE(request.from, kMarchFirst);
    QCOMPARE(request.to, kMarchLast);
    QCOMPARE(m_printed.first().arguments.from, kMarchFirst);
    QCOMPARE(request.breaksByGroup(), breaksByGroup);
    QCOMPARE(request.shadesPrivate(), shadesPrivate);
}

QTEST_MAIN(TestRevenueWindows)
#include "tst_revenuewindows.moc"
