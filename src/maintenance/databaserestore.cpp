#include "maintenance/databaserestore.h"

#include "common/trace.h"
#include "data/fb/database.h"
#include "data/fb/services.h"
#include "maintenance/backupfiles.h"
#include "maintenance/compressedfile.h"
#include "maintenance/databasebackup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

namespace velmo {

namespace {

constexpr int kNetworkError = 335544721;  // isc_network_error
constexpr int kLoginRefused = 335544472;  // isc_login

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
    if (m_status)
        m_status(status);
}

DatabaseRestore::Result DatabaseRestore::run(const QString &backupFile, Progress &progress, const QDateTime &now)
{
    trace(QStringLiteral("> Restore of ") + backupFile + QStringLiteral(" into ") + m_location.settings.connectionString());
    const qint64 size = QFileInfo(backupFile).size();
    PassProgress passes(progress, size, m_location.embedded() ? 2 : 3);
    m_shown = [&passes](qint64 bytes) { passes.show(bytes); };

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
            passes.show(reader.compressedPosition());
            got = reader.read(buffer.data(), qsizetype(buffer.size()));
        }
    } catch (const BackupFileError &e) {
        trace(QStringLiteral("< Restore refused: ") + e.message());
        throw RestoreError(e.message());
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
        if (m_location.embedded()) {
            result = swapEmbedded(shutDown);
        } else {
            passes.startPass(2);
            result = replaceOnServer(backupFile, content, shutDown, now);
        }
    } catch (...) {
        dropRestoring();
        if (shutDown) {
            try {
                fb::Services(m_location.settings).bringOnline(m_location.settings.path);
            } catch (const fb::Error &e) {
                trace(QStringLiteral("  Restore: bringing the database online again failed: ") + e.message());
            }
        }
        removeTemporaryFiles();
        trace(QStringLiteral("< Restore failed"));
        throw;
    }
    dropRestoring();
    removeTemporaryFiles();
    passes.finish();
    trace(QStringLiteral("< Restore done"));
    return result;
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
            throw RestoreError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(native(file), out.errorString()) + kUnchanged);
    }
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
            throw RestoreError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(native(file), out.errorString()) + kUnchanged);
    });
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
        try {
            fb::Services(m_location.settings).shutDown(live);
            shutDown = true;
        } catch (const fb::Error &e) {
            // A damaged database file that the engine cannot open is simply replaced.
            trace(QStringLiteral("  Restore: shutting down the live database failed: ") + e.message());
        }
    }
    QFile::remove(previousPath());
    if (!renameFile(live, previousPath()))
        throw RestoreError(QStringLiteral("Die Datenbank \"%1\" kann nicht umbenannt werden.").arg(native(live)) + kUnchanged);
    if (!renameFile(restoringPath(), live)) {
        renameFile(previousPath(), live);
        throw RestoreError(QStringLiteral("Die wiederhergestellte Datenbank kann nicht nach \"%1\" gebracht werden.").arg(native(live))
                           + kUnchanged);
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
    try {
        fb::Database probe;
        probe.attach(m_location.settings);
        probe.detach();
    } catch (const fb::Error &e) {
        liveExists = false;
        trace(QStringLiteral("  Restore: the live database cannot be opened, it is restored anew: ") + e.message());
    }
    if (liveExists) {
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
        if (!shutDown) {
            try {
                fb::Services(m_location.settings).shutDown(live);
                shutDown = true;
            } catch (const fb::Error &e) {
                throw RestoreError(QStringLiteral("Die Datenbank kann nicht für alle geschlossen werden:\r\r%1").arg(e.message())
                                   + kUnchanged);
            }
        }
    }
    report(QStringLiteral("DB wird wiederhergestellt..."));
    try {
        restoreInto(live, backupFile, content, liveExists);
    } catch (const RestoreError &failed) {
        if (!liveExists)
            throw;
        try {
            restoreInto(live, result.safetyBackup, Content::EngineBackup, true);
        } catch (const RestoreError &) {
            throw RestoreError(failed.message().replace(kUnchanged, QString())
                               + QStringLiteral("\r\rDie bisherige Datenbank konnte nicht zurückgeholt werden. Sie ist in der "
                                                "Sicherung \"%1\" erhalten.")
                                     .arg(native(result.safetyBackup)));
        }
        throw RestoreError(failed.message().replace(kUnchanged, QString())
                           + QStringLiteral("\r\rDie bisherige Datenbank wurde aus der Sicherung \"%1\" zurückgeholt.")
                                 .arg(native(result.safetyBackup)));
    }
    return result;
}

void DatabaseRestore::dropRestoring()
{
    const QString restoring = restoringPath();
    if (m_location.embedded()) {
        QFile::remove(restoring);
        return;
    }
    try {
        fb::Services(m_location.settings).dropDatabase(restoring);
    } catch (const fb::Error &) {
        // Not there (the restore failed before it was made).
    }
}

void DatabaseRestore::removeTemporaryFiles()
{
    for (const QString &file : std::as_const(m_temporaryFiles))
        QFile::remove(file);
    m_temporaryFiles.clear();
}

}
