#include "support/admincommandrun.h"
#include "shell/admincommands.h"

#include <QTextStream>

namespace velmo::test {

CommandResult runAdminCommand(const TestInstallation &installation, const QStringList &arguments)
{
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    CommandResult result;
    result.exitCode = AdminCommands(installation.paths, installation.cipherKey, outStream, errStream)
                          .run(QStringList{QStringLiteral("velmodental")} + arguments);
    outStream.flush();
    errStream.flush();
    result.out = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    result.err = err.trimmed();
    return result;
}

}
