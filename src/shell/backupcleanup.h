#pragma once
#include "common/progress.h"

#include <QDateTime>
#include <QStringList>

namespace velmo {

// Deletes backups older than the given number of days. Backups are named by the time they were
// made ("yyyy_MM_dd_hh_mm_velmodental6.fdb.zip"), so the name says the age.
// Returns the names of the files that could not be deleted; the others are deleted regardless.
QStringList deleteOldBackups(const QString &folder, int maxAgeDays, const QDateTime &now, Progress &progress);

QString backupFileName(const QDateTime &madeAt);

}
