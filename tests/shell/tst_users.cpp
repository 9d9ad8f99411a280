#include "common/defaults.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "common/passwordhash.h"
#include "common/textcipher.h"
#include "common/ui/simplesearch.h"
#include "shell/login.h"
#include "shell/userrights.h"
#include "shell/userstore.h"
#include "shell/uservalidation.h"
#include "shell/ui/userrightsmodel.h"
#include "shell/ui/userswindow.h"
#include "support/dialoganswer.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace velmo;

namespace {

const QString kSaveQuestion = QStringLiteral("Möchten Sie die Änderungen speichern?");
const QString kDeleteQuestion = QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?");
const QString kNotYourself = QStringLiteral("Sie können sich nicht selbst löschen.");
const QString kLastAdministrator = QStringLiteral("Der letzte Benutzer mit Schreibrecht auf \"BENUTZER\" kann "
                                                  "nicht gelöscht werden, sonst könnte niemand mehr Benutzer verwalten.");

int rowOf(const QString &module) { return int(UserRights::modules().indexOf(module)); }

}

class TestUsers : public QObject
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

    void windowIsReadOnlyBelowWriteRight_data();
    void windowIsReadOnlyBelowWriteRight();
    void gridTogglesByClickAndSpaceBar();
    void windowValidatesAndFocusesTheField();
    void changingOnlyThePasswordStoresItAndCloses();
    void newUserFromTheWindow();
    void closingAsksToSaveChanges();
    void keysMoveBetweenControlsAndPages();
    void deleteFromTheWindow();
    void findShowsTheChosenUser();

private:
    int addUser(const QString &krz, const QString &usersRight, const QString &password = QStringLiteral("pw"));
    QString column(int nr, const QString &name);
    bool passwordIs(const QString &krz, const QString &password)
    {
        return Login(*m_data, m_inst.cipherKey, QString()).check(krz, password).has_value();
    }
    UserStore store() { return UserStore(*m_data); }
    ScriptedPrompter &prompts() { return **m_prompter; }

    test::TestInstallation m_inst;
    std::unique_ptr<TdmAllData> m_data;
    std::unique_ptr<ScopedScriptedPrompter> m_prompter;
};

void TestUsers::initTestCase()
{
    m_inst = test::freshInstallation(QStringLiteral("users"));
    m_data = m_inst.connect();
}

void TestUsers::init()
{
    m_data->db().execute(QStringLiteral("DELETE FROM BENUTZER"));
    m_data->CommitChanges();
    run().cipherKey = m_inst.cipherKey;
    run().reset(QDate::currentDate());
    m_prompter = std::make_unique<ScopedScriptedPrompter>();
}

void TestUsers::cleanup() { m_prompter.reset(); }

// A user with read rights on BENUTZER ("10") or write rights ("11"), nothing on the other modules.
int TestUsers::addUser(const QString &krz, const QString &usersRight, const QString &password)
{
    UserRecord user;
    user.krz = krz;
    user.name = krz + QStringLiteral(" Muster");
    user.newPassword = password;
    user.rights = UserRights::fromText(QStringLiteral("BENUTZER=") + usersRight);
    store().save(user);
    return user.nr;
}

QString TestUsers::column(int nr, const QString &name)
{
    // Column names come from this file's constants only.
    return m_data->db().scalar(QStringLiteral("SELECT ") + name + QStringLiteral(" FROM BENUTZER WHERE NR = ?"), {nr})
        .toString();
}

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

void TestUsers::toggleKeepsReadAndWriteConsistent()
{
    QFETCH(QString, before);
    QFETCH(int, kind);
    QFETCH(QString, after);
    UserRights rights = UserRights::fromText(QStringLiteral("KUNDEN=") + before);
    rights.toggle(rowOf(QStringLiteral("KUNDEN")), UserRights::Kind(kind));
    QCOMPARE(rights.value(QStringLiteral("KUNDEN")), after);
    QVERIFY(rights.text().contains(QStringLiteral("KUNDEN=") + after + QStringLiteral("\r\n")));
}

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

