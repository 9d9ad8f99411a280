#pragma once
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velmo::test {

// A real program of the build (velmodental or velmowu), started by a test: its own hard link (or copy)
// in a folder of the test, so that it keeps its settings and data there (the layout of an installation
// with its files beside the program). The XDG folders point into that folder as well; no display is
// needed.
struct ProgramUnderTest
{
    QString folder;
    QString program;  // the link in `folder`
    QProcessEnvironment environment;

    // Nothing when the program is not built.
    static std::optional<ProgramUnderTest> prepare(const QString &folder, const QString &name = QStringLiteral("velmodental"));

    void start(QProcess &process, const QStringList &arguments = {}) const;

    struct Result
    {
        QProcess::ExitStatus status = QProcess::CrashExit;
        int exitCode = -1;
        QString out;
        QString err;
    };
    // Runs the program to its end.
    Result run(const QStringList &arguments) const;

    // The trace log of the program (velmodental.log in its log folder, or the file given relative to the
    // folder), as far as it was written.
    QString log(const QString &file = QStringLiteral("log/velmodental.log")) const;
    // Waits while the process runs until `ready` holds. It is asked again whenever one of the `watched`
    // files changes or appears (a file not there yet is watched through its folder) and whenever the
    // process writes output or ends; no time passes unwatched. False when the process ended first.
    static bool waitUntil(QProcess &process, const QStringList &watched, const std::function<bool()> &ready);
    // The log holds the line `count` times in all (or the process ended first: false).
    bool waitForLogLine(const QString &line, QProcess &process, int count = 1,
                        const QString &file = QStringLiteral("log/velmodental.log")) const;
};

// A file system of its own, `kib` KiB small, mounted (tmpfs) on a folder of the test for as long as the
// object lives: a disk that can be filled. Needs the right to mount (root); available() says whether it
// is there.
class SmallFileSystem
{
public:
    SmallFileSystem(const QString &folder, int kib);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool available() const { return m_mounted; }
    const QString &error() const { return m_error; }
    const QString &folder() const { return m_folder; }
    // Fills the file system up to its last byte with one file ("fill" in its folder).
    void fill() const;
    // Frees the file system again (removes the file of fill()).
    void makeRoom() const;

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_error;
};

}
