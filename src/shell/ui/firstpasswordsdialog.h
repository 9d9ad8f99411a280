#pragma once
#include <QDialog>
#include <QList>

class QLineEdit;

namespace velmo {

class Login;

// "Erste Paßwörter": after the data of an earlier version were taken over, its users have no password and
// cannot log in. The user who took the data over (who may change the users) gives them their first
// passwords here, each typed twice; a row left empty stays without one (set it later in "Benutzer").
class TfrmErstePasswoerter : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmErstePasswoerter(Login &login, QWidget *parent = nullptr);

private:
    void btnOkClick();

    struct Row {
        QString krz;
        QLineEdit *password;
        QLineEdit *confirmation;
    };
    Login &m_login;
    QList<Row> m_rows;
};

// Shows the dialog when some user has no password; does nothing otherwise.
void askFirstPasswords(QWidget *owner, Login &login);

}
