/*
 * Makes a private, read-only copy of a chosen older database and attaches to it. The constructor
 * checks the file and the temporary folder, then sorts the file by its first 64 bytes. A gbak
 * backup is restored straight into the copy. A database of the current format is first streamed
 * through the engine's backup service into "source.fbk" in the folder, and that backup is
 * restored. Older formats and other files are refused with an ImportError. The connection is
 * opened only after a restore has succeeded. The destructor detaches without throwing.
 */
#include "maintenance/importsource.h"

#include "common/trace.h"
#include "data/fb/services.h"
#include "maintenance/backupfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmo {

namespace {

// Paths in messages are shown with the platform's separators.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The name pattern of the private folder, its parent made first.
QString privateFolderPattern(const QString &workFolder)
{
    // QTemporaryDir needs an existing parent. If creating it fails, this is noticed as an invalid
    // m_folder in the constructor. The XXXXXX part is replaced with random characters.
    QDir().mkpath(workFolder);
    return QDir(workFolder).filePath(QStringLiteral("import-XXXXXX"));
}

}

ImportSource::ImportSource(const QString &file, const QString &workFolder)
    : m_folder(privateFolderPattern(workFolder))
{
    if (!QFileInfo(file).isFile())
        throw ImportError(QStringLiteral("Die angegebene Datenbank-Datei existiert nicht!"));
    if (!m_folder.isValid())
        throw ImportError(QStringLiteral("Im Ordner \"%1\" kann kein temporärer Ordner angelegt werden.").arg(native(workFolder)));

    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw ImportError(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(native(file), in.errorString()));
    // At most 64 bytes are read; a shorter file passes its actual size along with them.
    const QByteArray start = in.read(64);
    in.close();

    trace(QStringLiteral("DB file: ") + file);
    trace(QStringLiteral("DB client library: libfbclient.so.2"));
    switch (storedDatabaseKind(start.constData(), start.size())) {
    case StoredDatabaseKind::EngineBackup:
        restoreBackup(file);
        break;
    case StoredDatabaseKind::CurrentDatabase: {
        // An intermediate backup that lives only inside the private folder.
        const QString backup = m_folder.filePath(QStringLiteral("source.fbk"));
        QFile out(backup);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw ImportError(QStringLiteral("Die Datei \"%1\" kann nicht angelegt werden: %2").arg(native(backup), out.errorString()));
        // The backup arrives in chunks. A short write throws ImportError from inside the callback
        // instead of leaving a truncated backup to restore.
        fb::Services(fb::ConnectionSettings::embeddedFile(file)).backup(file, [&](const char *data, qsizetype size) {
            if (out.write(data, size) != size)
                throw ImportError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(native(backup), out.errorString()));
        });
        // Closing flushes the file before restoreBackup opens it again for reading.
        out.close();
        restoreBackup(backup);
        // Removed only on success. After an exception, the file goes with the temporary folder
        // when m_folder is destroyed during unwinding.
        QFile::remove(backup);
        break;
    }
    case StoredDatabaseKind::OlderDatabase:
        throw ImportError(QStringLiteral("Die Datenbank \"%1\" hat das Dateiformat einer älteren Firebird-Version, "
                                         "das diese Version nicht mehr öffnen kann.\r\r"
                                         "Bitte sichern Sie die Datenbank mit dem Programm gbak der alten Installation "
                                         "(gbak -b) und wählen Sie dann diese Sicherungsdatei aus.")
                              .arg(native(file)));
    case StoredDatabaseKind::Foreign:
        throw ImportError(QStringLiteral("Die Datei \"%1\" ist weder eine Datenbank noch eine Sicherung einer Datenbank.").arg(native(file)));
    }
    // Reached only after one of the two restoring branches; every other branch throws before this
    // point.
    m_db.attach(fb::ConnectionSettings::embeddedFile(copyPath()));
}

ImportSource::~ImportSource()
{
    // A destructor must not throw, so a failed detach is only traced. Only fb::Error is caught
    // here.
    try {
        if (m_db.isConnected())
            m_db.detach();
    } catch (const fb::Error &e) {
        trace(QStringLiteral("Import: closing the copy of the old database failed: ") + e.message());
    }
}

QString ImportSource::copyPath() const
{
    return m_folder.filePath(QStringLiteral("source.fdb"));
}

void ImportSource::restoreBackup(const QString &backupFile)
{
    QFile in(backupFile);
    if (!in.open(QIODevice::ReadOnly))
        throw ImportError(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(native(backupFile), in.errorString()));
    fb::Services::RestoreOptions options;
    options.readOnly = true;
    // The restore pulls up to `maximum` bytes per call; a read of 0 bytes marks the end of the
    // file, and a negative result means a read error, which throws. readOnly makes the restored
    // copy unwritable.
    fb::Services(fb::ConnectionSettings::embeddedFile(copyPath())).restore(copyPath(), [&](char *buffer, qsizetype maximum) {
        const qint64 got = in.read(buffer, maximum);
        if (got < 0)
            throw ImportError(QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(native(backupFile), in.errorString()));
        return qsizetype(got);
    }, options);
}

}
