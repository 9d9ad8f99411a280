/*
 * Covers the program's start: the login against the BENUTZER table with old enciphered and new
 * hashed passwords, users without a password, the service account and the first user. It also
 * covers the removal of old backups, the admin commands for the database settings and the database
 * check, and the German formats. Further cases run the built program under signals, a second
 * start, a killed first start and unknown options. The in-process cases share the run values,
 * which init resets to today before each case. The cases with the built program use
 * ProgramUnderTest in the test's own folders and skip themselves when the program is not built.
 */
#include "common/defaults.h"
#include "common/errorreport.h"
#include "common/messages.h"
#include "common/passwordhash.h"
#include "common/paths.h"
#include "common/runvalues.h"
#include "common/textcipher.h"
#include "common/textutils.h"
#include "common/trace.h"
#include "data/datamodule.h"
#include "data/fb/scriptrunner.h"
#include "shell/admincommands.h"
#include "maintenance/backupfiles.h"
#include "shell/login.h"
#include "shell/programload.h"
#include "support/fixtures.h"
#include "support/testdatabase.h"
#include "support/programundertest.h"
#include "support/testsupport.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>

using namespace velmo;
using velmo::test::installationWithUsers;

class TestStartUp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::prepareEmbeddedEngineForTests(); }
    // Some cases change the shared run values through applyLogin or loadProgram, so each case
    // starts from a reset.
    void init() { run().reset(QDate::currentDate()); }

    void login_data();
    void login();
    void encipheredPasswordsAreReplacedByTheirHashAtLogin();
    void storedNullOptionsAndRightsFallBackToDefaults();
    void aUserWithoutPasswordSetsOneInsteadOfLoggingIn_data();
    void aUserWithoutPasswordSetsOneInsteadOfLoggingIn();
    void serviceAccountOnlyWithAPassword();
    void firstUserGetsEveryRight();
    void oldBackupsAreDeletedByAge_data();
    void oldBackupsAreDeletedByAge();
    void aBackupThatCannotBeDeletedIsNamed();
    void adminCommands();
    void writeDbConfChecksWhatItIsGiven_data();
    void writeDbConfChecksWhatItIsGiven();
    void checkDbMakesWhatIsMissingOrRefuses_data();
    void checkDbMakesWhatIsMissingOrRefuses();
    void theProgramSpeaksGermanWhateverTheDesktopLocale();
    void signalsEndTheProgramLikeClosingIt_data();
    void signalsEndTheProgramLikeClosingIt();
    void secondStartEndsAndBringsTheFirstForward();
    void aKilledFirstStartLeavesNoHalfDatabase();
    void optionsTheProgramDoesNotKnowOpenNoWindow_data();
    void optionsTheProgramDoesNotKnowOpenNoWindow();
};

// installationWithUsers gives anna as user 1, bernd as user 2 and Zoë as user 3 with a hashed
// password; nr -1 means the login is refused. Passwords and names are compared with their case,
// and blanks after the typed name are dropped. Zoë typed with a combining diaeresis counts as
// another name, since nothing normalises it.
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
    // Like the names no single-byte character set can hold, a name longer than the column must be
    // refused without an error being raised.
    QTest::newRow("a name longer than the column") << QString(300, QChar('a')) << "Geheim1" << -1;
    QTest::newRow("trailing blanks in the typed name") << "anna  " << "Geheim1" << 1;
}

void TestStartUp::login()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, nr);
    const QString key = QStringLiteral("test-key-for-the-login-0123456789-0123456789-0123456789-01234");
    auto data = installationWithUsers("login", key);
    Login login(*data, key, QString());
    std::optional<LoggedInUser> result;
    // Any exception fails the case, so unusual names must be refused by check returning nothing,
    // not by a database error.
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
    auto data = installationWithUsers("migration", key);
    // Reads user nr's PASSWORT straight from the table, to see what the login leaves there.
    auto stored = [&](int nr) { return data->db().scalar("SELECT PASSWORT FROM BENUTZER WHERE NR = ?", {nr}).toString(); };
    const QString enciphered = stored(1);
    Login login(*data, key, QString());
    // A failed login leaves the enciphered password as it was.
    QVERIFY(!login.check("anna", "falsch"));
    QCOMPARE(stored(1), enciphered);

    // The first successful login replaces it with a hash that does not hold the password, and
    // later logins, also through a new Login, check against that hash.
    QVERIFY(login.check("anna", "Geheim1"));
    QVERIFY(isPasswordHash(stored(1)));
    QVERIFY(!stored(1).contains("Geheim1"));
    QVERIFY(Login(*data, key, QString()).check("anna", "Geheim1"));
    QVERIFY(!Login(*data, key, QString()).check("anna", "Geheim2"));
    // Deciphering the hash with the key yields nothing, so the enciphered form is gone.
    QCOMPARE(decipherText(key, stored(1)), QString());

    // Blanks stored after an old password are not part of the new hash either.
    QVERIFY(login.check("bernd", "pass"));
    QVERIFY(isPasswordHash(stored(2)));
    QVERIFY(login.check("bernd", "pass"));
}

