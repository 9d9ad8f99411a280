// The revenue lists of the report form: the period lists of customers and technicians, the annual list in
// landscape and the services statistics with its group pages and shading, read from the session's figures.
#include "books/revenuefixture.h"
#include "books/revenuestatistics.h"
#include "common/progress.h"
#include "common/runvalues.h"
#include "reports/tfrmqreps.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace velmo;
using namespace velmo::test::revenue;

namespace {

// The texts of a line: the texts after `name` on its page, `count` of them.
QStringList lineOf(const ReportDocument &document, const QString &name, int count)
{
    // Pages are searched in order and the first page holding the name wins; on that page indexOf
    // takes its first occurrence, and mid returns fewer than count texts when the page ends
    // sooner, so a name at index 4 with count 3 yields the texts at 5, 6 and 7.
    for (int page = 0; page < document.pageCount(); ++page) {
        const QStringList texts = document.texts(page);
        const qsizetype at = texts.indexOf(name);
        if (at >= 0)
            return texts.mid(at + 1, count);
    }
    // A name found on no page gives an empty list, so the comparison fails against the expected
    // line instead of reading past the texts.
    return {};
}

// Looks only at the first text item equal to nr and is true when the item painted just before it
// is a fill in the private shade; the i > 0 guard keeps a match at the start from reading before
// the list.
bool shaded(const ReportDocument &document, int page, const QString &nr)
{
    const QList<PaintItem> &items = document.pages.at(page).items;
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).kind == PaintItem::Text && items.at(i).text == nr)
            return i > 0 && items.at(i - 1).kind == PaintItem::Fill && items.at(i - 1).colour == kPrivateShade;
    return false;
}

}

// initTestCase builds the installation, its connection and the laboratory data once for all rows,
// while init runs before every test function to reset the run values and replace the report form
// over the same data.
class TestRevenueReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void periodListsOfCustomersAndTechnicians_data();
    void periodListsOfCustomersAndTechnicians();
    void annualListByTheMonthInTheNumber_data();
    void annualListByTheMonthInTheNumber();
    void serviceStatisticsGroupPagesAndShading_data();
    void serviceStatisticsGroupPagesAndShading();

private:
    // Arguments for 1 to 31 March with customers as subject and a default services request; the
    // tests change subject or services on this copy.
    RevenueReportArguments march() { return {kMarchFirst, kMarchLast, RevenueSubject::Customers, {}}; }

    test::TestInstallation m_installation;
    // Created once in initTestCase and shared by every report form and figure computation.
    std::unique_ptr<TdmAllData> m_data;
    // Replaced in init, so no test reuses the form of the one before.
    std::unique_ptr<TfrmQReps> m_reports;
    NoProgress m_progress;
};

void TestRevenueReports::initTestCase()
{
    // The installation must exist before connect, and the laboratory data is inserted only here,
    // once.
    m_installation = test::freshInstallation(QStringLiteral("revenue-reports"));
    m_data = m_installation.connect();
    insertLaboratory(*m_data);
}

void TestRevenueReports::init()
{
    // Resets the run values to a fixed date so each test function starts from the same state.
    run().reset(QDate(2011, 6, 15));
    m_reports = std::make_unique<TfrmQReps>(*m_data);
}

void TestRevenueReports::periodListsOfCustomersAndTechnicians_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("line");  // services, material, total
    QTest::addColumn<QStringList>("sums");
    // ÄHM billed services only and still has its total; customers without revenue print with 0.
    QTest::newRow("customers") << 24 << "Kundenumsatzübersicht von 01.03.2011 bis 31.03.2011" << "Dr. Ähm"
                               << QStringList{"80,00 €", "0,00 €", "80,00 €"}
                               << QStringList{"286,00 €", "50,00 €", "336,00 €"};
    QTest::newRow("technicians") << 26 << "Technikerumsatzübersicht von 01.03.2011 bis 31.03.2011" << "Öttinger"
                                 << QStringList{"115,00 €", "0,00 €", "115,00 €"}
                                 << QStringList{"315,00 €", "0,00 €", "315,00 €"};
}

void TestRevenueReports::periodListsOfCustomersAndTechnicians()
{
    QFETCH(int, kind);
    QFETCH(QString, heading);
    QFETCH(QString, name);
    QFETCH(QStringList, line);
    QFETCH(QStringList, sums);
    // The technicians row passes 26, which falls to the Technicians branch.
    const RevenueSubject subject = kind == 24 ? RevenueSubject::Customers : RevenueSubject::Technicians;
    // The figures for the same subject and March range are computed before the report is made,
    // since the report reads them from the data.
    RevenueFigures(*m_data).computePeriod(subject, {{}, {}, kMarchFirst, kMarchLast}, m_progress);
    const ReportDocument document = m_reports->makeReport(kind, ReportArguments::revenueReport(march()));
    QCOMPARE(document.title, revenueReportTitle(subject));
    QVERIFY(!document.landscape());
    // On failure the message shows every text of page 0 joined by " | ".
    const QStringList texts = document.texts(0);
    QVERIFY2(texts.contains(heading), qPrintable(texts.join(" | ")));
    QCOMPARE(lineOf(document, name, 3), line);
    QStringList printedSums;
    // Only items with the role "sum" on the last page count, in paint order; for customers 286 +
    // 50 = 336.
    for (const PaintItem &item : document.itemsWithRole(document.pageCount() - 1, QStringLiteral("sum")))
        printedSums << item.text;
    QCOMPARE(printedSums, sums);
}

