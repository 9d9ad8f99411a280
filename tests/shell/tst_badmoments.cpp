// The real programs at bad moments: signalled in the middle of their work, killed while they restore, out
// of disk space, started through a link or on an account without settings. What was stored stays, and
// nothing half-made is left behind.
#include "common/localsettings.h"
#include "common/paths.h"
#include "data/datamodule.h"
#include "data/fb/database.h"
#include "data/fb/embeddedengine.h"
#include "data/fb/eventlistener.h"
#include "data/restoremark.h"
#include "documents/documentconversions.h"
#include "support/fixtures.h"
#include "support/programundertest.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <iostream>
#include <string>

using namespace velmo;
using test::ProgramUnderTest;

namespace {

// Every file below the folder (relative paths), for what a run leaves behind; the files of the database
// engine at work (its lock and temporary folders) left out.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = QDir(folder).relativeFilePath(it.next());
        if (!file.contains("firebird/lock/") && !file.contains("firebird/tmp/"))
            files << file;
    }
    files.sort();
    return files;
}

// An installation whose database holds `invoices` invoices of three positions: a database of some
// size. The test's own connection is closed again, so that the program opens the file alone.
test::TestInstallation installationWithInvoices(const QString &name, int invoices)
{
    test::TestInstallation inst = test::freshInstallation(name);
    auto data = inst.connect();
    test::insertManyInvoices(data->db(), invoices, 3);
    return inst;
}

QString invoiceNumbers(int count)
{
    QStringList numbers;
    for (int i = 1; i <= count; ++i)
        numbers << QStringLiteral("R20110305%1").arg(i, 5, 10, QLatin1Char('0'));
    return numbers.join(QLatin1Char(','));
}

// The child process of copyingAnInvoiceOnAFullDisk(): the program's work on an embedded database whose
// data folder (with the engine's own files) lies on the small disk `dataDisk`. It opens the database and
// follows its changes as the main window does, says "ready", waits for a line (the disk is full then),
// copies the invoice into a new one ("Kopieren") and says what came of it.
int copyInvoice(const QString &programFolder, const QString &dataDisk, const QString &invoice)
{
    const AppPaths paths = AppPaths::resolve(programFolder, dataDisk);
    fb::prepareEmbeddedEngine(paths.databaseClientFolder);
    TdmAllData data(paths, LocalSettings(paths.settingsFile()).cipherKey(false));
    data.connect();
    fb::EventListener listener(data.db(), changeEvents());
    while (!listener.isReady())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::cout << "ready" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    try {
        std::cout << "copied " << DocumentConversions(data).Rechnung2Rechnung(invoice).toStdString() << std::endl;
    } catch (const std::exception &e) {
        std::cout << "error " << QString::fromUtf8(e.what()).replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString()
                  << std::endl;
    }
    // The program goes on: the database still answers on its connection.
    std::cout << "invoices " << data.db().scalar(QStringLiteral("SELECT COUNT(*) FROM RECHNUNG")).toInt() << std::endl;
    try {
        data.disconnect();
    } catch (const std::exception &e) {
        std::cerr << "disconnect: " << e.what() << std::endl;
    }
    return 0;
}

}

class TestBadMoments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::prepareEmbeddedEngineForTests(); }

    void signalsEndEveryProgramCleanly_data();
    void signalsEndEveryProgramCleanly();
    void aFullDiskIsNamedAndNothingIsLeft_data();
    void aFullDiskIsNamedAndNothingIsLeft();
    void copyingAnInvoiceOnAFullDisk();
    void aKilledRestoreLeavesTheDatabaseWhole();
    void aLinkInTheDataPathIsFollowed();
    void aRestoreOnAnAccountWithoutSettingsMakesNothing();
};

