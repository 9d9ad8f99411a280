// ctest-labels: server
// The catalogue window on two workstations of one Firebird server: the other workstation holds the
// catalogue rows (its own recount of the combination counters, not committed yet) while this one opens
// the window, which recounts as well.
#include "catalogue/bebtablemodel.h"
#include "catalogue/ui/bebwindow.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "support/workstations.h"

#include <QtTest>

using namespace velmo;

class TestBebWorkstationsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowOpensWhileTheOtherWorkstationRecounts();

private:
    test::CatalogueOnTwoWorkstations m_workstations;
    std::unique_ptr<ScopedScriptedPrompter> m_prompter;
};

void TestBebWorkstationsWindow::initTestCase()
{
    if (!m_workstations.open(QStringLiteral("catalogue-workstations-window")))
        QSKIP("No Firebird server for the multi-workstation tests (./test starts one as root on 127.0.0.1).");
}

void TestBebWorkstationsWindow::init()
{
    m_workstations.reset();
    run().reset(QDate::currentDate());
    run().rights.setValue(QStringLiteral("LEISTUNGEN"), QStringLiteral("11"));
    m_prompter = std::make_unique<ScopedScriptedPrompter>();
}

void TestBebWorkstationsWindow::cleanup()
{
    m_workstations.release();
    m_prompter.reset();
}

void TestBebWorkstationsWindow::windowOpensWhileTheOtherWorkstationRecounts()
{
    m_workstations.otherWorkstationStartsARecount();
    std::unique_ptr<TfrmBEBTabelle> window;
    try {
        window = std::make_unique<TfrmBEBTabelle>(m_workstations.here());
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    QCOMPARE(window->model()->rowCount(), 1);
    QCOMPARE(window->model()->record(0).nr, QStringLiteral("0120"));
    QCOMPARE((**m_prompter).texts(), QStringList());
    QCOMPARE(m_workstations.kombiOfCrown(), 0);  // opened without the recount
    QVERIFY(m_workstations.traced().contains(QStringLiteral("Tidying the combination rules skipped")));

    // Once the other workstation is done, closing recounts.
    m_workstations.other().CommitChanges();
    window->runCommand(EditorWindow::Exit);
    QCOMPARE((**m_prompter).texts(), QStringList());
    QCOMPARE(m_workstations.kombiOfCrown(), 2);
}

QTEST_MAIN(TestBebWorkstationsWindow)
#include "tst_bebworkstations.moc"
