#include "shell/ui/mainwindow.h"
#include "common/dates.h"
#include "common/messages.h"
#include "common/paths.h"
#include "common/runvalues.h"
#include "common/trace.h"
#include "common/ui/progresswindow.h"
#include "data/datamodule.h"
#include "shell/backupcleanup.h"
#include "shell/login.h"
#include "shell/ui/loginwindow.h"
#include "version.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace velmo {

TfrmMain::TfrmMain(TdmAllData &data, const QString &servicePassword, QWidget *parent)
    : QMainWindow(parent), m_data(data), m_servicePassword(servicePassword), m_time(new QLabel(this)),
      m_date(new QLabel(this)), m_week(new QLabel(this)), m_user(new QLabel(this)), m_clock(new QTimer(this))
{
    trace(QStringLiteral("> frmMain.FormCreate()"));
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Velmo Dental Abrechnungssystem"));
    resize(1024, 700);
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("sbMainStatBar"));
    m_time->setObjectName(QStringLiteral("sbPanelTime"));
    m_date->setObjectName(QStringLiteral("sbPanelDate"));
    m_week->setObjectName(QStringLiteral("sbPanelWeek"));
    m_user->setObjectName(QStringLiteral("sbPanelUser"));
    for (QLabel *panel : {m_time, m_date, m_week})
        bar->addWidget(panel);
    bar->addWidget(m_user, 1);
    setStatusBar(bar);
    m_clock->setObjectName(QStringLiteral("Timer1"));
    connect(m_clock, &QTimer::timeout, this, &TfrmMain::updateClock);
    updateClock();
    trace(QStringLiteral("< frmMain.FormCreate()"));
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    trace(QStringLiteral("> frmMain.FormShow()"));
    trace(QStringLiteral("< frmMain.FormShow()"));
    if (!m_activated) {
        m_activated = true;
        QTimer::singleShot(0, this, &TfrmMain::FormActivate);
    }
}

QString TfrmMain::laboratoryName()
{
    try {
        return m_data.db().scalar(QStringLiteral("SELECT FIRST 1 NAME FROM LABORDATEN")).toString().trimmed();
    } catch (const std::exception &) {
        return QString();
    }
}

bool TfrmMain::runLogin()
{
    Login login(m_data, run().cipherKey, m_servicePassword);
    if (!login.hasUsers()) {
        TfrmErsterBenutzer first(login, this);
        return first.exec() == QDialog::Accepted;
    }
    TfrmIdentifikation dialog(login, !m_servicePassword.isEmpty(), this);
    return dialog.exec() == QDialog::Accepted && dialog.BenutzerOK();
}

void TfrmMain::FormActivate()
{
    trace(QStringLiteral("> frmMain.FormActivate()"));
    setWindowTitle(QStringLiteral("Velmo Dental %1 - Kommandozentrale %2").arg(QLatin1String(kVersion), laboratoryName()));
    bool ok = false;
    try {
        ok = runLogin();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
    if (!ok) {
        trace(QStringLiteral("< frmMain.FormActivate()"));
        QApplication::exit(m_data.isConnected() ? 0 : 1);
        return;
    }
    m_loggedIn = true;
    RefreshUserRights();
    showUserInStatusBar();
    if (run().readNumber(QStringLiteral("MaximizeOnStart")) == 1)
        showMaximized();
    DoDailyStartUpEvents();
    trace(QStringLiteral("< frmMain.FormActivate()"));
}

void TfrmMain::showUserInStatusBar()
{
    m_user->setText(QStringLiteral("%1 (%2)").arg(run().userName, run().userKrz));
}

void TfrmMain::DoDailyStartUpEvents()
{
    updateClock();
    m_clock->start(1000);
    QStringList failed;
    runWithProgress(this, QStringLiteral("Alte Sicherungsdateien werden gelöscht..."), [&](Progress &progress) {
        failed = deleteOldBackups(paths().backupFolder, run().readNumber(QStringLiteral("MaxAgeOfBackupFiles")),
                                  QDateTime::currentDateTime(), progress);
    });
    for (const QString &name : failed)
        showInformation(name + QStringLiteral(" konnte nicht gelöscht werden."));
}

void TfrmMain::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_time->setText(now.time().toString(QStringLiteral("HH:mm:ss")));
    m_date->setText(weekdayAndDateText(now.date()));
    m_week->setText(QStringLiteral("KW: %1").arg(weekNumber(now.date())));
    // Once a tick falls on second 0 the clock only needs to change once a minute.
    if (m_clock->isActive() && now.time().second() == 0 && m_clock->interval() != 60000)
        m_clock->setInterval(60000);
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (m_loggedIn && askConfirmation(QStringLiteral("Möchten Sie das Programm wirklich beenden?"), BtnYes | BtnNo | BtnCancel)
                          != Answer::Yes) {
        event->ignore();
        return;
    }
    m_clock->stop();
    traceFlush();
    event->accept();
}

}
