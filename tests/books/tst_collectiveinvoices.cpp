// Collective invoices: which customers and invoices a period covers, and the marks of a run.
#include "books/collectiveinvoices.h"
#include "data/datamodule.h"
#include "data/documentoperations.h"
#include "support/databasefixture.h"
#include "support/fixtures.h"

#include <QtTest>

using namespace velmo;

namespace {

// March 2011, with the first and the last day both inside, as the first day and last day rows
// show.
const CollectivePeriod kMarch{QDate(2011, 3, 1), QDate(2011, 3, 31)};
// ÖHM's umlaut tests the ordering of short names; ZORN takes the invoices outside the period or of
// an earlier run.
enum Customer { kAbel = 1, kBerg = 2, kOehm = 3, kZorn = 4 };

}

class TestCollectiveInvoices : public QObject, test::DatabaseFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup() { endCase(); }

    void theVoucherDateDecidesBeforeTheDayOfCreation_data();
    void theVoucherDateDecidesBeforeTheDayOfCreation();
    void customersBetweenShortNames_data();
    void customersBetweenShortNames();
    void aRunMarksItsInvoicesWithOneTimeAndTheUndoTakesOnlyIt();
    void answeringNoTakesOffEarlierMarksToo();

private:
    QString invoice(int customer, const QDate &created, const QDate &voucherDate = {});
    QVariant markOf(const QString &nr)
    {
        // The time a collective run marked the invoice; NULL while unmarked.
        return db().scalar("SELECT SRGEDRUCKTAMUM FROM RECHNUNG WHERE NR = ?", {nr});
    }
};

void TestCollectiveInvoices::initTestCase()
{
    install(QStringLiteral("books-collective"));
    // The customers are created once for the run, while init empties only the invoices.
    for (const auto &[nr, krz] : QList<std::pair<int, QString>>{{kAbel, "ABEL"}, {kBerg, "BERG"}, {kOehm, "ÖHM"}, {kZorn, "ZORN"}})
        test::insertCustomer(db(), {nr, krz, QStringLiteral("Dr. ") + krz});
    m_data->CommitChanges();
}

void TestCollectiveInvoices::init()
{
    resetTables({"DELETE FROM RECHNUNG"});
    // The run date is 15 March 2011, inside kMarch.
    startCase({QStringLiteral("RECHNUNGEN")}, QDate(2011, 3, 15));
}

QString TestCollectiveInvoices::invoice(int customer, const QDate &created, const QDate &voucherDate)
{
    const QString nr = test::insertDocument(*m_data, QStringLiteral("RECHNUNG"), created, customer);
    // Also written when no voucher date is given; the column is then NULL and the creation day
    // decides.
    db().execute("UPDATE RECHNUNG SET SCHEINDATUM = ? WHERE NR = ?", {voucherDate, nr});
    m_data->CommitChanges();
    return nr;
}

void TestCollectiveInvoices::theVoucherDateDecidesBeforeTheDayOfCreation_data()
{
    QTest::addColumn<QDate>("created");
    QTest::addColumn<QDate>("voucherDate");
    QTest::addColumn<bool>("covered");
    QTest::newRow("created in the period") << QDate(2011, 3, 10) << QDate() << true;
    QTest::newRow("first day") << QDate(2011, 3, 1) << QDate() << true;
    QTest::newRow("last day") << QDate(2011, 3, 31) << QDate() << true;
    QTest::newRow("created the day after") << QDate(2011, 4, 1) << QDate() << false;
    // The voucher date decides over the creation day: created in February with a March voucher
    // date, the invoice is covered.
    QTest::newRow("voucher date in, created before") << QDate(2011, 2, 20) << QDate(2011, 3, 2) << true;
    QTest::newRow("voucher date out, created in") << QDate(2011, 3, 20) << QDate(2011, 4, 2) << false;
}

