#include "support/testsupport.h"

#include <QDir>
#include <QProcessEnvironment>

namespace velmo::test {

QString freshWorkFolder(const QString &name)
{
    QString root = qEnvironmentVariable("VELMO_TEST_WORKDIR");
    if (root.isEmpty())
        root = QDir::tempPath() + "/velmo-tests";
    QDir dir(root + "/" + name);
    dir.removeRecursively();
    dir.mkpath(".");
    return dir.absolutePath();
}

QString fixturePath(const QString &relative)
{
    return qEnvironmentVariable("VELMO_TEST_FIXTURES") + "/" + relative;
}

}
