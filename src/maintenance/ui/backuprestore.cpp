/*
 * A modal window that runs one database backup or restore and shows its status text and progress
 * bar. The work starts once, just after the window is first shown, and runs synchronously. The
 * window is handed to DatabaseBackup or DatabaseRestore as their progress target. While the work
 * runs, closing and Escape are blocked and the Close button stays disabled. DoDBBackup and
 * DoDBRestore are the entry points. Each commits pending changes, builds the location from the
 * configured paths and runs the window; the restore entry also disconnects the data module first
 * and reconnects afterwards in every case.
 */
#include "maintenance/ui/backuprestore.h"

#include "common/messages.h"
#include "common/paths.h"
#include "common/runvalues.h"
#include "common/trace.h"
#include "data/datamodule.h"
#include "maintenance/backupfiles.h"
#include "maintenance/databasebackup.h"
#include "maintenance/databaserestore.h"

#include <QApplication>
#include <QDir>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velmo {

namespace {

QString messageOf(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

}

// m_pick, which starts as pickBackup, is what runRestore asks for the backup's file name.
TfrmBackupRestore::TfrmBackupRestore(QWidget *parent, DatabaseLocation location, TOperation operation, TOpMode mode)
    : QDialog(parent), m_location(std::move(location)), m_operation(operation), m_mode(mode), m_pick(&TfrmBackupRestore::pickBackup)
{
    setWindowTitle(QStringLiteral("Datenbank-Sicherung/-Wiederherstellung"));
    setObjectName(QStringLiteral("frmBackupRestore"));
    auto *layout = new QVBoxLayout(this);
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setMinimumWidth(360);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("pbStatus"));
    m_bar->setTextVisible(false);
    btnClose = new QPushButton(QStringLiteral("&Schließen"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setEnabled(false);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(lblStatus);
    layout->addWidget(m_bar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
}

QString TfrmBackupRestore::status() const
{
    return lblStatus->text();
}

void TfrmBackupRestore::setStatus(const QString &text)
{
    lblStatus->setText(text);
    // Lets the label repaint during the long synchronous work, while keeping clicks and keys out.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmBackupRestore::setMaximum(int maximum)
{
    // A maximum of 0 would make QProgressBar show a busy indicator, so the maximum is kept at 1 or
    // more.
    m_bar->setMaximum(std::max(1, maximum));
}

void TfrmBackupRestore::setPosition(int position)
{
    // Values past the end are held at the maximum: with a maximum of 10, setPosition(12) shows 10.
    // Values below the minimum are not clamped.
    m_bar->setValue(std::min(position, m_bar->maximum()));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmBackupRestore::step(int by)
{
    // Relative progress, added to the bar's current value.
    setPosition(m_bar->value() + by);
}

void TfrmBackupRestore::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events can come more than once, so m_started makes the work run only once. The
    // zero-delay timer lets the window paint before the blocking work begins.
    if (!m_started) {
        m_started = true;
        QTimer::singleShot(0, this, &TfrmBackupRestore::FormActivate);
    }
}

void TfrmBackupRestore::closeEvent(QCloseEvent *event)
{
    if (m_working) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmBackupRestore::keyPressEvent(QKeyEvent *event)
{
    // Escape does not end the window while it works.
    if (m_working && event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void TfrmBackupRestore::FormActivate()
{
    trace(QStringLiteral("> frmBackupRestore.FormActivate()"));
    m_working = true;
    if (m_operation == TOperation::opBackup)
        runBackup();
    else
        runRestore();
    m_working = false;
    btnClose->setEnabled(true);
    trace(QStringLiteral("< frmBackupRestore.FormActivate()"));
    // In implicit mode the window closes by itself when the work ends; in explicit mode it waits
    // for the Close button.
    if (m_mode == TOpMode::omImplizit)
        accept();
}

void TfrmBackupRestore::runBackup()
{
    setWindowTitle(QStringLiteral("Datenbank-Sicherung"));
    setStatus(QStringLiteral("DB wird gesichert..."));
    try {
        // The path of the new backup is kept in m_file. m_completed is set only when run returns
        // normally.
        m_file = DatabaseBackup(m_location).run(*this);
        setStatus(QStringLiteral("DB-Sicherung ist abgeschlossen.\n") + QDir::toNativeSeparators(m_file));
        m_completed = true;
    } catch (const std::exception &e) {
        // The status is cleared before the error appears, so it no longer claims work is in
        // progress.
        setStatus(QString());
        showError(messageOf(e));
    }
}

void TfrmBackupRestore::runRestore()
{
    setWindowTitle(QStringLiteral("Datenbank-Wiederherstellung"));
    // An empty name, from Cancel or from an empty list, ends without a status or error, and
    // m_completed stays false.
    const QString name = m_pick(this, restoreCandidates(m_location.backupFolder));
    if (name.isEmpty())
        return;
    setStatus(QStringLiteral("DB wird wiederhergestellt..."));
    DatabaseRestore restore(m_location);
    restore.setStatusReport([this](const QString &text) { setStatus(text); });
    // Asked when other users still hold the database; only a Yes allows it to be shut down for
    // them.
    restore.setShutDownQuestion([](const QStringList &others) {
        return askConfirmation(QStringLiteral("Die Datenbank wird noch benutzt von:\r\r%1\r\rSoll die Datenbank für alle "
                                              "geschlossen werden? Dort nicht gespeicherte Änderungen gehen verloren.")
                                   .arg(others.join(QLatin1Char('\r'))))
               == Answer::Yes;
    });
    try {
        // The name is appended directly to backupFolder, so that folder value must end with a
        // separator.
        restore.run(m_location.backupFolder + name, *this);
        m_file = m_location.backupFolder + name;
        setStatus(QStringLiteral("DB-Wiederherstellung ist abgeschlossen."));
        m_completed = true;
    } catch (const std::exception &e) {
        setStatus(QString());
        showError(messageOf(e));
    }
}

QString TfrmBackupRestore::pickBackup(QWidget *parent, const QStringList &names)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgPickBackupFile"));
    dialog.setWindowTitle(QStringLiteral("DB-Wiederherstellen"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *list = new QListWidget(&dialog);
    list->addItems(names);
    if (!names.isEmpty())
        list->setCurrentRow(0);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    layout->addWidget(list);
    layout->addWidget(buttons);
    // Cancel, or an empty list with no current item, gives an empty name.
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return QString();
    return list->currentItem()->text();
}

bool DoDBBackup(QWidget *parent, TdmAllData &data, TOpMode mode)
{
    try {
        // Commits first, so that pending edits are part of the backup.
        data.CommitChanges();
        TfrmBackupRestore window(parent, DatabaseLocation::configured(paths(), run().cipherKey), TOperation::opBackup, mode);
        window.exec();
        return window.completed();
    } catch (const std::exception &e) {
        showError(messageOf(e));
        return false;
    }
}

bool DoDBRestore(QWidget *parent, TdmAllData &data)
{
    bool restored = false;
    try {
        // Built before the disconnect. If it throws, the data is still connected, and the connect
        // below runs anyway.
        const DatabaseLocation location = DatabaseLocation::configured(paths(), run().cipherKey);
        data.CommitChanges();
        // The program's own connection is closed before the restore replaces the database.
        data.disconnect();
        TfrmBackupRestore window(parent, location, TOperation::opRestore, TOpMode::omExplizit);
        window.exec();
        restored = window.completed();
    } catch (const std::exception &e) {
        showError(messageOf(e));
    }
    // Reconnects after success, failure or cancel alike. An error here is shown on its own and
    // does not change the returned result.
    try {
        data.connect();
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
    return restored;
}

}
