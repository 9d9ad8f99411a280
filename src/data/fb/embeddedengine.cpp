#include "data/fb/embeddedengine.h"

#include "data/fb/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace velmo::fb {

static const char ConfigText[] =
    "# Firebird root of the embedded engine of this program.\n"
    "# SuperClassic lets several processes open the same database file.\n"
    "ServerMode = SuperClassic\n";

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

static void linkTo(const QString &target, const QString &link)
{
    const QFileInfo info(link);
    if (info.isSymLink() && info.symLinkTarget() == target)
        return;
    if (info.isSymLink() || info.isFile())
        QFile::remove(link);
    else if (info.isDir())
        QDir(link).removeRecursively();
    if (!QFile::link(target, link))
        throw setupError(QStringLiteral("Verweis %1 → %2").arg(link, target));
}

// Copies the content (following links) unless an equal-sized copy is already there.
static void copyFile(const QString &source, const QString &copy)
{
    const QFileInfo sourceInfo(source);
    const QFileInfo copyInfo(copy);
    if (copyInfo.isFile() && !copyInfo.isSymLink() && copyInfo.size() == sourceInfo.size())
        return;
    QFile::remove(copy);
    if (!QFile::copy(source, copy))
        throw setupError(QStringLiteral("Kopie %1 → %2").arg(source, copy));
}

void prepareEmbeddedEngine(const QString &rootFolder, const QString &firebirdFolder)
{
    if (!QFileInfo(firebirdFolder + QStringLiteral("/plugins")).isDir())
        throw setupError(QStringLiteral("Firebird ist nicht in %1 installiert.").arg(firebirdFolder));

    const QString root = QDir(rootFolder).absolutePath();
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

    qputenv("FIREBIRD", QFile::encodeName(root));
}

}
