// "velmodental --backup [FILE]" and "--restore FILE": the nightly backup and its restore, without a window.
#include "data/fb/database.h"
#include "shell/admincommands.h"
#include "support/admincommandrun.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace velmo;

// Runs the "--backup" and "--restore" admin commands against a fresh installation for each test
// and checks their exit codes, output and the database afterwards.
class TestBackupCommand : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void backupAndRestoreAreCommandsThatNeedTheKey();
    void aBackupWithoutFileGoesToTheBackupFolderAndIsRestored();
    void aBackupGoesToTheFileGiven();
    void unusableRestoresFailAndChangeNothing_data();
    void unusableRestoresFailAndChangeNothing();

private:
    using Result = test::CommandResult;
    // Runs the admin command on this test's installation; the Result carries exitCode, the out
    // lines and err.
    Result runCommand(const QStringList &arguments) { return test::runAdminCommand(m_inst, arguments); }
    int customers();

    // Replaced in init(), so every test starts from a new installation.
    test::TestInstallation m_inst;
};

void TestBackupCommand::init()
{
    // Seeds one customer, one goods receipt with batch L-1 and expiry 2028-06-30, and one position
    // of R1 that uses L-1, then commits them so the commands see the rows.
    m_inst = test::freshInstallation(QStringLiteral("backupcommand"));
    auto data = m_inst.connect();
    data->db().execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (1, 'K1', 'Dr. Müller')");
    data->db().execute("INSERT INTO WARENEINAUSGANG (ARTIKELSATZNR, DATUM, MENGE, CHARGE, VERFALLSDATUM) "
                       "VALUES (1, '2026-01-05 08:00:00', 5, 'L-1', '2028-06-30')");
    data->db().execute("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, CHARGE) VALUES ('R1', 1, 1, 2, 'L-1')");
    data->CommitChanges();
}

void TestBackupCommand::cleanup()
{
}

// Opens a new connection on each call, so the count reflects what a restore wrote.
int TestBackupCommand::customers()
{
    auto data = m_inst.connect();
    return data->db().scalar("SELECT COUNT(*) FROM KUNDEN").toInt();
}

// All three forms count as admin commands that need the cipher key and no graphics; "--restore"
// without a file exits with 2.
void TestBackupCommand::backupAndRestoreAreCommandsThatNeedTheKey()
{
    for (const QStringList &arguments : {QStringList{"velmodental", "--backup"}, QStringList{"velmodental", "--backup", "x.zip"},
                                         QStringList{"velmodental", "--restore", "x.zip"}}) {
        QVERIFY(AdminCommands::isAdminCommand(arguments));
        QVERIFY(AdminCommands::needsCipherKey(arguments));
        QVERIFY(!AdminCommands::needsGraphics(arguments));
    }
    const Result withoutFile = runCommand({"--restore"});
    QCOMPARE(withoutFile.exitCode, 2);
}

void TestBackupCommand::aBackupWithoutFileGoesToTheBackupFolderAndIsRestored()
{
    const Result backup = runCommand({"--backup"});
    QCOMPARE(backup.exitCode, 0);
    // Without a file, the command prints exactly one line, the path of the backup it wrote.
    QCOMPARE(backup.out.size(), 1);
    const QString file = backup.out.first();
    QVERIFY2(file.startsWith(QDir::toNativeSeparators(m_inst.paths.backupFolder)), qPrintable(file));
    // The file name ends in "_velmodental6.fdb.zip" and lies in the backup folder, in native
    // separators.
    QVERIFY2(file.endsWith("_velmodental6.fdb.zip"), qPrintable(file));
    QVERIFY(QFile::exists(file));

    {
        auto data = m_inst.connect();
        data->db().execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (2, 'K2', 'Dr. Meier')");
        data->CommitChanges();
    }
    QCOMPARE(customers(), 2);
    const Result restore = runCommand({"--restore", file});
    QCOMPARE(restore.exitCode, 0);
    QVERIFY(restore.err.isEmpty());
    QVERIFY(!restore.out.isEmpty());
    // The restore takes the count from 2 back to the 1 customer in the backup.
    QCOMPARE(customers(), 1);
    // The batches come back with the rest: the receipt's and the position's.
    auto data = m_inst.connect();
    QCOMPARE(data->db().scalar("SELECT VERFALLSDATUM FROM WARENEINAUSGANG WHERE CHARGE = 'L-1'").toDate(), QDate(2028, 6, 30));
    QCOMPARE(data->db().scalar("SELECT CHARGE FROM POSITIONEN WHERE BELEGNR = 'R1'").toString(), QStringLiteral("L-1"));
}

void TestBackupCommand::aBackupGoesToTheFileGiven()
{
    const QString file = m_inst.folder + "/nachts.zip";
    const Result backup = runCommand({"--backup", file});
    QCOMPARE(backup.exitCode, 0);
    QCOMPARE(backup.out, QStringList{QDir::toNativeSeparators(file)});
    QVERIFY(QFile::exists(file));
    // A backup to a given file leaves the backup folder empty.
    QVERIFY(QDir(m_inst.paths.backupFolder).entryList(QDir::Files).isEmpty());
}

void TestBackupCommand::unusableRestoresFailAndChangeNothing_data()
{
    // An empty file must be refused with "ist leer" and a text file with "keine Datensicherung".
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QByteArray() << "ist leer";
    QTest::newRow("text") << QByteArray("Einkaufsliste\n") << "keine Datensicherung";
}

void TestBackupCommand::unusableRestoresFailAndChangeNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    const QString file = m_inst.folder + "/kaputt.zip";
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(content);
    out.close();
    const Result restore = runCommand({"--restore", file});
    // Exit code 1, the reason, the statement that the database was not changed, and the unchanged
    // single customer are all required.
    QCOMPARE(restore.exitCode, 1);
    QVERIFY2(restore.err.contains(expected), qPrintable(restore.err));
    QVERIFY2(restore.err.contains("Die Datenbank wurde nicht verändert."), qPrintable(restore.err));
    QCOMPARE(customers(), 1);
}

// Runs without a GUI application, in line with needsGraphics being false for these commands.
QTEST_GUILESS_MAIN(TestBackupCommand)
#include "tst_backupcommand.moc"
