// Revenue statistics of customers, technicians and catalogue entries: what each computation sums, the
// short-name and day bounds, the work tables of the session, and a failing computation.
#include "books/revenueservices.h"
#include "books/revenuestatistics.h"
#include "books/revenuefixture.h"
#include "common/progress.h"
#include "support/databasefixture.h"

#include <QtTest>

// Lets RevenueRange serve as a QTest column and be read back with QFETCH.
Q_DECLARE_METATYPE(velmo::RevenueRange)

using namespace velmo;
using namespace velmo::test::revenue;

namespace {

// No short-name bounds, with the fixture's first and last day of March; the rows below fill the
// fields in the order short name from, short name to, day from, day to.
const RevenueRange kMarch{{}, {}, kMarchFirst, kMarchLast};

QString amount(double value)
{
    // Two decimals in 'f' format give text such as 251.00 whatever the locale, so the expected
    // strings compare exactly.
    return QString::number(value, 'f', 2);
}

QStringList describe(const QList<PeriodRevenue> &rows)
{
    QStringList result;
    for (const PeriodRevenue &r : rows)
        result << QStringLiteral("%1 %2/%3/%4").arg(r.krz, amount(r.services), amount(r.material), amount(r.total));
    // QString order compares UTF-16 code units, so Ä (U+00C4) and Ö sort after Z. That is why the
    // umlaut names close the expected lists, and why the comparison does not depend on the order
    // in which rows come back.
    result.sort();
    return result;
}

// Same text as above for technician rows, but with total, complaints and goodwill, and also
// sorted.
QStringList describe(const QList<TechnicianRevenue> &rows)
{
    QStringList result;
    for (const TechnicianRevenue &r : rows)
        result << QStringLiteral("%1 %2/%3/%4").arg(r.krz, amount(r.total), amount(r.complaints), amount(r.goodwill));
    result.sort();
    return result;
}

// "name month=amount …" with the months that have revenue.
QStringList describe(const QList<YearRevenueLine> &lines)
{
    // Not sorted, unlike the two above, because the test checks the order that yearLines returns.
    QStringList result;
    for (const YearRevenueLine &l : lines) {
        QString text = l.name;
        // months[0] is January, so index 2 prints as 3=…. Months without revenue are left out, and
        // a line with none is the bare name.
        for (int m = 0; m < 12; ++m)
            if (l.months[m] != 0)
                text += QStringLiteral(" %1=%2").arg(m + 1).arg(amount(l.months[m]));
        result << text;
    }
    return result;
}

QStringList numbers(const QList<ServiceRevenueLine> &lines)
{
    // Only the numbers, in the order returned, so each ordering row checks the whole sequence.
    QStringList result;
    for (const ServiceRevenueLine &l : lines)
        result << l.nr;
    return result;
}

}

// Each test reads figures from a RevenueFigures other than the one that computed them, because
// statistics() makes a new one on every call. The computations must therefore leave their results
// outside the object, in the session's work tables.
class TestRevenueStatistics : public QObject, test::DatabaseFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup() { endCase(); }

    void customerRevenueOfAPeriod_data();
    void customerRevenueOfAPeriod();
    void customersWithoutRevenueCanBeRemoved();
    void technicianRevenueByTheDayInTheInvoiceNumber_data();
    void technicianRevenueByTheDayInTheInvoiceNumber();
    void annualRevenueByTheMonthInTheInvoiceNumber_data();
    void annualRevenueByTheMonthInTheInvoiceNumber();
    void technicianChartSeparatesComplaintsAndGoodwill_data();
    void technicianChartSeparatesComplaintsAndGoodwill();
    void otherSessionsKeepTheirRows();
    void serviceRevenueChoosesAndOrders_data();
    void serviceRevenueChoosesAndOrders();
    void aFailingComputationKeepsTheFiguresBeforeIt();

private:
    RevenueFigures statistics() { return RevenueFigures(*m_data); }
    // Handed to every computation, each of which takes a progress object.
    NoProgress m_progress;
};

void TestRevenueStatistics::initTestCase()
{
    // Installs the database once and adds the laboratory data that all test functions read.
    install(QStringLiteral("books-revenue"));
    insertLaboratory(*m_data);
}

