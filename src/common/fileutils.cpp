#include "common/fileutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace velmo {

bool appendToFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = text.toUtf8();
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
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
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
    if (result == QLatin1String(".") || result == QLatin1String("..") || result.isEmpty())
        result = QStringLiteral("_");
    return result;
}

}
