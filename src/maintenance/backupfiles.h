#pragma once
#include "common/progress.h"

#include <QDateTime>
#include <QStringList>

namespace velmo {

// Backups are named by the minute they were made: "yyyy_MM_dd_hh_mm_velmodental6.fdb.zip" (a zlib stream,
// not a ZIP archive, despite the extension). Two backups of the same minute share the name; the later one
// replaces the earlier.
QString backupFileName(const QDateTime &madeAt);

// The backup the restore makes of the database it is about to replace: offered in the restore list like
// every backup and deleted by age like them, but never named like a backup of the same minute (which may
// be the very file being restored).
QString safetyBackupFileName(const QDateTime &madeAt);

// Deletes backups older than the given number of days: every "*_velmodental6.fdb.zip" whose name (without
// regard to case) sorts before or equal to the name a backup made that many days ago would have. The newest
// backup (the greatest name) is never deleted, however old it is; an age of 0 (or less) deletes nothing.
// Returns the names of the files that could not be deleted; the others are deleted regardless.
QStringList deleteOldBackups(const QString &folder, int maxAgeDays, const QDateTime &now, Progress &progress);

// What a file (or the uncompressed content of a backup) holds, told by its first bytes: gbak's backup
// stream, a database file of the engine's own on-disk structure, a database file of an older engine (which
// this engine cannot open; only a backup made by that engine's gbak can be restored), or anything else.
enum class StoredDatabaseKind { EngineBackup, CurrentDatabase, OlderDatabase, Foreign };
StoredDatabaseKind storedDatabaseKind(const char *start, qsizetype size);

// The files a restore offers: every "*.zip" of the folder, the newest backup (the greatest name) first.
QStringList restoreCandidates(const QString &folder);

}