void TestRevenueStatistics::init()
{
    // Empties the four work tables before every test function and data row, so figures left by one
    // case cannot show in the next; startCase also fixes today, whose year the row without days
    // relies on.
    resetTables({"DELETE FROM KDUMSATZ", "DELETE FROM KDUMSATZRPT", "DELETE FROM TKUMSATZRPT", "DELETE FROM TKUMSATZDIAG"});
    startCase({}, QDate(2011, 6, 15));
}

void TestRevenueStatistics::customerRevenueOfAPeriod_data()
{
    QTest::addColumn<RevenueRange>("range");
    QTest::addColumn<QStringList>("expected");  // short name services/material/total
    // Customers without revenue in the range still get a row of zeros.
    QTest::newRow("March, every customer, those without revenue with 0")
        << kMarch << QStringList{"ABEL 201.00/50.00/251.00", "BERG 5.00/0.00/5.00", "ZORN 0.00/0.00/0.00", "ÄHM 80.00/0.00/80.00"};
    // Here an invoice counts on its day of creation, so the invoice numbered in March but created
    // in April brings 30.00/20.00 into April.
    QTest::newRow("April: by the day of creation, not by the number")
        << RevenueRange{{}, {}, QDate(2011, 4, 1), QDate(2011, 4, 30)}
        << QStringList{"ABEL 0.00/0.00/0.00", "BERG 30.00/20.00/50.00", "ZORN 0.00/0.00/0.00", "ÄHM 0.00/0.00/0.00"};
    // Both the first and the last day of the range are counted.
    QTest::newRow("first and last day count")
        << RevenueRange{"ABEL", "ABEL", QDate(2011, 2, 28), QDate(2011, 3, 10)} << QStringList{"ABEL 1199.00/50.00/1249.00"};
    // "A" as the lower bound sorts before ABEL, so ABEL is in, and BERG as the upper bound is
    // included.
    QTest::newRow("both short names") << RevenueRange{"A", "BERG", kMarchFirst, kMarchLast}
                                      << QStringList{"ABEL 201.00/50.00/251.00", "BERG 5.00/0.00/5.00"};
    // With only a lower bound, every short name from B on is kept, ÄHM included.
    QTest::newRow("only a first short name keeps names with umlauts")
        << RevenueRange{"B", {}, kMarchFirst, kMarchLast}
        << QStringList{"BERG 5.00/0.00/5.00", "ZORN 0.00/0.00/0.00", "ÄHM 80.00/0.00/80.00"};
    // With only an upper bound, names up to and including ABEL are kept.
    QTest::newRow("only a last short name") << RevenueRange{{}, "ABEL", kMarchFirst, kMarchLast}
                                            << QStringList{"ABEL 201.00/50.00/251.00"};
    // Without days the whole year of today counts: 5.00/0.00 from March plus 30.00/20.00 from
    // April gives 35.00/20.00/55.00.
    QTest::newRow("no days: the whole year of today")
        << RevenueRange{"BERG", "BERG", {}, {}} << QStringList{"BERG 35.00/20.00/55.00"};
}

void TestRevenueStatistics::customerRevenueOfAPeriod()
{
    QFETCH(RevenueRange, range);
    QFETCH(QStringList, expected);
    statistics().computePeriod(RevenueSubject::Customers, range, m_progress);
    QCOMPARE(describe(statistics().periodRevenue()), expected);
}

void TestRevenueStatistics::customersWithoutRevenueCanBeRemoved()
{
    statistics().computePeriod(RevenueSubject::Customers, kMarch, m_progress);
    QCOMPARE(statistics().removeWithoutRevenue(), 1);
    QCOMPARE(describe(statistics().periodRevenue()),
             (QStringList{"ABEL 201.00/50.00/251.00", "BERG 5.00/0.00/5.00", "ÄHM 80.00/0.00/80.00"}));
    const RevenueSums sums = statistics().periodSums();
    QCOMPARE(amount(sums.first), QStringLiteral("286.00"));
    QCOMPARE(amount(sums.second), QStringLiteral("50.00"));
    QCOMPARE(amount(sums.third), QStringLiteral("336.00"));
    // The printed list: the customers' names, services-only ÄHM with its total.
    QStringList lines;
    for (const PeriodRevenueLine &l : statistics().periodLines(RevenueSubject::Customers))
        lines << l.name + QLatin1Char(' ') + amount(l.total);
    QCOMPARE(lines, (QStringList{"Dr. Abel 251.00", "Dr. Berg 5.00", "Dr. Ähm 80.00"}));
}

