#pragma once
#include "common/progress.h"
#include "data/restoremark.h"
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
//  4. Only then is the new database put in place: an embedded database file is shut down and kept as
//     "<name>.vorher" (brought online again, so that putting it back is a rename; the previous one of that
//     name goes), and the new one takes the live name in one step, so the live name always holds a whole
//     database. A server database cannot be renamed by the client: it is first backed up into the backup
//     folder (safetyBackupFileName) and then replaced by restoring the same backup over it (should that
//     fail, the safety backup is restored over it again).
//
// A RestoreMark in the local database folder tells every start what happened when a restore does not end
// (killed, or a failed replacement that could not be undone): the engine keeps a server database that is
// being replaced shut down until its restore is complete, and a start refuses it with the name of the
// safety backup (settleInterruptedRestore). A restore after such an interrupted one replaces the database
// again and keeps the earlier safety backup as the way back.
//
// A Progress that asks to stop is obeyed until the live database is touched (then the restore ends as
// it would have): WorkStopped, nothing changed.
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
    bool dropRestoring();  // false when the copy beside the database is still there
    void removeTemporaryFiles();
    void startMark(const QString &backupFile, const QDateTime &now);
    void saveMark();
    void endMark(bool whole);

    DatabaseLocation m_location;
    RestoreMark m_mark;            // of this restore, in the local database folder while it runs
    bool m_liveIncomplete = false; // the live database is being replaced in place (or was left so before)
    ShutDownQuestion m_askShutDown;
    StatusReport m_status;
    QStringList m_temporaryFiles;
    std::function<void(qint64 compressedBytes)> m_shown;  // progress of the current pass over the backup file
};

}
