/*
 * Exercises the start-up windows. These are the login dialog TfrmIdentifikation over a Login built
 * on an installation with users, and the first-password dialog. They also include the main
 * window's runLogin, which opens the login or first-user dialog before the main window, and
 * runWithProgress, which reports errors thrown by its action. Each case reads the messages a
 * ScopedScriptedPrompter collected and the run values a login sets. ShowCounter counts Show events
 * so a case can prove the main window was never shown.
 */
#include "common/defaults.h"
#include "common/errorreport.h"
#include "common/messages.h"
#include "common/passwordhash.h"
#include "common/runvalues.h"
#include "widgets/progresswindow.h"
#include "data/datamodule.h"
#include "shell/login.h"
#include "shell/ui/firstpasswordsdialog.h"
#include "shell/ui/loginwindow.h"
#include "shell/ui/mainwindow.h"
#include "support/dialoganswer.h"
#include "support/fixtures.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "common/textcipher.h"
#include <QtTest>

using namespace velmo;
using velmo::test::installationWithUsers;

class TestStartUpWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::prepareEmbeddedEngineForTests(); }
    void init() { run().reset(QDate::currentDate()); }

    void loginWindowShowsTheSameMessageForEveryFailure();
    void aUserWithoutPasswordCannotClaimTheAccount();
    void theLoginComesBeforeTheMainWindow_data();
    void theLoginComesBeforeTheMainWindow();
    void anErrorInTheProgressWindowsActionIsReported_data();
    void anErrorInTheProgressWindowsActionIsReported();
};

namespace {

// Counts how often a widget is shown.
class ShowCounter : public QObject
{
public:
    // Watches the widget through an event filter. The counter is not parented to the widget.
    explicit ShowCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++count;
        // Returning false lets the Show event go on to the widget unchanged.
        return false;
    }
};

}

void TestStartUpWindows::loginWindowShowsTheSameMessageForEveryFailure()
{
    // This key is used both to build the installation and to create the Login.
    const QString key = QStringLiteral("another-key-for-the-login-window-0123456789-0123456789-012345");
    auto data = installationWithUsers("loginwindow", key);
    Login login(*data, key, QString());
    TfrmIdentifikation window(login, false);
    ScopedScriptedPrompter prompter;
    auto *name = window.findChild<QLineEdit *>("efUserName");
    auto *password = window.findChild<QLineEdit *>("efPassword");
    auto *ok = window.findChild<QPushButton *>("btnOk");
    // Every name gets the same text with a wrong password, including anna, who exists, and names
    // with non-ASCII letters. The message never tells which part was wrong.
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
    // A successful login sets the user number and loads the user's options into run(), so MwSt
    // reads 19.
    QCOMPARE(run().readNumber("MwSt"), 19);
}

void TestStartUpWindows::aUserWithoutPasswordCannotClaimTheAccount()
{
    const QString key = QStringLiteral("key-for-the-first-password-0123456789-0123456789-0123456789-01");
    auto data = installationWithUsers("firstpassword", key);
    // Anna's password column becomes the cipher of an empty text, which the login treats as no
    // password set yet.
    data->db().execute("UPDATE BENUTZER SET PASSWORT = ? WHERE NR = 1", {encipherText(key, QString())});
    data->CommitChanges();
    Login login(*data, key, QString());
    TfrmIdentifikation window(login, false);
    ScopedScriptedPrompter prompter;
    auto *name = window.findChild<QLineEdit *>("efUserName");
    auto *password = window.findChild<QLineEdit *>("efPassword");
    auto *ok = window.findChild<QPushButton *>("btnOk");

    // Whoever types the name first does not get the account: the login says who sets the first password.
    for (const QString &typed : {QString(), QStringLiteral("Neu123")}) {
        name->setText("anna");
        password->setText(typed);
        ok->click();
        QVERIFY(!window.BenutzerOK());
    }
    QCOMPARE(prompter->texts().value(0), Login::noPasswordYetMessage(QStringLiteral("anna")));
    QVERIFY(login.needsNewPassword("anna"));

    // A user who may change the users gives the first password; then anna logs in with it.
    TfrmErstePasswoerter first(login);
    // The dialog has a pair of fields for each user who needs a password, named after the login
    // name.
    auto *password1 = first.findChild<QLineEdit *>("Passwort1_anna");
    auto *password2 = first.findChild<QLineEdit *>("Passwort2_anna");
    QVERIFY(password1 && password2);
    password1->setText("Neu123");
    // Mismatched fields are refused with a message naming anna, and she still needs a password.
    password2->setText("Neu124");
    first.findChild<QPushButton *>("btnOk")->click();
    QCOMPARE(prompter->texts().last(), QStringLiteral("anna: Paßwort und Paßwortbestätigung stimmen nicht überein!"));
    QVERIFY(login.needsNewPassword("anna"));
    password2->setText("Neu123");
    first.findChild<QPushButton *>("btnOk")->click();
    QCOMPARE(first.result(), int(QDialog::Accepted));
    QVERIFY(!login.needsNewPassword("anna"));
    // The password set in the dialog now logs anna in through the login window, which is still
    // open.
    password->setText("Neu123");
    ok->click();
    QVERIFY(window.BenutzerOK());
    QCOMPARE(run().userNr, 1);
}