void TestRevenueStatistics::technicianRevenueByTheDayInTheInvoiceNumber_data()
{
    QTest::addColumn<RevenueRange>("range");
    QTest::addColumn<QStringList>("expected");
    // Ötzi's Krone of R20110331001 counts in March (its number), the four-digit counter too.
    QTest::newRow("March") << kMarch
                           << QStringList{"ANNA 200.00/0.00/200.00", "ZENO 0.00/0.00/0.00", "ÖTZI 115.00/0.00/115.00"};
    // On the last day of March alone, only the positions whose invoice number carries that day
    // count: 35.00 of the 115.00.
    QTest::newRow("last day of March alone")
        << RevenueRange{{}, {}, kMarchLast, kMarchLast}
        << QStringList{"ANNA 0.00/0.00/0.00", "ZENO 0.00/0.00/0.00", "ÖTZI 35.00/0.00/35.00"};
    // February with a lower bound of Ö lists the technician, but with no revenue.
    QTest::newRow("February, from Ö") << RevenueRange{"Ö", {}, QDate(2011, 2, 1), QDate(2011, 2, 28)}
                                      << QStringList{"ÖTZI 0.00/0.00/0.00"};
}

void TestRevenueStatistics::technicianRevenueByTheDayInTheInvoiceNumber()
{
    QFETCH(RevenueRange, range);
    QFETCH(QStringList, expected);
    statistics().computePeriod(RevenueSubject::Technicians, range, m_progress);
    QCOMPARE(describe(statistics().periodRevenue()), expected);
}

void TestRevenueStatistics::annualRevenueByTheMonthInTheInvoiceNumber_data()
{
    QTest::addColumn<int>("subject");
    // Only the year of the range's first day decides, so a range beginning in July still shows
    // February to April.
    QTest::addColumn<RevenueRange>("range");
    QTest::addColumn<QStringList>("expected");  // ordered by name
    // BERG's R20110331001, created in April, counts for March.
    QTest::newRow("customers") << int(RevenueSubject::Customers) << RevenueRange{{}, {}, QDate(2011, 7, 1), {}}
                               << QStringList{"Dr. Abel 2=999.00 3=251.00", "Dr. Berg 3=35.00 4=20.00", "Dr. Zorn",
                                              "Dr. Ähm 3=80.00"};
    // In another year the customer is listed with no months at all.
    QTest::newRow("customers, another year") << int(RevenueSubject::Customers) << RevenueRange{"B", "C", QDate(2010, 1, 1), {}}
                                             << QStringList{"Dr. Berg"};
    QTest::newRow("technicians: every position") << int(RevenueSubject::Technicians) << RevenueRange{{}, {}, kMarchFirst, {}}
                                                 << QStringList{"Arndt 2=999.00 3=250.00", "Zeller", "Öttinger 3=115.00"};
    // '~' sorts after the capital letters, so Ö~ as the upper bound keeps ÖTZI.
    QTest::newRow("technicians of the short-name range")
        << int(RevenueSubject::Technicians) << RevenueRange{"Ö", "Ö~", kMarchFirst, {}} << QStringList{"Öttinger 3=115.00"};
}

void TestRevenueStatistics::annualRevenueByTheMonthInTheInvoiceNumber()
{
    QFETCH(int, subject);
    QFETCH(RevenueRange, range);
    QFETCH(QStringList, expected);
    // The int column is cast back to RevenueSubject for both the computation and yearLines.
    statistics().computeYear(RevenueSubject(subject), range, m_progress);
    QCOMPARE(describe(statistics().yearLines(RevenueSubject(subject))), expected);
}

