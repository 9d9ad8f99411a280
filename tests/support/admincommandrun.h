#pragma once
#include "support/testdatabase.h"

#include <QProcessEnvironment>
#include <QStringList>

namespace velmo::test {

// What a command-line mode answered: its exit code, the lines of standard output and standard error.
struct CommandResult
{
    int exitCode = -1;
    QStringList out;  // without empty lines
    QString err;      // trimmed
};

// Runs "velmodental <arguments>" in this process (AdminCommands) on the installation's database and settings.
CommandResult runAdminCommand(const TestInstallation &installation, const QStringList &arguments);

// Puts the built program beside the installation's files (a hard link, else a copy): started from there, it takes
// them as its own. Returns the path to start; empty when it could not be placed.
QString placeProgramBeside(const TestInstallation &installation, const QString &program);
// The environment of a program started without a display, with the installation's home folders.
QProcessEnvironment environmentWithoutDisplay(const TestInstallation &installation);

}
