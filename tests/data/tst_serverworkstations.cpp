// ctest-labels: server
// Several workstations on one Firebird server: each test process plays one workstation.
#include "common/localsettings.h"
#include "data/datamodule.h"
#include "data/fb/eventlistener.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QThread>
#include <QSet>
#include <QSignalSpy>
#include <QTextStream>
#include <QtTest>

using namespace velmo;

namespace {

// Runs one executable in three roles: main hands "--insert-invoices" and "--save-customer" to
// helper functions that act as one workstation each, and otherwise runs the QtTest object. Each
// test creates a new database on the Firebird server named by the VELMO_TEST_FBSERVER variables,
// plus a program folder whose dbconf points at it, and then starts copies of itself as QProcess
// children on that folder. The numbering test holds two children back with "ready-<pid>" files and
// a "go" file, then checks the numbers they print and the table they leave. The event test waits
// for the change event raised by a child's insert. Both tests skip when no server host is set.
struct ServerSettings {
    QString host;
    int port = 3050;
    QString folder;
    QString user;
    QString password;
    // Only the host decides whether the server tests run; the other fields may stay empty.
    bool available() const { return !host.isEmpty(); }
};

ServerSettings serverFromEnvironment()
{
    ServerSettings s;
    s.host = qEnvironmentVariable("VELMO_TEST_FBSERVER");
    s.port = qEnvironmentVariableIntValue("VELMO_TEST_FBSERVER_PORT");
    s.folder = qEnvironmentVariable("VELMO_TEST_FBSERVER_FOLDER");
    s.user = qEnvironmentVariable("VELMO_TEST_FBSERVER_USER");
    s.password = qEnvironmentVariable("VELMO_TEST_FBSERVER_PASSWORD");
    return s;
}

// One workstation: inserts invoices whose numbers the database assigns, committing each at once; deletes
// every fourth again and asks for a number for a chosen date (the day of the invoice just numbered) every fifth time. Prints each number
// it was given on a line of its own.
int insertInvoices(const QString &programFolder, int count)
{
    test::prepareEmbeddedEngineForTests();
    const AppPaths paths = AppPaths::resolve(programFolder, QString());
    // The cipher key is read from the settings file inside the folder the parent passed, which is
    // the folder whose dbconf serverInstallation wrote.
    TdmAllData data(paths, LocalSettings(paths.settingsFile()).cipherKey());
    data.connect();
    // Both workstations start inserting at the same moment.
    QFile(programFolder + QStringLiteral("/ready-%1").arg(QCoreApplication::applicationPid())).open(QIODevice::WriteOnly);
    // Waits at most 60 s for the parent's "go" file, polling every 2 ms, and starts inserting
    // anyway once the deadline passes.
    QDeadlineTimer deadline(60000);
    while (!QFile::exists(programFolder + QStringLiteral("/go")) && !deadline.hasExpired())
        QThread::msleep(2);
    QTextStream out(stdout);
    // With count 50, 12 invoices (i = 4, 8, …, 48) are deleted again. Another 8 get a second
    // number: the multiples of 5 other than 20 and 40. That makes 58 printed lines.
    for (int i = 1; i <= count; ++i) {
        const qint64 guid = data.GetBelegGUID();
        data.insertNumberedDocument("INSERT INTO RECHNUNG (KUNDENNR, GUID) VALUES (1, ?)", {guid});
        data.CommitChanges();
        // The database assigns the number, so it is read back through the GUID chosen before the
        // insert.
        const QString nr = data.GetBelegNrFromGuid("RECHNUNG", guid);
        out << nr << '\n';
        if (i % 4 == 0) {
            // The parent expects no gap where a deleted number was, so deleting it must not free
            // it for reuse.
            data.db().execute("DELETE FROM RECHNUNG WHERE NR = ?", {nr});
            data.CommitChanges();
        } else if (i % 5 == 0) {
            // Characters 1 to 8 of the number are its yyyyMMdd date after the one-letter prefix.
            // The second number is requested for that day and printed like the first.
            const QString scheinNr = data.GenScheinNr(QDate::fromString(nr.mid(1, 8), "yyyyMMdd"));
            out << scheinNr << '\n';
            data.db().execute("UPDATE RECHNUNG SET SCHEINNR = ? WHERE NR = ?", {scheinNr, nr});
            data.CommitChanges();
        }
    }
    out.flush();
    return 0;
}

// Another workstation: saves a customer once the file "go" appears.
int saveCustomer(const QString &programFolder)
{
    test::prepareEmbeddedEngineForTests();
    const AppPaths paths = AppPaths::resolve(programFolder, QString());
    TdmAllData data(paths, LocalSettings(paths.settingsFile()).cipherKey());
    data.connect();
    data.db().execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (?, 'NEU', 'Neue Praxis')",
                      {int(QCoreApplication::applicationPid() % 100000)});
    data.CommitChanges();
    return 0;
}

// A program folder whose "dbconf.ini" names a new database on the test server.
test::TestInstallation serverInstallation(const ServerSettings &server, const QString &name)
{
    test::TestInstallation inst = test::freshInstallation(name, false);
    DbConf conf;
    conf.server = server.host;
    conf.port = server.port;
    // Test name and process id in the file name keep the databases of different tests and runs
    // apart.
    conf.fileName = server.folder + QStringLiteral("/%1-%2.fdb").arg(name).arg(QCoreApplication::applicationPid());
    conf.user = server.user;
    conf.password = server.password;
    writeDbConf(inst.paths.dbConfFile(), inst.cipherKey, conf);
    fb::ConnectionSettings settings;
    settings.server = conf.server;
    settings.port = conf.port;
    settings.path = conf.fileName;
    settings.user = conf.user;
    settings.password = conf.password;
    // The database exists before any child starts, so the children only have to connect.
    TdmAllData::createDatabase(settings);
    return inst;
}

}

