#include "data/fb/embeddedengine.h"

#include "common/fileutils.h"
#include "data/fb/error.h"
#include "data/fb/fbapi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <QStorageInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>


namespace velmo::fb {

static const char ConfigText[] =
    "# Firebird root of the embedded engine of this program.\n"
    "# SuperClassic lets several processes open the same database file.\n"
    "ServerMode = SuperClassic\n"
    "# Each connection keeps 4096 pages (32 MB of 8 KB pages) in memory instead of 256: a search that\n"
    "# gathers its rows from all over a big table reads them from memory the second time.\n"
    "DefaultDbCachePages = 4096\n";

QString debianFirebirdFolder()
{
    return QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
}

static Error setupError(const QString &what)
{
    return Error(QStringLiteral("Der Firebird-Ordner für die eingebettete Datenbank kann nicht eingerichtet "
                                "werden: %1")
                     .arg(what));
}

static void writeConfig(const QString &path)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == ConfigText)
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ConfigText) < 0 || !file.commit())
        throw setupError(QStringLiteral("%1 (%2)").arg(path, file.errorString()));
}

// Several processes may set up the same folder at once (test runs, program and updater): every file is
// made under a name of this process's own and then renamed into place, which replaces atomically.
static QString temporaryNameFor(const QString &path)
{
    return path + QStringLiteral(".tmp-%1-%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->generate());
}

static void moveIntoPlace(const QString &temporary, const QString &path, const QString &what)
{
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        throw setupError(what);
    }
}

static void linkTo(const QString &target, const QString &link)
{
    const QFileInfo info(link);
    if (info.isSymLink() && info.symLinkTarget() == target)
        return;
    if (info.isDir() && !info.isSymLink())
        QDir(link).removeRecursively();
    const QString temporary = temporaryNameFor(link);
    QFile::remove(temporary);
    if (!QFile::link(target, temporary))
        throw setupError(QStringLiteral("Verweis %1 → %2").arg(link, target));
    moveIntoPlace(temporary, link, QStringLiteral("Verweis %1 → %2").arg(link, target));
}

// Copies the content (following links) unless an equal-sized copy is already there.
static void copyFile(const QString &source, const QString &copy)
{
    const QFileInfo sourceInfo(source);
    const QFileInfo copyInfo(copy);
    if (copyInfo.isFile() && !copyInfo.isSymLink() && copyInfo.size() == sourceInfo.size())
        return;
    const QString temporary = temporaryNameFor(copy);
    QFile::remove(temporary);
    if (!QFile::copy(source, temporary))
        throw setupError(QStringLiteral("Kopie %1 → %2").arg(source, copy));
    moveIntoPlace(temporary, copy, QStringLiteral("Kopie %1 → %2").arg(source, copy));
}

void prepareEmbeddedEngine(const QString &rootFolder, const QString &firebirdFolder)
{
    if (!QFileInfo(firebirdFolder + QStringLiteral("/plugins")).isDir())
        throw setupError(QStringLiteral("Firebird ist nicht in %1 installiert.").arg(firebirdFolder));

    // The engine compares the paths it builds from its root with the real ones: the root is named as the
    // real folder, with every symbolic link on the way resolved.
    const QString root = resolvedPath(rootFolder);
    const QString intl = root + QStringLiteral("/intl");
    if (QFileInfo(intl).isSymLink())
        QFile::remove(intl);
    if (!QDir().mkpath(intl))
        throw setupError(intl);

    writeConfig(root + QStringLiteral("/firebird.conf"));
    for (const char *name : {"plugins", "lib", "firebird.msg", "plugins.conf"})
        linkTo(firebirdFolder + QLatin1Char('/') + QLatin1String(name), root + QLatin1Char('/') + QLatin1String(name));
    for (const char *name : {"libfbintl.so", "fbintl.conf"})
        copyFile(firebirdFolder + QStringLiteral("/intl/") + QLatin1String(name), intl + QLatin1Char('/') + QLatin1String(name));

    // The engine's lock and sort files stay in this folder too: Firebird's default /tmp/firebird belongs
    // to the server package and is not writable for a normal user.
    const QString lock = root + QStringLiteral("/lock");
    const QString tmp = root + QStringLiteral("/tmp");
    for (const QString &folder : {lock, tmp}) {
        if (!QDir().mkpath(folder))
            throw setupError(folder);
    }

    qputenv("FIREBIRD", QFile::encodeName(root));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(lock));
    qputenv("FIREBIRD_TMP", QFile::encodeName(tmp));
}

namespace {

// The engine's shared files for one database: lock table and monitoring data of 1 MiB each, the event
// table and the trace configuration; twice that leaves room for the engine's own growth.
constexpr qint64 kRoomForEngine = 4 * 1024 * 1024;

QString lockFolder()
{
    return QFile::decodeName(qgetenv("FIREBIRD_LOCK"));
}

}

void reserveEngineFiles()
{
    const QString folder = lockFolder();
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("fb*")}, QDir::Files | QDir::NoDotAndDotDot)) {
        if (info.size() <= 0)
            continue;
        const int fd = ::open(QFile::encodeName(info.filePath()).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        // The pages the file has, and as many again beyond its end for when the engine enlarges it.
        if (::fallocate(fd, 0, 0, off_t(info.size())) == 0)
            ::fallocate(fd, FALLOC_FL_KEEP_SIZE, off_t(info.size()), off_t(info.size()));
        ::close(fd);
    }
}

void checkRoomForEngine()
{
    const QString folder = lockFolder();
    if (folder.isEmpty())
        return;
    const QStorageInfo storage(folder);
    if (!storage.isValid() || storage.bytesAvailable() >= kRoomForEngine)
        return;
    Error error(QStringLiteral("Kein Speicherplatz mehr frei auf dem Datenträger des Ordners \"%1\": die eingebettete "
                                   "Datenbank braucht dort mindestens %2 MB für die Dateien, mit denen sie geöffnet wird. "
                                   "Bitte schaffen Sie dort Platz und versuchen Sie es dann noch einmal.")
                        .arg(QDir::toNativeSeparators(folder))
                        .arg(kRoomForEngine / (1024 * 1024)),
                    {}, 0);
    error.setSystemError(ENOSPC);
    throw error;
}

void shutDownEngine()
{
    try {
        detail::Status status;
        detail::Ref<Firebird::IProvider> provider(detail::master()->getDispatcher());
        provider->shutdown(&status, 0, fb_shutrsn_app_stopped);
    } catch (const Error &e) {
        qWarning("Firebird: ending the engine failed: %s", e.what());
    }
}

}
