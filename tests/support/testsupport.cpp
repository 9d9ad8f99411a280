/*
 * Helpers that every test shares: where work files go, fresh per-test folders, the trace log read
 * after a flush, fixture paths, and the rerun of the current case as the user "nobody". That rerun
 * copies the test program into a temporary folder the user owns. It starts the copy through
 * setpriv with only the case name as argument, and with work, home and temp folders inside that
 * folder. It then decides from the exit code and from QtTest's PASS line.
 */
#include "support/testsupport.h"
#include "common/trace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // Removing first means files left by an earlier run under the same name never reach this one;
    // mkpath(".") then makes the folder itself again.
    dir.removeRecursively();
    dir.mkpath(".");
    return dir.absolutePath();
}

QString tracedText(const QString &file)
{
    // Flushing first puts lines that are still buffered into the file; a missing or unreadable
    // file gives an empty text.
    traceFlush();
    QFile log(file);
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

QString fixturePath(const QString &relative)
{
    // With VELMO_TEST_FIXTURES unset, the result begins with "/".
    return qEnvironmentVariable("VELMO_TEST_FIXTURES") + "/" + relative;
}

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

bool caseRunAsUnprivilegedUserPasses(QString *log)
{
    const passwd *user = ::getpwnam("nobody");
    if (!user) {
        *log = QStringLiteral("There is no user \"nobody\" to run the case as.");
        return false;
    }
    const uid_t uid = user->pw_uid;
    const gid_t gid = user->pw_gid;
    // Outside the build tree, whose folders that user may not enter; with a copy of the test program for the
    // same reason.
    QTemporaryDir dir;
    const QString program = dir.path() + QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // Every step is required: the copy must exist, the folder must belong to the user so the child
    // can write its work and home folders there, and the copy must be executable by others.
    if (!dir.isValid() || !QFile::copy(QCoreApplication::applicationFilePath(), program)
        || ::chown(QFile::encodeName(dir.path()).constData(), uid, gid) != 0
        || ::chmod(QFile::encodeName(program).constData(), 0755) != 0) {
        *log = QStringLiteral("Could not prepare a folder for the user \"nobody\" in %1.").arg(dir.path());
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Each folder the child writes to lies inside the temporary folder; XDG_RUNTIME_DIR is removed
    // so the child does not use the caller's runtime folder.
    env.insert(QStringLiteral("VELMO_TEST_WORKDIR"), dir.path() + QStringLiteral("/work"));
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path() + QStringLiteral("/home/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path() + QStringLiteral("/home/config"));
    env.insert(QStringLiteral("TMPDIR"), dir.path());
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));

    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    const QString row = QString::fromUtf8(QTest::currentDataTag());
    // QtTest takes "function:tag" as an argument to run just that data row, e.g. "opens:readonly";
    // without a row, the whole function runs.
    const QString testCase = row.isEmpty() ? function : function + QLatin1Char(':') + row;
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(dir.path());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(gid),
                                            QStringLiteral("--clear-groups"), QStringLiteral("--"), program, testCase});
    // -1 waits with no time limit.
    child.waitForFinished(-1);
    *log = QStringLiteral("As the user \"nobody\":\n") + QString::fromLocal8Bit(child.readAll());
    // A QtTest pass line ends with "::function(row)", e.g. "PASS   : TestX::opens(readonly)"; for
    // a function without data, the parentheses are empty.
    const QString passed = QStringLiteral("::%1(%2)").arg(function, row);
    bool casePassed = false;
    for (const QString &line : log->split(QLatin1Char('\n')))
        casePassed = casePassed || (line.startsWith(QLatin1String("PASS   : ")) && line.endsWith(passed));
    // All three must hold: a crash, a nonzero exit code or a missing PASS line each make the case
    // fail.
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && casePassed;
}

}
