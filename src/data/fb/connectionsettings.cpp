#include "data/fb/connectionsettings.h"

namespace velmo::fb {

QString ConnectionSettings::connectionString() const
{
    if (server.isEmpty())
        return path;
    return QStringLiteral("%1/%2:%3").arg(server).arg(port).arg(path);
}

}
