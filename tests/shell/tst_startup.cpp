#include "common/defaults.h"
#include "common/messages.h"
#include "common/passwordhash.h"
#include "common/runvalues.h"
#include "common/textcipher.h"
#include "data/datamodule.h"
#include "shell/admincommands.h"
#include "shell/backupcleanup.h"
#include "shell/login.h"
#include "shell/ui/loginwindow.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>
#include <sys/stat.h>

using namespace velmo;

class TestStartUp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::prepareEmbeddedEngineForTests(); }
    void login_data();
    void login();
    void encipheredPasswordsAreReplacedByTheirHashAtLogin();
    void loginWindowShowsTheSameMessageForEveryFailure();
    void storedNullOptionsAndRightsFallBackToDefaults();
    void serviceAccountOnlyWithAPassword();
    void firstUserGetsEveryRight();
    void oldBackupsAreDeletedByAge();
    void adminCommands();
    void secondStartEndsAndBringsTheFirstForward();
};

namespace {

std::unique_ptr<TdmAllData> withUsers(const QString &name, const QString &key)
{
    auto data = test::freshInstallation(name).connect();
    data->db().execute("INSERT INTO BENUTZER (NR, KRZ, NAME, PASSWORT, RECHTE, OPTIONEN) VALUES (1, 'anna', 'Anna Alt', ?, ?, ?)",
                       {encipherText(key, "Geheim1"), fullRightsText(), "MwSt=19"});
    // Stored by an older version with blanks after the password; no rights and options stored.
    data->db().execute("INSERT INTO BENUTZER (NR, KRZ, NAME, PASSWORT) VALUES (2, 'bernd', 'Bernd Bau', ?)",
                       {encipherText(key, "pass  ")});
    // Stored by this version: a hash.
    data->db().execute("INSERT INTO BENUTZER (NR, KRZ, NAME, PASSWORT) VALUES (3, ?, 'Zoë Zahn', ?)",
                       {QStringLiteral("Zoë"), userPasswordHash("Zahn3")});
    data->CommitChanges();
    return data;
}

}

void TestStartUp::login_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("nr");
    QTest::newRow("right password") << "anna" << "Geheim1" << 1;
    QTest::newRow("trailing blanks in the stored password") << "bernd" << "pass" << 2;
    QTest::newRow("wrong case") << "anna" << "geheim1" << -1;
    QTest::newRow("wrong password") << "anna" << "Geheim2" << -1;
    QTest::newRow("empty password") << "anna" << "" << -1;
    QTest::newRow("unknown user") << "carl" << "Geheim1" << -1;
    QTest::newRow("name case matters") << "Anna" << "Geheim1" << -1;
    QTest::newRow("a name with a quote") << "x' OR '1'='1" << "Geheim1" << -1;
    QTest::newRow("hashed password") << "Zoë" << "Zahn3" << 3;
    QTest::newRow("hashed password, wrong") << "Zoë" << "zahn3" << -1;
    QTest::newRow("the same name typed with a combining mark") << QStringLiteral("Zoe\u0308") << "Zahn3" << -1;
    QTest::newRow("a name with the euro sign") << QStringLiteral("€") << "Geheim1" << -1;
    QTest::newRow("a name outside every single-byte character set") << QStringLiteral("张伟") << "Geheim1" << -1;
    QTest::newRow("a name longer than the column") << QString(300, QChar('a')) << "Geheim1" << -1;
    QTest::newRow("trailing blanks in the typed name") << "anna  " << "Geheim1" << 1;
}

void TestStartUp::login()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, nr);
    const QString key = QStringLiteral("test-key-for-the-login-0123456789-0123456789-0123456789-01234");
    auto data = withUsers("login", key);
    Login login(*data, key, QString());
    std::optional<LoggedInUser> result;
    try {
        result = login.check(user, password);
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    QCOMPARE(result ? result->nr : -1, nr);
}

