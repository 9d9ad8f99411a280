// The engine serves the interactions a laboratory waits for from indexes, in new databases and in older
// ones that the structure repair brought up to date.
#include "data/datamodule.h"
#include "data/fb/statement.h"
#include "shell/mainlists.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace velmo;

namespace {

ListFilter noFilter()
{
    ListFilter filter;
    filter.today = QDate::currentDate();
    filter.cashBookFrom = filter.today.addYears(-1);
    filter.cashBookTo = filter.today;
    return filter;
}

}

class TestQueryPlans : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::prepareEmbeddedEngineForTests(); }
    void indexesServeTheSlowInteractions_data();
    void indexesServeTheSlowInteractions();
};

void TestQueryPlans::indexesServeTheSlowInteractions_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("index");

    QTest::newRow("the last collective invoice (\"SR rückgängig\")")
        << "SELECT MAX (SRGEDRUCKTAMUM) FROM RECHNUNG" << "IDX_RECHNUNG_SRGEDRUCKT_DESC";
    QTest::newRow("the letters list, newest first") << listQuery(ListPage::Briefe, noFilter()).sql(-1, false)
                                                    << "IDX_BRIEFE_NR_DESC";
    QTest::newRow("the invoice list, newest first") << listQuery(ListPage::Rechnungen, noFilter()).sql(-1, false)
                                                    << "IDX_RECHNUNG_NR_DESC";
    QTest::newRow("an invoice by its printed number") << "SELECT NR FROM RECHNUNG WHERE SCHEINNR = ?"
                                                      << "IDX_RECHNUNG_SCHEINNR";
}

void TestQueryPlans::indexesServeTheSlowInteractions()
{
    QFETCH(QString, sql);
    QFETCH(QString, index);
    test::TestInstallation inst = test::freshInstallation("queryplans");
    {
        // An older database without the index: the repair at start adds it.
        auto data = inst.connect();
        data->db().execute(QStringLiteral("DROP INDEX %1").arg(index));
        data->db().commit();
        QVERIFY(!data->db().prepare(sql).plan().contains(index));
    }
    TdmAllData data(inst.paths, inst.cipherKey);
    data.UpdateDBStructure();
    data.connect();
    const QString plan = data.db().prepare(sql).plan();
    QVERIFY2(plan.contains(index) && !plan.contains("SORT"), qPrintable(plan));
}

QTEST_GUILESS_MAIN(TestQueryPlans)
#include "tst_queryplans.moc"
