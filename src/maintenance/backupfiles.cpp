#include "maintenance/backupfiles.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace velmo {

QString backupFileName(const QDateTime &madeAt)
{
    return madeAt.toString(QStringLiteral("yyyy_MM_dd_hh_mm")) + QStringLiteral("_velmodental6.fdb.zip");
}

QString safetyBackupFileName(const QDateTime &madeAt)
{
    return madeAt.toString(QStringLiteral("yyyy_MM_dd_hh_mm")) + QStringLiteral("_vor_Wiederherstellung_velmodental6.fdb.zip");
}

QStringList deleteOldBackups(const QString &folder, int maxAgeDays, const QDateTime &now, Progress &progress)
{
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*_velmodental6.fdb.zip")}, QDir::Files, QDir::Name);
    const QString oldest = backupFileName(now.addDays(-maxAgeDays)).toLower();
    QStringList failed;
    progress.setMaximum(int(files.size()));
    for (const QString &name : files) {
        if (name.toLower() <= oldest && !QFile::remove(dir.filePath(name)))
            failed << name;
        progress.step();
    }
    return failed;
}

QStringList restoreCandidates(const QString &folder)
{
    QStringList names = QDir(folder).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::NoSort);
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return b < a; });
    return names;
}

}