void TestBadMoments::signalsEndEveryProgramCleanly_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");  // "DIR" stands for the installation's folder, "BACKUP" for a
                                                 // backup of the database made before
    QTest::addColumn<QString>("log");            // the program's log, relative to its folder
    QTest::addColumn<QString>("state");          // the line of the log when the signal is sent
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("exitCode");
    const QStringList backup{"--backup", "DIR/ausgabe/sicherung.zip"};
    const QStringList pdf{"--print-pdf", "DIR/ausgabe/rechnungen.pdf", "--report", "4", "--documents", invoiceNumbers(300)};
    QTest::newRow("--backup, kill (SIGTERM)") << "velmodental" << backup << "log/velmodental.log" << "> Backup of"
                                              << int(SIGTERM) << 128 + SIGTERM;
    QTest::newRow("--backup, Ctrl+C (SIGINT)") << "velmodental" << backup << "log/velmodental.log" << "> Backup of"
                                               << int(SIGINT) << 128 + SIGINT;
    QTest::newRow("--print-pdf, kill (SIGTERM)") << "velmodental" << pdf << "log/velmodental.log" << "Command: --print-pdf"
                                                 << int(SIGTERM) << 128 + SIGTERM;
    QTest::newRow("--print-pdf, Ctrl+C (SIGINT)") << "velmodental" << pdf << "log/velmodental.log" << "Command: --print-pdf"
                                                  << int(SIGINT) << 128 + SIGINT;
    // A restore stops before it touches the live database: the database stays as it was.
    const QStringList restore{"--restore", "BACKUP"};
    QTest::newRow("--restore, kill (SIGTERM)") << "velmodental" << restore << "log/velmodental.log" << "> Restore of"
                                               << int(SIGTERM) << 128 + SIGTERM;
    QTest::newRow("--restore, Ctrl+C (SIGINT)") << "velmodental" << restore << "log/velmodental.log" << "> Restore of"
                                                << int(SIGINT) << 128 + SIGINT;
    QTest::newRow("the updater's window, kill (SIGTERM)") << "velmowu" << QStringList() << "log/velmowu.log"
                                                          << "> frmMain.FormShow()" << int(SIGTERM) << 0;
    QTest::newRow("the updater's window, Ctrl+C (SIGINT)") << "velmowu" << QStringList() << "log/velmowu.log"
                                                           << "> frmMain.FormShow()" << int(SIGINT) << 0;
}

// Each program in the middle of its work: the signal ends it through its own way out (no crash, no
// half backup or PDF beside the output, the database detached).
void TestBadMoments::signalsEndEveryProgramCleanly()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, log);
    QFETCH(QString, state);
    QFETCH(int, signalNumber);
    QFETCH(int, exitCode);
    const test::TestInstallation inst = installationWithInvoices("badmoments-signals", 600);
    const std::optional<ProgramUnderTest> run = ProgramUnderTest::prepare(inst.folder, program);
    if (!run)
        QSKIP("the program is not built");
    const QString output = inst.folder + "/ausgabe";
    QDir().mkpath(output);
    const QString backup = inst.folder + "/vorher.zip";
    if (arguments.contains("BACKUP")) {
        QCOMPARE(run->run({"--backup", backup}).exitCode, 0);
        auto data = inst.connect();
        data->db().execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (2, 'K2', 'Dr. Meier')");
        data->CommitChanges();
    }
    for (QString &argument : arguments)
        argument.replace("DIR", inst.folder).replace("BACKUP", backup);

    QProcess process;
    run->start(process, arguments);
    QVERIFY(process.waitForStarted(-1));
    QVERIFY2(run->waitForLogLine(state, process, 1, log), qPrintable(run->log(log)));
    ::kill(pid_t(process.processId()), signalNumber);
    QVERIFY(process.waitForFinished(-1));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QVERIFY2(process.exitCode() == exitCode, qPrintable(QString::number(process.exitCode()) + " " + err));
    QCOMPARE(filesBelow(output), QStringList());
    const QString traced = run->log(log);
    QVERIFY2(traced.contains(QStringLiteral("Signal %1 received").arg(signalNumber)), qPrintable(traced));
    if (program == "velmodental") {
        QVERIFY2(err.contains(QStringLiteral("(Signal %1)").arg(signalNumber)), qPrintable(err));
        QVERIFY2(traced.contains("----- SESSION END -----"), qPrintable(traced));
    }
    if (program != "velmodental")
        return;
    // The database was left whole: the next command works on it.
    const ProgramUnderTest::Result check = run->run({"--check-db"});
    QVERIFY2(check.exitCode == 0, qPrintable(check.err));
    if (arguments.contains(backup)) {
        // Not restored, and nothing of the restore is left beside the database.
        QCOMPARE(QDir(inst.paths.databaseFolder).entryList(QDir::Files), QStringList{"velmodental6.fdb"});
        auto data = inst.connect();
        QCOMPARE(data->db().scalar("SELECT COUNT(*) FROM KUNDEN").toInt(), 2);
    }
}

