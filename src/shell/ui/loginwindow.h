#pragma once
#include <QDialog>

class QLineEdit;

namespace velmo {

class Login;

// "Velmo Dental - Identifikation": short name and password; the user may try as often as he likes. A user
// who has no password yet (taken over from an earlier version) is not admitted: the window says that a user
// who may change the users sets his first password ("Benutzer", or the first passwords after an import).
class TfrmIdentifikation : public QDialog
{
    Q_OBJECT
public:
    TfrmIdentifikation(Login &login, bool serviceAccountOn, QWidget *parent = nullptr);
    bool BenutzerOK() const { return m_benutzerOk; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void btnOkClick();

    Login &m_login;
    bool m_serviceAccountOn;
    bool m_benutzerOk = false;
    QLineEdit *m_userName;
    QLineEdit *m_password;
};

// Asked instead of the login while the database has no user at all. When this run has just created the
// database (`newDatabase`, its path), the dialog says so and where (`lblNeueDatenbank`), so that a
// database made anew by mistake does not go unnoticed.
class TfrmErsterBenutzer : public QDialog
{
    Q_OBJECT
public:
    TfrmErsterBenutzer(Login &login, const QString &newDatabase = QString(), QWidget *parent = nullptr);

private:
    void btnOkClick();

    Login &m_login;
    QLineEdit *m_krz;
    QLineEdit *m_name;
    QLineEdit *m_password1;
    QLineEdit *m_password2;
};

}
