// ctest-labels: server
// The catalogue on two workstations of one Firebird server: the other workstation holds the catalogue rows
// (its own recount of the combination counters, not committed yet) while this one recounts as well.
#include "catalogue/bebcatalogue.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "support/workstations.h"

#include <QtTest>

using namespace velmo;

class TestBebWorkstations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void recountWhileTheOtherWorkstationHoldsTheRows_data();
    void recountWhileTheOtherWorkstationHoldsTheRows();

private:
    // Provides the two connections and the trace that the checks read back.
    test::CatalogueOnTwoWorkstations m_workstations;
    std::unique_ptr<ScopedScriptedPrompter> m_prompter;
};

void TestBebWorkstations::initTestCase()
{
    // Without a reachable server the whole class is skipped rather than failed.
    if (!m_workstations.open(QStringLiteral("catalogue-workstations")))
        QSKIP("No Firebird server for the multi-workstation tests (./test starts one as root on 127.0.0.1).");
}

void TestBebWorkstations::init()
{
    // Each case starts with reset workstations, fresh run values with the LEISTUNGEN right set,
    // and a new scripted prompter.
    m_workstations.reset();
    run().reset(QDate::currentDate());
    run().rights.setValue(QStringLiteral("LEISTUNGEN"), QStringLiteral("11"));
    m_prompter = std::make_unique<ScopedScriptedPrompter>();
}

void TestBebWorkstations::cleanup()
{
    // The other workstation is released before the prompter is dropped.
    m_workstations.release();
    m_prompter.reset();
}

void TestBebWorkstations::recountWhileTheOtherWorkstationHoldsTheRows_data()
{
    QTest::addColumn<bool>("releasedBeforeTheRetry");
    QTest::addColumn<bool>("recounted");
    QTest::addColumn<int>("conflicts");  // traced
    QTest::newRow("the other workstation commits in time: the retry recounts") << true << true << 1;
    QTest::newRow("still held: the catalogue stays as it is") << false << false << 2;
}

void TestBebWorkstations::recountWhileTheOtherWorkstationHoldsTheRows()
{
    QFETCH(bool, releasedBeforeTheRetry);
    QFETCH(bool, recounted);
    QFETCH(int, conflicts);
    // The other workstation now holds the catalogue rows uncommitted, so this workstation's first
    // recount attempt meets a lock conflict.
    m_workstations.otherWorkstationStartsARecount();

    BebCatalogue catalogue(m_workstations.here());
    bool result = false;
    try {
        // The callback runs between the first attempt and the retry. Committing the other
        // workstation there lets the retry recount (true, KOMBI 2, one conflict traced); otherwise
        // the method gives up with false, two conflicts and a "skipped" trace.
        result = catalogue.tidyCombinationsUnlessLocked([&] {
            if (releasedBeforeTheRetry)
                m_workstations.other().CommitChanges();
        });
    } catch (const std::exception &e) {
        // A conflict must end in the return value; any exception that escapes fails the case.
        QFAIL(e.what());
    }
    QCOMPARE(result, recounted);
    QCOMPARE(m_workstations.kombiOfCrown(), recounted ? 2 : 0);
    QCOMPARE(m_workstations.traced().count(QStringLiteral("another workstation holds catalogue rows")), conflicts);
    QCOMPARE(m_workstations.traced().contains(QStringLiteral("skipped")), !recounted);
    // The rules themselves were never touched.
    QCOMPARE(m_workstations.here().db().scalar(QStringLiteral("SELECT COUNT(*) FROM BEBKOMBI")).toInt(), 2);
}

QTEST_GUILESS_MAIN(TestBebWorkstations)
#include "tst_bebworkstations.moc"
