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
#include "support/testserver.h"

#include <QFile>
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
