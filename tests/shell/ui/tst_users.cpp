/*
 * Drives the users window TfrmBenutzer against a UserFixture database. Each case adds users with
 * addUser, sets run().userNr and the BENUTZER right, opens the window and works it with clicks,
 * keys and EditorWindow commands. Results are read from the database through store(), column and
 * passwordIs, and from the prompter that prompts() records and answers. Rights are two-character
 * texts, read then write, so "10" means read only and "11" means read and write. Each case is
 * bracketed by startUserCase and endCase.
 */
#include "common/defaults.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "common/passwordhash.h"
#include "common/textcipher.h"
#include "widgets/simplesearch.h"
#include "shell/login.h"
#include "shell/userrights.h"
#include "shell/userstore.h"
#include "shell/uservalidation.h"
#include "shell/ui/userrightsmodel.h"
#include "shell/ui/userswindow.h"
#include "support/dialoganswer.h"
#include "support/testdatabase.h"
#include "support/subsystemfixtures.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace velmo;

namespace {

// These message texts are compared exactly with what the prompter records.
const QString kDeleteQuestion = QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?");
const QString kNotYourself = QStringLiteral("Sie können sich nicht selbst löschen.");
const QString kLastAdministrator = QStringLiteral("Der letzte Benutzer mit Schreibrecht auf \"BENUTZER\" kann "
                                                  "nicht gelöscht werden, sonst könnte niemand mehr Benutzer verwalten.");

// Gives a module's row in the rights grid, following the order of UserRights::modules(); the
// result is -1 if the module is not listed.
int rowOf(const QString &module) { return int(UserRights::modules().indexOf(module)); }

}

class TestUsersWindow : public QObject, private test::UserFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowIsReadOnlyBelowWriteRight_data();
    void windowIsReadOnlyBelowWriteRight();
    void gridTogglesByClickAndSpaceBar();
    void windowValidatesAndFocusesTheField();
    void changingOnlyThePasswordStoresItAndCloses();
    void newUserFromTheWindow();
    void aRefusedUserShowsTheUpdateErrorWindow();
    void keysMoveBetweenControlsAndPages();
    void deleteFromTheWindow();
    void findShowsTheChosenUser();
};

// install runs once per class; init and cleanup bracket every case.
void TestUsersWindow::initTestCase() { install(QStringLiteral("users-window")); }
void TestUsersWindow::init() { startUserCase(); }
void TestUsersWindow::cleanup() { endCase(); }

void TestUsersWindow::windowIsReadOnlyBelowWriteRight_data()
{
    QTest::addColumn<QString>("usersRight");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("read only") << "10" << true;
    QTest::newRow("read and write") << "11" << false;
}

void TestUsersWindow::windowIsReadOnlyBelowWriteRight()
{
    QFETCH(QString, usersRight);
    QFETCH(bool, readOnly);
    // The window opens on the current user, bert, not on the user added first.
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
    // Open stays enabled for readers; New, Delete, the password fields and the rights grid follow
    // the write right.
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
    // Typing into Name enables Save only for a user with the write right. For a reader, Save stays
    // off.
    QCOMPARE(save->isEnabled(), !readOnly);
}

void TestUsersWindow::gridTogglesByClickAndSpaceBar()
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
    // The grid has 14 modules, one per row, and column 2 is the write column.
    QCOMPARE(model->rowCount(), 14);
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Schreiben"));
    auto *save = window.findChild<QToolButton *>("tbtnSave");
    QVERIFY(!save->isEnabled());

    const int kunden = rowOf(QStringLiteral("KUNDEN"));
    const QModelIndex write = model->index(kunden, UserRightsModel::WriteColumn);
    // Clicking KUNDEN's write cell gives "11", read and write, and enables Save.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(write).center());
    QCOMPARE(model->rights().value(QStringLiteral("KUNDEN")), QStringLiteral("11"));
    QVERIFY(save->isEnabled());

    const QModelIndex module = model->index(kunden, UserRightsModel::ModuleColumn);
    // A click on the module name column leaves the right unchanged.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(module).center());
    QCOMPARE(model->rights().value(QStringLiteral("KUNDEN")), QStringLiteral("11"));

    grid->setFocus();
    grid->setCurrentIndex(model->index(kunden, UserRightsModel::ReadColumn));
    // Space on the read cell clears read and write together, so "11" becomes "00".
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(model->rights().value(QStringLiteral("KUNDEN")), QStringLiteral("00"));
}

