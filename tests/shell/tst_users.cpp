/*
 * Qt Test cases for user handling: the rights text of each module, the checks on the user form,
 * and the user store's save, load and delete rules. UserRights turns "MODULE=xy" lines into one
 * value per module. toggle() keeps read and write consistent, and text() writes the lines back
 * out. Store tests run against a test database that the private UserFixture installs once for the
 * class. startUserCase() and endCase() run around each test, and the fixture supplies store(),
 * column(), addUser(), passwordIs() and run(). The data rows spell out the expected German
 * messages word for word, so any change to a message text must be made here too.
 */
#include "common/defaults.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "common/passwordhash.h"
#include "common/textcipher.h"
#include "shell/login.h"
#include "shell/userrights.h"
#include "shell/userstore.h"
#include "shell/uservalidation.h"
#include "support/testdatabase.h"
#include "support/subsystemfixtures.h"

#include "common/storerefusal.h"

#include <QtTest>

using namespace velmo;

namespace {

// The refusal deleteRefusal is expected to return when the target is the logged-in user; it is
// compared character for character.
const QString kNotYourself = QStringLiteral("Sie können sich nicht selbst löschen.");
// The refusal expected when the target is the only user whose BENUTZER value is "11".
const QString kLastAdministrator = QStringLiteral("Der letzte Benutzer mit Schreibrecht auf \"BENUTZER\" kann "
                                                  "nicht gelöscht werden, sonst könnte niemand mehr Benutzer verwalten.");

// Turns a module name into its row in UserRights::modules(), because toggle() takes a row and not
// a name; a name that is not in the list gives -1 from indexOf.
int rowOf(const QString &module) { return int(UserRights::modules().indexOf(module)); }

}

// Private inheritance gives the slots direct access to the fixture's database, installation key
// and helpers without exposing them as test slots.
class TestUsers : public QObject, private test::UserFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void toggleKeepsReadAndWriteConsistent_data();
    void toggleKeepsReadAndWriteConsistent();
    void parsingTakesOnlyTwoCharacterValues_data();
    void parsingTakesOnlyTwoCharacterValues();
    void rightsTextListsEveryModuleInOrder();
    void validationReportsTheFirstFailure_data();
    void validationReportsTheFirstFailure();

    void newUserIsStoredHashedWithDefaults();
    void savingAnExistingUserKeepsHisOptions();
    void savingTheLoggedInUserChangesTheRunRightsText();
    void savingWithoutANewPasswordKeepsTheStoredOne_data();
    void savingWithoutANewPasswordKeepsTheStoredOne();
    void deleteRefusals_data();
    void deleteRefusals();
};

// Installs the "users" test database once for every test of the class.
void TestUsers::initTestCase() { install(QStringLiteral("users")); }
// Each test starts from a fresh user case, so users added by one test never affect another.
void TestUsers::init() { startUserCase(); }
void TestUsers::cleanup() { endCase(); }

// Each row gives a module value before the toggle, which box is toggled, and the value expected
// after it; write always implies read, so "01" never appears as a result.
void TestUsers::toggleKeepsReadAndWriteConsistent_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("after");
    QTest::newRow("untick Lesen clears Schreiben") << "11" << int(UserRights::Read) << "00";
    QTest::newRow("untick Lesen of read-only") << "10" << int(UserRights::Read) << "00";
    QTest::newRow("tick Lesen") << "00" << int(UserRights::Read) << "10";
    QTest::newRow("tick Schreiben sets Lesen") << "00" << int(UserRights::Write) << "11";
    QTest::newRow("tick Schreiben of read-only") << "10" << int(UserRights::Write) << "11";
    QTest::newRow("untick Schreiben keeps Lesen") << "11" << int(UserRights::Write) << "10";
}

