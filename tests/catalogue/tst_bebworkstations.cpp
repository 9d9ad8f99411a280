// ctest-labels: server
// The catalogue window on two workstations of one Firebird server: the other workstation holds the
// catalogue rows (its own recount of the combination counters, not committed yet) while this one opens
// the window, which recounts as well.
#include "catalogue/bebcatalogue.h"
#include "catalogue/bebtablemodel.h"
#include "catalogue/ui/bebwindow.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "common/trace.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"

#include <QFile>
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
    void windowOpensWhileTheOtherWorkstationRecounts();

private:
    // KOMBI of the crown as this workstation reads it.
    int kombiOfCrown() { return m_here->db().scalar(QStringLiteral("SELECT KOMBI FROM BEB WHERE SATZNR = 1")).toInt(); }
    // The other workstation's recount, left uncommitted: it holds every catalogue row.
    void otherWorkstationStartsARecount();
    QString traced();

    test::TestInstallation m_inst;
    std::unique_ptr<TdmAllData> m_here;
    std::unique_ptr<TdmAllData> m_other;
    std::unique_ptr<ScopedScriptedPrompter> m_prompter;
    QString m_traceFile;
};

void TestBebWorkstations::initTestCase()
{
    const QString host = qEnvironmentVariable("VELMO_TEST_FBSERVER");
    if (host.isEmpty())
        QSKIP("No Firebird server for the multi-workstation tests (./test starts one as root on 127.0.0.1).");
    m_inst = test::freshInstallation(QStringLiteral("catalogue-workstations"), false);
    DbConf conf;
    conf.server = host;
    conf.port = qEnvironmentVariableIntValue("VELMO_TEST_FBSERVER_PORT");
    conf.fileName = qEnvironmentVariable("VELMO_TEST_FBSERVER_FOLDER")
                    + QStringLiteral("/catalogue-workstations-%1.fdb").arg(QCoreApplication::applicationPid());
    conf.user = qEnvironmentVariable("VELMO_TEST_FBSERVER_USER");
    conf.password = qEnvironmentVariable("VELMO_TEST_FBSERVER_PASSWORD");
    writeDbConf(m_inst.paths.dbConfFile(), m_inst.cipherKey, conf);
    fb::ConnectionSettings settings;
    settings.server = conf.server;
    settings.port = conf.port;
    settings.path = conf.fileName;
    settings.user = conf.user;
    settings.password = conf.password;
    TdmAllData::createDatabase(settings);
    m_here = m_inst.connect();
    m_other = m_inst.connect();
    m_traceFile = m_inst.folder + QStringLiteral("/trace.log");
    TraceLog::instance().setFile(m_traceFile);
}

// A crown with two material rules whose counter says 0, and the gold they name.
void TestBebWorkstations::init()
{
    fb::Database &db = m_here->db();
    for (const char *sql : {"DELETE FROM BEBKOMBI", "DELETE FROM BEB"})
        db.execute(QLatin1String(sql));
    db.execute(QStringLiteral("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, PREIS, KOMBI, KNKOMBI) "
                              "VALUES (1, '0120', 2, 'Krone', 'F', 45, 0, 0)"));
    db.execute(QStringLiteral("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, PREIS, KOMBI, KNKOMBI) "
                              "VALUES (2, 'M1', 1, 'Gold', 'F', 5, 0, 0)"));
    db.execute(QStringLiteral("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, PREIS, KOMBI, KNKOMBI) "
                              "VALUES (3, 'M2', 1, 'Lot', 'F', 2, 0, 0)"));
    db.execute(QStringLiteral("INSERT INTO BEBKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (1, 2)"));
    db.execute(QStringLiteral("INSERT INTO BEBKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (1, 3)"));
    m_here->CommitChanges();
    run().reset(QDate::currentDate());
    run().rights.setValue(QStringLiteral("LEISTUNGEN"), QStringLiteral("11"));
    m_prompter = std::make_unique<ScopedScriptedPrompter>();
    traceFlush();
    QFile::remove(m_traceFile);
}

void TestBebWorkstations::cleanup()
{
    m_other->db().rollbackRetaining();
    m_prompter.reset();
}

void TestBebWorkstations::otherWorkstationStartsARecount()
{
    m_other->db().execute(QStringLiteral("UPDATE BEB SET KOMBI = KOMBI, KNKOMBI = KNKOMBI"));
}

QString TestBebWorkstations::traced()
{
    traceFlush();
    QFile file(m_traceFile);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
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
    otherWorkstationStartsARecount();

    BebCatalogue catalogue(*m_here);
    bool result = false;
    try {
        result = catalogue.tidyCombinationsUnlessLocked([&] {
            if (releasedBeforeTheRetry)
                m_other->CommitChanges();
        });
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    QCOMPARE(result, recounted);
    QCOMPARE(kombiOfCrown(), recounted ? 2 : 0);
    QCOMPARE(traced().count(QStringLiteral("another workstation holds catalogue rows")), conflicts);
    QCOMPARE(traced().contains(QStringLiteral("skipped")), !recounted);
    // The rules themselves were never touched.
    QCOMPARE(m_here->db().scalar(QStringLiteral("SELECT COUNT(*) FROM BEBKOMBI")).toInt(), 2);
}

void TestBebWorkstations::windowOpensWhileTheOtherWorkstationRecounts()
{
    otherWorkstationStartsARecount();
    std::unique_ptr<TfrmBEBTabelle> window;
    try {
        window = std::make_unique<TfrmBEBTabelle>(*m_here);
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    QCOMPARE(window->model()->rowCount(), 1);
    QCOMPARE(window->model()->record(0).nr, QStringLiteral("0120"));
    QCOMPARE((**m_prompter).texts(), QStringList());
    QCOMPARE(kombiOfCrown(), 0);  // opened without the recount
    QVERIFY(traced().contains(QStringLiteral("Tidying the combination rules skipped")));

    // Once the other workstation is done, closing recounts.
    m_other->CommitChanges();
    window->runCommand(EditorWindow::Exit);
    QCOMPARE((**m_prompter).texts(), QStringList());
    QCOMPARE(kombiOfCrown(), 2);
}

QTEST_MAIN(TestBebWorkstations)
#include "tst_bebworkstations.moc"
