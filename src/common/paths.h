#pragma once
#include <QString>

namespace velmo {

// Where the program keeps its files. With PROGRAMDATA set everything lives under
// $PROGRAMDATA/VelmoDental/6.0/…; without it, beside the program.
struct AppPaths
{
    QString programFolder;   // each folder ends with '/'
    QString logFolder;
    QString backupFolder;
    QString databaseFolder;
    QString xmlFolder;
    QString updateFolder;
    QString databaseClientFolder;

    QString traceLogFile() const { return logFolder + QStringLiteral("velmodental.log"); }
    QString gridSettingsFile() const { return logFolder + QStringLiteral("velmodental.ini"); }
    QString dbConfFile() const { return programFolder + QStringLiteral("dbconf.ini"); }
    QString settingsFile() const { return programFolder + QStringLiteral("velmodental.conf"); }

    static AppPaths resolve(const QString &programFolder, const QString &programData);
    // From the running executable and the environment.
    static AppPaths forThisProgram();

    // Creates every missing data folder with its parents.
    bool createMissingFolders() const;
};

// The paths of this run; set once at program load.
AppPaths &paths();

}
