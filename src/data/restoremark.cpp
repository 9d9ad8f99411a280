#include "data/restoremark.h"

#include "common/trace.h"
#include "data/fb/database.h"
#include "data/fb/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QThread>

#include <stdexcept>

namespace velmo {

namespace {

constexpr int kShutdown = 335544528;  // isc_shutdown: the database is shut down

const QString kDatabase = QStringLiteral("Restore/Database");
const QString kBackup = QStringLiteral("Restore/Backup");
const QString kSafetyBackup = QStringLiteral("Restore/SafetyBackup");
const QString kStarted = QStringLiteral("Restore/Started");
const QString kClosed = QStringLiteral("Restore/Closed");

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString restoringCopyOf(const QString &databasePath)
{
    return databasePath + QStringLiteral(".restoring");
}

// Whether the live database can be attached and is not shut down.
bool isOnline(const fb::ConnectionSettings &settings)
{
    try {
        fb::Database db;
        db.attach(settings);
        const int mode = db.scalar(QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")).toInt();
        db.detach();
        return mode == 0;
    } catch (const fb::Error &e) {
        trace(QStringLiteral("  Restore mark: the database cannot be opened: ") + e.message());
        return false;
    }
}

void bringOnline(const fb::ConnectionSettings &settings, const QString &path)
{
    try {
        fb::Services(settings).bringOnline(path);
    } catch (const fb::Error &e) {
        trace(QStringLiteral("  Restore mark: bringing %1 online failed: %2").arg(path, e.message()));
    }
}

// Drops the copy a restore on the server was making beside the live database. The server goes on with
// the restore of a workstation that was killed until it notices that the workstation is gone: the copy
// may still be held, or be made only a moment later. So it is tried for a while: the copy is gone once it
// was dropped, or once it has not been there for a while. False when it is still held.
bool dropRestoringCopy(const fb::ConnectionSettings &settings)
{
    constexpr int kIoError = 335544344;  // isc_io_error: no such database file
    constexpr int kAttempts = 25;        // 5 seconds in all
    constexpr int kAbsentAttempts = 10;  // 2 seconds not there
    constexpr unsigned long kPauseMs = 200;
    const QString copy = restoringCopyOf(settings.path);
    int absent = 0;
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        try {
            fb::Services(settings).dropDatabase(copy);
            trace(QStringLiteral("  Restore mark: the copy beside the database was deleted"));
            return true;
        } catch (const fb::Error &e) {
            absent = e.hasCode(kIoError) ? absent + 1 : 0;
            if (absent == kAbsentAttempts)
                return true;
            if (attempt == kAttempts) {
                trace(QStringLiteral("  Restore mark: the copy beside the database is still held: ") + e.message());
                return false;
            }
        }
        QThread::msleep(kPauseMs);
    }
    return false;
}

QString interruptedMessage(const RestoreMark &mark, const QString &database)
{
    QString message = QStringLiteral("Die Wiederherstellung der Datenbank \"%1\" aus der Sicherung \"%2\" (begonnen am %3) "
                                     "wurde nicht beendet. Die Datenbank kann unvollständig sein; sie bleibt geschlossen, "
                                     "bis eine Wiederherstellung sie fertigstellt.")
                          .arg(native(database), native(mark.backup),
                               mark.started.toString(QStringLiteral("dd.MM.yyyy 'um' hh:mm")));
    if (!mark.safetyBackup.isEmpty())
        message += QStringLiteral("\r\rDie Datenbank, wie sie vor der Wiederherstellung war, ist in der Sicherung \"%1\" "
                                  "erhalten.")
                       .arg(native(mark.safetyBackup));
    message += QStringLiteral("\r\rBitte stellen Sie die gewünschte Sicherung wieder her: \"velmodental dbrestore\" (mit "
                              "Fenster) oder \"velmodental --restore DATEI\".");
    return message;
}

}

QString RestoreMark::fileIn(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("velmodental-restore.ini"));
}

QString RestoreMark::lockFileIn(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("velmodental-restore.lock"));
}

std::optional<RestoreMark> RestoreMark::read(const QString &folder)
{
    const QString file = fileIn(folder);
    if (!QFileInfo::exists(file))
        return std::nullopt;
    const QSettings settings(file, QSettings::IniFormat);
    RestoreMark mark;
    mark.database = settings.value(kDatabase).toString();
    mark.backup = settings.value(kBackup).toString();
    mark.safetyBackup = settings.value(kSafetyBackup).toString();
    mark.started = QDateTime::fromString(settings.value(kStarted).toString(), Qt::ISODate);
    mark.closed = settings.value(kClosed).toBool();
    if (mark.database.isEmpty())
        return std::nullopt;
    return mark;
}

