#pragma once

#include <QString>

namespace velmo::fb {

// Where and as whom a Database attaches.
struct ConnectionSettings
{
    QString server;          // host name or address; empty: the embedded engine opens the file itself
    int port = 3050;
    QString path;            // database file (on the server's disk for a server connection)
    QString user;            // the embedded engine needs a name (e.g. SYSDBA) but checks no password
    QString password;
    int lockTimeoutSeconds = 5;  // how long a statement waits for a row another transaction has locked

    // "path" for the embedded engine, "server/port:path" for a server.
    QString connectionString() const;

    // A file the embedded engine of this process opens (as SYSDBA, which it does not check).
    static ConnectionSettings embeddedFile(const QString &path);
};

}
