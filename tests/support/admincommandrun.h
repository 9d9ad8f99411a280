#pragma once
#include "support/testdatabase.h"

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

}
