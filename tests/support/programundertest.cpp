/*
 * Runs a built program of the project as a child process in a folder of the test, and gives the
 * test ways to wait for it without fixed timeouts. prepare() links or copies the binary into the
 * folder and builds an environment that points the XDG folders there, so start() and run() launch
 * that copy with it. waitUntil() drives a local event loop. The loop is woken by file-system
 * changes on the watched paths and by the output and state signals of the process, and after each
 * wake it asks the test's condition again. SmallFileSystem mounts a tmpfs of fixed size on a
 * folder for its lifetime, so tests can run out of disk space on purpose.
 */
#include "support/programundertest.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

namespace velmo::test {

std::optional<ProgramUnderTest> ProgramUnderTest::prepare(const QString &folder, const QString &name)
{
    // The binaries are looked for in "../bin" beside the test executable. When the file is not
    // there, prepare() gives nothing and the test can skip itself.
    const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/") + name;
    if (!QFile::exists(built))
        return std::nullopt;
    ProgramUnderTest run;
    run.folder = folder;
    run.program = folder + QLatin1Char('/') + name;
    QDir().mkpath(folder);
    // link() fails when the target already exists, so a link or copy left by an earlier run is
    // removed first.
    QFile::remove(run.program);
    // A hard link needs the same file system. When it fails, a copy is made, and the copy then
    // gets the permissions of the built file.
    if (::link(QFile::encodeName(built).constData(), QFile::encodeName(run.program).constData()) != 0) {
        if (!QFile::copy(built, run.program))
            return std::nullopt;
        QFile::setPermissions(run.program, QFile::permissions(built));
    }
    run.environment = QProcessEnvironment::systemEnvironment();
    // "offscreen" lets the GUI program start without a display.
    run.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    run.environment.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/home/data"));
    run.environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/home/config"));
    // PROGRAMDATA is removed so the child sees no such variable from the test's own environment.
    run.environment.remove(QStringLiteral("PROGRAMDATA"));
    return run;
}

void ProgramUnderTest::start(QProcess &process, const QStringList &arguments) const
{
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
}

ProgramUnderTest::Result ProgramUnderTest::run(const QStringList &arguments) const
{
    QProcess process;
    start(process, arguments);
    Result result;
    // If the process never starts, the default Result is returned: CrashExit with exit code -1 and
    // no output.
    if (!process.waitForStarted(-1))
        return result;
    process.waitForFinished(-1);
    result.status = process.exitStatus();
    result.exitCode = process.exitCode();
    // Output is read only after the process has finished, in one piece, and decoded as UTF-8.
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

QString ProgramUnderTest::log(const QString &file) const
{
    QFile log(folder + QLatin1Char('/') + file);
    // A log that is missing or cannot be opened reads as an empty string, so a waiting condition
    // simply stays false.
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

namespace {

// The file itself when it is there, else the deepest folder above it that is: where its change shows.
QString watchablePathOf(const QString &file)
{
    QString path = QDir::cleanPath(file);
    // The loop climbs one folder at a time, e.g. "/t/log/x.log" becomes "/t/log" and then "/t",
    // until a path exists. It stops at the root, whose parent path is itself, even if nothing
    // exists.
    while (!QFileInfo::exists(path) && path != QFileInfo(path).path())
        path = QFileInfo(path).path();
    return path;
}

}

bool ProgramUnderTest::waitUntil(QProcess &process, const QStringList &watched, const std::function<bool()> &ready)
{
    QEventLoop loop;
    QFileSystemWatcher watcher;
    const auto wake = [&loop] { loop.quit(); };
    // Every wake only leaves loop.exec(); the condition is then asked again at the top of the for
    // loop.
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &loop, wake);
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &loop, wake);
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, wake);
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, wake);
    QObject::connect(&process, &QProcess::stateChanged, &loop, wake);
    for (;;) {
        // Watched first, then asked: a change after the question wakes the loop.
        for (const QString &file : watched) {
            // The paths are worked out again on every pass. A file that appeared since the last
            // pass is then watched itself and no longer only through its folder, and the contains
            // check keeps a path from being added twice.
            const QString path = watchablePathOf(file);
            if (!watcher.files().contains(path) && !watcher.directories().contains(path))
                watcher.addPath(path);
        }
        if (ready())
            return true;
        // After the process has ended, the condition is asked one last time, so that what it wrote
        // just before ending still counts.
        if (process.state() == QProcess::NotRunning)
            return ready();
        loop.exec();
    }
}

bool ProgramUnderTest::waitForLogLine(const QString &line, QProcess &process, int count, const QString &file) const
{
    // QString::count finds the text anywhere in the log, also inside longer lines. The whole log
    // is read again on each wake.
    return waitUntil(process, {folder + QLatin1Char('/') + file}, [&] { return log(file).count(line) >= count; });
}

SmallFileSystem::SmallFileSystem(const QString &folder, int kib) : m_folder(folder)
{
    QDir().mkpath(folder);
    // The size is given in KiB, e.g. kib = 64 gives "size=64k". mode=0777 lets any user write to
    // the new root.
    const QByteArray options = "size=" + QByteArray::number(kib) + "k,mode=0777";
    // On failure, errno is read at once into the message, before any other call can change it.
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0)
        m_mounted = true;
    else
        m_error = QStringLiteral("tmpfs cannot be mounted on %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
}

SmallFileSystem::~SmallFileSystem()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

void SmallFileSystem::fill() const
{
    QFile file(m_folder + QStringLiteral("/fill"));
    // Unbuffered, so each write reaches the file system at once and its return value shows how
    // much fit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, 'x');
    // A write that fits only in part returns less than 4096 and ends this loop. The loop below
    // then adds single bytes until even one byte no longer fits.
    while (file.write(block) == block.size()) {
    }
    // The last few bytes of the last block.
    while (file.write(block.constData(), 1) == 1) {
    }
}

void SmallFileSystem::makeRoom() const
{
    // After this, the space of the file is free again, and tests can check that the program
    // recovers.
    QFile::remove(m_folder + QStringLiteral("/fill"));
}

}
