#pragma once

#include "data/fb/connectionsettings.h"
#include "data/fb/error.h"

#include <QString>

#include <functional>

namespace velmo::fb {

// Firebird's services manager for backing up, restoring and shutting down databases. It belongs to the
// engine that holds the database: the embedded engine of this process for a local file (settings without a
// server), the server otherwise (its "service_mgr" on the settings' host and port, with their user and
// password). Paths are the database's path as that engine sees it (on the server's disk for a server).
//
// A backup is streamed from the engine to the caller ("stdout" of the service), a restore is fed by the
// caller ("stdin"): the backup file never has to lie on the server's disk, and the backup is one consistent
// snapshot of the database even while other workstations keep writing. The stream is gbak's format.
//
// Errors are thrown as velmo::fb::Error with the engine's message.
class Services
{
public:
    explicit Services(ConnectionSettings settings);

    // Receives the backup stream chunk by chunk, in order.
    using Sink = std::function<void(const char *data, qsizetype size)>;
    // Fills `buffer` with at most `maximum` bytes of the backup stream; 0 at its end.
    using Source = std::function<qsizetype(char *buffer, qsizetype maximum)>;

    // Backs up the database to `sink`. The engine neither collects garbage nor changes the database.
    void backup(const QString &databasePath, const Sink &sink) const;

    // Backs the database up into `file`, a path as the engine sees it. A named pipe serves as well: the
    // engine writes the backup into it as it goes, and it fails with a write error when the pipe's reader
    // has gone. `whileRunning` is called while the engine works, at least once a second; what it throws
    // ends the wait (and the attachment to the service) and is passed on.
    void backupToFile(const QString &databasePath, const QString &file, const std::function<void()> &whileRunning) const;

    struct RestoreOptions
    {
        bool replace = false;   // overwrite an existing database (which must not be in use); else it must not exist
        bool readOnly = false;  // the new database is read-only
    };
    // Restores the stream of `source` into the database at `databasePath`.
    void restore(const QString &databasePath, const Source &source, const RestoreOptions &options) const;
    void restore(const QString &databasePath, const Source &source) const { restore(databasePath, source, RestoreOptions{}); }

    // Full shutdown: every attachment is ended at once and no new one is admitted until bringOnline().
    void shutDown(const QString &databasePath) const;
    void bringOnline(const QString &databasePath) const;

    // Deletes the database file through its engine (it must not be in use).
    void dropDatabase(const QString &databasePath) const;

    const ConnectionSettings &settings() const { return m_settings; }

private:
    ConnectionSettings m_settings;
};

}