// Starts from a rights text naming KUNDEN only and toggles that row. For example, "00" with Write
// becomes "11", and "11" with Read becomes "00". Both value() and the text form must show the
// result.
void TestUsers::toggleKeepsReadAndWriteConsistent()
{
    QFETCH(QString, before);
    QFETCH(int, kind);
    QFETCH(QString, after);
    UserRights rights = UserRights::fromText(QStringLiteral("KUNDEN=") + before);
    rights.toggle(rowOf(QStringLiteral("KUNDEN")), UserRights::Kind(kind));
    QCOMPARE(rights.value(QStringLiteral("KUNDEN")), after);
    // The line must end in CR LF, which also shows that text() terminates every module line this
    // way.
    QVERIFY(rights.text().contains(QStringLiteral("KUNDEN=") + after + QStringLiteral("\r\n")));
}

// Only a value of exactly two characters is taken, and keys match regardless of case. A wrong
// length, an empty value or a missing key give "00". "01" gives "00" because write without read is
// dropped. "1x" gives "10": the first character is read as Lesen, and the second is not '1'.
void TestUsers::parsingTakesOnlyTwoCharacterValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("read and write") << "RECHNUNGEN=11" << "11";
    QTest::newRow("read only") << "RECHNUNGEN=10" << "10";
    QTest::newRow("key in lower case") << "rechnungen=11" << "11";
    QTest::newRow("one character") << "RECHNUNGEN=1" << "00";
    QTest::newRow("three characters") << "RECHNUNGEN=111" << "00";
    QTest::newRow("trailing blank") << "RECHNUNGEN=11 " << "00";
    QTest::newRow("empty value") << "RECHNUNGEN=" << "00";
    QTest::newRow("missing") << "KUNDEN=11" << "00";
    QTest::newRow("write without read") << "RECHNUNGEN=01" << "00";
    QTest::newRow("other characters") << "RECHNUNGEN=1x" << "10";
}

void TestUsers::parsingTakesOnlyTwoCharacterValues()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(UserRights::fromText(text).value(QStringLiteral("RECHNUNGEN")), expected);
}

// text() lists every known module in this fixed order, including the last one, each line ending in
// CR LF; modules that are not mentioned get "00" and the unknown UNBEKANNT is dropped.
void TestUsers::rightsTextListsEveryModuleInOrder()
{
    const UserRights rights = UserRights::fromText(QStringLiteral("TECHNIKER=11\r\nANGEBOTE=10\r\nUNBEKANNT=11"));
    QCOMPARE(rights.text(), QStringLiteral("ANGEBOTE=10\r\nAUFTRAEGE=00\r\nBENUTZER=00\r\nJUMBOS=00\r\n"
                                           "KASSENBUCH=00\r\nKULANZEN=00\r\nKUNDEN=00\r\nLEISTUNGEN=00\r\n"
                                           "MATERIAL=00\r\nPREISLISTEN=00\r\nRECHNUNGEN=00\r\nSTAMMDATEN=00\r\n"
                                           "TECHNIKER=11\r\nZAHLUNGEN=00\r\n"));
    // The default rights text must match defaultRightsText() plus the trailing CR LF that text()
    // always adds.
    QCOMPARE(UserRights::defaults().text(), defaultRightsText() + QStringLiteral("\r\n"));
}