void TestStartUp::aUserWithoutPasswordSetsOneInsteadOfLoggingIn_data()
{
    // What PASSWORT holds, and whether that counts as no password at all.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("withoutPassword");
    const QString key = QStringLiteral("key-for-users-without-password-0123456789-0123456789-01234567");
    // The empty text or blanks, enciphered or not, NULL and even the empty text enciphered with
    // another key count as no password. A password enciphered with either key does not, and
    // neither does its hash.
    QTest::newRow("the empty text enciphered (imported users)") << QVariant(encipherText(key, QString())) << true;
    QTest::newRow("blanks enciphered") << QVariant(encipherText(key, "   ")) << true;
    QTest::newRow("empty") << QVariant(QString()) << true;
    QTest::newRow("NULL") << QVariant() << true;
    QTest::newRow("the empty text enciphered with another key")
        << QVariant(encipherText(QStringLiteral("a-different-key-0123456789-0123456789-0123456789-0123"), QString())) << true;
    QTest::newRow("a password enciphered") << QVariant(encipherText(key, "Geheim1")) << false;
    QTest::newRow("a password enciphered with another key")
        << QVariant(encipherText(QStringLiteral("a-different-key-0123456789-0123456789-0123456789-0123"), "Geheim1")) << false;
    QTest::newRow("a hash") << QVariant(hashPassword("Geheim1")) << false;
}

void TestStartUp::aUserWithoutPasswordSetsOneInsteadOfLoggingIn()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, withoutPassword);
    const QString key = QStringLiteral("key-for-users-without-password-0123456789-0123456789-01234567");
    auto data = installationWithUsers("nopassword", key);
    // Only anna's row (NR 1) gets the value; bernd keeps his password and carl is no user.
    data->db().execute("UPDATE BENUTZER SET PASSWORT = ? WHERE NR = 1", {stored});
    data->CommitChanges();
    Login login(*data, key, QString());

    // Nobody is admitted with an empty password, whatever is typed.
    for (const QString &typed : {QString(), QStringLiteral("   "), QStringLiteral("x")})
        QVERIFY(!login.check("anna", typed));
    QCOMPARE(login.needsNewPassword("anna"), withoutPassword);
    QVERIFY(!login.needsNewPassword("bernd"));
    QVERIFY(!login.needsNewPassword("carl"));

    // usersWithoutPassword lists pairs of short name and full name.
    QCOMPARE(login.usersWithoutPassword().contains(qMakePair(QStringLiteral("anna"), QStringLiteral("Anna Alt"))),
             withoutPassword);
    // The first password is given by a user who may change the users (after an import, or in "Benutzer").
    const bool set = login.setFirstPassword("anna", "Neu123");
    // setFirstPassword succeeds only for a user without a password; for anyone else the stored
    // value stays exactly as it was.
    QCOMPARE(set, withoutPassword);
    if (!withoutPassword) {
        QCOMPARE(data->db().scalar("SELECT PASSWORT FROM BENUTZER WHERE NR = 1"), stored);
        return;
    }
    // The new password is stored as a hash, after which anna no longer needs one and logs in with
    // it.
    QVERIFY(isPasswordHash(data->db().scalar("SELECT PASSWORT FROM BENUTZER WHERE NR = 1").toString()));
    QVERIFY(!login.needsNewPassword("anna"));
    QVERIFY(login.check("anna", "Neu123"));
    // Set once: a second attempt does not replace it.
    QVERIFY(!login.setFirstPassword("anna", "Anders1"));
    QVERIFY(login.check("anna", "Neu123"));
}

