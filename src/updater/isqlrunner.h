#pragma once
#include "data/fb/connectionsettings.h"

#include <QString>

namespace velmo::updater {

// Runs an SQL script with Firebird's command-line tool isql-fb (Debian package firebird3.0-utils).
// The password never appears on the command line (where every user of the machine could read it):
// the tool gets user and password through its environment (ISC_USER, ISC_PASSWORD), which only the
// process itself and root can read.
class IsqlRunner
{
public:
    // The tool's path: on the search path, else Debian's /usr/bin/isql-fb (which then may not exist).
    static QString defaultToolPath();

    explicit IsqlRunner(QString toolPath) : m_toolPath(std::move(toolPath)) {}
    const QString &toolPath() const { return m_toolPath; }
    bool toolExists() const;

    struct Result
    {
        bool started = false;
        bool finishedNormally = false;  // not killed, not crashed
        int exitCode = -1;
    };

    // Runs `script` against the database, the tool's standard output into `outputFile` and its error
    // output into `errorFile` (both made anew), and waits for its end. The connection's character set
    // is WIN1252. An embedded database is opened through the private engine that the process set up
    // (the FIREBIRD variables are inherited).
    Result run(const QString &script, const fb::ConnectionSettings &database, const QString &outputFile,
               const QString &errorFile) const;

private:
    QString m_toolPath;
};

}