void TestUsers::rightsTextListsEveryModuleInOrder()
{
    const UserRights rights = UserRights::fromText(QStringLiteral("TECHNIKER=11\r\nANGEBOTE=10\r\nUNBEKANNT=11"));
    QCOMPARE(rights.text(), QStringLiteral("ANGEBOTE=10\r\nAUFTRAEGE=00\r\nBENUTZER=00\r\nJUMBOS=00\r\n"
                                           "KASSENBUCH=00\r\nKULANZEN=00\r\nKUNDEN=00\r\nLEISTUNGEN=00\r\n"
                                           "MATERIAL=00\r\nPREISLISTEN=00\r\nRECHNUNGEN=00\r\nSTAMMDATEN=00\r\n"
                                           "TECHNIKER=11\r\n"));
    QCOMPARE(UserRights::defaults().text(), defaultRightsText() + QStringLiteral("\r\n"));
}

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
    const UserValidation result = validateUser({input[0], input[1], input[2], input[3], stored});
    QCOMPARE(int(result.focus), focus);
    QCOMPARE(result.message, message);
}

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
    QVERIFY(isPasswordHash(stored));
    QCOMPARE(decipherText(m_inst.cipherKey, stored), QString());
    QVERIFY(passwordIs(QStringLiteral("anna"), QStringLiteral("Geheim1")));
    QVERIFY(!passwordIs(QStringLiteral("anna"), QStringLiteral("geheim1")));
    QCOMPARE(column(user.nr, QStringLiteral("RECHTE")), defaultRightsText() + QStringLiteral("\r\n"));
    QCOMPARE(column(user.nr, QStringLiteral("OPTIONEN")), defaultOptionsText());

    // Loading gives the user without his password: nothing to show in a window.
    const std::optional<UserRecord> loaded = store().load(user.nr);
    QVERIFY(loaded);
    QCOMPARE(loaded->krz, QStringLiteral("anna"));
    QVERIFY(loaded->hasPassword);
    QCOMPARE(loaded->newPassword, QString());
    QVERIFY(loaded->rights == UserRights::defaults());
}

void TestUsers::savingAnExistingUserKeepsHisOptions()
{
    const int nr = addUser(QStringLiteral("berta"), QStringLiteral("10"));
    const QString ownOptions = QStringLiteral("CloseOnSave=0\r\nShowButtonCaptions=0");
    m_data->db().execute(QStringLiteral("UPDATE BENUTZER SET OPTIONEN = ? WHERE NR = ?"), {ownOptions, nr});
    m_data->CommitChanges();

    UserRecord user = *store().load(nr);
    user.name = QStringLiteral("Berta Neu");
    user.newPassword = QStringLiteral("anders");
    store().save(user);

    QCOMPARE(user.nr, nr);
    QCOMPARE(column(nr, QStringLiteral("OPTIONEN")), ownOptions);
    QCOMPARE(column(nr, QStringLiteral("NAME")), QStringLiteral("Berta Neu"));
    QVERIFY(passwordIs(QStringLiteral("berta"), QStringLiteral("anders")));
    QVERIFY(!passwordIs(QStringLiteral("berta"), QStringLiteral("pw")));
}

void TestUsers::savingTheLoggedInUserChangesTheRunRightsText()
{
    const int nr = addUser(QStringLiteral("chef"), QStringLiteral("11"));
    const int other = addUser(QStringLiteral("dora"), QStringLiteral("11"));
    run().userNr = nr;
    const QString rightsInUse = run().rights.text();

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

void TestUsers::savingWithoutANewPasswordKeepsTheStoredOne_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("hash") << "hash";
    QTest::newRow("enciphered by an older version") << "enciphered";
    QTest::newRow("enciphered with another installation's key") << "other key";
}

