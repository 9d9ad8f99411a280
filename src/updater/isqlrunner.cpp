#include "updater/isqlrunner.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace velmo::updater {

QString IsqlRunner::defaultToolPath()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    return found.isEmpty() ? QStringLiteral("/usr/bin/isql-fb") : found;
}

bool IsqlRunner::toolExists() const
{
    const QFileInfo tool(m_toolPath);
    return tool.isFile() && tool.isExecutable();
}

IsqlRunner::Result IsqlRunner::run(const QString &script, const fb::ConnectionSettings &database,
                                   const QString &outputFile, const QString &errorFile) const
{
    Result result;
    QFile::remove(outputFile);
    QFile::remove(errorFile);
    if (!toolExists())
        return result;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), database.user);
    environment.insert(QStringLiteral("ISC_PASSWORD"), database.password);
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(outputFile, QIODevice::Truncate);
    process.setStandardErrorFile(errorFile, QIODevice::Truncate);
    process.start(m_toolPath, {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("WIN1252"),
                               QStringLiteral("-i"), script, database.connectionString()});
    if (!process.waitForStarted(-1))
        return result;
    result.started = true;
    process.waitForFinished(-1);
    result.finishedNormally = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    return result;
}

}
