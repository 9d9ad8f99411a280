#pragma once
#include <QString>

namespace velmo {

// The places a run may keep its files, as the environment names them.
struct Locations
{
    QString programFolder;  // folder of the executable
    QString programData;    // $PROGRAMDATA; empty when unset
    QString dataHome;       // XDG data folder, e.g. ~/.local/share
    QString configHome;     // XDG config folder, e.g. ~/.config

    // From the running executable and the environment.
    static Locations ofThisProcess();
};

// Where the program keeps its files.
//
// The data root holds log/, db/, db.backup/, xml/, update/ and the private database engine folder
// firebird/; the settings folder holds "dbconf.ini" and "velmodental.conf".
//   - With PROGRAMDATA set the data root is $PROGRAMDATA/VelmoDental/6.0/.
//   - Otherwise it is the XDG data folder's VelmoDental/6.0/ (~/.local/share/VelmoDental/6.0/), and
//     the settings live in the XDG config folder's VelmoDental/ (~/.config/VelmoDental/), so that a new
//     build or installation of the program never touches them.
//   - An installation of older versions keeps its settings beside the program: when "dbconf.ini" or
//     "velmodental.conf" is found there, both settings files are read and written there and (without
//     PROGRAMDATA) the data root is the program folder too. Nothing is moved.
struct AppPaths
{
    QString programFolder;   // each folder ends with '/'
    QString dataRoot;
    QString configFolder;
    QString logFolder;
    QString backupFolder;
    QString databaseFolder;
    QString xmlFolder;
    QString updateFolder;
    QString databaseClientFolder;  // the private root of the embedded database engine

    QString traceLogFile() const { return logFolder + QStringLiteral("velmodental.log"); }
    QString gridSettingsFile() const { return logFolder + QStringLiteral("velmodental.ini"); }
    QString dbConfFile() const { return configFolder + QStringLiteral("dbconf.ini"); }
    QString settingsFile() const { return configFolder + QStringLiteral("velmodental.conf"); }

    // The layout with everything beside the program (or, with `programData`, the data under
    // $PROGRAMDATA/VelmoDental/6.0 and the settings beside the program): older installations and tests.
    static AppPaths resolve(const QString &programFolder, const QString &programData);
    // The rules above.
    static AppPaths locate(const Locations &where);
    // locate() for this process.
    static AppPaths forThisProgram();

    // Creates every missing data folder with its parents (the settings folder too).
    bool createMissingFolders() const;
};

// The paths of this run; set once at program load.
AppPaths &paths();

}