void TestUsers::savingWithoutANewPasswordKeepsTheStoredOne()
{
    QFETCH(QString, kind);
    const int nr = addUser(QStringLiteral("emil"), QStringLiteral("10"));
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

void TestUsers::windowIsReadOnlyBelowWriteRight_data()
{
    QTest::addColumn<QString>("usersRight");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("read only") << "10" << true;
    QTest::newRow("read and write") << "11" << false;
}

void TestUsers::windowIsReadOnlyBelowWriteRight()
{
    QFETCH(QString, usersRight);
    QFETCH(bool, readOnly);
    addUser(QStringLiteral("anna"), QStringLiteral("11"));
    const int me = addUser(QStringLiteral("bert"), usersRight, QStringLiteral("MeinPw"));
    run().userNr = me;
    run().rights.setValue(QStringLiteral("BENUTZER"), usersRight);

    TfrmBenutzer window(*m_data);
    QCOMPARE(window.findChild<QLineEdit *>("Krz")->text(), QStringLiteral("bert"));
    QCOMPARE(window.findChild<QLineEdit *>("Nr")->text(), QString::number(me));
    auto *password1 = window.findChild<QLineEdit *>("Passwort1");
    auto *password2 = window.findChild<QLineEdit *>("Passwort2");
    // The stored password is never loaded, not even for a user who may change it.
    QCOMPARE(password1->text(), QString());
    QCOMPARE(password2->text(), QString());
    QCOMPARE(window.record().newPassword, QString());
    QCOMPARE(password1->echoMode(), QLineEdit::Password);
    QCOMPARE(password2->echoMode(), QLineEdit::Password);
    QCOMPARE(window.findChild<QToolButton *>("tbtnNew")->isEnabled(), !readOnly);
    QCOMPARE(window.findChild<QToolButton *>("tbtnDelete")->isEnabled(), !readOnly);
    QCOMPARE(window.findChild<QToolButton *>("tbtnOpen")->isEnabled(), true);
    QCOMPARE(password1->isEnabled(), !readOnly);
    QCOMPARE(password2->isEnabled(), !readOnly);
    QCOMPARE(window.findChild<QTableView *>("gridUserRights")->isEnabled(), !readOnly);
    QCOMPARE(window.findChild<QLineEdit *>("Krz")->isReadOnly(), readOnly);

    // Save stays disabled even when a key that would change something reaches the window.
    auto *save = window.findChild<QToolButton *>("tbtnSave");
    QVERIFY(!save->isEnabled());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClicks(window.findChild<QLineEdit *>("Name"), QStringLiteral("x"));
    QCOMPARE(save->isEnabled(), !readOnly);
}

void TestUsers::gridTogglesByClickAndSpaceBar()
{
    const int me = addUser(QStringLiteral("chef"), QStringLiteral("11"));
    run().userNr = me;
    run().rights.setValue(QStringLiteral("BENUTZER"), QStringLiteral("11"));
    TfrmBenutzer window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.findChild<QTabWidget *>("pcBenutzer")->setCurrentIndex(1);
    auto *grid = window.findChild<QTableView *>("gridUserRights");
    auto *model = qobject_cast<UserRightsModel *>(grid->model());
    QCOMPARE(model->rowCount(), 13);
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Schreiben"));
    auto *save = window.findChild<QToolButton *>("tbtnSave");
    QVERIFY(!save->isEnabled());

    const int kunden = rowOf(QStringLiteral("KUNDEN"));
    const QModelIndex write = model->index(kunden, UserRightsModel::WriteColumn);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(write).center());
    QCOMPARE(model->rights().value(QStringLiteral("KUNDEN")), QStringLiteral("11"));
    QVERIFY(save->isEnabled());

    const QModelIndex module = model->index(kunden, UserRightsModel::ModuleColumn);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(module).center());
    QCOMPARE(model->rights().value(QStringLiteral("KUNDEN")), QStringLiteral("11"));

    grid->setFocus();
    grid->setCurrentIndex(model->index(kunden, UserRightsModel::ReadColumn));
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(model->rights().value(QStringLiteral("KUNDEN")), QStringLiteral("00"));
}

void TestUsers::windowValidatesAndFocusesTheField()
{
    const int me = addUser(QStringLiteral("chef"), QStringLiteral("11"), QStringLiteral("Geheim"));
    run().userNr = me;
    run().rights.setValue(QStringLiteral("BENUTZER"), QStringLiteral("11"));
    TfrmBenutzer window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::keyClicks(window.findChild<QLineEdit *>("Passwort1"), QStringLiteral("Geheim"));
    QTest::keyClicks(window.findChild<QLineEdit *>("Passwort2"), QStringLiteral("Gehei"));
    auto *pages = window.findChild<QTabWidget *>("pcBenutzer");
    pages->setCurrentIndex(1);

    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(prompts().texts(), QStringList{"Paßwort und Paßwortbestätigung stimmen nicht überein!"});
    QCOMPARE(prompts().shown().first().kind, MessageKind::Information);
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(window.focusWidget(), window.findChild<QLineEdit *>("Passwort1"));
    QVERIFY(window.isModified());
    QVERIFY(passwordIs(QStringLiteral("chef"), QStringLiteral("Geheim")));
}

