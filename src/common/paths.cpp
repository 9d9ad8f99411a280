#include "common/paths.h"

#include <QCoreApplication>
#include <QDir>

namespace velmo {

static QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

AppPaths AppPaths::resolve(const QString &programFolder, const QString &programData)
{
    AppPaths p;
    p.programFolder = withSlash(QDir::cleanPath(programFolder));
    const QString root = programData.isEmpty()
                             ? p.programFolder
                             : withSlash(QDir::cleanPath(programData)) + QStringLiteral("VelmoDental/6.0/");
    p.logFolder = root + QStringLiteral("log/");
    p.backupFolder = root + QStringLiteral("db.backup/");
    p.databaseFolder = root + QStringLiteral("db/");
    p.xmlFolder = root + QStringLiteral("xml/");
    p.updateFolder = root + QStringLiteral("update/");
    p.databaseClientFolder = p.programFolder + QStringLiteral("firebird/");
    return p;
}

AppPaths AppPaths::forThisProgram()
{
    return resolve(QCoreApplication::applicationDirPath(), qEnvironmentVariable("PROGRAMDATA"));
}

bool AppPaths::createMissingFolders() const
{
    bool ok = true;
    for (const QString &folder : {logFolder, backupFolder, databaseFolder, xmlFolder})
        ok = QDir().mkpath(folder) && ok;
    return ok;
}

AppPaths &paths()
{
    static AppPaths p;
    return p;
}

}
