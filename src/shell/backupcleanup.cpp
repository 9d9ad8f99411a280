/*
 * Names backups by the minute they were made and deletes each matching file whose name sorts at or
 * below the name of the cutoff time, counting one progress step per file.
 */
#include "shell/backupcleanup.h"

#include <QDir>
#include <QFile>

namespace velmo {

QString backupFileName(const QDateTime &madeAt)
{
    return madeAt.toString(QStringLiteral("yyyy_MM_dd_hh_mm")) + QStringLiteral("_velmodental6.fdb.zip");
}

QStringList deleteOldBackups(const QString &folder, int maxAgeDays, const QDateTime &now, Progress &progress)
{
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*_velmodental6.fdb.zip")}, QDir::Files, QDir::Name);
    // The fields are zero-padded with the year first, so text order is time order; a file made in
    // the cutoff minute itself is deleted too.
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

}