void TestCollectiveInvoices::theVoucherDateDecidesBeforeTheDayOfCreation()
{
    QFETCH(QDate, created);
    QFETCH(QDate, voucherDate);
    QFETCH(bool, covered);
    const QString nr = invoice(kAbel, created, voucherDate);
    CollectiveInvoices invoices(*m_data);
    // Empty bounds set no limit on short names.
    QCOMPARE(invoices.customers(kMarch, {}, {}).size(), covered ? 1 : 0);
    // mark returns how many invoices it marked, 0 or 1 here.
    QCOMPARE(invoices.mark({{kAbel}, kMarch}), covered ? 1 : 0);
    QCOMPARE(markOf(nr).isNull(), !covered);
}

void TestCollectiveInvoices::customersBetweenShortNames_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("listed");
    // ÖHM is listed after BERG, and ZORN's May invoice keeps it out.
    QTest::newRow("no bounds: every customer with an invoice, umlauts too") << "" << "" << QStringList{"ABEL", "BERG", "ÖHM"};
    QTest::newRow("from") << "B" << "" << QStringList{"BERG", "ÖHM"};
    // The upper bound is inclusive.
    QTest::newRow("to") << "" << "BERG" << QStringList{"ABEL", "BERG"};
    // A bound with a quote is compared as plain text; only BERG lies between B' and C.
    QTest::newRow("a quote in a short name is just a character") << "B'" << "C" << QStringList{"BERG"};
}

void TestCollectiveInvoices::customersBetweenShortNames()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, listed);
    for (int customer : {kAbel, kBerg, kOehm})
        invoice(customer, QDate(2011, 3, 3));
    invoice(kZorn, QDate(2011, 5, 3));  // outside the period
    QStringList got;
    for (const CollectiveCustomer &c : CollectiveInvoices(*m_data).customers(kMarch, from, to))
        got << c.krz;
    QCOMPARE(got, listed);
}

void TestCollectiveInvoices::aRunMarksItsInvoicesWithOneTimeAndTheUndoTakesOnlyIt()
{
    const QString earlier = invoice(kZorn, QDate(2011, 3, 3));
    const QStringList run{invoice(kAbel, QDate(2011, 3, 3)), invoice(kAbel, QDate(2011, 3, 9)), invoice(kBerg, QDate(2011, 3, 4))};
    const QString other = invoice(kOehm, QDate(2011, 3, 5));
    CollectiveInvoices invoices(*m_data);
    // The run time carries 450 ms; the stored mark is cut to whole seconds, 17:05:09.
    const QDateTime now(QDate(2011, 3, 31), QTime(17, 5, 9, 450));
    QCOMPARE(invoices.mark({{kZorn}, kMarch}, now), 1);
    // A second run in the same second still gets a later time of its own.
    QCOMPARE(invoices.mark({{kAbel, kBerg}, kMarch}, now), 3);
    const QDateTime first = markOf(earlier).toDateTime();
    QCOMPARE(first, QDateTime(QDate(2011, 3, 31), QTime(17, 5, 9)));
    for (const QString &nr : run)
        QCOMPARE(markOf(nr).toDateTime(), first.addSecs(1));
    QVERIFY(markOf(other).isNull());

    // Undo takes back only the latest run's marks; the earlier run's mark stays.
    DocumentOperations(*m_data, 1, false).undoLastCollectiveInvoice();
    for (const QString &nr : run)
        QVERIFY(markOf(nr).isNull());
    QCOMPARE(markOf(earlier).toDateTime(), first);
}

void TestCollectiveInvoices::answeringNoTakesOffEarlierMarksToo()
{
    const QString nr = invoice(kAbel, QDate(2011, 3, 3));
    CollectiveInvoices invoices(*m_data);
    invoices.mark({{kAbel}, kMarch});
    // unmark reports the one invoice it cleared, though the mark came from an earlier call.
    QCOMPARE(invoices.unmark({{kAbel}, kMarch}), 1);
    QVERIFY(markOf(nr).isNull());
    // Committed: another workstation sees it.
    QVERIFY(m_inst.connect()->db().scalar("SELECT SRGEDRUCKTAMUM FROM RECHNUNG WHERE NR = ?", {nr}).isNull());
}

QTEST_GUILESS_MAIN(TestCollectiveInvoices)
#include "tst_collectiveinvoices.moc"
