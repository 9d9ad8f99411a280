#pragma once
#include "data/fb/connectionsettings.h"

#include <QDateTime>
#include <QLockFile>
#include <QString>

#include <memory>
#include <optional>

namespace velmo {

namespace fb {
class Database;
}

// A restore of the database that this workstation began and did not end (the program was killed, the
// power failed, a failed restore could not put the old database back): a small file in the local
// database folder, written before the restore changes anything and removed when it has ended. While a
// restore runs it holds the restore lock as well, so a start can tell an interrupted restore from one
// that runs at this moment in another process.
//
// A database on a server cannot be restored beside the live one and renamed into place (the client
// cannot rename files on the server): the restore replaces it where it is, and until that restore ends
// the database is incomplete. The engine keeps such a database shut down (the restore brings it online
// only when it is complete), and no start works on a database that is shut down; the mark adds what this
// workstation knows: which backup was restored and where the database before the restore was kept.
struct RestoreMark
{
    QString database;      // connection string of the database restored
    QString backup;        // the backup being restored
    QString safetyBackup;  // the backup of the database as it was before (server), once it is made
    QDateTime started;
    bool closed = false;   // the restore shut the live database down (or began to replace it)

    static QString fileIn(const QString &folder);
    static QString lockFileIn(const QString &folder);

    // The mark in the folder; none when there is no (readable) mark.
    static std::optional<RestoreMark> read(const QString &folder);
    // Throws std::runtime_error with a German message when the mark cannot be written.
    void write(const QString &folder) const;
    static void remove(const QString &folder);
};

// The lock a running restore holds (in the same folder as the mark). A lock left by a killed process is
// taken over.
class RestoreLock
{
public:
    explicit RestoreLock(const QString &folder);
    ~RestoreLock();
    RestoreLock(const RestoreLock &) = delete;
    RestoreLock &operator=(const RestoreLock &) = delete;

    // True when this process holds the lock now; false while another process holds it.
    bool tryLock();
    // The process that holds it, when tryLock() failed.
    qint64 holder() const;

private:
    std::unique_ptr<QLockFile> m_lock;
};

// What a start does before it opens the database: an interrupted restore of this workstation is tidied
// up (the half-made copy beside the live database is deleted, an embedded database and the kept previous
// one are brought online again) and its mark removed, so far as the database is whole. A copy on a server
// that the server still holds for a few seconds (it has not noticed yet that the restoring workstation is
// gone) is waited for; should it stay held, the mark stays too and the next start deletes the copy. A server database
// that an interrupted restore had closed is refused until it is online again (a restore finished it or
// put the old one back): fb::Error with a German message that names the backup to restore.
// A restore running at this moment in another process of this workstation is refused as well.
void settleInterruptedRestore(const QString &databaseFolder, const fb::ConnectionSettings &settings);

// A database that the engine keeps shut down (while it is restored, or left so by a restore that did not
// end) is not worked on: right after attaching, fb::Error with a German message, the connection detached.
void refuseDatabaseShutDown(fb::Database &db, const QString &database);
// The message that a database is shut down.
QString shutDownDatabaseText(const QString &database);

}
