/*
 * Names backups by the minute they were made and prunes, classifies and lists them. The names
 * begin with a zero-padded timestamp, so comparing names orders backups by age. Pruning and the
 * restore list both rely on that order, and a file's kind is told from its first bytes alone.
 */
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
    if (maxAgeDays <= 0)
        return {};
    const QDir dir(folder);
    const QStringList files = dir.entryList({QStringLiteral("*_velmodental6.fdb.zip")}, QDir::Files, QDir::Name);
    // Fields are zero-padded, so a plain string comparison orders by time. With maxAgeDays 30,
    // every backup whose name sorts at or before the name one made 30 days ago at this minute
    // would get is deleted.
    const QString oldest = backupFileName(now.addDays(-maxAgeDays)).toLower();
    QString newest;
    // Starts empty, so any name beats it; with no files nothing is removed anyway.
    for (const QString &name : files)
        newest = std::max(newest, name.toLower());
    QStringList failed;
    progress.setMaximum(int(files.size()));
    for (const QString &name : files) {
        const QString key = name.toLower();
        if (key <= oldest && key != newest && !QFile::remove(dir.filePath(name)))
            failed << name;
        progress.step();
    }
    return failed;
}

namespace {

quint16 littleEndian16(const char *p)
{
    return quint16(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
}

}

// gbak's stream begins with its header record (record 0, attribute 2 "backup format" of 4 bytes); a database
// file with its header page (page type 1, the page size at byte 16, the on-disk structure version at byte 18,
// Firebird's with the high bit set).
StoredDatabaseKind storedDatabaseKind(const char *start, qsizetype size)
{
    if (size >= 3 && start[0] == 0 && start[1] == 2 && start[2] == 4)
        return StoredDatabaseKind::EngineBackup;
    if (size >= 20 && start[0] == 1) {
        const quint16 pageSize = littleEndian16(start + 16);
        const quint16 ods = littleEndian16(start + 18);
        // A power of two from 1024 to 32768; other sizes mean a foreign file.
        const bool knownPageSize = pageSize >= 1024 && pageSize <= 32768 && (pageSize & (pageSize - 1)) == 0;
        if (knownPageSize) {
            // High bit with major version 12 is current; no high bit, or below 12, is older. High
            // bit above 12 falls through to Foreign.
            if ((ods & 0x8000) && (ods & 0x7fff) == 12)
                return StoredDatabaseKind::CurrentDatabase;
            if (!(ods & 0x8000) || (ods & 0x7fff) < 12)
                return StoredDatabaseKind::OlderDatabase;
        }
    }
    return StoredDatabaseKind::Foreign;
}

QStringList restoreCandidates(const QString &folder)
{
    QStringList names = QDir(folder).entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::NoSort);
    // Descending, so the newest timestamped name comes first; the comparison is case-sensitive.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return b < a; });
    return names;
}

}
