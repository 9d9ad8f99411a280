// ctest-labels: server
// Two workstations add work-description groups at the same moment on one Firebird server: each process
// plays one workstation.
#include "common/localsettings.h"
#include "data/datamodule.h"
#include "documents/workdescriptions.h"
#include "support/testserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <QtTest>

using namespace velmo;

namespace {

// Each of the two workstation processes adds this many main groups and this many sub groups. The
// parent therefore expects 2 × 40 = 80 new rows of each kind next to the seeded "Kronen" row.
constexpr int kPerWorkstation = 40;

// One workstation: adds main groups and sub groups of main group 1, alternately, as fast as it can.
int addGroups(const QString &programFolder)
{
    test::prepareEmbeddedEngineForTests();
    const AppPaths paths = AppPaths::resolve(programFolder, QString());
    // Opens the same installation the parent created, using the cipher key stored in that
    // installation's settings file.
    TdmAllData data(paths, LocalSettings(paths.settingsFile()).cipherKey());
    data.connect();
    WorkDescriptions descriptions(data);
    // Node of the seeded main group 1 (SID 0), found by its record number. Every sub group of both
    // processes goes under it, so both compete for the same run of SIDs.
    const TABNode first{data.db().scalar("SELECT SATZNR FROM ARBEITSBESCHR WHERE MID = 1 AND SID = 0").toInt(), 1, 0,
                        QStringLiteral("Kronen")};
    // Creates an empty ready-<pid> marker. The parent counts these markers to know that this
    // process has connected and is about to wait.
    QFile(programFolder + QStringLiteral("/ready-%1").arg(QCoreApplication::applicationPid())).open(QIODevice::WriteOnly);
    // Polls every 2 ms for the parent's "go" file so both processes start adding at nearly the
    // same moment. After 60 s it starts anyway.
    QDeadlineTimer deadline(60000);
    while (!QFile::exists(programFolder + QStringLiteral("/go")) && !deadline.hasExpired())
        QThread::msleep(2);
    // Main and sub groups alternate, so each process keeps taking numbers from both sequences
    // while the other does the same.
    try {
        for (int i = 0; i < kPerWorkstation; ++i) {
            descriptions.addMainGroup(QStringLiteral("Haupt %1").arg(i));
            descriptions.addSubGroup(first, QStringLiteral("Unter %1").arg(i));
        }
    } catch (const std::exception &e) {
        // A failing insert, such as a duplicate number, is printed and becomes exit code 2. The
        // parent's exit-code check then fails.
        qWarning("%s", e.what());
        return 2;
    }
    return 0;
}

}

class TestWorkDescriptionWorkstations : public QObject
{
    Q_OBJECT

private slots:
    void groupsAddedAtTheSameMomentGetDifferentNumbers();
};

void TestWorkDescriptionWorkstations::groupsAddedAtTheSameMomentGetDifferentNumbers()
{
    const test::TestServer server = test::TestServer::fromEnvironment();
    if (!server.available())
        QSKIP("No Firebird server for the multi-workstation tests (./test starts one as root on 127.0.0.1).");
    // Seeds main group 1 before any workstation starts. The connection closes at the end of the
    // block, so the children see a committed row.
    const test::TestInstallation inst = test::serverInstallation(server, QStringLiteral("workdescription-workstations"));
    {
        auto data = inst.connect();
        WorkDescriptions(*data).addMainGroup(QStringLiteral("Kronen"));
    }

    QList<QProcess *> workstations;
    for (int i = 0; i < 2; ++i) {
        // Each workstation is this test binary run again with --add-groups <folder>, which main()
        // sends to addGroups. Forwarded channels let its warnings appear in this test's output.
        auto *p = new QProcess(this);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        p->start(QCoreApplication::applicationFilePath(), {"--add-groups", inst.folder});
        workstations << p;
    }
    QDeadlineTimer deadline(60000);
    // Writes "go" only once both ready markers exist, or after 60 s.
    while (QDir(inst.folder).entryList({"ready-*"}).size() < workstations.size() && !deadline.hasExpired())
        QThread::msleep(5);
    QFile(inst.folder + "/go").open(QIODevice::WriteOnly);
    for (QProcess *p : workstations) {
        // 120 s leaves room for the child's 60 s wait plus its inserts.
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
    }

    auto data = inst.connect();
    const QList<fb::Row> rows = data->db().query("SELECT MID, SID FROM ARBEITSBESCHR");
    QSet<QPair<int, int>> numbers;
    QSet<int> mainGroups;
    QSet<int> subGroupsOfFirst;
    for (const fb::Row &row : rows) {
        numbers << qMakePair(row[0].toInt(), row[1].toInt());
        if (row[1].toInt() == 0)
            mainGroups << row[0].toInt();
        else if (row[0].toInt() == 1)
            subGroupsOfFirst << row[1].toInt();
    }
    constexpr int kAdded = 2 * kPerWorkstation;
    // 1 seeded row + 80 main groups + 80 sub groups = 161 rows.
    QCOMPARE(rows.size(), 1 + 2 * kAdded);
    // Equal sizes mean no two rows share a (MID, SID) pair.
    QCOMPARE(numbers.size(), rows.size());
    // No number is skipped either: each workstation took the next free one.
    for (int mid = 1; mid <= kAdded + 1; ++mid)
        QVERIFY2(mainGroups.contains(mid), qPrintable(QString::number(mid)));
    for (int sid = 1; sid <= kAdded; ++sid)
        QVERIFY2(subGroupsOfFirst.contains(sid), qPrintable(QString::number(sid)));
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A child started as "<binary> --add-groups <folder>" plays one workstation; any other command
    // line runs the tests.
    if (args.size() == 3 && args.at(1) == QLatin1String("--add-groups"))
        return addGroups(args.at(2));
    TestWorkDescriptionWorkstations test;
    return velmo::test::runTestObject(&test, argc, argv);
}

#include "tst_workdescriptionworkstations.moc"