// Checks run in a fixed order and only the first failure is reported: login name, then full name,
// then empty password boxes, then a mismatch. A blank login name counts as empty. The comparison
// of the two boxes respects letter case. When a password is already stored, two empty boxes keep
// it, but a single filled box still needs the other one.
void TestUsers::validationReportsTheFirstFailure_data()
{
    const QString passwordsEmpty = QStringLiteral("Paßwort und Paßwortbestätigung dürfen nicht leer sein!");
    QTest::addColumn<QStringList>("input"); // login name, full name, password, confirmation
    QTest::addColumn<bool>("stored");        // the user has a stored password
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("message");
    QTest::newRow("all empty") << QStringList{"", "", "", ""} << false << int(UserField::LoginName)
                               << "Das Feld Login-Name muß einen Wert haben.";
    QTest::newRow("blank login name") << QStringList{"  ", "Anna", "a", "a"} << false << int(UserField::LoginName)
                                      << "Das Feld Login-Name muß einen Wert haben.";
    QTest::newRow("no full name") << QStringList{"anna", "", "", ""} << false << int(UserField::FullName)
                                  << "Das Feld Name muß einen Wert haben.";
    QTest::newRow("no password") << QStringList{"anna", "Anna", "", "x"} << false << int(UserField::Password)
                                 << passwordsEmpty;
    QTest::newRow("no confirmation") << QStringList{"anna", "Anna", "x", ""} << false
                                     << int(UserField::PasswordConfirmation) << passwordsEmpty;
    QTest::newRow("letter case differs") << QStringList{"anna", "Anna", "Geheim", "geheim"} << false
                                         << int(UserField::Password)
                                         << "Paßwort und Paßwortbestätigung stimmen nicht überein!";
    QTest::newRow("new user, both boxes empty") << QStringList{"anna", "Anna", "", ""} << false
                                                << int(UserField::Password) << passwordsEmpty;
    QTest::newRow("stored password, both boxes empty: kept") << QStringList{"anna", "Anna", "", ""} << true
                                                             << int(UserField::None) << "";
    QTest::newRow("stored password, only the first box") << QStringList{"anna", "Anna", "neu", ""} << true
                                                         << int(UserField::PasswordConfirmation) << passwordsEmpty;
    QTest::newRow("stored password, only the second box") << QStringList{"anna", "Anna", "", "neu"} << true
                                                          << int(UserField::Password) << passwordsEmpty;
    QTest::newRow("stored password, boxes differ") << QStringList{"anna", "Anna", "neu", "Neu"} << true
                                                   << int(UserField::Password)
                                                   << "Paßwort und Paßwortbestätigung stimmen nicht überein!";
    QTest::newRow("all fine") << QStringList{"anna", "Anna", "Geheim", "Geheim"} << false << int(UserField::None) << "";
}

void TestUsers::validationReportsTheFirstFailure()
{
    QFETCH(QStringList, input);
    QFETCH(bool, stored);
    QFETCH(int, focus);
    QFETCH(QString, message);
    // The five values go in form order: login name, full name, password, confirmation, and whether
    // a password is already stored.
    const UserValidation result = validateUser({input[0], input[1], input[2], input[3], stored});
    QCOMPARE(int(result.focus), focus);
    QCOMPARE(result.message, message);
}

