// ctest-labels: server
// Backup and restore of a server database while other workstations work on it: each process plays one
// workstation.
#include "common/localsettings.h"
#include "common/messages.h"
#include "common/progress.h"
#include "data/datamodule.h"
#include "data/fb/database.h"
#include "maintenance/databasebackup.h"
#include "maintenance/databaserestore.h"
#include "support/fixtures.h"
#include "support/programundertest.h"
#include "support/testserver.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

using namespace velmo;

namespace {

fb::ConnectionSettings connectionOf(const QString &programFolder)
{
    test::prepareEmbeddedEngineForTests();
    const AppPaths paths = AppPaths::resolve(programFolder, QString());
    return TdmAllData::configuredConnection(paths, LocalSettings(paths.settingsFile()).cipherKey());
}

void insertInvoice(fb::Database &db, int number)
{
    const QString nr = QStringLiteral("R20110305%1").arg(number, 4, 10, QChar('0'));
    db.execute("INSERT INTO RECHNUNG (NR, KUNDENNR, PREISLISTENNR, PATIENTENNAME) VALUES (?, 1, 1, 'Erika Mustermann')", {nr});
    for (int p = 1; p <= 3; ++p)
        db.execute("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, EINZELPREIS, PREIS, MWSTSATZ, STATUS) "
                   "VALUES (?, ?, 1, 1, 10.5, 10.5, 7, 0)",
                   {nr, p});
    db.execute("EXECUTE PROCEDURE SP_UPD_RECHNUNG_SUMMEN(?)", {nr});
}

// The other workstation: stores invoices, each with its positions and totals in one transaction, until the
// stop file appears. Prints "running" once a few are stored.
int keepInsertingInvoices(const QString &programFolder, const QString &stopFile)
{
    fb::Database db;
    db.attach(connectionOf(programFolder));
    QTextStream out(stdout);
    for (int number = 1; !QFile::exists(stopFile); ++number) {
        insertInvoice(db, number);
        db.commit();
        if (number == 20)
            out << "running" << Qt::endl;
    }
    db.detach();
    return 0;
}

}

class TestBackupWorkstations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aBackupTakenWhileInvoicesAreStoredHoldsWholeInvoices();
    void aKilledRestoreNeverLeavesAHalfDatabase_data();
    void aKilledRestoreNeverLeavesAHalfDatabase();

private:
    test::TestServer m_server;
};

void TestBackupWorkstations::initTestCase()
{
    m_server = test::TestServer::fromEnvironment();
    if (!m_server.available())
        QSKIP("No Firebird server for the multi-workstation tests (./test starts one as root on 127.0.0.1).");
}

void TestBackupWorkstations::aBackupTakenWhileInvoicesAreStoredHoldsWholeInvoices()
{
    test::TestInstallation inst = test::serverInstallation(m_server, "backup-while-writing");
    const DatabaseLocation location = DatabaseLocation::configured(inst.paths, inst.cipherKey);
    {
        fb::Database db;
        db.attach(location.settings);
        db.execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (1, 'K1', 'Dr. Müller')");
        db.execute("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, MWSTSATZ) VALUES (1, '0010', 2, 'Krone', 7)");
        db.detach();
    }

    const QString stopFile = inst.folder + "/stop";
    QProcess other;
    other.setProcessChannelMode(QProcess::SeparateChannels);
    other.setReadChannel(QProcess::StandardOutput);
    other.start(QCoreApplication::applicationFilePath(), {"--keep-inserting", inst.folder, stopFile});
    // However the test ends, the other workstation stops.
    const auto stopOther = qScopeGuard([&] {
        QFile(stopFile).open(QIODevice::WriteOnly);
        other.waitForFinished(120000);
    });
    QVERIFY(other.waitForStarted(60000));
    while (!other.canReadLine() && other.state() == QProcess::Running)
        other.waitForReadyRead(60000);
    QCOMPARE(other.readLine().trimmed(), QByteArray("running"));

    NoProgress progress;
    const QString file = DatabaseBackup(location).run(progress, inst.folder + "/laufend.fdb.zip");
    QFile(stopFile).open(QIODevice::WriteOnly);
    QVERIFY(other.waitForFinished(120000));
    QCOMPARE(other.exitCode(), 0);

    DatabaseRestore(location).run(file, progress);
    fb::Database db;
    db.attach(location.settings);
    const int invoices = db.scalar("SELECT COUNT(*) FROM RECHNUNG").toInt();
    QVERIFY(invoices >= 20);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM POSITIONEN").toInt(), 3 * invoices);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM RECHNUNG R WHERE R.NETTOSUMME <> "
                       "(SELECT SUM(P.PREIS) FROM POSITIONEN P WHERE P.BELEGNR = R.NR)")
                 .toInt(),
             0);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM RECHNUNG WHERE NETTOSUMME = 31.5").toInt(), invoices);
}

