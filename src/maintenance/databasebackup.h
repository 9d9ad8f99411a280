#pragma once
#include "common/progress.h"
#include "maintenance/databaselocation.h"

#include <QDateTime>
#include <QString>

namespace velmo {

// Backs the database up through its engine's backup service: one consistent snapshot, also of a server
// database while other workstations keep working. The backup stream is compressed as it comes and lands
// under its name only when complete.
//
// The progress runs in KiB of the backup stream against the database's size (the stream is smaller, so
// the bar is set to its end when the backup is complete).
class DatabaseBackup
{
public:
    explicit DatabaseBackup(DatabaseLocation location);

    // Writes the backup into `file`, or, when it is empty, into the backup folder under the name of a backup
    // made at `now`. Returns the file's path. Throws std::runtime_error or fb::Error with a German message;
    // nothing is left under the file's name then (an older file of that name stays as it was).
    QString run(Progress &progress, const QString &file = QString(),
                const QDateTime &now = QDateTime::currentDateTime()) const;

    // The backup of another database of the same engine (the database before a restore replaces it).
    QString backUp(const QString &databasePath, const QString &file, Progress &progress) const;

    // The backup of the embedded engine goes through a named pipe in the work folder where one can be made
    // (the fast way), otherwise through the service's output stream, as for a server. Off: always the stream.
    void setPipesAllowed(bool allowed) { m_pipesAllowed = allowed; }

private:
    DatabaseLocation m_location;
    bool m_pipesAllowed = true;
};

}
