#pragma once
#include "common/progress.h"
#include "maintenance/databaselocation.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace velmo {

class TdmAllData;

enum class TOperation { opBackup = 0, opRestore = 1, opRestoreStartUp = 2 };
enum class TOpMode { omImplizit = 0, omExplizit = 1 };

// "Datenbank-Sicherung/-Wiederherstellung": backs the database up or restores a chosen backup, with a
// status line and a progress bar. The operation starts as soon as the window is shown. In the explicit
// mode the user closes the window with "&Schließen" afterwards; in the implicit mode it closes itself.
class TfrmBackupRestore : public QDialog, public Progress
{
    Q_OBJECT
public:
    TfrmBackupRestore(QWidget *parent, DatabaseLocation location, TOperation operation, TOpMode mode);

    // Chooses the backup to restore among the names offered (newest first); empty: cancelled. The
    // default shows the pick dialog "DB-Wiederherstellen".
    using BackupPicker = std::function<QString(QWidget *parent, const QStringList &names)>;
    void setBackupPicker(BackupPicker picker) { m_pick = std::move(picker); }

    // Whether the operation ran to its end (a cancelled restore did not).
    bool completed() const { return m_completed; }
    QString status() const;
    // The backup written (backup) or restored (restore).
    const QString &file() const { return m_file; }

    void setMaximum(int maximum) override;
    void setPosition(int position) override;
    void step(int by = 1) override;

    static QString pickBackup(QWidget *parent, const QStringList &names);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormActivate();
    void runBackup();
    void runRestore();
    void setStatus(const QString &text);

    DatabaseLocation m_location;
    TOperation m_operation;
    TOpMode m_mode;
    BackupPicker m_pick;
    QLabel *lblStatus;
    QProgressBar *m_bar;
    QPushButton *btnClose;
    bool m_started = false;
    bool m_working = false;
    bool m_completed = false;
    QString m_file;
};

// Backs the database up in the window above, the program's connection staying open: the engine's backup
// is one consistent snapshot while the program (and other workstations) go on. Commits first.
bool DoDBBackup(QWidget *parent, TdmAllData &data, TOpMode mode);
// Restores a backup in the window above: the program's connection is closed for it and opened again
// afterwards, also when the restore fails or is cancelled. True when a backup was restored.
bool DoDBRestore(QWidget *parent, TdmAllData &data);

}