void TestBackupWorkstations::aKilledRestoreNeverLeavesAHalfDatabase_data()
{
    QTest::addColumn<QString>("moment");  // the restore's line in the log when it is killed (kill -9)
    QTest::addColumn<int>("occurrence");  // of that line
    QTest::addColumn<bool>("refused");    // the next start refuses the database (it was being replaced)
    QTest::newRow("while the backup is restored beside the database") << "Restore: DB wird wiederhergestellt..." << 1 << false;
    QTest::newRow("while the database is backed up before it is replaced")
        << "Restore: Die bisherige Datenbank wird gesichert..." << 1 << false;
    QTest::newRow("while the database is replaced") << "Restore: DB wird wiederhergestellt..." << 2 << true;
}

// "velmodental --restore" of the real program onto a server database, killed at a bad moment: the next
// start of this workstation and of another one finds the database whole as it was, or refuses it, naming
// the backup that holds it as it was; restoring that backup brings every invoice back.
void TestBackupWorkstations::aKilledRestoreNeverLeavesAHalfDatabase()
{
    QFETCH(QString, moment);
    QFETCH(int, occurrence);
    QFETCH(bool, refused);
    test::TestInstallation inst = test::serverInstallation(m_server, "killed-restore");
    const std::optional<test::ProgramUnderTest> program = test::ProgramUnderTest::prepare(inst.folder);
    if (!program)
        QSKIP("the program is not built");
    const DatabaseLocation location = DatabaseLocation::configured(inst.paths, inst.cipherKey);
    // The invoices, when each has its three positions.
    auto invoices = [&] {
        fb::Database db;
        db.attach(location.settings);
        const int count = db.scalar("SELECT COUNT(*) FROM RECHNUNG").toInt();
        const bool whole = db.scalar("SELECT COUNT(*) FROM POSITIONEN").toInt() == 3 * count;
        db.detach();
        return whole ? count : -1;
    };
    // The backup holds 1,000 invoices; the database has 503 more when the backup is restored.
    {
        fb::Database db;
        db.attach(location.settings);
        test::insertManyInvoices(db, 1503, 3);
        db.execute("DELETE FROM POSITIONEN WHERE BELEGNR > 'R2011030501000'");
        db.execute("DELETE FROM RECHNUNG WHERE NR > 'R2011030501000'");
        db.commit();
        db.detach();
    }
    NoProgress progress;
    const QString backup = DatabaseBackup(location).run(progress, inst.folder + "/tausend.zip");
    {
        fb::Database db;
        db.attach(location.settings);
        db.execute("DELETE FROM POSITIONEN");
        db.execute("DELETE FROM RECHNUNG");
        db.execute("DELETE FROM BEB");
        db.execute("DELETE FROM KUNDEN");
        test::insertManyInvoices(db, 1503, 3);
        db.detach();
    }
    QCOMPARE(invoices(), 1503);

    QProcess restore;
    program->start(restore, {"--restore", backup});
    QVERIFY2(program->waitForLogLine(moment, restore, occurrence), qPrintable(program->log()));
    restore.kill();
    QVERIFY(restore.waitForFinished(-1));

    // Another workstation: the same database and key, nothing of the restore.
    const QString otherFolder = test::freshWorkFolder("killed-restore-other");
    for (const QString &file : {inst.paths.dbConfFile(), inst.paths.settingsFile()})
        QVERIFY(QFile::copy(file, otherFolder + "/" + QFileInfo(file).fileName()));
    const std::optional<test::ProgramUnderTest> other = test::ProgramUnderTest::prepare(otherFolder);

    const test::ProgramUnderTest::Result check = program->run({"--check-db"});
    QCOMPARE(check.status, QProcess::NormalExit);
    if (!refused) {
        QCOMPARE(check.exitCode, 0);
        QVERIFY2(check.out.contains("OK "), qPrintable(check.out + check.err));
        QCOMPARE(invoices(), 1503);
        // No copy of the restore is left on the server.
        QVERIFY(!QFile::exists(location.settings.path + ".restoring"));
        QCOMPARE(other->run({"--check-db"}).exitCode, 0);
        return;
    }
    QCOMPARE(check.exitCode, 1);
    const QStringList safety = QDir(inst.paths.backupFolder).entryList({"*_vor_Wiederherstellung_velmodental6.fdb.zip"});
    QCOMPARE(safety.size(), 1);
    QVERIFY2(check.err.contains(safety.first()) && check.err.contains("tausend.zip"), qPrintable(check.err));
    const test::ProgramUnderTest::Result otherCheck = other->run({"--check-db"});
    QCOMPARE(otherCheck.exitCode, 1);
    QVERIFY2(otherCheck.err.contains("geschlossen"), qPrintable(otherCheck.err));

    // The safety backup named puts the database back as it was.
    const test::ProgramUnderTest::Result back = program->run({"--restore", inst.paths.backupFolder + safety.first()});
    QVERIFY2(back.exitCode == 0, qPrintable(back.err));
    QCOMPARE(program->run({"--check-db"}).exitCode, 0);
    QCOMPARE(other->run({"--check-db"}).exitCode, 0);
    QCOMPARE(invoices(), 1503);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--keep-inserting"))
        return keepInsertingInvoices(args.at(2), args.at(3));
    TestBackupWorkstations test;
    return velmo::test::runTestObject(&test, argc, argv);
}

#include "tst_backupworkstations.moc"