void TestUsersWindow::windowValidatesAndFocusesTheField()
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

    // Ctrl+S with mismatched passwords shows one information message, switches back to the first
    // page and focuses Passwort1. The window stays modified and the stored password is unchanged.
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(prompts().texts(), QStringList{"Paßwort und Paßwortbestätigung stimmen nicht überein!"});
    QCOMPARE(prompts().shown().first().kind, MessageKind::Information);
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(window.focusWidget(), window.findChild<QLineEdit *>("Passwort1"));
    QVERIFY(window.isModified());
    QVERIFY(passwordIs(QStringLiteral("chef"), QStringLiteral("Geheim")));
}

void TestUsersWindow::changingOnlyThePasswordStoresItAndCloses()
{
    const int me = addUser(QStringLiteral("chef"), QStringLiteral("11"), QStringLiteral("alt"));
    run().userNr = me;
    run().rights.setValue(QStringLiteral("BENUTZER"), QStringLiteral("11"));
    TfrmBenutzer window(*m_data);
    // refreshUserRights must fire exactly once after the successful save.
    QSignalSpy refreshed(&window, &TfrmBenutzer::refreshUserRights);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const char *name : {"Passwort1", "Passwort2"}) {
        auto *edit = window.findChild<QLineEdit *>(name);
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("Neu2024"));
    }
    window.findChild<QToolButton *>("tbtnSave")->click();

    // A password-only change saves without any message, replaces the old password and closes the
    // window as accepted.
    QCOMPARE(prompts().texts(), QStringList());
    QVERIFY(passwordIs(QStringLiteral("chef"), QStringLiteral("Neu2024")));
    QVERIFY(!passwordIs(QStringLiteral("chef"), QStringLiteral("alt")));
    QCOMPARE(refreshed.count(), 1);
    QVERIFY(!window.isVisible()); // CloseOnSave is on by default
    QCOMPARE(window.result(), int(QDialog::Accepted));
}

void TestUsersWindow::newUserFromTheWindow()
{
    const int me = addUser(QStringLiteral("chef"), QStringLiteral("11"), QStringLiteral("meins"));
    run().userNr = me;
    run().rights.setValue(QStringLiteral("BENUTZER"), QStringLiteral("11"));
    // With CloseOnSave off, the window stays open after saving, so the new record can be read from
    // it.
    run().options.setValue(QStringLiteral("CloseOnSave"), QStringLiteral("0"));
    TfrmBenutzer window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *pages = window.findChild<QTabWidget *>("pcBenutzer");
    pages->setCurrentIndex(1);

    // Ctrl+N returns to the first page, empties every field and sets the rights to
    // UserRights::defaults().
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
    // The new user gets a number above chef's, and the Nr field shows it.
    QVERIFY(nr > me);
    QCOMPARE(window.findChild<QLineEdit *>("Nr")->text(), QString::number(nr));
    // RECHTE is stored as the default rights text followed by CRLF.
    QCOMPARE(column(nr, QStringLiteral("RECHTE")), defaultRightsText() + QStringLiteral("\r\n"));
    QVERIFY(passwordIs(QStringLiteral("neu"), QStringLiteral("Start1")));
    // After saving, the password fields are cleared and Save is disabled again.
    QCOMPARE(window.findChild<QLineEdit *>("Passwort1")->text(), QString());
    QVERIFY(!window.findChild<QToolButton *>("tbtnSave")->isEnabled());
}