void TestBadMoments::aFullDiskIsNamedAndNothingIsLeft_data()
{
    QTest::addColumn<QStringList>("arguments");  // "DISK" stands for the small disk's folder
    QTest::addColumn<bool>("dataOnTheDisk");     // the data folder (database, the engine's files) lies on it
    QTest::newRow("--backup onto a full disk") << QStringList{"--backup", "DISK/sicherung.zip"} << false;
    QTest::newRow("--backup into the data folder on a full disk") << QStringList{"--backup"} << true;
    QTest::newRow("--check-db with the data on a full disk") << QStringList{"--check-db"} << true;
}

// The real program, its output or its data on a small disk that is (or becomes) full: it says "Kein
// Speicherplatz …" naming the folder, leaves no file of the failed work and ends cleanly; the database
// is whole afterwards.
void TestBadMoments::aFullDiskIsNamedAndNothingIsLeft()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, dataOnTheDisk);
    const test::TestInstallation inst = installationWithInvoices("badmoments-fulldisk", 300);
    std::optional<ProgramUnderTest> run = ProgramUnderTest::prepare(inst.folder);
    if (!run)
        QSKIP("the program is not built");
    test::SmallFileSystem disk(inst.folder + "/platte", 12 * 1024);
    if (!disk.available())
        QSKIP(qPrintable("no small file system for the full disk (mounting needs root): " + disk.error()));
    if (dataOnTheDisk) {
        // The data folder of the installation on the small disk: PROGRAMDATA names it.
        const AppPaths onDisk = AppPaths::resolve(inst.folder, disk.folder());
        QVERIFY(onDisk.createMissingFolders());
        QVERIFY(QFile::copy(inst.databaseFile(), onDisk.databaseFolder + "velmodental6.fdb"));
        run->environment.insert("PROGRAMDATA", disk.folder());
        // Once, with room: the engine's folder is made (as by every earlier start).
        QCOMPARE(run->run({"--check-db"}).exitCode, 0);
    }
    disk.fill();
    const QStringList before = filesBelow(disk.folder());
    for (QString &argument : arguments)
        argument.replace("DISK", disk.folder());

    const ProgramUnderTest::Result result = run->run(arguments);
    QCOMPARE(result.status, QProcess::NormalExit);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.err.startsWith("Kein Speicherplatz") || result.err.contains("\nKein Speicherplatz"), qPrintable(result.err));
    QVERIFY2(result.err.contains(disk.folder()), qPrintable(result.err));
    QCOMPARE(filesBelow(disk.folder()), before);

    disk.makeRoom();
    const ProgramUnderTest::Result check = run->run({"--check-db"});
    QVERIFY2(check.exitCode == 0, qPrintable(check.err));
}

// "Kopieren" (an invoice into a new one) while the disk of the data folder is full: the work is refused
// with the reason, the program goes on, and nothing of the copy is half there.
void TestBadMoments::copyingAnInvoiceOnAFullDisk()
{
    test::TestInstallation inst = test::freshInstallation("badmoments-copy", false);
    test::SmallFileSystem disk(inst.folder + "/platte", 16 * 1024);
    if (!disk.available())
        QSKIP(qPrintable("no small file system for the full disk (mounting needs root): " + disk.error()));
    const AppPaths onDisk = AppPaths::resolve(inst.folder, disk.folder());
    QVERIFY(onDisk.createMissingFolders());
    const QString database = onDisk.databaseFolder + "velmodental6.fdb";
    QVERIFY(QFile::copy(test::freshInstallation("badmoments-copy-source").databaseFile(), database));
    {
        fb::Database db;
        db.attach(fb::ConnectionSettings::embeddedFile(database));
        test::insertManyInvoices(db, 20, 3);
        db.detach();
    }

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--copy-invoice", inst.folder, disk.folder(), "R2011030500001"});
    QVERIFY(child.waitForStarted(-1));
    QVERIFY(ProgramUnderTest::waitUntil(child, {}, [&] { return child.canReadLine(); }));
    QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
    disk.fill();
    child.write("go\n");
    QVERIFY(child.waitForFinished(-1));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    const QStringList said = QString::fromUtf8(child.readAll()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(said.size(), 2);
    QVERIFY2(said.at(0).startsWith("error Kein Speicherplatz") || said.at(0).startsWith("copied "), qPrintable(said.join('\n')));
    QVERIFY2(said.at(1) == "invoices 20" || said.at(1) == "invoices 21", qPrintable(said.join('\n')));

    // With room again: every invoice has its three positions.
    disk.makeRoom();
    fb::Database db;
    db.attach(fb::ConnectionSettings::embeddedFile(database));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM RECHNUNG R WHERE (SELECT COUNT(*) FROM POSITIONEN P WHERE P.BELEGNR = R.NR) <> 3")
                 .toInt(),
             0);
    db.detach();
}

