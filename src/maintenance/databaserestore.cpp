#include "maintenance/databaserestore.h"

#include "common/fileutils.h"
#include "common/trace.h"
#include "data/fb/database.h"
#include "data/fb/services.h"
#include "data/restoremark.h"
#include "maintenance/backupfiles.h"
#include "maintenance/compressedfile.h"
#include "maintenance/databasebackup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <limits>
#include <vector>

namespace velmo {

namespace {

constexpr int kNetworkError = 335544721;  // isc_network_error
constexpr int kLoginRefused = 335544472;  // isc_login
constexpr int kIoError = 335544344;       // isc_io_error: no such database file

const QString kUnchanged = QStringLiteral("\r\rDie Datenbank wurde nicht verändert.");

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool renameFile(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// The progress of reading a file that is read several times over (checked, then restored): each pass
// gets its own stretch of the bar.
class PassProgress
{
public:
    PassProgress(Progress &progress, qint64 bytesPerPass, int passes)
        : m_progress(progress), m_unit(std::max<qint64>(1, bytesPerPass / 1024))
    {
        m_maximum = int(std::min<qint64>(m_unit * passes, std::numeric_limits<int>::max()));
        m_progress.setMaximum(m_maximum);
        m_progress.setPosition(0);
    }

    void finish() { m_progress.setPosition(m_maximum); }

    void startPass(int pass) { m_offset = m_unit * pass; show(0); }

    void show(qint64 bytes)
    {
        const int position = int(std::min<qint64>(m_offset + std::min(bytes / 1024, m_unit), std::numeric_limits<int>::max()));
        if (position != m_shown) {
            m_progress.setPosition(position);
            m_shown = position;
        }
    }

private:
    Progress &m_progress;
    qint64 m_unit;
    qint64 m_offset = 0;
    int m_maximum = 0;
    int m_shown = -1;
};

}

DatabaseRestore::DatabaseRestore(DatabaseLocation location) : m_location(std::move(location))
{
}

void DatabaseRestore::report(const QString &status) const
{
    trace(QStringLiteral("  Restore: ") + status);
    traceFlush();  // the log tells how far a restore came that was killed
    if (m_status)
        m_status(status);
}

DatabaseRestore::Result DatabaseRestore::run(const QString &backupFile, Progress &progress, const QDateTime &now)
{
    trace(QStringLiteral("> Restore of ") + backupFile + QStringLiteral(" into ") + m_location.settings.connectionString());
    RestoreLock lock(m_location.workFolder);
    if (!lock.tryLock())
        throw RestoreError(QStringLiteral("Die Datenbank wird gerade von einem anderen Programm wiederhergestellt (Prozess %1).")
                               .arg(lock.holder())
                           + kUnchanged);
    startMark(backupFile, now);
    const qint64 size = QFileInfo(backupFile).size();
    PassProgress passes(progress, size, m_location.embedded() ? 2 : 3);
    m_shown = [&passes, &progress](qint64 bytes) {
        passes.show(bytes);
        if (progress.stopRequested())
            throw WorkStopped();
    };

    Content content = Content::EngineBackup;
    try {
        report(QStringLiteral("Sicherungsdatei wird geprüft..."));
        passes.startPass(0);
        CompressedFileReader reader(backupFile);
        std::vector<char> buffer(256 * 1024);
        qsizetype got = reader.read(buffer.data(), qsizetype(buffer.size()));
        switch (storedDatabaseKind(buffer.data(), got)) {
        case StoredDatabaseKind::EngineBackup: content = Content::EngineBackup; break;
        case StoredDatabaseKind::CurrentDatabase: content = Content::DatabaseFile; break;
        case StoredDatabaseKind::OlderDatabase: throw BackupFileError(BackupFileError::OlderDatabaseFormat, backupFile);
        case StoredDatabaseKind::Foreign: throw BackupFileError(BackupFileError::Foreign, backupFile);
        }
        while (got > 0) {
            m_shown(reader.compressedPosition());
            got = reader.read(buffer.data(), qsizetype(buffer.size()));
        }
    } catch (const BackupFileError &e) {
        endMark(!m_liveIncomplete);
        trace(QStringLiteral("< Restore refused: ") + e.message());
        throw RestoreError(e.message());
    } catch (...) {
        endMark(!m_liveIncomplete);
        trace(QStringLiteral("< Restore stopped"));
        throw;
    }

    bool shutDown = false;
    Result result;
    try {
        admitOthers(shutDown);
        report(QStringLiteral("DB wird wiederhergestellt..."));
        passes.startPass(1);
        restoreInto(restoringPath(), backupFile, content, true);
        bool ours = false;
        try {
            ours = isProgramDatabase(m_location.other(restoringPath()));
        } catch (const fb::Error &e) {
            trace(QStringLiteral("  Restore: the restored database cannot be opened: ") + e.message());
        }
        if (!ours)
            throw RestoreError(BackupFileError(BackupFileError::Foreign, backupFile).message());
        // The last moment to stop: from here on the live database is replaced.
        if (progress.stopRequested())
            throw WorkStopped();
        m_shown = [&passes](qint64 bytes) { passes.show(bytes); };
        if (m_location.embedded()) {
            result = swapEmbedded(shutDown);
        } else {
            passes.startPass(2);
            result = replaceOnServer(backupFile, content, shutDown, now);
        }
    } catch (...) {
        bool whole = dropRestoring() && !m_liveIncomplete;
        if (shutDown && whole) {
            try {
                fb::Services(m_location.settings).bringOnline(m_location.settings.path);
            } catch (const fb::Error &e) {
                whole = false;
                trace(QStringLiteral("  Restore: bringing the database online again failed: ") + e.message());
            }
        }
        removeTemporaryFiles();
        endMark(whole);
        trace(QStringLiteral("< Restore failed"));
        throw;
    }
    dropRestoring();
    removeTemporaryFiles();
    endMark(true);
    passes.finish();
    trace(QStringLiteral("< Restore done"));
    return result;
}

// The mark of a restore in progress goes first: whatever happens from here on, a start finds out.
void DatabaseRestore::startMark(const QString &backupFile, const QDateTime &now)
{
    const std::optional<RestoreMark> earlier = RestoreMark::read(m_location.workFolder);
    const bool earlierOfThis = earlier && earlier->database == m_location.settings.connectionString();
    // A server database that an earlier restore closed and did not finish is no database to keep: its
    // state before that restore lies in the earlier safety backup, which stays the way back, and the
    // earlier mark stays until a restore ends.
    m_liveIncomplete = !m_location.embedded() && earlierOfThis && earlier->closed;
    if (m_liveIncomplete) {
        m_mark = *earlier;
        return;
    }
    m_mark = RestoreMark();
    m_mark.database = m_location.settings.connectionString();
    m_mark.backup = backupFile;
    m_mark.started = now;
    try {
        m_mark.write(m_location.workFolder);
    } catch (const std::exception &e) {
        throw RestoreError(QString::fromUtf8(e.what()) + kUnchanged);
    }
}

void DatabaseRestore::saveMark()
{
    try {
        m_mark.write(m_location.workFolder);
    } catch (const std::exception &e) {
        throw RestoreError(QString::fromUtf8(e.what()) + kUnchanged);
    }
}

// The mark goes when the live database is whole and open again; otherwise it stays for the next start.
void DatabaseRestore::endMark(bool whole)
{
    if (whole)
        RestoreMark::remove(m_location.workFolder);
    else
        trace(QStringLiteral("  Restore: the database is not whole; the mark of the restore stays"));
}

// Refuses unless nobody else works on the database or the caller agrees to shut it down for them.
void DatabaseRestore::admitOthers(bool &shutDown)
{
    if (shutDown)
        return;
    if (m_location.embedded() && !QFile::exists(m_location.settings.path))
        return;
    QStringList others;
    try {
        others = otherAttachments(m_location.settings);
    } catch (const fb::Error &e) {
        // A database that cannot be opened is used by nobody; the restore is what mends it. A server that
        // cannot be reached or refuses the login cannot restore either.
        if (!m_location.embedded() && (e.hasCode(kNetworkError) || e.hasCode(kLoginRefused)))
            throw RestoreError(QStringLiteral("Der Datenbankserver ist nicht erreichbar:\r\r%1").arg(e.message()) + kUnchanged);
        trace(QStringLiteral("  Restore: the live database cannot be opened: ") + e.message());
        return;
    }
    if (others.isEmpty())
        return;
    if (!m_askShutDown || !m_askShutDown(others))
        throw RestoreError(QStringLiteral("Die Datenbank wird noch von anderen Arbeitsplätzen oder Programmen benutzt:\r\r%1"
                                          "\r\rBitte beenden Sie dort Velmo Dental und versuchen Sie es dann noch einmal.")
                               .arg(others.join(QLatin1Char('\r')))
                           + kUnchanged);
    report(QStringLiteral("Die Datenbank wird für alle Arbeitsplätze geschlossen..."));
    m_mark.closed = true;
    saveMark();
    try {
        fb::Services(m_location.settings).shutDown(m_location.settings.path);
    } catch (const fb::Error &e) {
        throw RestoreError(QStringLiteral("Die Datenbank kann nicht für alle geschlossen werden:\r\r%1").arg(e.message()) + kUnchanged);
    }
    shutDown = true;
}

void DatabaseRestore::restoreInto(const QString &databasePath, const QString &backupFile, Content content, bool replace)
{
    fb::Services::RestoreOptions options;
    options.replace = replace;
    try {
        if (content == Content::EngineBackup) {
            CompressedFileReader reader(backupFile);
            fb::Services(m_location.settings).restore(databasePath, [&](char *buffer, qsizetype maximum) {
                const qsizetype got = reader.read(buffer, maximum);
                if (m_shown)
                    m_shown(reader.compressedPosition());
                return got;
            }, options);
        } else {
            const qint64 compressedSize = QFileInfo(backupFile).size();
            QFile stream(engineBackupOf(unpackedDatabase(backupFile)));
            if (!stream.open(QIODevice::ReadOnly))
                throw BackupFileError(BackupFileError::Unreadable, stream.fileName());
            fb::Services(m_location.settings).restore(databasePath, [&](char *buffer, qsizetype maximum) {
                const qint64 got = stream.read(buffer, maximum);
                if (got < 0)
                    throw BackupFileError(BackupFileError::Unreadable, stream.fileName());
                if (m_shown)
                    m_shown(qint64(double(stream.pos()) / double(std::max<qint64>(1, stream.size())) * double(compressedSize)));
                return qsizetype(got);
            }, options);
        }
    } catch (const BackupFileError &e) {
        throw RestoreError(e.message());
    } catch (const fb::Error &e) {
        throw RestoreError(QStringLiteral("Die Sicherung \"%1\" konnte nicht wiederhergestellt werden:\r\r%2")
                               .arg(native(backupFile), e.message())
                           + kUnchanged);
    }
}

// The oldest backups hold the database file itself: it is unpacked beside the temporary files once.
QString DatabaseRestore::unpackedDatabase(const QString &backupFile)
{
    const QString file = m_location.workFolder + QStringLiteral("restore-%1.fdb").arg(QCoreApplication::applicationPid());
    if (m_temporaryFiles.contains(file))
        return file;
    m_temporaryFiles << file;
    QDir().mkpath(m_location.workFolder);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw RestoreError(QStringLiteral("Die Datei \"%1\" kann nicht angelegt werden: %2").arg(native(file), out.errorString()) + kUnchanged);
    CompressedFileReader reader(backupFile);
    std::vector<char> buffer(1024 * 1024);
    for (qsizetype got; (got = reader.read(buffer.data(), qsizetype(buffer.size()))) > 0;) {
        if (out.write(buffer.data(), got) != got)
            throw RestoreError(writeFailureText(out) + kUnchanged);
    }
    if (!out.flush())
        throw RestoreError(writeFailureText(out) + kUnchanged);
    out.close();
    return file;
}

// A database file is restored like the engine's backups: from the backup its own engine makes of it.
QString DatabaseRestore::engineBackupOf(const QString &databaseFile)
{
    const QString file = databaseFile + QStringLiteral(".fbk");
    if (m_temporaryFiles.contains(file))
        return file;
    m_temporaryFiles << file;
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw RestoreError(QStringLiteral("Die Datei \"%1\" kann nicht angelegt werden: %2").arg(native(file), out.errorString()) + kUnchanged);
    fb::Services(fb::ConnectionSettings::embeddedFile(databaseFile)).backup(databaseFile, [&](const char *data, qsizetype size) {
        if (out.write(data, size) != size)
            throw RestoreError(writeFailureText(out) + kUnchanged);
    });
    if (!out.flush())
        throw RestoreError(writeFailureText(out) + kUnchanged);
    out.close();
    return file;
}

DatabaseRestore::Result DatabaseRestore::swapEmbedded(bool &shutDown)
{
    const QString live = m_location.settings.path;
    Result result;
    if (!QFile::exists(live)) {
        if (!renameFile(restoringPath(), live))
            throw RestoreError(QStringLiteral("Die wiederhergestellte Datenbank kann nicht nach \"%1\" gebracht werden.").arg(native(live)));
        return result;
    }
    // Whoever came in while the backup was restored is asked about (or refused) like the others before.
    admitOthers(shutDown);
    if (!shutDown) {
        m_mark.closed = true;
        saveMark();
        try {
            fb::Services(m_location.settings).shutDown(live);
            shutDown = true;
        } catch (const fb::Error &e) {
            // A damaged database file that the engine cannot open is simply replaced.
            trace(QStringLiteral("  Restore: shutting down the live database failed: ") + e.message());
        }
    }
    // The new file gets the mode of the one it replaces.
    QFile::setPermissions(restoringPath(), QFile::permissions(live));
    // The live database keeps its name at every moment: the previous file is kept under a second name (a
    // hard link) and the new one then takes the live name in one step.
    QFile::remove(previousPath());
    const bool linked = ::link(QFile::encodeName(live).constData(), QFile::encodeName(previousPath()).constData()) == 0;
    if (!linked && !renameFile(live, previousPath()))
        throw RestoreError(QStringLiteral("Die Datenbank \"%1\" kann nicht umbenannt werden.").arg(native(live)) + kUnchanged);
    if (!renameFile(restoringPath(), live)) {
        if (!linked)
            renameFile(previousPath(), live);
        else
            QFile::remove(previousPath());
        throw RestoreError(QStringLiteral("Die wiederhergestellte Datenbank kann nicht nach \"%1\" gebracht werden.").arg(native(live))
                           + kUnchanged);
    }
    shutDown = false;  // the live database is the new one now, open for work
    // The kept database is put back by a rename: it must not stay shut down.
    try {
        fb::Services(m_location.settings).bringOnline(previousPath());
    } catch (const fb::Error &e) {
        trace(QStringLiteral("  Restore: bringing the previous database online failed: ") + e.message());
    }
    result.previousDatabase = previousPath();
    return result;
}

DatabaseRestore::Result DatabaseRestore::replaceOnServer(const QString &backupFile, Content content, bool &shutDown,
                                                          const QDateTime &now)
{
    const QString live = m_location.settings.path;
    Result result;
    bool liveExists = true;
    admitOthers(shutDown);
    if (m_liveIncomplete) {
        // Left half replaced by an earlier restore: replaced again, its way back is the earlier safety backup.
        result.safetyBackup = m_mark.safetyBackup;
    } else {
        try {
            fb::Database probe;
            probe.attach(m_location.settings);
            probe.detach();
        } catch (const fb::Error &e) {
            liveExists = false;
            trace(QStringLiteral("  Restore: the live database cannot be opened, it is restored anew: ") + e.message());
        }
    }
    if (liveExists && !m_liveIncomplete) {
        report(QStringLiteral("Die bisherige Datenbank wird gesichert..."));
        QDir().mkpath(m_location.backupFolder);
        result.safetyBackup = m_location.backupFolder + safetyBackupFileName(now);
        try {
            NoProgress quiet;
            DatabaseBackup(m_location).backUp(live, result.safetyBackup, quiet);
        } catch (const std::exception &e) {
            throw RestoreError(QStringLiteral("Die bisherige Datenbank konnte nicht gesichert werden:\r\r%1")
                                   .arg(e.what() ? QString::fromUtf8(e.what()) : QString())
                               + kUnchanged);
        }
        m_mark.safetyBackup = result.safetyBackup;
        saveMark();
    }
    // From here on a start of any workstation finds the database shut down until the restore has ended.
    m_mark.closed = true;
    saveMark();
    if (liveExists && !shutDown && !m_liveIncomplete) {
        try {
            fb::Services(m_location.settings).shutDown(live);
            shutDown = true;
        } catch (const fb::Error &e) {
            throw RestoreError(QStringLiteral("Die Datenbank kann nicht für alle geschlossen werden:\r\r%1").arg(e.message())
                               + kUnchanged);
        }
    }
    report(QStringLiteral("DB wird wiederhergestellt..."));
    m_liveIncomplete = liveExists;
    try {
        restoreInto(live, backupFile, content, liveExists);
    } catch (const RestoreError &failed) {
        if (!liveExists)
            throw;
        const QString reason = QString(failed.message()).replace(kUnchanged, QString());
        if (m_mark.safetyBackup.isEmpty())
            throw RestoreError(reason + QStringLiteral("\r\rDie Datenbank bleibt geschlossen, bis eine Wiederherstellung sie "
                                                       "fertigstellt."));
        try {
            restoreInto(live, m_mark.safetyBackup, Content::EngineBackup, true);
        } catch (const RestoreError &) {
            throw RestoreError(reason
                               + QStringLiteral("\r\rDie bisherige Datenbank konnte nicht zurückgeholt werden. Sie ist in der "
                                                "Sicherung \"%1\" erhalten; die Datenbank bleibt geschlossen, bis eine "
                                                "Wiederherstellung sie fertigstellt.")
                                     .arg(native(m_mark.safetyBackup)));
        }
        m_liveIncomplete = false;
        shutDown = false;  // the restore of the old database opened it again
        throw RestoreError(reason
                           + QStringLiteral("\r\rDie bisherige Datenbank wurde aus der Sicherung \"%1\" zurückgeholt.")
                                 .arg(native(m_mark.safetyBackup)));
    }
    m_liveIncomplete = false;
    shutDown = false;
    return result;
}

bool DatabaseRestore::dropRestoring()
{
    const QString restoring = restoringPath();
    if (m_location.embedded()) {
        QFile::remove(restoring);
        return true;
    }
    try {
        fb::Services(m_location.settings).dropDatabase(restoring);
    } catch (const fb::Error &e) {
        // Not there (the restore failed before it was made), or still held by the engine's restore that was
        // given up: the next start deletes it then.
        trace(QStringLiteral("  Restore: the copy beside the database was not dropped: ") + e.message());
        return e.hasCode(kIoError);
    }
    return true;
}

void DatabaseRestore::removeTemporaryFiles()
{
    for (const QString &file : std::as_const(m_temporaryFiles))
        QFile::remove(file);
    m_temporaryFiles.clear();
}

}