void TestRevenueReports::annualListByTheMonthInTheNumber_data()
{
    QTest::addColumn<int>("subject");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("name");
    // Thirteen texts: twelve months, then the year total.
    QTest::addColumn<QStringList>("months");  // January to December and the total
    const QString zero = QStringLiteral("0,00 €");
    // R20110331001, created on 2 April, counts in March.
    QTest::newRow("customers") << int(RevenueSubject::Customers) << "Kundenumsätze 2011" << "Dr. Berg"
                               << QStringList{zero, zero, "35,00 €", "20,00 €", zero, zero, zero, zero, zero, zero, zero, zero,
                                              "55,00 €"};
    // The total 999 + 250 prints with a thousands dot as "1.249,00 €".
    QTest::newRow("technicians") << int(RevenueSubject::Technicians) << "Technikerumsätze 2011" << "Arndt"
                                 << QStringList{zero, "999,00 €", "250,00 €", zero, zero, zero, zero, zero, zero, zero, zero,
                                                zero, "1.249,00 €"};
}

void TestRevenueReports::annualListByTheMonthInTheNumber()
{
    QFETCH(int, subject);
    QFETCH(QString, heading);
    QFETCH(QString, name);
    QFETCH(QStringList, months);
    // The year is computed for all of 2011, while the report arguments below keep the March dates
    // from march() and change only the subject.
    RevenueFigures(*m_data).computeYear(RevenueSubject(subject), {{}, {}, QDate(2011, 1, 1), QDate(2011, 12, 31)},
                                           m_progress);
    RevenueReportArguments arguments = march();
    arguments.subject = RevenueSubject(subject);
    const ReportDocument document = m_reports->makeReport(19, ReportArguments::revenueReport(arguments));
    QVERIFY(document.landscape());
    // The title is the heading's first word, "Kundenumsätze 2011" giving "Kundenumsätze".
    QCOMPARE(document.title, heading.section(QLatin1Char(' '), 0, 0));
    QVERIFY(document.texts(0).contains(heading));
    // December's header being on page 0 shows all twelve month columns fit on the first landscape
    // page.
    QVERIFY(document.texts(0).contains(QStringLiteral("Dezember")));
    // For customers the months read 35 + 20 = 55 in the total column.
    QCOMPARE(lineOf(document, name, 13), months);
}

void TestRevenueReports::serviceStatisticsGroupPagesAndShading_data()
{
    QTest::addColumn<int>("selection");
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("separate");
    QTest::addColumn<bool>("highlight");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("groupNames");
    QTest::addColumn<bool>("veneerShaded");
    const int all = int(ServiceSelection::All), byServices = int(ServiceOrder::Services);
    // Separate groups with service order give two pages, the first group's name on page 0.
    QTest::newRow("by groups: a page per group under its name") << all << byServices << true << false << 2 << true << false;
    QTest::newRow("groups only when listed by services") << all << int(ServiceOrder::Revenue) << true << false << 1 << false
                                                         << false;
    QTest::newRow("private entries shaded") << all << int(ServiceOrder::Revenue) << false << true << 1 << false << true;
    // Highlighting with the private selection alone leaves 0020 unshaded.
    QTest::newRow("shading only when all services are listed")
        << int(ServiceSelection::Private) << int(ServiceOrder::Revenue) << false << true << 1 << false << false;
}

void TestRevenueReports::serviceStatisticsGroupPagesAndShading()
{
    QFETCH(int, selection);
    QFETCH(int, order);
    QFETCH(bool, separate);
    QFETCH(bool, highlight);
    QFETCH(int, pages);
    QFETCH(bool, groupNames);
    QFETCH(bool, veneerShaded);
    RevenueReportArguments arguments = march();
    ServiceRevenueRequest &request = arguments.services;
    request.selection = ServiceSelection(selection);
    request.from = kMarchFirst;
    request.to = kMarchLast;
    request.order = ServiceOrder(order);
    request.separateGroups = separate;
    request.highlightPrivate = highlight;
    // Report 32 is made without computing figures first, unlike the period and annual tests.
    const ReportDocument document = m_reports->makeReport(32, ReportArguments::revenueReport(arguments));
    QCOMPARE(document.pageCount(), pages);
    QVERIFY(document.texts(0).contains(QStringLiteral("Umsatzstatistik von 01.03.2011 bis 31.03.2011")));
    // Rows with groupNames false pass whenever the name is not on page 0, whether it is missing or
    // elsewhere.
    QCOMPARE(document.pageWithText(QStringLiteral("Kronen und Brücken")) == 0, groupNames);
    if (groupNames) {
        // The second group and its service 0030 move to page 1 only when groups are separated.
        QCOMPARE(document.pageWithText(QStringLiteral("Prothetik")), 1);
        QCOMPARE(document.pageWithText(QStringLiteral("0030")), 1);
    }
    // In every row, including the private selection, 0020 carries its name, count 5,00 and amount
    // 80,00 €.
    QCOMPARE(lineOf(document, QStringLiteral("0020"), 3), (QStringList{"Verblendung", "5,00", "80,00 €"}));
    QCOMPARE(shaded(document, 0, QStringLiteral("0020")), veneerShaded);
    // 0010 is checked as unshaded only when all services are listed.
    if (selection == int(ServiceSelection::All))
        QVERIFY(!shaded(document, 0, QStringLiteral("0010")));
    // pageWithText returns -1 here: 0040 appears on no page in any row.
    QCOMPARE(document.pageWithText(QStringLiteral("0040")), -1);
}

// The moc include that follows is needed because the Q_OBJECT class is declared in this source
// file.
QTEST_MAIN(TestRevenueReports)
#include "tst_revenuereports.moc"