// "velmodental --restore" of an embedded database killed while it restores the backup beside the live
// database: the next start finds the database as it was, and no copy of the restore is left.
void TestBadMoments::aKilledRestoreLeavesTheDatabaseWhole()
{
    const test::TestInstallation inst = installationWithInvoices("badmoments-killedrestore", 5000);
    const std::optional<ProgramUnderTest> run = ProgramUnderTest::prepare(inst.folder);
    if (!run)
        QSKIP("the program is not built");
    const QString backup = inst.folder + "/sicherung.zip";
    QVERIFY(run->run({"--backup", backup}).exitCode == 0);
    {
        auto data = inst.connect();
        data->db().execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (2, 'K2', 'Dr. Meier')");
        data->CommitChanges();
    }
    const QString restoring = inst.databaseFile() + ".restoring";
    QProcess restore;
    run->start(restore, {"--restore", backup});
    QVERIFY2(ProgramUnderTest::waitUntil(restore, {restoring}, [&] { return QFileInfo(restoring).size() > 0; }),
             qPrintable(run->log()));
    restore.kill();
    QVERIFY(restore.waitForFinished(-1));
    QVERIFY(QFile::exists(restoring));

    const ProgramUnderTest::Result check = run->run({"--check-db"});
    QVERIFY2(check.exitCode == 0 && check.out.contains("OK "), qPrintable(check.out + check.err));
    QVERIFY(!QFile::exists(restoring));
    QVERIFY(!QFile::exists(RestoreMark::fileIn(inst.paths.databaseFolder)));
    auto data = inst.connect();
    QCOMPARE(data->db().scalar("SELECT COUNT(*) FROM KUNDEN").toInt(), 2);
    QCOMPARE(data->db().scalar("SELECT COUNT(*) FROM RECHNUNG").toInt(), 5000);
}

// The data folder reached through a symbolic link (the home folder's share/ on another disk): a first
// start makes its database and works on it.
void TestBadMoments::aLinkInTheDataPathIsFollowed()
{
    const QString folder = test::freshWorkFolder("badmoments-link");
    std::optional<ProgramUnderTest> run = ProgramUnderTest::prepare(folder);
    if (!run)
        QSKIP("the program is not built");
    QVERIFY(QDir().mkpath(folder + "/elsewhere/data"));
    QVERIFY(QFile::link(folder + "/elsewhere/data", folder + "/data-link"));
    run->environment.insert("XDG_DATA_HOME", folder + "/data-link");
    const ProgramUnderTest::Result first = run->run({"--check-db"});
    QVERIFY2(first.exitCode == 0 && first.out.contains("Neue Datenbank angelegt"), qPrintable(first.out + first.err));
    const ProgramUnderTest::Result again = run->run({"--check-db"});
    QVERIFY2(again.exitCode == 0 && again.out.contains("OK "), qPrintable(again.out + again.err));
    QVERIFY(QFile::exists(folder + "/elsewhere/data/VelmoDental/6.0/db/velmodental6.fdb"));
}

// "--restore" on an account without settings fails before it writes anything: no settings folder, no
// key, no data folder.
void TestBadMoments::aRestoreOnAnAccountWithoutSettingsMakesNothing()
{
    const QString folder = test::freshWorkFolder("badmoments-nosettings");
    const std::optional<ProgramUnderTest> run = ProgramUnderTest::prepare(folder);
    if (!run)
        QSKIP("the program is not built");
    QFile backup(folder + "/sicherung.zip");
    QVERIFY(backup.open(QIODevice::WriteOnly));
    backup.write("keine Sicherung");
    backup.close();
    const QStringList before = filesBelow(folder);
    for (const QStringList &arguments : {QStringList{"--restore", backup.fileName()}, QStringList{"--backup"}}) {
        const ProgramUnderTest::Result result = run->run(arguments);
        QCOMPARE(result.status, QProcess::NormalExit);
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains("dbconf.ini") && result.err.contains("fehlt"), qPrintable(result.err));
        QCOMPARE(filesBelow(folder), before);
        QVERIFY(!QDir(folder + "/home").exists());
    }
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args.at(1) == QLatin1String("--copy-invoice"))
        return copyInvoice(args.at(2), args.at(3), args.at(4));
    TestBadMoments test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_badmoments.moc"
