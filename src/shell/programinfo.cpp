/*
 * Gathers what the Info window shows. It takes the name and version from constants, the Qt runtime
 * version, the engine version asked from the open connection, the data folder in native form and
 * the database path. The engine and database entries stay empty when there is no connection.
 */
#include "shell/programinfo.h"
#include "common/paths.h"
#include "common/trace.h"
#include "data/datamodule.h"
#include "version.h"

#include <QDir>
#include <QtGlobal>

namespace velmo {

QString firebirdEngineVersion(TdmAllData &data)
{
    if (!data.isConnected())
        return {};
    try {
        // Asks the server's context variable, so the version is that of the engine serving this
        // connection, not of the client library.
        return data.db()
            .scalar(QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM RDB$DATABASE"))
            .toString()
            .trimmed();
    } catch (const std::exception &e) {
        // A failing query is only logged; the Info window then shows an empty engine version.
        trace(QStringLiteral("Engine version: ") + QString::fromUtf8(e.what()));
        return {};
    }
}

ProgramInfo programInfo(TdmAllData &data, const AppPaths &paths)
{
    ProgramInfo info;
    info.name = QStringLiteral("VelmoDental");
    info.version = QLatin1String(kVersion);
    info.qtVersion = QLatin1String(qVersion());
    info.firebirdVersion = firebirdEngineVersion(data);
    info.dataFolder = QDir::toNativeSeparators(QDir::cleanPath(paths.dataRoot));
    if (data.isConnected())
        info.database = data.databasePath();
    return info;
}

}