void TestStartUp::storedNullOptionsAndRightsFallBackToDefaults()
{
    const QString key = QStringLiteral("key-0123456789-0123456789-0123456789-0123456789-0123456789-0");
    auto data = installationWithUsers("nulloptions", key);
    const std::optional<LoggedInUser> bernd = Login(*data, key, QString()).check("bernd", "pass");
    QVERIFY(bernd);
    // applyLogin copies bernd's login into the run values; his options then equal the default
    // text, and each right asked for is read-only, whatever the case of the right's name.
    applyLogin(*bernd, run());
    QCOMPARE(run().userKrz, QStringLiteral("bernd"));
    QCOMPARE(run().options.text(), defaultOptionsText());
    QCOMPARE(run().rightsOf("RECHNUNGEN"), Rights::readOnly());
    QCOMPARE(run().rightsOf("benutzer"), Rights::readOnly());
}

void TestStartUp::serviceAccountOnlyWithAPassword()
{
    const QString key = QStringLiteral("key-0123456789-0123456789-0123456789-0123456789-0123456789-1");
    auto data = installationWithUsers("service", key);
    // Without a service hash given to Login the service account is refused, even with an empty
    // password.
    QVERIFY(!Login(*data, key, QString()).check("superuser", ""));
    const QString hash = hashPassword("Wartung!");
    // With a hash, only the password it was made from admits; typing the hash itself does not.
    QVERIFY(!Login(*data, key, hash).check("superuser", "falsch"));
    QVERIFY(!Login(*data, key, hash).check("superuser", hash));
    const std::optional<LoggedInUser> service = Login(*data, key, hash).check("superuser", "Wartung!");
    QVERIFY(service);
    // The service account has number 0 and full rights.
    QCOMPARE(service->nr, 0);
    QCOMPARE(service->rights, fullRightsText());
}