void TestUsersWindow::aRefusedUserShowsTheUpdateErrorWindow()
{
    const int me = addUser(QStringLiteral("chef"), QStringLiteral("11"), QStringLiteral("meins"));
    run().userNr = me;
    run().rights.setValue(QStringLiteral("BENUTZER"), QStringLiteral("11"));
    run().options.setValue(QStringLiteral("CloseOnSave"), QStringLiteral("0"));
    TfrmBenutzer window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.runCommand(EditorWindow::New);
    const QStringList typed{"neu", QStringLiteral("Zhang 张"), "Start1", "Start1"};  // a name the database cannot hold
    const QStringList names{"Krz", "Name", "Passwort1", "Passwort2"};
    for (int i = 0; i < names.size(); ++i)
        if (names[i] != "Name")
            QTest::keyClicks(window.findChild<QLineEdit *>(names[i]), typed[i]);
    window.findChild<QLineEdit *>("Name")->setText(typed[1]);  // key clicks know no such letter

    // The first save's update error is answered with Cancel. That gives one update error, no
    // further message, and the window keeps its edits, including the typed password.
    prompts().answerNext(Answer::Cancel);
    window.runCommand(EditorWindow::Save);
    QCOMPARE(prompts().updateErrors().size(), 1);
    const UpdateError error = prompts().updateErrors().first();
    QCOMPARE(error.kind, TUpdateKind::ukInsert);
    QCOMPARE(error.fields.value(1).name, QString("NAME"));
    QCOMPARE(error.fields.value(1).newValue, QStringLiteral("Zhang 张"));
    QCOMPARE(prompts().texts(), QStringList());  // Cancel: no further message
    QVERIFY(window.isModified());
    QCOMPARE(window.findChild<QLineEdit *>("Passwort1")->text(), QString("Start1"));

    window.runCommand(EditorWindow::Save);  // answered Ignore: the standard error box
    QCOMPARE(prompts().updateErrors().size(), 2);
    // The second update error is followed by one Error message.
    QCOMPARE(prompts().texts().size(), 1);
    QCOMPARE(prompts().shown().first().kind, MessageKind::Error);
    // Neither save changed chef or inserted the user neu.
    QCOMPARE(column(me, QStringLiteral("KRZ")), QStringLiteral("chef"));
    QCOMPARE(m_data->db().scalar("SELECT COUNT(*) FROM BENUTZER WHERE KRZ = 'neu'").toInt(), 0);
}

void TestUsersWindow::keysMoveBetweenControlsAndPages()
{
    const int me = addUser(QStringLiteral("chef"), QStringLiteral("11"));
    run().userNr = me;
    run().rights.setValue(QStringLiteral("BENUTZER"), QStringLiteral("11"));
    TfrmBenutzer window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *krz = window.findChild<QLineEdit *>("Krz");
    krz->setFocus();
    // Return in an edit moves focus to the next field.
    QTest::keyClick(krz, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), window.findChild<QLineEdit *>("Name"));

    auto *pages = window.findChild<QTabWidget *>("pcBenutzer");
    // The help topic follows the current page.
    QCOMPARE(window.helpTopic(), QStringLiteral("velmodental.chm::/html/system_benutzer_name.html"));
    // Page Down from inside an edit still switches the page.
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

void TestUsersWindow::deleteFromTheWindow()
{
    const int me = addUser(QStringLiteral("chef"), QStringLiteral("11"));
    addUser(QStringLiteral("vertretung"), QStringLiteral("11"));
    run().userNr = me;
    run().rights.setValue(QStringLiteral("BENUTZER"), QStringLiteral("11"));
    TfrmBenutzer own(*m_data);
    QCOMPARE(own.record().nr, me);
    // Deleting oneself is refused with a message before any question is asked, and the row stays.
    own.runCommand(EditorWindow::Delete);
    QCOMPARE(prompts().texts(), QStringList{kNotYourself});
    QVERIFY(store().load(me));

    // The service account has no row: the window opens on the first user.
    run().userNr = 0;
    prompts().clear();
    TfrmBenutzer window(*m_data);
    QCOMPARE(window.record().nr, me);
    // The delete question offers Yes, No and Cancel; answering No keeps the row.
    prompts().answerNext(Answer::No);
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(prompts().texts(), QStringList{kDeleteQuestion});
    QCOMPARE(prompts().shown().first().buttons, MessageButtons(BtnYes | BtnNo | BtnCancel));
    QVERIFY(store().load(me));

    prompts().answerNext(Answer::Yes);
    window.runCommand(EditorWindow::Delete);
    // After Yes the row is gone and the window shows an empty record with number 0.
    QVERIFY(!store().load(me));
    QCOMPARE(window.record().nr, 0);
    QCOMPARE(window.findChild<QLineEdit *>("Krz")->text(), QString());
    QCOMPARE(window.findChild<QLineEdit *>("Nr")->text(), QString());
}

void TestUsersWindow::findShowsTheChosenUser()
{
    const int me = addUser(QStringLiteral("chef"), QStringLiteral("11"));
    const int zora = addUser(QStringLiteral("zora"), QStringLiteral("10"), QStringLiteral("zpw"));
    run().userNr = me;
    run().rights.setValue(QStringLiteral("BENUTZER"), QStringLiteral("11"));
    TfrmBenutzer window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    bool searched = false;
    // The search dialog lists the two users; choosing row 1 and pressing OK loads zora into the
    // window.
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
    // After a find, focus is on Krz and the password fields stay empty.
    QCOMPARE(window.focusWidget(), window.findChild<QLineEdit *>("Krz"));
}

QTEST_MAIN(TestUsersWindow)
#include "tst_users.moc"