void TestStartUp::encipheredPasswordsAreReplacedByTheirHashAtLogin()
{
    const QString key = QStringLiteral("key-for-the-migration-0123456789-0123456789-0123456789-0123456");
    auto data = withUsers("migration", key);
    auto stored = [&](int nr) { return data->db().scalar("SELECT PASSWORT FROM BENUTZER WHERE NR = ?", {nr}).toString(); };
    const QString enciphered = stored(1);
    Login login(*data, key, QString());
    QVERIFY(!login.check("anna", "falsch"));
    QCOMPARE(stored(1), enciphered);

    QVERIFY(login.check("anna", "Geheim1"));
    QVERIFY(isPasswordHash(stored(1)));
    QVERIFY(!stored(1).contains("Geheim1"));
    QVERIFY(Login(*data, key, QString()).check("anna", "Geheim1"));
    QVERIFY(!Login(*data, key, QString()).check("anna", "Geheim2"));
    QCOMPARE(decipherText(key, stored(1)), QString());

    // Blanks stored after an old password are not part of the new hash either.
    QVERIFY(login.check("bernd", "pass"));
    QVERIFY(isPasswordHash(stored(2)));
    QVERIFY(login.check("bernd", "pass"));
}

void TestStartUp::loginWindowShowsTheSameMessageForEveryFailure()
{
    const QString key = QStringLiteral("another-key-for-the-login-window-0123456789-0123456789-012345");
    auto data = withUsers("loginwindow", key);
    Login login(*data, key, QString());
    TfrmIdentifikation window(login, false);
    ScopedScriptedPrompter prompter;
    auto *name = window.findChild<QLineEdit *>("efUserName");
    auto *password = window.findChild<QLineEdit *>("efPassword");
    auto *ok = window.findChild<QPushButton *>("btnOk");
    const QStringList names{"carl", "anna", QStringLiteral("Zoë"), QStringLiteral("€")};
    QStringList expected;
    for (const QString &user : names) {
        name->setText(user);
        password->setText("x");
        ok->click();
        expected << QStringLiteral("Benutzer \"%1\" ist unbekannt oder das eingegebene Paßwort ist falsch!").arg(user);
    }
    QCOMPARE(prompter->texts(), expected);
    QVERIFY(!window.BenutzerOK());
    name->setText("anna");
    password->setText("Geheim1");
    ok->click();
    QVERIFY(window.BenutzerOK());
    QCOMPARE(run().userNr, 1);
    QCOMPARE(run().readNumber("MwSt"), 19);
}

void TestStartUp::storedNullOptionsAndRightsFallBackToDefaults()
{
    const QString key = QStringLiteral("key-0123456789-0123456789-0123456789-0123456789-0123456789-0");
    auto data = withUsers("nulloptions", key);
    const std::optional<LoggedInUser> bernd = Login(*data, key, QString()).check("bernd", "pass");
    QVERIFY(bernd);
    applyLogin(*bernd);
    QCOMPARE(run().userKrz, QStringLiteral("bernd"));
    QCOMPARE(run().options.text(), defaultOptionsText());
    QCOMPARE(run().rightsOf("RECHNUNGEN"), Rights::readOnly());
    QCOMPARE(run().rightsOf("benutzer"), Rights::readOnly());
}

void TestStartUp::serviceAccountOnlyWithAPassword()
{
    const QString key = QStringLiteral("key-0123456789-0123456789-0123456789-0123456789-0123456789-1");
    auto data = withUsers("service", key);
    QVERIFY(!Login(*data, key, QString()).check("superuser", ""));
    const QString hash = hashPassword("Wartung!");
    QVERIFY(!Login(*data, key, hash).check("superuser", "falsch"));
    QVERIFY(!Login(*data, key, hash).check("superuser", hash));
    const std::optional<LoggedInUser> service = Login(*data, key, hash).check("superuser", "Wartung!");
    QVERIFY(service);
    QCOMPARE(service->nr, 0);
    QCOMPARE(service->rights, fullRightsText());
}

void TestStartUp::firstUserGetsEveryRight()
{
    const QString key = QStringLiteral("key-0123456789-0123456789-0123456789-0123456789-0123456789-2");
    auto data = test::freshInstallation("firstuser").connect();
    Login login(*data, key, QString());
    QVERIFY(!login.hasUsers());
    const LoggedInUser first = login.createFirstUser("chef", "Chefin", "Start123");
    QVERIFY(login.hasUsers());
    const std::optional<LoggedInUser> again = login.check("chef", "Start123");
    QVERIFY(again);
    QCOMPARE(again->nr, first.nr);
    QCOMPARE(again->rights, fullRightsText());
    const QString stored = data->db().scalar("SELECT PASSWORT FROM BENUTZER WHERE KRZ = 'chef'").toString();
    QVERIFY(!stored.contains("Start123"));
}

