/*
 * Helpers for running the command-line modes in tests, either in process through AdminCommands
 * with captured text streams or as a separate process. For a separate process, the built binary is
 * placed in the installation folder and started with an environment that has no display and whose
 * XDG folders point inside that folder.
 */
#include "support/admincommandrun.h"
#include "shell/admincommands.h"

#include <QFile>
#include <QTextStream>

#include <unistd.h>

namespace velmo::test {

CommandResult runAdminCommand(const TestInstallation &installation, const QStringList &arguments)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    CommandResult result;
    // The program name goes before the arguments, the way a started program receives its own
    // argument list.
    result.exitCode = AdminCommands(installation.paths, installation.cipherKey, outStream, errStream)
                          .run(QStringList{QStringLiteral("velmodental")} + arguments);
    // Flushing moves the buffered text into out and err before they are split and trimmed; without
    // it, the last lines could be missing.
    outStream.flush();
    errStream.flush();
    result.out = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    result.err = err.trimmed();
    return result;
}

QString placeProgramBeside(const TestInstallation &installation, const QString &program)
{
    const QString copy = installation.folder + QStringLiteral("/velmodental");
    // A file left from an earlier run is removed first, because link fails when the target already
    // exists.
    QFile::remove(copy);
    if (::link(QFile::encodeName(program).constData(), QFile::encodeName(copy).constData()) != 0
        && !QFile::copy(program, copy))
        return {};
    return copy;
}

QProcessEnvironment environmentWithoutDisplay(const TestInstallation &installation)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "PROGRAMDATA"})
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), installation.folder + QStringLiteral("/home/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), installation.folder + QStringLiteral("/home/config"));
    return environment;
}

}
