/*
 * File system helpers for appending, moving, writing owner-only files, naming, renaming without
 * replacing, resolving paths and the sentences shown when a write fails. The functions keep no
 * shared state. writeFailureText uses isDiskFull to choose between diskFullText and the system's
 * own reason.
 */
#include "common/fileutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace velmo {

bool appendToFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = text.toUtf8();
    // Succeeds only when every byte went out. A file that cannot be opened, for example in a
    // missing folder, gives false.
    const bool ok = file.write(bytes) == bytes.size();
    file.flush();
    file.close();
    return ok;
}

int moveFilesInto(const QStringList &files, const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
        return 0;
    int moved = 0;
    for (const QString &path : files) {
        QFileInfo info(path);
        if (!info.exists())
            continue;
        const QString target = dir.filePath(info.fileName());
        // QFile::rename does not replace an existing file, so a file of the same name in the
        // folder is removed first. If that removal fails, the rename fails and the file is not
        // counted.
        if (QFile::exists(target))
            QFile::remove(target);
        if (QFile::rename(path, target))
            ++moved;
    }
    return moved;
}

bool writePrivateFile(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set on the temporary file before any content is written, so the data never sits in a file
    // open to others.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Returning without commit lets the QSaveFile discard its temporary file, leaving any existing
    // file at path as it was.
    if (file.write(content) != content.size())
        return false;
    if (!file.commit())
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString safeFileName(const QString &name)
{
    QString result = name;
    result.replace(QLatin1Char('/'), QLatin1Char('_'));
    result.replace(QLatin1Char('\\'), QLatin1Char('_'));
    result.replace(QChar(0), QLatin1Char('_'));
    // Separators inside the name are already gone, so "../x" becomes ".._x". Only a name that is
    // exactly ".", ".." or empty needs replacing.
    if (result == QLatin1String(".") || result == QLatin1String("..") || result.isEmpty())
        result = QStringLiteral("_");
    return result;
}

QString diskFullText(const QString &file)
{
    if (file.isEmpty())
        return QStringLiteral("Kein Speicherplatz mehr frei: der Datenträger ist voll. Bitte schaffen Sie Platz und "
                              "versuchen Sie es dann noch einmal.");
    const QFileInfo info(file);
    return QStringLiteral("Kein Speicherplatz mehr frei auf dem Datenträger des Ordners \"%1\": die Datei \"%2\" kann "
                          "nicht geschrieben werden. Bitte schaffen Sie dort Platz und versuchen Sie es dann noch einmal.")
        .arg(QDir::toNativeSeparators(info.absolutePath()), QDir::toNativeSeparators(info.fileName()));
}

bool isDiskFull(const QFileDevice &file)
{
    if (file.error() == QFileDevice::ResourceError)
        return true;
    const QStorageInfo storage(QFileInfo(file.fileName()).absolutePath());
    // An invalid storage, such as a folder that no longer exists, counts as not full.
    return storage.isValid() && storage.bytesAvailable() == 0;
}

QString writeFailureText(const QFileDevice &file)
{
    if (isDiskFull(file))
        return diskFullText(file.fileName());
    return QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2")
        .arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
}

bool renameWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL or ENOSYS mean the flag or the call is not supported. Any other error, EEXIST
    // included, is the final answer.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the exclusive rename: a hard link fails on an existing name as well.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return true;
    }
    // When the link failed for some other reason and nothing has the name, a plain rename is the
    // last attempt.
    if (errno == EEXIST || QFileInfo::exists(to))
        return false;
    return std::rename(source.constData(), target.constData()) == 0;
}

QString firstFreeName(const QString &path)
{
    // exists() follows links, so a link to a missing file would look free; the isSymLink check
    // keeps such a name taken. With "a.txt" and "a.txt.1" present, "a.txt.2" is returned.
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return path;
    for (int counter = 1; counter < 1000; ++counter) {
        const QString candidate = path + QLatin1Char('.') + QString::number(counter);
        if (!QFileInfo(candidate).exists() && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
    return QString();
}

QString resolvedPath(const QString &path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString existing = absolute;
    QStringList below;
    // Walks up until a folder exists, keeping the missing names. Take "/srv/d/new/f.txt", where
    // only "/srv/d" exists and is a link to "/mnt/d": below becomes [new, f.txt] and the result is
    // "/mnt/d/new/f.txt".
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        if (info.isSymLink() || existing == info.path())  // a dangling link, or nothing exists at all
            return absolute;
        below.prepend(info.fileName());
        existing = info.path();
    }
    QString resolved = QFileInfo(existing).canonicalFilePath();
    if (resolved.isEmpty())
        return absolute;
    for (const QString &part : std::as_const(below))
        resolved += (resolved.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + part;
    return resolved;
}

}