void TestStartUpWindows::theLoginComesBeforeTheMainWindow_data()
{
    QTest::addColumn<bool>("withUser");   // the login; else the first user's dialog
    QTest::addColumn<QString>("answer");  // "cancel", or a password typed before OK
    QTest::addColumn<bool>("loggedIn");
    QTest::newRow("Cancel at the login") << true << "cancel" << false;
    QTest::newRow("a wrong password, then Cancel") << true << "falsch" << false;
    QTest::newRow("the right password") << true << "pw" << true;
    QTest::newRow("Cancel at the first user's dialog") << false << "cancel" << false;
    QTest::newRow("the first user") << false << "Start1" << true;
}

void TestStartUpWindows::theLoginComesBeforeTheMainWindow()
{
    QFETCH(bool, withUser);
    QFETCH(QString, answer);
    QFETCH(bool, loggedIn);
    auto data = test::freshInstallation("loginfirst").connect();
    run().reset(QDate::currentDate());
    if (withUser) {
        data->db().execute("INSERT INTO BENUTZER (NR, KRZ, NAME, PASSWORT, RECHTE) VALUES (1, 'chef', 'Chefin', ?, ?)",
                           {userPasswordHash("pw"), fullRightsText()});
        data->CommitChanges();
    }
    ScopedScriptedPrompter prompter;
    // Constructing the main window does not show it; the ShowCounter proves it stays hidden
    // throughout.
    TfrmMain window(*data, QString());
    ShowCounter mainShown(&window);
    // Without users, a new database path is passed so the first user's dialog can name it.
    const QString newDatabase = withUser ? QString() : test::freshWorkFolder("loginfirst-new") + "/db/velmodental6.fdb";
    QString labelShown;
    // The lambda runs when a dialog with the given object name appears, and shown() counts how
    // often that happened.
    test::AnswerWhenShown login(withUser ? "frmIdentifikation" : "frmErsterBenutzer", [&](QDialog *dialog) {
        // The main window is not there behind the dialog.
        QVERIFY(!window.isVisible());
        // The label text is read only if the label exists and is visible.
        if (auto *label = dialog->findChild<QLabel *>("lblNeueDatenbank"); label && !label->isHidden())
            labelShown = label->text();
        if (answer == "cancel") {
            dialog->reject();
            return;
        }
        const QStringList fields = withUser ? QStringList{"efUserName", "efPassword"}
                                            : QStringList{"Krz", "Name", "Passwort1", "Passwort2"};
        const QStringList values = withUser ? QStringList{"chef", answer} : QStringList{"chef", "Chefin", answer, answer};
        for (int i = 0; i < fields.size(); ++i)
            dialog->findChild<QLineEdit *>(fields.at(i))->setText(values.at(i));
        dialog->findChild<QPushButton *>("btnOk")->click();
        // A dialog still open after OK means the password was refused. Rejecting it then ends the
        // login like a cancel.
        if (dialog->isVisible())
            dialog->reject();  // a wrong password: the user gives up
    });

    // runLogin returns whether someone logged in, opens its dialog exactly once and never shows
    // the main window itself.
    QCOMPARE(window.runLogin(newDatabase), loggedIn);
    QCOMPARE(login.shown(), 1);
    QCOMPARE(window.loggedIn(), loggedIn);
    QCOMPARE(mainShown.count, 0);
    QVERIFY(!window.isVisible());
    if (answer == "falsch")
        QCOMPARE(prompter->texts(), QStringList{Login::failureMessage("chef")});
    if (loggedIn)
        QCOMPARE(run().userKrz, QStringLiteral("chef"));
    // A database made by this start is named in the first user's dialog.
    if (!withUser) {
        QVERIFY2(labelShown.contains(newDatabase), qPrintable(labelShown));
        QVERIFY(labelShown.contains("neue, leere Datenbank"));
    }
}

void TestStartUpWindows::anErrorInTheProgressWindowsActionIsReported_data()
{
    QTest::addColumn<QString>("thrown");  // the text of a std::exception; empty: something else
    QTest::addColumn<QString>("shown");
    QTest::newRow("a std::exception") << QStringLiteral("Zoë kann nicht gelöscht werden (€)")
                                      << QStringLiteral("Zoë kann nicht gelöscht werden (€)");
    QTest::newRow("something else") << QString() << QStringLiteral("Unbekannter Fehler");
}

void TestStartUpWindows::anErrorInTheProgressWindowsActionIsReported()
{
    QFETCH(QString, thrown);
    QFETCH(QString, shown);
    ScopedScriptedPrompter prompter;
    int steps = 0;
    bool completed = true;
    try {
        // The action sets three steps, takes one, then throws. runWithProgress must catch both a
        // std::exception and a non-standard throw such as an int.
        completed = runWithProgress(nullptr, QStringLiteral("Alte Sicherungsdateien werden gelöscht..."), [&](Progress &p) {
            p.setMaximum(3);
            p.step();
            ++steps;
            if (thrown.isEmpty())
                throw 42;
            throw std::runtime_error(thrown.toStdString());
        });
    } catch (...) {
        QFAIL("the error crossed the event loop");
    }
    // A failed action makes runWithProgress return false after one step, with one Error message
    // carrying the exception text or "Unbekannter Fehler".
    QVERIFY(!completed);
    QCOMPARE(steps, 1);
    QCOMPARE(prompter->texts(), QStringList{unexpectedErrorMessage(shown)});
    QCOMPARE(prompter->shown().first().kind, MessageKind::Error);
    // No modal progress window is left active after the error.
    QVERIFY(QApplication::topLevelWidgets().isEmpty() || !QApplication::activeModalWidget());
    // A good action completes.
    QVERIFY(runWithProgress(nullptr, QStringLiteral("Status"), [](Progress &p) { p.step(); }));
}

QTEST_MAIN(TestStartUpWindows)
#include "tst_startup.moc"
