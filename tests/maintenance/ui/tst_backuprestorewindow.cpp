// The window "Datenbank-Sicherung/-Wiederherstellung": what it runs, what it offers, what it says.
#include "common/messages.h"
#include "data/fb/database.h"
#include "maintenance/ui/backuprestore.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QtTest>

using namespace velmo;

// Each test drives TfrmBackupRestore in implicit mode against its own fresh installation, with a
// scripted prompter that records every message instead of showing it.
class TestBackupRestoreWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void anImplicitBackupClosesItselfWhenDone();
    void aRestoreOffersTheNewestBackupFirstAndRestoresThePickedOne();
    void aCancelledPickChangesNothing();
    void anUnusableBackupIsReportedAndChangesNothing();

private:
    int customers();
    void addCustomer(int nr);

    test::TestInstallation m_inst;
    DatabaseLocation m_location;
};

// A new installation per test keeps the backups and customers of one test out of the next; the
// location is built from its paths and cipher key.
void TestBackupRestoreWindow::init()
{
    m_inst = test::freshInstallation("backup-window");
    m_location = DatabaseLocation::configured(m_inst.paths, m_inst.cipherKey);
}

int TestBackupRestoreWindow::customers()
{
    // Opens a connection for each count rather than keeping one across a restore.
    auto data = m_inst.connect();
    return data->db().scalar("SELECT COUNT(*) FROM KUNDEN").toInt();
}

void TestBackupRestoreWindow::addCustomer(int nr)
{
    auto data = m_inst.connect();
    // Commits so that the next backup made through m_location contains the new customer.
    data->db().execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (?, ?, 'Dr. Müller')", {nr, QStringLiteral("K%1").arg(nr)});
    data->CommitChanges();
}

void TestBackupRestoreWindow::anImplicitBackupClosesItselfWhenDone()
{
    ScopedScriptedPrompter prompter;
    TfrmBackupRestore window(nullptr, m_location, TOperation::opBackup, TOpMode::omImplizit);
    window.exec();
    // The test expects exec to return by itself, without a button press, and no message to have
    // been shown.
    QVERIFY(window.completed());
    QCOMPARE(window.windowTitle(), QString("Datenbank-Sicherung"));
    QVERIFY(window.file().startsWith(m_inst.paths.backupFolder));
    QCOMPARE(window.status(), "DB-Sicherung ist abgeschlossen.\n" + window.file());
    QVERIFY(QFile::exists(window.file()));
    QVERIFY(window.findChild<QPushButton *>("btnClose")->isEnabled());
    QVERIFY(prompter->texts().isEmpty());
}

void TestBackupRestoreWindow::aRestoreOffersTheNewestBackupFirstAndRestoresThePickedOne()
{
    ScopedScriptedPrompter prompter;
    QDir().mkpath(m_inst.paths.backupFolder);
    TfrmBackupRestore backup(nullptr, m_location, TOperation::opBackup, TOpMode::omImplizit);
    backup.exec();
    // Renaming gives the two backups dated names, and the picker must get the later date first.
    // The first backup holds no customer from this test and the second holds customer 1; customer
    // 2 is added after it. Restoring the 2012 file must therefore leave exactly one customer.
    QVERIFY(QFile::rename(backup.file(), m_inst.paths.backupFolder + "2011_03_05_14_07_velmodental6.fdb.zip"));
    addCustomer(1);
    TfrmBackupRestore newer(nullptr, m_location, TOperation::opBackup, TOpMode::omImplizit);
    newer.exec();
    QVERIFY(QFile::rename(newer.file(), m_inst.paths.backupFolder + "2012_03_05_14_07_velmodental6.fdb.zip"));
    addCustomer(2);

    QStringList offered;
    TfrmBackupRestore window(nullptr, m_location, TOperation::opRestoreStartUp, TOpMode::omImplizit);
    // Replaces the selection dialog: the callback receives the offered file names and returns the
    // chosen one.
    window.setBackupPicker([&](QWidget *, const QStringList &names) {
        offered = names;
        return names.first();
    });
    window.exec();
    QCOMPARE(offered, (QStringList{"2012_03_05_14_07_velmodental6.fdb.zip", "2011_03_05_14_07_velmodental6.fdb.zip"}));
    QVERIFY(window.completed());
    QCOMPARE(window.windowTitle(), QString("Datenbank-Wiederherstellung"));
    QCOMPARE(window.status(), QString("DB-Wiederherstellung ist abgeschlossen."));
    QCOMPARE(customers(), 1);
    QVERIFY(prompter->texts().isEmpty());
}

void TestBackupRestoreWindow::aCancelledPickChangesNothing()
{
    ScopedScriptedPrompter prompter;
    TfrmBackupRestore backup(nullptr, m_location, TOperation::opBackup, TOpMode::omImplizit);
    backup.exec();
    addCustomer(1);
    TfrmBackupRestore window(nullptr, m_location, TOperation::opRestore, TOpMode::omImplizit);
    // An empty name counts as cancelling. Nothing is restored, so customer 1, added after the
    // backup, is still there.
    window.setBackupPicker([](QWidget *, const QStringList &) { return QString(); });
    window.exec();
    QVERIFY(!window.completed());
    QCOMPARE(customers(), 1);
    QVERIFY(prompter->texts().isEmpty());
}

void TestBackupRestoreWindow::anUnusableBackupIsReportedAndChangesNothing()
{
    addCustomer(1);
    QDir().mkpath(m_inst.paths.backupFolder);
    QFile text(m_inst.paths.backupFolder + "notizen.zip");
    QVERIFY(text.open(QIODevice::WriteOnly));
    // A zip name with plain text inside, not a backup.
    text.write("Gips, Wachs\n");
    text.close();
    ScopedScriptedPrompter prompter;
    TfrmBackupRestore window(nullptr, m_location, TOperation::opRestore, TOpMode::omImplizit);
    // value(0) yields an empty string on an empty list, where first() would not.
    window.setBackupPicker([](QWidget *, const QStringList &names) { return names.value(0); });
    window.exec();
    QVERIFY(!window.completed());
    // Exactly one message is expected; QVERIFY2 prints its text when the check fails.
    QCOMPARE(prompter->texts().size(), 1);
    QVERIFY2(prompter->texts().first().contains("keine Datensicherung"), qPrintable(prompter->texts().first()));
    QCOMPARE(customers(), 1);
}

QTEST_MAIN(TestBackupRestoreWindow)
#include "tst_backuprestorewindow.moc"