void TestRevenueStatistics::technicianChartSeparatesComplaintsAndGoodwill_data()
{
    QTest::addColumn<RevenueRange>("range");
    QTest::addColumn<QStringList>("expected");  // total/complaints/goodwill
    // The sums are total/complaints/goodwill added over the rows; for March the total is 150.00 +
    // 0.00 + 85.00 = 235.00.
    QTest::addColumn<QString>("sums");
    // A complained Krone of 100 counts -100 in the complaints and nothing in the total; goodwill without complaints.
    QTest::newRow("March") << kMarch
                           << QStringList{"ANNA 150.00/-100.00/40.00", "ZENO 0.00/0.00/0.00", "ÖTZI 85.00/0.00/0.00"}
                           << QStringLiteral("235.00/-100.00/40.00");
    // The short names A to N keep only ANNA, so the sums equal its row.
    QTest::newRow("short names A to N") << RevenueRange{"A", "N", kMarchFirst, kMarchLast}
                                        << QStringList{"ANNA 150.00/-100.00/40.00"} << QStringLiteral("150.00/-100.00/40.00");
}

void TestRevenueStatistics::technicianChartSeparatesComplaintsAndGoodwill()
{
    QFETCH(RevenueRange, range);
    QFETCH(QStringList, expected);
    QFETCH(QString, sums);
    statistics().computeTechnicianChart(range, m_progress);
    QCOMPARE(describe(statistics().technicianRevenue()), expected);
    const RevenueSums s = statistics().technicianSums();
    QCOMPARE(QStringLiteral("%1/%2/%3").arg(amount(s.first), amount(s.second), amount(s.third)), sums);
    // Clearing the chart empties this session's chart rows, as the empty list then shows.
    statistics().clearTechnicianChart();
    QCOMPARE(statistics().technicianRevenue().size(), 0);
}

void TestRevenueStatistics::otherSessionsKeepTheirRows()
{
    // A GUID other than this session's stands for another session's rows in all four work tables.
    const qint64 other = m_data->sessionGuid() + 1000;
    db().execute("INSERT INTO KDUMSATZ (GUID, KUNDENNR, UMSATZLEISTUNG, UMSATZMATERIAL) VALUES (?, 1, 0, 0)", {other});
    db().execute("INSERT INTO KDUMSATZRPT (GUID, KUNDENNR) VALUES (?, 1)", {other});
    db().execute("INSERT INTO TKUMSATZRPT (GUID, TECHNIKERNR) VALUES (?, 1)", {other});
    db().execute("INSERT INTO TKUMSATZDIAG (GUID, TECHNIKERNR) VALUES (?, 1)", {other});
    m_data->CommitChanges();
    statistics().computePeriod(RevenueSubject::Customers, kMarch, m_progress);
    statistics().removeWithoutRevenue();
    statistics().computeYear(RevenueSubject::Customers, kMarch, m_progress);
    statistics().computeYear(RevenueSubject::Technicians, kMarch, m_progress);
    statistics().computeTechnicianChart(kMarch, m_progress);
    statistics().clearTechnicianChart();
    // No computation, removal or clearing touched any foreign row.
    for (const char *table : {"KDUMSATZ", "KDUMSATZRPT", "TKUMSATZRPT", "TKUMSATZDIAG"})
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE GUID = ?").arg(QLatin1String(table)), {other}), 1);
    // Three rows: the four March customers less the one the removal took; the foreign customer row
    // is neither listed nor removed.
    QCOMPARE(statistics().periodRevenue().size(), 3);
}

