#pragma once
#include <QString>

namespace velmo {

struct AppPaths;
class TdmAllData;

// What the window "Info" tells about this installation.
struct ProgramInfo
{
    QString name;            // "VelmoDental"
    QString version;         // the program's version, e.g. "6.0.0"
    QString qtVersion;       // of the Qt library the program runs with
    QString firebirdVersion; // of the database engine that serves the connection; empty without one
    QString dataFolder;      // where the program keeps its data (database, backups, XML files, log)
    QString database;        // the database file (or server:file) in use; empty without a connection
};

// The database engine's version as the engine itself reports it ("3.0.11"); empty when there is no
// connection or the engine does not answer.
QString firebirdEngineVersion(TdmAllData &data);

ProgramInfo programInfo(TdmAllData &data, const AppPaths &paths);

}
