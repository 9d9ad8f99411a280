// "velmodental --backup [FILE]" and "--restore FILE": the nightly backup and its restore, without a window.
#include "data/fb/database.h"
#include "shell/admincommands.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace velmo;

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
    struct Result
    {
        int exitCode = -1;
        QStringList out;
        QString err;
    };
    Result runCommand(const QStringList &arguments);
    int customers();

    test::TestInstallation m_inst;
};

void TestBackupCommand::init()
{
    m_inst = test::freshInstallation(QStringLiteral("backupcommand"));
    auto data = m_inst.connect();
    data->db().execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (1, 'K1', 'Dr. Müller')");
    data->CommitChanges();
}

void TestBackupCommand::cleanup()
{
}

TestBackupCommand::Result TestBackupCommand::runCommand(const QStringList &arguments)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    Result result;
    result.exitCode = AdminCommands(m_inst.paths, m_inst.cipherKey, outStream, errStream)
                          .run(QStringList{QStringLiteral("velmodental")} + arguments);
    outStream.flush();
    errStream.flush();
    result.out = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    result.err = err.trimmed();
    return result;
}

int TestBackupCommand::customers()
{
    auto data = m_inst.connect();
    return data->db().scalar("SELECT COUNT(*) FROM KUNDEN").toInt();
}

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
    QCOMPARE(backup.out.size(), 1);
    const QString file = backup.out.first();
    QVERIFY2(file.startsWith(QDir::toNativeSeparators(m_inst.paths.backupFolder)), qPrintable(file));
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
    QCOMPARE(customers(), 1);
}

void TestBackupCommand::aBackupGoesToTheFileGiven()
{
    const QString file = m_inst.folder + "/nachts.zip";
    const Result backup = runCommand({"--backup", file});
    QCOMPARE(backup.exitCode, 0);
    QCOMPARE(backup.out, QStringList{QDir::toNativeSeparators(file)});
    QVERIFY(QFile::exists(file));
    QVERIFY(QDir(m_inst.paths.backupFolder).entryList(QDir::Files).isEmpty());
}

void TestBackupCommand::unusableRestoresFailAndChangeNothing_data()
{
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
    QCOMPARE(restore.exitCode, 1);
    QVERIFY2(restore.err.contains(expected), qPrintable(restore.err));
    QVERIFY2(restore.err.contains("Die Datenbank wurde nicht verändert."), qPrintable(restore.err));
    QCOMPARE(customers(), 1);
}

QTEST_GUILESS_MAIN(TestBackupCommand)
#include "tst_backupcommand.moc"