void TestUsers::changingOnlyThePasswordStoresItAndCloses()
{
    const int me = addUser(QStringLiteral("chef"), QStringLiteral("11"), QStringLiteral("alt"));
    run().userNr = me;
    run().rights.setValue(QStringLiteral("BENUTZER"), QStringLiteral("11"));
    TfrmBenutzer window(*m_data);
    QSignalSpy refreshed(&window, &TfrmBenutzer::refreshUserRights);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const char *name : {"Passwort1", "Passwort2"}) {
        auto *edit = window.findChild<QLineEdit *>(name);
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("Neu2024"));
    }
    window.findChild<QToolButton *>("tbtnSave")->click();

    QCOMPARE(prompts().texts(), QStringList());
    QVERIFY(passwordIs(QStringLiteral("chef"), QStringLiteral("Neu2024")));
    QVERIFY(!passwordIs(QStringLiteral("chef"), QStringLiteral("alt")));
    QCOMPARE(refreshed.count(), 1);
    QVERIFY(!window.isVisible()); // CloseOnSave is on by default
    QCOMPARE(window.result(), int(QDialog::Accepted));
}

void TestUsers::newUserFromTheWindow()
{
    const int me = addUser(QStringLiteral("chef"), QStringLiteral("11"), QStringLiteral("meins"));
    run().userNr = me;
    run().rights.setValue(QStringLiteral("BENUTZER"), QStringLiteral("11"));
    run().options.setValue(QStringLiteral("CloseOnSave"), QStringLiteral("0"));
    TfrmBenutzer window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *pages = window.findChild<QTabWidget *>("pcBenutzer");
    pages->setCurrentIndex(1);

    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(pages->currentIndex(), 0);
    for (const char *name : {"Nr", "Krz", "Name", "Passwort1", "Passwort2"})
        QCOMPARE(window.findChild<QLineEdit *>(name)->text(), QString());
    auto *model = qobject_cast<UserRightsModel *>(window.findChild<QTableView *>("gridUserRights")->model());
    QVERIFY(model->rights() == UserRights::defaults());

    const QStringList typed{"neu", "Neuer Benutzer", "Start1", "Start1"};
    const QStringList names{"Krz", "Name", "Passwort1", "Passwort2"};
    for (int i = 0; i < names.size(); ++i)
        QTest::keyClicks(window.findChild<QLineEdit *>(names[i]), typed[i]);
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);

    QCOMPARE(prompts().texts(), QStringList());
    QVERIFY(window.isVisible());
    const int nr = window.record().nr;
    QVERIFY(nr > me);
    QCOMPARE(window.findChild<QLineEdit *>("Nr")->text(), QString::number(nr));
    QCOMPARE(column(nr, QStringLiteral("RECHTE")), defaultRightsText() + QStringLiteral("\r\n"));
    QVERIFY(passwordIs(QStringLiteral("neu"), QStringLiteral("Start1")));
    QCOMPARE(window.findChild<QLineEdit *>("Passwort1")->text(), QString());
    QVERIFY(!window.findChild<QToolButton *>("tbtnSave")->isEnabled());
}

void TestUsers::closingAsksToSaveChanges()
{
    const int me = addUser(QStringLiteral("chef"), QStringLiteral("11"));
    run().userNr = me;
    run().rights.setValue(QStringLiteral("BENUTZER"), QStringLiteral("11"));
    TfrmBenutzer window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier); // nothing changed: closes without asking
    QVERIFY(!window.isVisible());
    QCOMPARE(prompts().texts(), QStringList());

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *name = window.findChild<QLineEdit *>("Name");
    QTest::keyClicks(name, QStringLiteral(" neu"));
    prompts().answerNext(Answer::Cancel);
    QTest::keyClick(name, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(window.isVisible());
    prompts().answerNext(Answer::No);
    window.findChild<QToolButton *>("tbtnExit")->click();
    QVERIFY(!window.isVisible());
    QCOMPARE(prompts().texts(), (QStringList{kSaveQuestion, kSaveQuestion}));
    QCOMPARE(column(me, QStringLiteral("NAME")), QStringLiteral("chef Muster"));
}