class TestServerWorkstations : public QObject
{
    Q_OBJECT

private slots:
    // Also across deletions and numbers for a chosen date: every number is given once, none is skipped.
    void twoWorkstationsNeverGetTheSameNumber();
    // A customer saved on one workstation is announced on the other without any action there.
    void aChangeOnOneWorkstationArrivesOnTheOther();
};

void TestServerWorkstations::twoWorkstationsNeverGetTheSameNumber()
{
    const ServerSettings server = serverFromEnvironment();
    if (!server.available())
        QSKIP("No Firebird server for the multi-workstation tests (./test starts one as root on 127.0.0.1).");

    test::TestInstallation inst = serverInstallation(server, "server-workstations");

    constexpr int kPerWorkstation = 50;
    QList<QProcess *> workstations;
    for (int i = 0; i < 2; ++i) {
        // Parented to the test object, so the processes are deleted along with it.
        auto *p = new QProcess(this);
        // A child's errors go to this process's stderr, while its stdout stays readable for the
        // printed numbers.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        workstations << p;
    }
    for (QProcess *p : workstations)
        p->start(QCoreApplication::applicationFilePath(),
                 {"--insert-invoices", inst.folder, QString::number(kPerWorkstation)});
    QDeadlineTimer deadline(60000);
    // "go" is written only after both ready files exist (or 60 s have passed), so both
    // workstations are connected before either inserts.
    while (QDir(inst.folder).entryList({"ready-*"}).size() < workstations.size() && !deadline.hasExpired())
        QThread::msleep(5);
    const test::StepDays numbering;
    QFile(inst.folder + "/go").open(QIODevice::WriteOnly);
    QStringList given;
    for (QProcess *p : workstations) {
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        given += QString::fromLatin1(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

    // 50 + 10 − 2 = 58 lines per workstation: one per invoice, plus one for each fifth invoice
    // that is not also a fourth.
    constexpr int kGivenPerWorkstation = kPerWorkstation + kPerWorkstation / 5 - kPerWorkstation / 20;
    QCOMPARE(given.size(), 2 * kGivenPerWorkstation);
    const QSet<QString> distinct(given.cbegin(), given.cend());
    QCOMPARE(distinct.size(), given.size());
    // The database server numbers after its day.
    QVERIFY(numbering.contains(QDate::fromString(given.first().mid(1, 8), "yyyyMMdd")));
    // The prefix letter and the yyyyMMdd date of the first number.
    const QString today = given.first().left(9);
    // There are 116 distinct numbers, and each of 001 … 116 is among them. So the two workstations
    // together used exactly that run without gaps on one day, deleted and second numbers included.
    for (int i = 1; i <= given.size(); ++i)
        QVERIFY2(distinct.contains(today + QStringLiteral("%1").arg(i, 3, 10, QChar('0'))), qPrintable(QString::number(i)));

    TdmAllData data(inst.paths, inst.cipherKey);
    data.connect();
    // 50 − 12 deleted = 38 invoices stay per workstation, 76 in all.
    QCOMPARE(data.GetRecCount("RECHNUNG"), 2 * (kPerWorkstation - kPerWorkstation / 4));
    // Each remaining invoice must have a key of its own: its second number where it has one, its
    // own number otherwise.
    QCOMPARE(data.db().scalar("SELECT COUNT(DISTINCT COALESCE(SCHEINNR, NR)) FROM RECHNUNG").toInt(),
             2 * (kPerWorkstation - kPerWorkstation / 4));
    // Leaves the server database without invoices.
    data.db().execute("DELETE FROM RECHNUNG");
    data.disconnect();
}

void TestServerWorkstations::aChangeOnOneWorkstationArrivesOnTheOther()
{
    const ServerSettings server = serverFromEnvironment();
    if (!server.available())
        QSKIP("No Firebird server for the multi-workstation tests (./test starts one as root on 127.0.0.1).");
    test::TestInstallation inst = serverInstallation(server, "server-events");

    TdmAllData data(inst.paths, inst.cipherKey);
    data.connect();
    fb::EventListener listener(data.db(), changeEvents());
    // The listener must be ready before the child starts, so the child's commit cannot come before
    // it.
    QTRY_VERIFY_WITH_TIMEOUT(listener.isReady(), 10000);
    // The spy exists before the child starts, so no posted event can be missed.
    QSignalSpy posted(&listener, &fb::EventListener::eventPosted);
    QProcess other;
    other.setProcessChannelMode(QProcess::ForwardedChannels);
    other.start(QCoreApplication::applicationFilePath(), {"--save-customer", inst.folder});
    QVERIFY(other.waitForFinished(60000));
    QCOMPARE(other.exitCode(), 0);

    QTRY_VERIFY_WITH_TIMEOUT(!posted.isEmpty(), 10000);
    QCOMPARE(posted.first().at(0).toString(), QStringLiteral("VELMO_KUNDEN"));
    // The new database holds only the customer the child saved.
    QCOMPARE(data.GetRecCount("KUNDEN"), 1);
    data.disconnect();
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A child role is chosen only for these exact argument counts; any other command line runs the
    // tests with the given arguments.
    if (args.size() == 3 && args.at(1) == QLatin1String("--save-customer"))
        return saveCustomer(args.at(2));
    if (args.size() == 4 && args.at(1) == QLatin1String("--insert-invoices"))
        return insertInvoices(args.at(2), args.at(3).toInt());
    TestServerWorkstations test;
    return velmo::test::runTestObject(&test, argc, argv);
}

#include "tst_serverworkstations.moc"