void RestoreMark::write(const QString &folder) const
{
    QDir().mkpath(folder);
    const QString file = fileIn(folder);
    // Written beside and renamed into place: a mark is either the old one or the new one, never half.
    const QString temporary = file + QStringLiteral(".neu");
    QFile::remove(temporary);
    {
        QSettings settings(temporary, QSettings::IniFormat);
        settings.setValue(kDatabase, database);
        settings.setValue(kBackup, backup);
        settings.setValue(kSafetyBackup, safetyBackup);
        settings.setValue(kStarted, started.toString(Qt::ISODate));
        settings.setValue(kClosed, closed);
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            QFile::remove(temporary);
            throw std::runtime_error(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.").arg(native(file)).toStdString());
        }
    }
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(file).constData()) != 0) {
        QFile::remove(temporary);
        throw std::runtime_error(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.").arg(native(file)).toStdString());
    }
}

void RestoreMark::remove(const QString &folder)
{
    QFile::remove(fileIn(folder));
}

RestoreLock::RestoreLock(const QString &folder) : m_lock(std::make_unique<QLockFile>(RestoreMark::lockFileIn(folder)))
{
    QDir().mkpath(folder);
    // A lock whose process is gone counts as stale and is taken over at once.
    m_lock->setStaleLockTime(0);
}

RestoreLock::~RestoreLock()
{
    if (m_lock->isLocked())
        m_lock->unlock();
}

bool RestoreLock::tryLock()
{
    return m_lock->isLocked() || m_lock->tryLock(0);
}

qint64 RestoreLock::holder() const
{
    qint64 pid = 0;
    QString host, application;
    m_lock->getLockInfo(&pid, &host, &application);
    return pid;
}

void settleInterruptedRestore(const QString &databaseFolder, const fb::ConnectionSettings &settings)
{
    const bool embedded = settings.server.isEmpty();
    const std::optional<RestoreMark> mark = RestoreMark::read(databaseFolder);
    const bool ours = mark && mark->database == settings.connectionString();
    const bool leftover = embedded && QFileInfo::exists(restoringCopyOf(settings.path));
    if (!ours && !leftover)
        return;
    RestoreLock lock(databaseFolder);
    if (!lock.tryLock())
        throw fb::Error(QStringLiteral("Die Datenbank \"%1\" wird gerade wiederhergestellt (Prozess %2). Bitte warten Sie, bis "
                                       "die Wiederherstellung beendet ist.")
                            .arg(native(settings.path))
                            .arg(lock.holder()));
    trace(QStringLiteral("  Restore mark: tidying up after a restore that did not end"));
    // The copy the restore was making beside the live database.
    bool copyGone = true;
    if (embedded)
        QFile::remove(restoringCopyOf(settings.path));
    else if (ours)
        copyGone = dropRestoringCopy(settings);
    if (!ours)
        return;
    if (mark->closed) {
        if (embedded) {
            // The embedded database is swapped whole: the live file is the old or the new database, perhaps
            // still shut down, and so is the kept previous one.
            bringOnline(settings, settings.path);
            if (QFileInfo::exists(settings.path + QStringLiteral(".vorher")))
                bringOnline(settings, settings.path + QStringLiteral(".vorher"));
        } else if (!isOnline(settings)) {
            // Replaced in place and not finished, or closed and not opened again: only a restore mends it.
            throw fb::Error(interruptedMessage(*mark, settings.path), {kShutdown});
        }
    }
    // A copy still held by the server stays named in the mark: the next start deletes it.
    if (!copyGone)
        return;
    RestoreMark::remove(databaseFolder);
    trace(QStringLiteral("  Restore mark: removed"));
}

void refuseDatabaseShutDown(fb::Database &db, const QString &database)
{
    const int mode = db.scalar(QStringLiteral("SELECT MON$SHUTDOWN_MODE FROM MON$DATABASE")).toInt();
    db.commitRetaining();
    if (mode == 0)
        return;
    db.detach();
    throw fb::Error(shutDownDatabaseText(database), {kShutdown});
}

QString shutDownDatabaseText(const QString &database)
{
    return QStringLiteral("Die Datenbank \"%1\" ist geschlossen (heruntergefahren): sie wird gerade wiederhergestellt, "
                          "oder eine Wiederherstellung wurde nicht beendet. Das Programm arbeitet erst wieder mit ihr, "
                          "wenn die Wiederherstellung beendet ist; der Arbeitsplatz, der sie begonnen hat, nennt die "
                          "Sicherung, die dazu wiederherzustellen ist.")
        .arg(native(database));
}

}
