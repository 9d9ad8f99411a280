#pragma once
#include <QMainWindow>

class QLabel;
class QTimer;

namespace velmo {

class TdmAllData;

// The command centre of the program. Its first activation runs the login and the daily start-up
// events; closing it ends the run.
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    TfrmMain(TdmAllData &data, const QString &servicePassword, QWidget *parent = nullptr);

    // The daily start-up events: clock, old backups deleted by age.
    void DoDailyStartUpEvents();
    // The user's rights changed (users window): nothing is rebuilt until the next login.
    void RefreshUserRights() {}

    bool loggedIn() const { return m_loggedIn; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FormActivate();
    bool runLogin();
    void updateClock();
    void showUserInStatusBar();
    QString laboratoryName();

    TdmAllData &m_data;
    QString m_servicePassword;
    bool m_activated = false;
    bool m_loggedIn = false;
    QLabel *m_time;
    QLabel *m_date;
    QLabel *m_week;
    QLabel *m_user;
    QTimer *m_clock;
};

}
