/*
 * Builds the target string the provider attaches to, and the settings for a file opened by the
 * embedded engine.
 */
#include "data/fb/connectionsettings.h"

namespace velmo::fb {

QString ConnectionSettings::connectionString() const
{
    if (server.isEmpty())
        return path;
    // Example: server "db1", port 3050 and path "/data/x.fdb" give "db1/3050:/data/x.fdb".
    return QStringLiteral("%1/%2:%3").arg(server).arg(port).arg(path);
}

ConnectionSettings ConnectionSettings::embeddedFile(const QString &path)
{
    ConnectionSettings settings;
    settings.path = path;
    settings.user = QStringLiteral("SYSDBA");
    return settings;
}

}
