#pragma once
#include "common/progress.h"
#include "maintenance/databaselocation.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace velmo {

// Why a restore did not happen. The message is German and says whether the database is unchanged.
class RestoreError : public std::runtime_error
{
public:
    explicit RestoreError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// Replaces the laboratory's database by the content of a backup, without ever destroying the live
// database first:
//
//  1. The backup file is read to its end and checked (zlib stream complete, checksum right, content a backup
//     of the engine or, in the oldest form, a database file of the current format). A truncated, foreign or
//     empty file is a RestoreError and nothing else happens.
//  2. Other attachments to the database (other workstations, programs) are listed; the restore goes on
//     only when the caller agrees to shut the database down for them (otherwise it is refused).
//  3. The backup is restored through the engine's restore service into a new database beside the live one
//     and checked to be a database of this program.
//  4. Only then is the new database put in place: an embedded database file is shut down and renamed
//     ("<name>.vorher", the previous one of that name goes), the new one takes its name; a server database is
//     first backed up into the backup folder (safetyBackupFileName) and then replaced by restoring the same
//     backup over it (should that fail, the safety backup is restored over it again).
//
// The caller must have closed its own connection to the database.
class DatabaseRestore
{
public:
    explicit DatabaseRestore(DatabaseLocation location);

    // Asked with the other attachments (one line each) when there are any: true shuts the database down
    // for them, false refuses the restore. Without a question the restore is refused then.
    using ShutDownQuestion = std::function<bool(const QStringList &others)>;
    void setShutDownQuestion(ShutDownQuestion question) { m_askShutDown = std::move(question); }
    // Told what happens ("Sicherungsdatei wird geprüft..."), for a status line.
    using StatusReport = std::function<void(const QString &)>;
    void setStatusReport(StatusReport report) { m_status = std::move(report); }

    struct Result
    {
        QString previousDatabase;  // embedded: the file the replaced database was kept as
        QString safetyBackup;      // server: the backup of the replaced database
    };
    // Throws RestoreError.
    Result run(const QString &backupFile, Progress &progress, const QDateTime &now = QDateTime::currentDateTime());

    // The names the new database has while it is restored, and the replaced one afterwards (embedded).
    QString restoringPath() const { return m_location.settings.path + QStringLiteral(".restoring"); }
    QString previousPath() const { return m_location.settings.path + QStringLiteral(".vorher"); }

private:
    enum class Content { EngineBackup, DatabaseFile };
    void admitOthers(bool &shutDown);
    void restoreInto(const QString &databasePath, const QString &backupFile, Content content, bool replace);
    QString unpackedDatabase(const QString &backupFile);
    QString engineBackupOf(const QString &databaseFile);
    Result swapEmbedded(bool &shutDown);
    Result replaceOnServer(const QString &backupFile, Content content, bool &shutDown, const QDateTime &now);
    void report(const QString &status) const;
    void dropRestoring();
    void removeTemporaryFiles();

    DatabaseLocation m_location;
    ShutDownQuestion m_askShutDown;
    StatusReport m_status;
    QStringList m_temporaryFiles;
    std::function<void(qint64 compressedBytes)> m_shown;  // progress of the current pass over the backup file
};

}
