// The engine serves the interactions a laboratory waits for from indexes, in new databases and in older
// ones that the structure repair brought up to date.
#include "data/datamodule.h"
#include "data/fb/statement.h"
#include "documents/documentsearch.h"
#include "letters/searches.h"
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
    QTest::addColumn<bool>("inIndexOrder");  // the rows come in the index's order, nothing is sorted

    QTest::newRow("the last collective invoice (\"SR rückgängig\")")
        << "SELECT MAX (SRGEDRUCKTAMUM) FROM RECHNUNG" << "IDX_RECHNUNG_SRGEDRUCKT_DESC" << true;
    QTest::newRow("the letters list, newest first") << listQuery(ListPage::Briefe, noFilter()).sql(-1, false)
                                                    << "IDX_BRIEFE_NR_DESC" << true;
    QTest::newRow("the letter search, latest first") << searchdefs::letters().SQL << "IDX_BRIEFE_DATUM_DESC" << true;
    QTest::newRow("the invoice list, newest first") << listQuery(ListPage::Rechnungen, noFilter()).sql(-1, false)
                                                    << "IDX_RECHNUNG_NR_DESC" << true;
    QTest::newRow("an invoice by its printed number") << "SELECT NR FROM RECHNUNG WHERE SCHEINNR = ?"
                                                      << "IDX_RECHNUNG_SCHEINNR" << true;
    // The extended search: each condition on a column of the document, and the positions it asks for, has
    // its index. How the engine combines them depends on the numbers of rows (an empty table here).
    const struct {
        const char *name;
        TBelegType kind;
        const char *index;
        void (*set)(DocumentSearchCriteria &);
    } searches[] = {
        {"invoices by patient", TBelegType::btRechnung, "IDX_RECHNUNG_PATIENTENNAME",
         [](DocumentSearchCriteria &c) { c.patientVon = "M"; c.patientBis = "N"; }},
        {"quotes by patient", TBelegType::btAngebot, "IDX_ANGEBOT_PATIENTENNAME",
         [](DocumentSearchCriteria &c) { c.patientVon = "M"; }},
        {"orders by patient", TBelegType::btAuftrag, "IDX_AUFTRAG_PATIENTENNAME",
         [](DocumentSearchCriteria &c) { c.patientBis = "M"; }},
        {"goodwill cases by patient", TBelegType::btKulanz, "IDX_KULANZ_PATIENTENNAME",
         [](DocumentSearchCriteria &c) { c.patientVon = "M"; c.patientBis = "N"; }},
        {"invoices with the patient's share", TBelegType::btRechnung, "IDX_RECHNUNG_MITEIGENANTEIL",
         [](DocumentSearchCriteria &c) { c.mitEigenanteil = TriState::Yes; }},
        {"invoices with complaints", TBelegType::btRechnung, "IDX_RECHNUNG_MITREKLAMATION",
         [](DocumentSearchCriteria &c) { c.mitReklamiert = TriState::Yes; }},
    };
    for (const auto &search : searches) {
        DocumentSearchCriteria criteria;
        criteria.mode = DocumentSearchCriteria::ListMode::Criteria;
        search.set(criteria);
        QTest::newRow(search.name) << documentListQuery(search.kind, criteria).sql() << search.index << false;
    }
}

void TestQueryPlans::indexesServeTheSlowInteractions()
{
    QFETCH(QString, sql);
    QFETCH(QString, index);
    QFETCH(bool, inIndexOrder);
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
    QVERIFY2(plan.contains(index) && (!inIndexOrder || !plan.contains("SORT")), qPrintable(plan));
}

QTEST_GUILESS_MAIN(TestQueryPlans)
#include "tst_queryplans.moc"