void TestStartUp::oldBackupsAreDeletedByAge()
{
    const QString folder = test::freshWorkFolder("backups");
    const QDateTime now(QDate(2011, 3, 31), QTime(12, 0));
    const QStringList names{backupFileName(now.addDays(-31)), backupFileName(now.addDays(-29)),
                            backupFileName(now.addDays(-40)), "notes.txt"};
    for (const QString &name : names) {
        QFile f(folder + "/" + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // A backup in a folder that does not allow deleting stays, and the others still go.
    QDir(folder).mkdir("locked");
    const QString locked = folder + "/locked";
    QFile(locked + "/" + backupFileName(now.addDays(-50))).open(QIODevice::WriteOnly);
    ::chmod(locked.toLocal8Bit().constData(), 0555);
    NoProgress progress;
    const QStringList failedLocked = deleteOldBackups(locked, 30, now, progress);
    const QStringList failed = deleteOldBackups(folder, 30, now, progress);
    ::chmod(locked.toLocal8Bit().constData(), 0755);
    QCOMPARE(failed, QStringList());
    QCOMPARE(QDir(folder).entryList(QDir::Files), (QStringList{backupFileName(now.addDays(-29)), "notes.txt"}));
    if (::geteuid() != 0) // root may delete anyway
        QCOMPARE(failedLocked, QStringList{backupFileName(now.addDays(-50))});
}

void TestStartUp::adminCommands()
{
    test::TestInstallation inst = test::freshInstallation("admin", false);
    QFile::remove(inst.paths.dbConfFile());
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    AdminCommands commands(inst.paths, inst.cipherKey, out, err);
    QVERIFY(AdminCommands::isAdminCommand({"velmodental", "--check-db"}));
    QVERIFY(!AdminCommands::isAdminCommand({"velmodental", "dbrestore"}));

    QCOMPARE(commands.run({"velmodental", "--write-dbconf", "dbfilename=velmodental6.fdb", "dbuser=SYSDBA", "dbpassword=s3cret", "dbport=abc"}), 0);
    QCOMPARE(commands.run({"velmodental", "--show-dbconf"}), 0);
    QVERIFY(outText.contains("dbport=3050\n"));
    QVERIFY(outText.contains("dbpassword=***\n"));
    QVERIFY(!outText.contains("s3cret"));
    QFile conf(inst.paths.dbConfFile());
    QVERIFY(conf.open(QIODevice::ReadOnly));
    QVERIFY(!conf.readAll().contains("s3cret"));
    QCOMPARE(commands.run({"velmodental", "--write-dbconf", "dbhost=x"}), 2);
    QCOMPARE(commands.run({"velmodental", "--check-db"}), 0);
    QVERIFY(outText.contains("OK " + inst.databaseFile()));
}

void TestStartUp::secondStartEndsAndBringsTheFirstForward()
{
    const QString program = QCoreApplication::applicationDirPath() + "/../bin/velmodental";
    if (!QFile::exists(program))
        QSKIP("the program is not built");
    const QString folder = test::freshWorkFolder("secondstart");
    // A copy of the program gets its own folder, settings and database.
    QVERIFY(QFile::copy(program, folder + "/velmodental"));
    QFile::setPermissions(folder + "/velmodental", QFile::permissions(program));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("PROGRAMDATA");
    QProcess first, second;
    for (QProcess *p : {&first, &second}) {
        p->setProcessEnvironment(env);
        p->setProgram(folder + "/velmodental");
    }
    first.start();
    QVERIFY(first.waitForStarted());
    // The first instance is up once it has written its lines about the start.
    QDeadlineTimer deadline(30000);
    while (!QFile(folder + "/log/velmodental.log").exists() && !deadline.hasExpired())
        QTest::qWait(100);
    QTest::qWait(1500);
    second.start();
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();

    // A lock left by the killed first instance does not stop the next start.
    QProcess third;
    third.setProcessEnvironment(env);
    third.start(folder + "/velmodental");
    QVERIFY(third.waitForStarted());
    QVERIFY(!third.waitForFinished(3000));
    third.kill();
    third.waitForFinished();
}

QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