void TestUsers::keysMoveBetweenControlsAndPages()
{
    const int me = addUser(QStringLiteral("chef"), QStringLiteral("11"));
    run().userNr = me;
    run().rights.setValue(QStringLiteral("BENUTZER"), QStringLiteral("11"));
    TfrmBenutzer window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *krz = window.findChild<QLineEdit *>("Krz");
    krz->setFocus();
    QTest::keyClick(krz, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), window.findChild<QLineEdit *>("Name"));

    auto *pages = window.findChild<QTabWidget *>("pcBenutzer");
    QCOMPARE(window.helpTopic(), QStringLiteral("velmodental.chm::/html/system_benutzer_name.html"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    QCOMPARE(pages->currentIndex(), 1);
    QCOMPARE(window.helpTopic(), QStringLiteral("velmodental.chm::/html/system_benutzer_rechte.html"));
    QTest::keyClick(&window, Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(pages->currentIndex(), 0);
    QTest::keyClick(&window, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(pages->currentIndex(), 1);

    // In the grid Enter stays where it is; the page keys still switch pages.
    auto *grid = window.findChild<QTableView *>("gridUserRights");
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), grid);
    QTest::keyClick(grid, Qt::Key_PageUp);
    QCOMPARE(pages->currentIndex(), 0);
}

void TestUsers::deleteFromTheWindow()
{
    const int me = addUser(QStringLiteral("chef"), QStringLiteral("11"));
    addUser(QStringLiteral("vertretung"), QStringLiteral("11"));
    run().userNr = me;
    run().rights.setValue(QStringLiteral("BENUTZER"), QStringLiteral("11"));
    TfrmBenutzer own(*m_data);
    QCOMPARE(own.record().nr, me);
    own.runCommand(EditorWindow::Delete);
    QCOMPARE(prompts().texts(), QStringList{kNotYourself});
    QVERIFY(store().load(me));

    // The service account has no row: the window opens on the first user.
    run().userNr = 0;
    prompts().clear();
    TfrmBenutzer window(*m_data);
    QCOMPARE(window.record().nr, me);
    prompts().answerNext(Answer::No);
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(prompts().texts(), QStringList{kDeleteQuestion});
    QCOMPARE(prompts().shown().first().buttons, MessageButtons(BtnYes | BtnNo | BtnCancel));
    QVERIFY(store().load(me));

    prompts().answerNext(Answer::Yes);
    window.runCommand(EditorWindow::Delete);
    QVERIFY(!store().load(me));
    QCOMPARE(window.record().nr, 0);
    QCOMPARE(window.findChild<QLineEdit *>("Krz")->text(), QString());
    QCOMPARE(window.findChild<QLineEdit *>("Nr")->text(), QString());
}

void TestUsers::findShowsTheChosenUser()
{
    const int me = addUser(QStringLiteral("chef"), QStringLiteral("11"));
    const int zora = addUser(QStringLiteral("zora"), QStringLiteral("10"), QStringLiteral("zpw"));
    run().userNr = me;
    run().rights.setValue(QStringLiteral("BENUTZER"), QStringLiteral("11"));
    TfrmBenutzer window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    bool searched = false;
    test::AnswerWhenShown answer("TfrmSimpleSuche", [&](QDialog *dialog) {
        auto *search = qobject_cast<TfrmSimpleSuche *>(dialog);
        QVERIFY(search);
        auto *grid = search->findChild<QTableView *>("gridSuche");
        QCOMPARE(grid->model()->rowCount(), 2);
        grid->setCurrentIndex(grid->model()->index(1, 1)); // ordered by login name: chef, zora
        search->findChild<QPushButton *>("btnOk")->click();
        searched = true;
    });
    QTest::keyClick(&window, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(searched);
    QCOMPARE(window.record().nr, zora);
    QCOMPARE(window.findChild<QLineEdit *>("Krz")->text(), QStringLiteral("zora"));
    QCOMPARE(window.findChild<QLineEdit *>("Passwort2")->text(), QString());
    QCOMPARE(window.focusWidget(), window.findChild<QLineEdit *>("Krz"));
}

QTEST_MAIN(TestUsers)
#include "tst_users.moc"