// save() on a new record assigns a number above zero, sets hasPassword and clears newPassword, so
// the plain text no longer lives in the record.
void TestUsers::newUserIsStoredHashedWithDefaults()
{
    UserRecord user;
    user.krz = QStringLiteral("anna");
    user.name = QStringLiteral("Anna Muster");
    user.newPassword = QStringLiteral("Geheim1");
    store().save(user);
    QVERIFY(user.nr > 0);
    QVERIFY(user.hasPassword);
    QCOMPARE(user.newPassword, QString());

    const QString stored = column(user.nr, QStringLiteral("PASSWORT"));
    QVERIFY(!stored.contains(QStringLiteral("Geheim1")));
    // The column must hold a password hash, not the typed text.
    QVERIFY(isPasswordHash(stored));
    // Deciphering with the installation key yields nothing, which shows the hash is not the
    // reversible cipher format.
    QCOMPARE(decipherText(m_inst.cipherKey, stored), QString());
    QVERIFY(passwordIs(QStringLiteral("anna"), QStringLiteral("Geheim1")));
    // The check is case-sensitive: "geheim1" must not match "Geheim1".
    QVERIFY(!passwordIs(QStringLiteral("anna"), QStringLiteral("geheim1")));
    // A new user gets the default rights, written with the same trailing CR LF as text(), and the
    // default options.
    QCOMPARE(column(user.nr, QStringLiteral("RECHTE")), defaultRightsText() + QStringLiteral("\r\n"));
    QCOMPARE(column(user.nr, QStringLiteral("OPTIONEN")), defaultOptionsText());

    // Loading gives the user without his password: nothing to show in a window.
    const std::optional<UserRecord> loaded = store().load(user.nr);
    QVERIFY(loaded);
    QCOMPARE(loaded->krz, QStringLiteral("anna"));
    QVERIFY(loaded->hasPassword);
    QCOMPARE(loaded->newPassword, QString());
    QVERIFY(loaded->rights == UserRights::defaults());

    // A second "Anna" could never log in: the name is refused, nothing is stored.
    UserRecord second;
    // The trailing blank and the different letter case must still collide with "anna", so login
    // names are compared trimmed and without regard to case.
    second.krz = QStringLiteral("Anna ");
    second.name = QStringLiteral("Anna Zwei");
    second.newPassword = QStringLiteral("Geheim2");
    try {
        store().save(second);
        // Reached only if save() accepts the duplicate; a refusal arrives as a StoreRefusal
        // exception.
        QFAIL("stored");
    } catch (const StoreRefusal &refused) {
        QCOMPARE(QString::fromUtf8(refused.what()),
                 QStringLiteral("Den Anmeldenamen \"Anna\" hat schon ein anderer Benutzer (\"anna\"). Jeder Benutzer braucht "
                                "einen eigenen Anmeldenamen."));
    }
    // A refused save leaves the record unnumbered, and the count below shows that no second row
    // was written.
    QCOMPARE(second.nr, 0);
    QCOMPARE(m_data->db().scalar(QStringLiteral("SELECT COUNT(*) FROM BENUTZER WHERE UPPER(KRZ) = 'ANNA'")).toInt(), 1);
}

// Options written straight into the table must survive a save of the loaded record. The save
// changes the name and password but leaves the OPTIONEN column alone.
void TestUsers::savingAnExistingUserKeepsHisOptions()
{
    const int nr = addUser(QStringLiteral("berta"), QStringLiteral("10"));
    const QString ownOptions = QStringLiteral("CloseOnSave=0\r\nShowButtonCaptions=0");
    m_data->db().execute(QStringLiteral("UPDATE BENUTZER SET OPTIONEN = ? WHERE NR = ?"), {ownOptions, nr});
    // Committed so that the store's load() reads the options written here.
    m_data->CommitChanges();

    UserRecord user = *store().load(nr);
    user.name = QStringLiteral("Berta Neu");
    user.newPassword = QStringLiteral("anders");
    store().save(user);

    QCOMPARE(user.nr, nr);
    QCOMPARE(column(nr, QStringLiteral("OPTIONEN")), ownOptions);
    QCOMPARE(column(nr, QStringLiteral("NAME")), QStringLiteral("Berta Neu"));
    QVERIFY(passwordIs(QStringLiteral("berta"), QStringLiteral("anders")));
    // After the save, the password given to addUser no longer matches; only the new one does.
    QVERIFY(!passwordIs(QStringLiteral("berta"), QStringLiteral("pw")));
}

// Saving the user whose number is in run().userNr copies the new rights text to
// run().userRightsText. Saving any other user leaves that text empty, and the rights already in
// use for this run stay as they were.
void TestUsers::savingTheLoggedInUserChangesTheRunRightsText()
{
    const int nr = addUser(QStringLiteral("chef"), QStringLiteral("11"));
    const int other = addUser(QStringLiteral("dora"), QStringLiteral("11"));
    run().userNr = nr;
    const QString rightsInUse = run().rights.text();

    // A save of another user, even an unchanged one, must not touch the running session's values.
    UserRecord someoneElse = *store().load(other);
    store().save(someoneElse);
    QCOMPARE(run().userRightsText, QString());

    UserRecord me = *store().load(nr);
    me.rights.toggle(rowOf(QStringLiteral("KUNDEN")), UserRights::Write);
    store().save(me);
    QCOMPARE(run().userRightsText, me.rights.text());
    QCOMPARE(run().userRightsText, column(nr, QStringLiteral("RECHTE")));
    QCOMPARE(run().rights.text(), rightsInUse);
}

