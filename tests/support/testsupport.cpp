#include "support/testsupport.h"
#include "common/trace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>

namespace velmo::test {

QString workRoot()
{
    QString root = qEnvironmentVariable("VELMO_TEST_WORKDIR");
    if (root.isEmpty())  // run by hand: beside the test programs, where CTest puts it as well
        root = QCoreApplication::applicationDirPath() + QStringLiteral("/../testwork");
    QDir().mkpath(root);
    return root;
}

QString freshWorkFolder(const QString &name)
{
    QDir dir(workRoot() + "/" + name);
    dir.removeRecursively();
    dir.mkpath(".");
    return dir.absolutePath();
}

QString tracedText(const QString &file)
{
    traceFlush();
    QFile log(file);
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

QString fixturePath(const QString &relative)
{
    return qEnvironmentVariable("VELMO_TEST_FIXTURES") + "/" + relative;
}

}
