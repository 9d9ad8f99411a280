/*
 * Two dialogs that each end with a user logged in. TfrmIdentifikation checks a name and password
 * through Login, and TfrmErsterBenutzer creates the first user of a database that has none. Both
 * build their fields with addEdit and wire OK to btnOkClick instead of to accept. A dialog
 * therefore closes with Accepted only after applyLogin has put the user into the run values. On
 * any failure a message is shown, focus goes back to a field and the dialog stays open for another
 * try.
 */
#include "shell/ui/loginwindow.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "widgets/dialogbuttons.h"
#include "shell/login.h"
#include "shell/uservalidation.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmo {

namespace {

// The label is made the edit's buddy, which ties the caption to its field. Masked fields echo as
// password dots.
QLineEdit *addEdit(QFormLayout *form, QWidget *parent, const QString &name, const QString &label, bool masked)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    auto *caption = new QLabel(label, parent);
    caption->setBuddy(edit);
    form->addRow(caption, edit);
    return edit;
}


}

TfrmIdentifikation::TfrmIdentifikation(Login &login, bool serviceAccountOn, QWidget *parent)
    : QDialog(parent), m_login(login), m_serviceAccountOn(serviceAccountOn)
{
    setObjectName(QStringLiteral("frmIdentifikation"));
    setWindowTitle(QStringLiteral("Velmo Dental - Identifikation"));
    auto *form = new QFormLayout;
    m_userName = addEdit(form, this, QStringLiteral("efUserName"), QStringLiteral("Benutzername:"), false);
    m_password = addEdit(form, this, QStringLiteral("efPassword"), QStringLiteral("Paßwort:"), true);
    auto *buttons = newOkCancelButtons(this, QStringLiteral("&OK"), QStringLiteral("&Abbrechen"));
    // OK runs the check instead of accepting directly. accept() is called only at the end of
    // btnOkClick, once the check has passed.
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmIdentifikation::btnOkClick);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Fixed widths keep the dialogs from being resized.
    setFixedWidth(360);
    m_userName->setFocus();
}

void TfrmIdentifikation::keyPressEvent(QKeyEvent *event)
{
    // Only plain Ctrl+S counts, because the modifiers must equal Control exactly; Ctrl+Shift+S
    // falls through. The key is consumed here and not passed on to QDialog.
    if (m_serviceAccountOn && event->key() == Qt::Key_S && event->modifiers() == Qt::ControlModifier) {
        m_userName->setText(QLatin1String(Login::kServiceAccount));
        m_password->setFocus();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmIdentifikation::btnOkClick()
{
    const QString name = m_userName->text();
    // An empty optional means the name and password did not match.
    const std::optional<LoggedInUser> user = m_login.check(name, m_password->text());
    // needsNewPassword is asked only after a failed check, so an account without a password gets
    // its own message instead of the plain failure.
    if (!user && m_login.needsNewPassword(name)) {
        // Nobody claims an account by typing its name first: its first password is set by someone who may
        // change the users.
        showInformation(Login::noPasswordYetMessage(name));
        m_userName->setFocus();
        return;
    }
    if (!user) {
        showInformation(Login::failureMessage(name));
        m_userName->setFocus();
        return;
    }
    // applyLogin runs before m_benutzerOk is set and before accept(), so a caller that reads
    // BenutzerOK() after exec() finds the run values already filled.
    applyLogin(*user, run());
    m_benutzerOk = true;
    accept();
}

TfrmErsterBenutzer::TfrmErsterBenutzer(Login &login, const QString &newDatabase, QWidget *parent)
    : QDialog(parent), m_login(login)
{
    setObjectName(QStringLiteral("frmErsterBenutzer"));
    setWindowTitle(QStringLiteral("Velmo Dental - Erster Benutzer"));
    auto *created = new QLabel(QStringLiteral("Es wurde eine neue, leere Datenbank angelegt:\n%1")
                                   .arg(QDir::toNativeSeparators(newDatabase)),
                               this);
    created->setObjectName(QStringLiteral("lblNeueDatenbank"));
    created->setWordWrap(true);
    created->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // When no path is given, the label is hidden and also left out of the layout below.
    created->setVisible(!newDatabase.isEmpty());
    auto *intro = new QLabel(QStringLiteral("Die Datenbank hat noch keinen Benutzer.\n"
                                            "Bitte legen Sie den ersten Benutzer an; er erhält alle Rechte."),
                             this);
    auto *form = new QFormLayout;
    m_krz = addEdit(form, this, QStringLiteral("Krz"), QStringLiteral("Login-Name:"), false);
    m_name = addEdit(form, this, QStringLiteral("Name"), QStringLiteral("Vollständiger Name:"), false);
    m_password1 = addEdit(form, this, QStringLiteral("Passwort1"), QStringLiteral("Paßwort:"), true);
    m_password2 = addEdit(form, this, QStringLiteral("Passwort2"), QStringLiteral("Paßwortbestätigung:"), true);
    auto *buttons = newOkCancelButtons(this, QStringLiteral("&OK"), QStringLiteral("&Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmErsterBenutzer::btnOkClick);
    auto *layout = new QVBoxLayout(this);
    if (!newDatabase.isEmpty())
        layout->addWidget(created);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setFixedWidth(420);
    m_krz->setFocus();
}

void TfrmErsterBenutzer::btnOkClick()
{
    // Names are trimmed but passwords are not, so leading or trailing spaces stay part of a
    // password.
    const UserValidation check = validateUser({m_krz->text().trimmed(), m_name->text().trimmed(),
                                               m_password1->text(), m_password2->text()});
    if (!check.passed()) {
        showInformation(check.message);
        // Maps each field that validation can name to its box. For a field missing from the map,
        // value() falls back to the login-name box.
        const QHash<UserField, QLineEdit *> boxes{{UserField::LoginName, m_krz},
                                                  {UserField::FullName, m_name},
                                                  {UserField::Password, m_password1},
                                                  {UserField::PasswordConfirmation, m_password2}};
        boxes.value(check.focus, m_krz)->setFocus();
        return;
    }
    try {
        // The same trimmed values that passed validation are stored. If creation throws, the error
        // is shown and the dialog stays open without accepting.
        applyLogin(m_login.createFirstUser(m_krz->text().trimmed(), m_name->text().trimmed(), m_password1->text()), run());
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }
    accept();
}

}
