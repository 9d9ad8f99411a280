/*
 * Checks the file names and destination folders of an update list, so that paths built from them
 * stay inside the program folder. destinationPath checks the bare name first and builds the folder
 * with destinationFolder. It then checks the joined path again with staysInside, which compares
 * both sides after resolvedPath has followed links.
 */
#include "updater/updatepaths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace velmo::updater {

namespace {

QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The path with its longest existing beginning resolved through links.
QString resolvedPath(const QString &path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    // This walks up to the nearest existing ancestor. For example, "/opt/velmo/neu/a.txt" with
    // only "/opt/velmo" existing resolves "/opt/velmo" and appends "/neu/a.txt". A path with no
    // existing ancestor below the root comes back only cleaned.
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return QDir::cleanPath(path);
        rest.prepend(existing.mid(slash));
        existing = existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

}

bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20)
            return false;
    return true;
}

bool staysInside(const QString &folder, const QString &path)
{
    const QString base = withSlash(resolvedPath(folder));
    const QString inside = resolvedPath(path);
    // The trailing slash on both sides stops a sibling like "/opt/velmo2" from matching
    // "/opt/velmo/", while the folder itself still matches.
    return withSlash(inside).startsWith(base);
}

std::optional<QString> destinationFolder(const QString &programFolder, const QString &destination)
{
    const QString program = withSlash(QDir::cleanPath(QFileInfo(programFolder).absoluteFilePath()));
    // Any one-character destination names the program folder, not only ".".
    if (destination.size() < 2)
        return program;
    QString rest = destination;
    if (rest.startsWith(QLatin1String(".\\")) || rest.startsWith(QLatin1String("./")))
        rest.remove(0, 2);
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (rest.startsWith(QLatin1Char('/')) || drive.match(rest).hasMatch())
        return std::nullopt;
    QStringList parts;
    for (const QString &part : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..") || part.contains(QLatin1Char(':')))
            return std::nullopt;
        for (const QChar c : part)
            if (c.unicode() < 0x20)
                return std::nullopt;
        parts << part;
    }
    // For example, ".\vorlagen\briefe" becomes "vorlagen/briefe" and gives
    // "<program>/vorlagen/briefe/". The link check after this catches a subfolder that is a link
    // leading out.
    const QString folder = parts.isEmpty() ? program : program + parts.join(QLatin1Char('/')) + QLatin1Char('/');
    if (!staysInside(program, folder))
        return std::nullopt;
    return folder;
}

std::optional<QString> destinationPath(const QString &programFolder, const QString &destination,
                                       const QString &fileName)
{
    if (!isPlainFileName(fileName))
        return std::nullopt;
    const std::optional<QString> folder = destinationFolder(programFolder, destination);
    if (!folder)
        return std::nullopt;
    const QString path = *folder + fileName;
    // The path is checked again with the file name added, because the file itself may be a link
    // leading outside.
    if (!staysInside(programFolder, path))
        return std::nullopt;
    return path;
}

}