void TestStartUp::firstUserGetsEveryRight()
{
    const QString key = QStringLiteral("key-0123456789-0123456789-0123456789-0123456789-0123456789-2");
    auto data = test::freshInstallation("firstuser").connect();
    Login login(*data, key, QString());
    // A fresh installation has no users; createFirstUser adds one with every right, who can then
    // log in with the given password, which is not stored in clear text.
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

// Backups of the given age or older are deleted, 0 turns the deletion off, and the newest backup
// always stays whatever its age. With 30 days and backups 31, 40 and 90 days old, all are too old,
// but the 31-day one is the newest and is kept.
void TestStartUp::oldBackupsAreDeletedByAge_data()
{
    QTest::addColumn<int>("maxAgeDays");
    QTest::addColumn<QList<int>>("agesInDays");  // of the backups in the folder
    QTest::addColumn<QList<int>>("kept");
    QTest::newRow("older than the age go") << 30 << QList<int>{31, 29, 40} << QList<int>{29};
    QTest::newRow("a backup of exactly that age goes") << 30 << QList<int>{30, 1} << QList<int>{1};
    QTest::newRow("0 deletes nothing") << 0 << QList<int>{0, 31, 400} << QList<int>{0, 31, 400};
    QTest::newRow("the newest stays however old") << 30 << QList<int>{31, 40, 90} << QList<int>{31};
    QTest::newRow("the newest of one minute") << 1 << QList<int>{1} << QList<int>{1};
}

void TestStartUp::oldBackupsAreDeletedByAge()
{
    QFETCH(int, maxAgeDays);
    QFETCH(QList<int>, agesInDays);
    QFETCH(QList<int>, kept);
    const QString folder = test::freshWorkFolder("backups");
    // A fixed now, so the ages do not depend on the day of the run.
    const QDateTime now(QDate(2011, 3, 31), QTime(12, 0));
    QStringList expected{"notes.txt"};
    for (int age : agesInDays) {
        // The files are all written now, so only the date in their names can make them old.
        QFile f(folder + "/" + backupFileName(now.addDays(-age)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (kept.contains(age))
            expected << backupFileName(now.addDays(-age));
    }
    // A file that is not a backup must be left alone.
    QFile notes(folder + "/notes.txt");
    QVERIFY(notes.open(QIODevice::WriteOnly));
    // Sorted to match the listing by name below.
    expected.sort();
    NoProgress progress;
    // The returned list names the backups that could not be deleted; none here.
    QCOMPARE(deleteOldBackups(folder, maxAgeDays, now, progress), QStringList());
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
}

void TestStartUp::aBackupThatCannotBeDeletedIsNamed()
{
    // A backup in a folder that does not allow deleting stays, and the others still go.
    VELMO_RUN_CASE_UNPRIVILEGED();  // root may delete in a folder that forbids it
    const QString folder = test::freshWorkFolder("lockedbackups");
    const QDateTime now(QDate(2011, 3, 31), QTime(12, 0));
    for (int age : {50, 1}) {
        QFile f(folder + "/" + backupFileName(now.addDays(-age)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    ::chmod(folder.toLocal8Bit().constData(), 0555);
    NoProgress progress;
    const QStringList failed = deleteOldBackups(folder, 30, now, progress);
    ::chmod(folder.toLocal8Bit().constData(), 0755);
    // Only the 50-day-old backup was due, and its name comes back; the 1-day-old one is the newest
    // and young enough anyway.
    QCOMPARE(failed, QStringList{backupFileName(now.addDays(-50))});
}

void TestStartUp::adminCommands()
{
    test::TestInstallation inst = test::freshInstallation("admin", false);
    // The commands start without a database settings file.
    QFile::remove(inst.paths.dbConfFile());
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    // AdminCommands writes to the two strings through the streams; outText gathers the output of
    // every run below.
    AdminCommands commands(inst.paths, inst.cipherKey, out, err);
    QVERIFY(AdminCommands::isAdminCommand({"velmodental", "--check-db"}));
    // dbrestore without dashes is no admin command.
    QVERIFY(!AdminCommands::isAdminCommand({"velmodental", "dbrestore"}));
    QVERIFY(!AdminCommands::needsCipherKey({"velmodental", "--show-paths"}));

    // Values not given keep their defaults, so the settings show port 3050, and the password is
    // neither shown nor stored in clear text.
    QCOMPARE(commands.run({"velmodental", "--write-dbconf", "dbfilename=velmodental6.fdb", "dbuser=SYSDBA", "dbpassword=s3cret"}), 0);
    QCOMPARE(commands.run({"velmodental", "--show-dbconf"}), 0);
    QVERIFY(outText.contains("dbport=3050\n"));
    QVERIFY(outText.contains("dbpassword=***\n"));
    QVERIFY(!outText.contains("s3cret"));
    QFile conf(inst.paths.dbConfFile());
    QVERIFY(conf.open(QIODevice::ReadOnly));
    QVERIFY(!conf.readAll().contains("s3cret"));
    // dbhost is no known key, which is a usage error with exit 2.
    QCOMPARE(commands.run({"velmodental", "--write-dbconf", "dbhost=x"}), 2);
    QCOMPARE(commands.run({"velmodental", "--show-paths"}), 0);
    QVERIFY(outText.contains("Daten: " + inst.paths.dataRoot + "\n"));
    QVERIFY(outText.contains("Einstellungen: " + inst.paths.configFolder + "\n"));
}

void TestStartUp::writeDbConfChecksWhatItIsGiven_data()
{
    QTest::addColumn<QString>("existing");   // "", "readable" or "other key"
    QTest::addColumn<QStringList>("given");
    QTest::addColumn<QString>("typed");      // standard input for dbpassword=-
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("server");     // dbserver stored afterwards ("-": file unchanged)
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("password");
    // Every value, so a file written with another key can be replaced whole.
    const QStringList all{"dbserver=db2", "dbport=3051", "dbfilename=/srv/v.fdb", "dbuser=LABOR", "dbpassword=neu"};
    // With a readable file only the port changes; server db1 and password alt are kept.
    QTest::newRow("a port") << "readable" << QStringList{"dbport=3051"} << "" << 0 << "db1" << 3051 << "alt";
    QTest::newRow("a port that is no number") << "readable" << QStringList{"dbport=abc"} << "" << 2 << "-" << 0 << "";
    // The port must lie in 1..65535: abc, 0 and 65536 are usage errors that leave the file as it
    // was.
    QTest::newRow("port 0") << "readable" << QStringList{"dbport=0"} << "" << 2 << "-" << 0 << "";
    QTest::newRow("port 65536") << "readable" << QStringList{"dbport=65536"} << "" << 2 << "-" << 0 << "";
    // Without a file a port alone is accepted, and server and password stay empty.
    QTest::newRow("port 65535") << "" << QStringList{"dbport=65535"} << "" << 0 << "" << 65535 << "";
    QTest::newRow("password from standard input") << "readable" << QStringList{"dbpassword=-"} << "von stdin" << 0
                                                  << "db1" << 3050 << "von stdin";
    // dbpassword=- reads the password from standard input; the end of input is a usage error.
    QTest::newRow("standard input empty") << "readable" << QStringList{"dbpassword=-"} << "<eof>" << 2 << "-" << 0 << "";
    // A file written with another key cannot be read, so giving only some values fails with exit
    // 1, while giving all of them writes a new file.
    QTest::newRow("another key's file, some values") << "other key" << QStringList{"dbport=3051"} << "" << 1 << "-" << 0 << "";
    QTest::newRow("another key's file, every value") << "other key" << all << "" << 0 << "db2" << 3051 << "neu";
}

void TestStartUp::writeDbConfChecksWhatItIsGiven()
{
    QFETCH(QString, existing);
    QFETCH(QStringList, given);
    QFETCH(QString, typed);
    QFETCH(int, exitCode);
    QFETCH(QString, server);
    QFETCH(int, port);
    QFETCH(QString, password);
    test::TestInstallation inst = test::freshInstallation("writedbconf", false);
    QFile::remove(inst.paths.dbConfFile());
    DbConf old;
    old.server = "db1";
    old.fileName = "velmodental6.fdb";
    old.user = "SYSDBA";
    old.password = "alt";
    if (existing == "readable")
        writeDbConf(inst.paths.dbConfFile(), inst.cipherKey, old);
    if (existing == "other key")
        writeDbConf(inst.paths.dbConfFile(), "ein anderer Schlüssel, von einem anderen Arbeitsplatz, 0123456789-", old);
    QByteArray before;
    // The file's bytes before the command, empty when there is none, to prove that a failing run
    // leaves them untouched.
    if (QFile f(inst.paths.dbConfFile()); f.open(QIODevice::ReadOnly))
        before = f.readAll();

    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    AdminCommands commands(inst.paths, inst.cipherKey, out, err);
    // The password reader returns nothing for <eof> and the typed text otherwise.
    commands.setPasswordReader([&]() -> std::optional<QString> {
        if (typed == "<eof>")
            return std::nullopt;
        return typed;
    });
    QCOMPARE(commands.run(QStringList{"velmodental", "--write-dbconf"} + given), exitCode);
    // The typed password is never echoed to either stream.
    QVERIFY(!outText.contains("von stdin") && !errText.contains("von stdin"));
    if (server == "-") {
        QByteArray after;
        if (QFile f(inst.paths.dbConfFile()); f.open(QIODevice::ReadOnly))
            after = f.readAll();
        QCOMPARE(after, before);
        // A refused run always explains itself on standard error.
        QVERIFY(!errText.isEmpty());
        return;
    }
    const DbConf stored = readDbConf(inst.paths.dbConfFile(), inst.cipherKey);
    QCOMPARE(stored.server, server);
    QCOMPARE(stored.port, port);
    QCOMPARE(stored.password, password);
}

void TestStartUp::checkDbMakesWhatIsMissingOrRefuses_data()
{
    QTest::addColumn<QString>("database");  // "complete", "tables only", "missing"
    QTest::addColumn<bool>("firstStart");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("complete") << "complete" << false << 0 << QStringList{"OK "};
    // Only the first schema script was run, so the check adds the missing procedure, trigger and
    // start data, then reports OK.
    QTest::newRow("tables only") << "tables only" << false << 0
                                 << QStringList{"Ergänzt: Prozedur SP_UPD_RECHNUNG_SUMMEN", "Ergänzt: Trigger RECHNUNG_BI",
                                                "Ergänzt: Startdaten der Tabelle ACTIONS", "OK "};
    // Without a database and with the settings file in place the check refuses with exit 1; on a
    // first start, marked by the removed settings file and setFirstStart, it creates the database.
    QTest::newRow("missing") << "missing" << false << 1 << QStringList{"wurde nicht gefunden"};
    QTest::newRow("missing on a first start") << "missing" << true << 0
                                              << QStringList{"Neue Datenbank angelegt: ", "OK "};
}

void TestStartUp::checkDbMakesWhatIsMissingOrRefuses()
{
    QFETCH(QString, database);
    QFETCH(bool, firstStart);
    QFETCH(int, exitCode);
    QFETCH(QStringList, printed);
    // The second argument is true only for the complete case; for the others the database is built
    // below or left missing.
    test::TestInstallation inst = test::freshInstallation("checkdb", database == "complete");
    if (firstStart)
        QFile::remove(inst.paths.dbConfFile());
    if (database == "tables only") {
        // A new database at the installation's file holding only what the first schema script
        // makes, committed before the check opens it.
        fb::ConnectionSettings settings;
        settings.path = inst.databaseFile();
        settings.user = "SYSDBA";
        fb::Database db;
        db.create(settings);
        fb::ScriptRunner(db).run(TdmAllData::schemaScripts().first());
        db.commit();
    }
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    AdminCommands commands(inst.paths, inst.cipherKey, out, err);
    commands.setFirstStart(firstStart);
    QCOMPARE(commands.run({"velmodental", "--check-db"}), exitCode);
    const QString text = outText + errText;
    for (const QString &line : printed)
        QVERIFY2(text.contains(line), qPrintable(text));
    // Every outcome names the database file it checked.
    QVERIFY2(text.contains(inst.databaseFile()), qPrintable(text));
}

void TestStartUp::theProgramSpeaksGermanWhateverTheDesktopLocale()
{
    // A desktop under C.UTF-8.
    QLocale::setDefault(QLocale::c());
    // loadProgram changes the trace log's file and the global paths, so both are saved here and
    // put back at the end for the later cases.
    const QString previousLog = TraceLog::instance().file();
    const AppPaths before = paths();
    loadProgram(AppPaths::resolve(test::freshWorkFolder("locale"), QString()), QDate(2011, 3, 7));
    QCOMPARE(currencyText(92.35), QStringLiteral("92,35 €"));
    QCOMPARE(unitPriceCurrencyText(11.723), QStringLiteral("11,723 €"));
    // loadProgram sets the default locale itself: QLocale() now formats in German although the C
    // locale was set above.
    QCOMPARE(QLocale().toString(1234.5, 'f', 2), QStringLiteral("1.234,50"));
    QCOMPARE(numberFormats().amountCurrency, QStringLiteral("###,###,##0.00 €"));
    QCOMPARE(run().shortDateFormat, QStringLiteral("dd.MM.yyyy"));
    QCOMPARE(QDate(2011, 3, 7).toString(run().shortDateFormat), QStringLiteral("07.03.2011"));
    // dayName counts from 1 for Monday.
    QCOMPARE(QLocale().dayName(1), QStringLiteral("Montag"));
    // Pending trace lines are written before the log's file is switched back.
    traceFlush();
    TraceLog::instance().setFile(previousLog);
    paths() = before;
}

using test::ProgramUnderTest;

namespace {

// Every file and folder below the folder with its size and time of change; the running engine's lock and
// temporary files left out.
QStringList filesIn(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString relative = QDir(folder).relativeFilePath(info.filePath());
        if (relative.contains("firebird/lock") || relative.contains("firebird/tmp"))
            continue;
        // Size and change time in milliseconds make any new, removed, grown or rewritten file
        // change the list.
        entries << QStringLiteral("%1 %2 %3").arg(relative).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    }
    // Sorted so two snapshots compare as lists, whatever order the iteration took.
    entries.sort();
    return entries;
}

}

// Where the program waits when the signal arrives; Q_DECLARE_METATYPE lets QTest use it as a
// column type.
enum class StartState { Login, FirstUser, DatabaseMissing };
Q_DECLARE_METATYPE(StartState)

void TestStartUp::signalsEndTheProgramLikeClosingIt_data()
{
    // Each signal ends the program with a normal exit: code 0 while it waits for the login or the
    // first user, 1 while it shows the message about the missing database.
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<StartState>("state");  // where the program waits when the signal comes
    QTest::addColumn<int>("exitCode");
    QTest::newRow("kill (SIGTERM) at the login") << int(SIGTERM) << StartState::Login << 0;
    QTest::newRow("Ctrl+C (SIGINT) at the first user's dialog") << int(SIGINT) << StartState::FirstUser << 0;
    QTest::newRow("a closed terminal (SIGHUP) at the login") << int(SIGHUP) << StartState::Login << 0;
    // The start failed: the message ends, and so does the program.
    QTest::newRow("kill (SIGTERM) at the database's error message") << int(SIGTERM) << StartState::DatabaseMissing << 1;
    QTest::newRow("Ctrl+C (SIGINT) at the database's error message") << int(SIGINT) << StartState::DatabaseMissing << 1;
}

void TestStartUp::signalsEndTheProgramLikeClosingIt()
{
    QFETCH(int, signalNumber);
    QFETCH(StartState, state);
    QFETCH(int, exitCode);
    test::TestInstallation inst = test::freshInstallation("signals", state != StartState::DatabaseMissing);
    if (state == StartState::Login) {
        auto data = inst.connect();
        // With a user in place the program asks for the login; without one it opens the first
        // user's dialog.
        data->db().execute("INSERT INTO BENUTZER (NR, KRZ, NAME, PASSWORT, RECHTE) VALUES (1, 'chef', 'Chefin', ?, ?)",
                           {userPasswordHash("pw"), fullRightsText()});
        data->CommitChanges();
    }
    const std::optional<ProgramUnderTest> program = ProgramUnderTest::prepare(inst.folder);
    if (!program)
        QSKIP("the program is not built");
    QProcess process;
    program->start(process);
    QVERIFY(process.waitForStarted());
    // The signal is sent only after the log shows the program waiting, so it arrives in the
    // intended state.
    const QString waitingAt = state == StartState::DatabaseMissing ? "Message: " : "> Login";
    QVERIFY2(program->waitForLogLine(waitingAt, process), qPrintable(program->log()));

    ::kill(pid_t(process.processId()), signalNumber);
    QVERIFY(process.waitForFinished(-1));
    // A process ended by the signal itself would count as crashed, so NormalExit shows that the
    // program handled the signal.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), exitCode);
    const QString log = program->log();
    QVERIFY2(log.contains("received: the program ends."), qPrintable(log));
    // Only a program that connected has a connection to close.
    if (state != StartState::DatabaseMissing)
        QVERIFY2(log.contains("< Disconnecting from DB ..."), qPrintable(log));
    QVERIFY2(log.contains("----- SESSION END -----"), qPrintable(log));
    // The login comes first: the main window was never shown.
    QVERIFY2(!log.contains("> frmMain.FormShow()"), qPrintable(log));
    QVERIFY(!log.contains("Exception"));
}

void TestStartUp::secondStartEndsAndBringsTheFirstForward()
{
    // An installation in the XDG folders.
    const test::TestInstallation inst = test::freshInstallation("secondstart");
    const QString folder = inst.folder;
    const QString settings = folder + "/home/config/VelmoDental/";
    const QString data = folder + "/home/data/VelmoDental/6.0/";
    QVERIFY(QDir().mkpath(settings) && QDir().mkpath(data + "db"));
    // The settings and the database move from where the installation put them into the XDG layout
    // under folder/home.
    for (const QString &file : {inst.paths.dbConfFile(), inst.paths.settingsFile()})
        QVERIFY(QFile::rename(file, settings + QFileInfo(file).fileName()));
    QVERIFY(QFile::rename(inst.databaseFile(), data + "db/velmodental6.fdb"));
    const std::optional<ProgramUnderTest> program = ProgramUnderTest::prepare(folder);
    if (!program)
        QSKIP("the program is not built");
    // The log file keeps the lines of every run, so waitForLogLine counts occurrences: the first
    // start waits for one "> Login".
    const QString logFile = "home/data/VelmoDental/6.0/log/velmodental.log";
    QProcess first, second;
    program->start(first);
    QVERIFY(first.waitForStarted());
    // The first instance holds the guard once it waits for the login.
    QVERIFY2(program->waitForLogLine("> Login", first, 1, logFile), qPrintable(program->log(logFile)));
    // The second start writes nothing, not even where the settings are missing now (moved away while the
    // first one runs): a key file made there would stop every later start ("dbconf.ini … fehlt").
    const QString aside = folder + "/aside/";
    QDir().mkpath(aside);
    for (const QString &name : {"dbconf.ini", "velmodental.conf"})
        QVERIFY(QFile::rename(settings + name, aside + name));
    // A snapshot of the whole folder before the second start, compared afterwards to show that the
    // start wrote nothing at all.
    const QStringList before = filesIn(folder);
    program->start(second);
    QVERIFY(second.waitForFinished(-1));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    // The first instance keeps running.
    QCOMPARE(first.state(), QProcess::Running);
    QCOMPARE(filesIn(folder), before);
    for (const QString &name : {"dbconf.ini", "velmodental.conf"})
        QVERIFY(QFile::rename(aside + name, settings + name));
    // QProcess::kill ends the first instance without letting it clean up, so its guard is left
    // behind.
    first.kill();
    first.waitForFinished();

    // A lock left by the killed first instance does not stop the next start.
    QProcess third;
    program->start(third);
    QVERIFY(third.waitForStarted());
    // Count 2: the first start's "> Login" is still in the log, and the second start wrote none.
    QVERIFY2(program->waitForLogLine("> Login", third, 2, logFile), qPrintable(program->log(logFile)));
    third.kill();
    third.waitForFinished();
}

void TestStartUp::aKilledFirstStartLeavesNoHalfDatabase()
{
    // A first start: nothing beside the program, nothing in the (test's own) XDG folders.
    const QString folder = test::freshWorkFolder("killedfirststart");
    test::TestInstallation inst;
    inst.folder = folder;
    std::optional<ProgramUnderTest> program = ProgramUnderTest::prepare(inst.folder);
    if (!program)
        QSKIP("the program is not built");
    const QString data = folder + "/home/data/VelmoDental/6.0/";
    const QString database = data + "db/velmodental6.fdb";
    // Reads the whole log, or nothing while it does not exist yet.
    auto log = [&] {
        QFile file(data + "log/velmodental.log");
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    // Polls every 20 ms until the line appears count times, the process ends or two minutes pass,
    // then tells whether the line was seen often enough.
    auto waitFor = [&](const QString &line, int count, QProcess &process) {
        QDeadlineTimer deadline(120000);
        while (log().count(line) < count && process.state() == QProcess::Running && !deadline.hasExpired())
            QTest::qWait(20);
        return log().count(line) >= count;
    };

    QProcess first;
    program->start(first);
    QVERIFY(first.waitForStarted());
    // The kill comes once the log says the database is being made.
    QVERIFY2(waitFor("Creating database " + database, 1, first), qPrintable(log()));
    first.kill();  // kill -9 while the database is being built
    QVERIFY(first.waitForFinished());
    // No half-built database is left under the final name, while the settings file, written
    // before, stays.
    QVERIFY(!QFile::exists(database));
    QVERIFY(QFile::exists(folder + "/home/config/VelmoDental/dbconf.ini"));

    // The next start finishes the first start: a complete database, the first user's dialog.
    QProcess second;
    program->start(second);
    QVERIFY(second.waitForStarted());
    QVERIFY2(waitFor("> Login", 1, second), qPrintable(log()));
    // The second start makes the database again, so the log shows the line twice.
    QCOMPARE(log().count("Creating database " + database), 2);
    QVERIFY(QFile::exists(database));
    // No file with .tmp or .creating after the database's name is left beside it.
    QVERIFY(!QFile::exists(database + ".tmp"));
    QVERIFY(!QFile::exists(database + ".creating"));
    ::kill(pid_t(second.processId()), SIGTERM);
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitCode(), 0);

    // Nothing is missing, nothing had to be made afterwards.
    QProcess check;
    // The check runs with the same environment, so it finds the same XDG folders and database.
    check.setProcessEnvironment(program->environment);
    check.start(folder + "/velmodental", {"--check-db"});
    QVERIFY(check.waitForFinished(60000));
    const QString output = QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
    QCOMPARE(check.exitCode(), 0);
    // Any "Ergänzt" line would mean the second start left something for the check to add.
    QVERIFY2(output.contains("OK " + database) && !output.contains("Ergänzt"), qPrintable(output));
}

void TestStartUp::optionsTheProgramDoesNotKnowOpenNoWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("firstLine");  // of standard output (exit 0) or standard error
    QTest::newRow("unknown long option") << QStringList{"--nonsense"} << 2 << "Unbekannte Option: --nonsense";
    QTest::newRow("unknown short option") << QStringList{"-x"} << 2 << "Unbekannte Option: -x";
    // -style takes fusion as its value, so the unknown option is the one after it.
    QTest::newRow("unknown after a Qt option") << QStringList{"-style", "fusion", "--bakup"} << 2
                                               << "Unbekannte Option: --bakup";
    QTest::newRow("help") << QStringList{"--help"} << 0 << "Aufruf: velmodental [dbrestore]";
}

void TestStartUp::optionsTheProgramDoesNotKnowOpenNoWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, firstLine);
    // None of these counts as asking for options: no arguments, dbrestore, and Qt's own options in
    // either form.
    QVERIFY(!AdminCommands::asksForOptions({"velmodental"}));
    QVERIFY(!AdminCommands::asksForOptions({"velmodental", "dbrestore"}));
    QVERIFY(!AdminCommands::asksForOptions({"velmodental", "-platform", "offscreen", "--style=fusion"}));

    test::TestInstallation inst = test::freshInstallation("options", false);
    std::optional<ProgramUnderTest> program = ProgramUnderTest::prepare(inst.folder);
    if (!program)
        QSKIP("the program is not built");
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        program->environment.remove(QLatin1String(name));  // no display either: a window could not open
    const ProgramUnderTest::Result result = program->run(arguments);
    QCOMPARE(result.status, QProcess::NormalExit);
    QCOMPARE(result.exitCode, exitCode);
    const QString output = exitCode == 0 ? result.out : result.err;
    // The first line is the message on standard error for an unknown option, or the usage line on
    // standard output for --help; both outputs also carry the full usage, checked next.
    QCOMPARE(output.section('\n', 0, 0), firstLine);
    QVERIFY2(output.contains("velmodental --backup [DATEI]\n") && output.contains("velmodental --help\n"), qPrintable(output));
    // Nothing was started.
    QVERIFY2(!program->log().contains("DPR:"), qPrintable(program->log()));
}

QTEST_GUILESS_MAIN(TestStartUp)
#include "tst_startup.moc"