// The three forms of stored password: the hash written by addUser, text enciphered with this
// installation's key, and text enciphered with a different key.
void TestUsers::savingWithoutANewPasswordKeepsTheStoredOne_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("hash") << "hash";
    QTest::newRow("enciphered by an older version") << "enciphered";
    QTest::newRow("enciphered with another installation's key") << "other key";
}

// A save without newPassword must leave PASSWORT unchanged in every form, and load() must report a
// password even when it cannot read it.
void TestUsers::savingWithoutANewPasswordKeepsTheStoredOne()
{
    QFETCH(QString, kind);
    const int nr = addUser(QStringLiteral("emil"), QStringLiteral("10"));
    // Any key other than m_inst.cipherKey will do; the test only needs a cipher text this
    // installation cannot open.
    const QString otherKey = QStringLiteral("ein ganz anderer Schlüssel als der dieser Installation, 48+ Zeichen");
    if (kind == QLatin1String("enciphered"))
        m_data->db().execute(QStringLiteral("UPDATE BENUTZER SET PASSWORT = ? WHERE NR = ?"),
                             {encipherText(m_inst.cipherKey, QStringLiteral("pw")), nr});
    if (kind == QLatin1String("other key"))
        m_data->db().execute(QStringLiteral("UPDATE BENUTZER SET PASSWORT = ? WHERE NR = ?"),
                             {encipherText(otherKey, QStringLiteral("pw")), nr});
    m_data->CommitChanges();
    const QString before = column(nr, QStringLiteral("PASSWORT"));

    UserRecord user = *store().load(nr);
    QVERIFY(user.hasPassword);
    user.name = QStringLiteral("Emil Neu");
    store().save(user);
    QCOMPARE(column(nr, QStringLiteral("NAME")), QStringLiteral("Emil Neu"));
    QCOMPARE(column(nr, QStringLiteral("PASSWORT")), before);
}

// Each row sets how many users get "11", whether the target is one of them or a read-only user,
// and whether the target is logged in. The self-check comes before the last-administrator check,
// so "oneself" wins even with two administrators.
void TestUsers::deleteRefusals_data()
{
    QTest::addColumn<int>("administrators");        // users with write right on BENUTZER
    QTest::addColumn<bool>("targetIsAdministrator"); // else a user with read right only
    QTest::addColumn<bool>("targetIsLoggedIn");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("oneself") << 2 << true << true << kNotYourself;
    QTest::newRow("oneself without write right") << 1 << false << true << kNotYourself;
    QTest::newRow("last administrator") << 1 << true << false << kLastAdministrator;
    QTest::newRow("one of two administrators") << 2 << true << false << "";
    QTest::newRow("reader beside the last administrator") << 1 << false << false << "";
}

// Adds admin0, admin1 and so on with "11", plus one reader with "10". The first administrator or
// the reader becomes the target, and a loggedIn value of 0 stands for nobody. An empty refusal
// means deletion is allowed, and after remove() the load must find nothing.
void TestUsers::deleteRefusals()
{
    QFETCH(int, administrators);
    QFETCH(bool, targetIsAdministrator);
    QFETCH(bool, targetIsLoggedIn);
    QFETCH(QString, refusal);
    QList<int> admins;
    for (int i = 0; i < administrators; ++i)
        admins << addUser(QStringLiteral("admin%1").arg(i), QStringLiteral("11"));
    const int reader = addUser(QStringLiteral("leser"), QStringLiteral("10"));
    const int target = targetIsAdministrator ? admins.first() : reader;
    const int loggedIn = targetIsLoggedIn ? target : 0;

    UserStore users = store();
    QCOMPARE(users.deleteRefusal(target, loggedIn), refusal);
    if (refusal.isEmpty()) {
        users.remove(target);
        QVERIFY(!users.load(target));
    }
}

// No widgets are used, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestUsers)
#include "tst_users.moc"
