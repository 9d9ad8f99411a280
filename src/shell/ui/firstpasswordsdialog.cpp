/*
 * Implements the first-passwords dialog, with one row per user who has no password: login name,
 * name and two masked fields. btnOkClick checks every row that has typing before storing anything
 * and asks for confirmation when nothing was typed. It then hands each non-empty password to
 * Login, clears the fields and closes. askFirstPasswords opens the dialog only when Login reports
 * such users.
 */
#include "shell/ui/firstpasswordsdialog.h"
#include "common/messages.h"
#include "widgets/dialogbuttons.h"
#include "shell/login.h"
#include "shell/uservalidation.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace velmo {

TfrmErstePasswoerter::TfrmErstePasswoerter(Login &login, QWidget *parent) : QDialog(parent), m_login(login)
{
    setObjectName(QStringLiteral("frmErstePasswoerter"));
    setWindowTitle(QStringLiteral("Erste Paßwörter"));
    auto *intro = new QLabel(QStringLiteral("Diese Benutzer haben noch kein Paßwort und können sich erst anmelden, wenn "
                                            "sie eines haben. Geben Sie jedem sein erstes Paßwort zweimal ein; wer leer "
                                            "bleibt, erhält es später unter System → Benutzer."),
                             this);
    intro->setWordWrap(true);
    auto *grid = new QGridLayout;
    const QStringList heads{QStringLiteral("Login-Name"), QStringLiteral("Name"), QStringLiteral("Paßwort"),
                            QStringLiteral("Paßwortbestätigung")};
    for (int column = 0; column < heads.size(); ++column) {
        auto *head = new QLabel(heads.at(column), this);
        head->setStyleSheet(QStringLiteral("font-weight: bold"));
        grid->addWidget(head, 0, column);
    }
    // In each pair, first is the login name, which becomes the row key and part of the object
    // names; second is the name shown.
    const QList<QPair<QString, QString>> users = login.usersWithoutPassword();
    for (int i = 0; i < users.size(); ++i) {
        Row row{users.at(i).first, new QLineEdit(this), new QLineEdit(this)};
        for (QLineEdit *edit : {row.password, row.confirmation})
            edit->setEchoMode(QLineEdit::Password);
        // The object names carry the login name, e.g. "Passwort1_" followed by krz, so each row's
        // fields can be found by name.
        row.password->setObjectName(QStringLiteral("Passwort1_") + row.krz);
        row.confirmation->setObjectName(QStringLiteral("Passwort2_") + row.krz);
        grid->addWidget(new QLabel(row.krz, this), i + 1, 0);
        grid->addWidget(new QLabel(users.at(i).second, this), i + 1, 1);
        grid->addWidget(row.password, i + 1, 2);
        grid->addWidget(row.confirmation, i + 1, 3);
        m_rows << row;
    }
    auto *buttons = newOkCancelButtons(this, QStringLiteral("&OK"), QStringLiteral("&Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TfrmErstePasswoerter::btnOkClick);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // With no users the grid has only its heading row, and no field takes the focus.
    if (!m_rows.isEmpty())
        m_rows.first().password->setFocus();
}

void TfrmErstePasswoerter::btnOkClick()
{
    // Every typed password is checked first, so that nothing is stored while a row is still wrong.
    int typed = 0;
    for (const Row &row : m_rows) {
        // A row with both fields empty is skipped and does not count as typed. A row with only one
        // field filled is still checked.
        if (row.password->text().isEmpty() && row.confirmation->text().isEmpty())
            continue;
        ++typed;
        const UserValidation check = validateNewPassword(row.password->text(), row.confirmation->text());
        if (!check.passed()) {
            showInformation(QStringLiteral("%1: %2").arg(row.krz, check.message));
            (check.focus == UserField::PasswordConfirmation ? row.confirmation : row.password)->setFocus();
            return;
        }
    }
    // The question is asked only when no row had any typing. Any answer but Yes keeps the dialog
    // open; Yes closes it without storing anything.
    if (typed == 0
        && askConfirmation(QStringLiteral("Sie haben kein Paßwort vergeben. Diese Benutzer können sich erst anmelden, wenn "
                                          "sie unter System → Benutzer eines erhalten.\r\rTrotzdem schließen?"))
               != Answer::Yes)
        return;
    // Passwords of earlier rows have already been passed to Login when a later call throws. The
    // dialog then stays open with all input still in place.
    try {
        for (const Row &row : m_rows)
            if (!row.password->text().isEmpty())
                m_login.setFirstPassword(row.krz, row.password->text());
    } catch (const std::exception &e) {
        showDatabaseError(e);
        return;
    }
    // The typed passwords are cleared before closing so they do not remain in the fields.
    for (const Row &row : m_rows) {
        row.password->clear();
        row.confirmation->clear();
    }
    accept();
}

void askFirstPasswords(QWidget *owner, Login &login)
{
    // usersWithoutPassword is queried here and again in the constructor, which builds the rows
    // from it.
    if (login.usersWithoutPassword().isEmpty())
        return;
    TfrmErstePasswoerter dialog(login, owner);
    dialog.exec();
}

}