void TestRevenueStatistics::serviceRevenueChoosesAndOrders_data()
{
    QTest::addColumn<int>("selection");
    QTest::addColumn<QString>("bebFrom");
    QTest::addColumn<QString>("bebTo");
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QStringList>("expected");
    const int all = int(ServiceSelection::All), revenue = int(ServiceOrder::Revenue);
    // March: 0010 205 (3 pieces), 0020 80 (5), 0030 1 (1); 0040 earned nothing, the alloy is material.
    QTest::newRow("by revenue, descending") << all << "" << "" << revenue << false << QStringList{"0010", "0020", "0030"};
    QTest::newRow("by revenue, ascending") << all << "" << "" << revenue << true << QStringList{"0030", "0020", "0010"};
    // Quantities of 5, 3 and 1 put 0020 first.
    QTest::newRow("by quantity, most sold first")
        << all << "" << "" << int(ServiceOrder::Quantity) << false << QStringList{"0020", "0010", "0030"};
    QTest::newRow("by group and number, descending inside the group")
        << all << "" << "" << int(ServiceOrder::Services) << false << QStringList{"0020", "0010", "0030"};
    QTest::newRow("by group and number, ascending")
        << all << "" << "" << int(ServiceOrder::Services) << true << QStringList{"0010", "0020", "0030"};
    // The statutory and private selections split the three numbers into 0010 and 0030 against
    // 0020.
    QTest::newRow("statutory services") << int(ServiceSelection::Statutory) << "" << "" << revenue << false
                                        << QStringList{"0010", "0030"};
    QTest::newRow("private services") << int(ServiceSelection::Private) << "" << "" << revenue << false
                                      << QStringList{"0020"};
    // Number bounds are inclusive ranges: 0015 to 0035 keeps 0020 and 0030, and a missing bound
    // leaves that side open.
    QTest::newRow("numbers from and to") << all << "0015" << "0035" << revenue << false << QStringList{"0020", "0030"};
    QTest::newRow("numbers from") << all << "0025" << "" << revenue << false << QStringList{"0030"};
    QTest::newRow("numbers to") << all << "" << "0015" << revenue << false << QStringList{"0010"};
}

void TestRevenueStatistics::serviceRevenueChoosesAndOrders()
{
    QFETCH(int, selection);
    QFETCH(QString, bebFrom);
    QFETCH(QString, bebTo);
    QFETCH(int, order);
    QFETCH(bool, ascending);
    QFETCH(QStringList, expected);
    ServiceRevenueRequest request;
    request.selection = ServiceSelection(selection);
    request.bebFrom = bebFrom;
    request.bebTo = bebTo;
    request.from = kMarchFirst;
    request.to = kMarchLast;
    request.order = ServiceOrder(order);
    request.ascending = ascending;
    // serviceRevenue reads the database directly, not through RevenueFigures and its work tables.
    const QList<ServiceRevenueLine> lines = serviceRevenue(db(), request);
    QCOMPARE(numbers(lines), expected);
    // Besides its place in the order, the 0020 line must carry the quantity, price, private flag
    // and group name of the March data.
    for (const ServiceRevenueLine &l : lines)
        if (l.nr == QLatin1String("0020")) {
            QCOMPARE(l.menge, 5.0);
            QCOMPARE(l.preis, 80.0);
            QVERIFY(l.privat);
            QCOMPARE(l.grpBez, QStringLiteral("Kronen und Brücken"));
        }
}

void TestRevenueStatistics::aFailingComputationKeepsTheFiguresBeforeIt()
{
    statistics().computePeriod(RevenueSubject::Customers, kMarch, m_progress);
    // A customer whose row the database refuses ends the next computation half way.
    db().execute("CREATE EXCEPTION E_REVENUE_TEST 'refused'");
    db().execute("CREATE TRIGGER KDUMSATZ_REVENUE_TEST FOR KDUMSATZ BEFORE INSERT AS BEGIN "
                 "IF (NEW.KUNDENKRZ = 'ZORN') THEN EXCEPTION E_REVENUE_TEST; END");
    // The trigger is committed before the computation runs into it.
    m_data->CommitChanges();
    bool failed = false;
    try {
        // The April computation throws once it reaches the customer the trigger refuses.
        statistics().computePeriod(RevenueSubject::Customers, {{}, {}, QDate(2011, 4, 1), QDate(2011, 4, 30)}, m_progress);
    } catch (const std::exception &) {
        failed = true;
    }
    // The trigger and the exception are dropped before QVERIFY, which returns from the test on
    // failure, so they cannot remain for the tests after it.
    db().execute("DROP TRIGGER KDUMSATZ_REVENUE_TEST");
    db().execute("DROP EXCEPTION E_REVENUE_TEST");
    m_data->CommitChanges();
    QVERIFY(failed);
    // The March figures come back complete, with no partial April rows among them.
    QCOMPARE(describe(statistics().periodRevenue()),
             (QStringList{"ABEL 201.00/50.00/251.00", "BERG 5.00/0.00/5.00", "ZORN 0.00/0.00/0.00", "ÄHM 80.00/0.00/80.00"}));
}

QTEST_GUILESS_MAIN(TestRevenueStatistics)
#include "tst_revenuestatistics.moc"
