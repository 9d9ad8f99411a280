#pragma once
#include "widgets/editorwindow.h"
#include "shell/userstore.h"
#include "shell/uservalidation.h"

class QLineEdit;
class QTableView;

namespace velmo {

class TdmAllData;
class UserRightsModel;

// The window "Benutzer": creates, edits and deletes users with their passwords and rights.
// Page "Name" (`tsName`): `Nr`, `Krz`, `Name`, `Passwort1`, `Passwort2`; page "Rechte" (`tsRechte`):
// the grid `gridUserRights`. Without write right on BENUTZER the window only shows: New, Save, Delete,
// the password boxes and the grid are disabled, login and full name read-only.
// Opens on the logged-in user (else the first user, else a new one).
class TfrmBenutzer : public EditorWindow
{
    Q_OBJECT

public:
    explicit TfrmBenutzer(TdmAllData &data, QWidget *parent = nullptr);

    QString helpTopic() const override;
    // The user on screen (number 0 while it is new).
    const UserRecord &record() const { return m_record; }

signals:
    // The logged-in user's own row was written (his rights text changed).
    void refreshUserRights();

protected:
    void newRecord() override;
    void openRecord() override { chooseUser(); }
    bool saveRecord() override;
    void afterSave() override;
    void findRecord() override { chooseUser(); }
    void deleteRecord() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeNamePage();
    QWidget *makeRightsPage();
    void applyReadOnly();
    void showRecord(const UserRecord &record);
    void startNewRecord();
    void chooseUser();
    void focusField(UserField field);

    TdmAllData &m_data;
    UserStore m_store;
    UserRecord m_record;
    bool m_readOnly = false;

    QTabWidget *m_pageControl = nullptr;
    QLineEdit *m_nr = nullptr;
    QLineEdit *m_krz = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_password1 = nullptr;
    QLineEdit *m_password2 = nullptr;
    QTableView *m_grid = nullptr;
    UserRightsModel *m_rights = nullptr;
};

}
