/*
 * Computes where the program keeps its files: program, data root and settings folders, with fixed
 * subfolders under the data root. Every folder passes through folderOf, so each is cleaned and
 * ends in '/', and file names can be appended directly. locate chooses the layout, deferring to
 * resolve when settings lie beside the program. paths() holds one process-wide AppPaths, all empty
 * until assigned.
 */
#include "common/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velmo {

static QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// cleanPath drops a trailing slash and resolves "..", then withSlash adds one back:
// "/opt/v/../velmo/" becomes "/opt/velmo/".
static QString folderOf(const QString &path) { return withSlash(QDir::cleanPath(path)); }

static AppPaths layout(const QString &programFolder, const QString &dataRoot, const QString &configFolder)
{
    AppPaths p;
    p.programFolder = folderOf(programFolder);
    p.dataRoot = folderOf(dataRoot);
    p.configFolder = folderOf(configFolder);
    // All data subfolders hang off the data root, so moving the root moves them together.
    p.logFolder = p.dataRoot + QStringLiteral("log/");
    p.backupFolder = p.dataRoot + QStringLiteral("db.backup/");
    p.databaseFolder = p.dataRoot + QStringLiteral("db/");
    p.xmlFolder = p.dataRoot + QStringLiteral("xml/");
    p.updateFolder = p.dataRoot + QStringLiteral("update/");
    p.databaseClientFolder = p.dataRoot + QStringLiteral("firebird/");
    return p;
}

static QString programDataRoot(const QString &programData)
{
    return folderOf(programData) + QStringLiteral("VelmoDental/6.0/");
}

Locations Locations::ofThisProcess()
{
    Locations where;
    where.programFolder = QCoreApplication::applicationDirPath();
    where.programData = qEnvironmentVariable("PROGRAMDATA");
    where.dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    where.configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return where;
}

AppPaths AppPaths::resolve(const QString &programFolder, const QString &programData)
{
    // Without PROGRAMDATA the data root is the program folder; the settings folder is the program
    // folder in both cases.
    return layout(programFolder, programData.isEmpty() ? programFolder : programDataRoot(programData), programFolder);
}

AppPaths AppPaths::locate(const Locations &where)
{
    const QString beside = folderOf(where.programFolder);
    // Either settings file alone is enough to keep the older layout beside the program.
    const bool settingsBeside = QFileInfo::exists(beside + QStringLiteral("dbconf.ini"))
                                || QFileInfo::exists(beside + QStringLiteral("velmodental.conf"));
    if (settingsBeside)
        return resolve(where.programFolder, where.programData);
    // With PROGRAMDATA empty and dataHome "/home/u/.local/share", the data root is
    // "/home/u/.local/share/VelmoDental/6.0/".
    const QString dataRoot = where.programData.isEmpty()
                                 ? folderOf(where.dataHome) + QStringLiteral("VelmoDental/6.0/")
                                 : programDataRoot(where.programData);
    return layout(where.programFolder, dataRoot, folderOf(where.configHome) + QStringLiteral("VelmoDental/"));
}

AppPaths AppPaths::forThisProgram()
{
    return locate(Locations::ofThisProcess());
}

bool AppPaths::createMissingFolders() const
{
    bool ok = true;
    // mkpath runs before "&& ok", so one failure does not skip the later folders. The update and
    // database engine folders are not created here.
    for (const QString &folder : {logFolder, backupFolder, databaseFolder, xmlFolder, configFolder})
        ok = QDir().mkpath(folder) && ok;
    return ok;
}

AppPaths &paths()
{
    static AppPaths p;
    return p;
}

}
