#include "maintenance/databasebackup.h"

#include "common/trace.h"
#include "data/fb/services.h"
#include "maintenance/backupfiles.h"
#include "maintenance/compressedfile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <condition_variable>
#include <deque>
#include <algorithm>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>

namespace velmo {

namespace {

// Compresses on a thread of its own while the engine goes on producing the backup stream: the compression
// and the engine's reading of the database run side by side, so the backup takes about as long as the
// engine alone.
class BackgroundCompressor
{
public:
    BackgroundCompressor(const QString &file, QFileDevice::Permissions permissions)
        : m_writer(file, permissions), m_thread([this] { work(); })
    {
    }

    // Without finish() (the backup failed) the rest is dropped and the file never appears.
    ~BackgroundCompressor()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closing = true;
            m_abandoned = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    BackgroundCompressor(const BackgroundCompressor &) = delete;
    BackgroundCompressor &operator=(const BackgroundCompressor &) = delete;

    void add(const char *data, qsizetype size)
    {
        QByteArray chunk(data, size);
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_chunks.size() < kQueued || m_failure; });
        if (m_failure)
            std::rethrow_exception(m_failure);
        m_chunks.push_back(std::move(chunk));
        m_changed.notify_all();
    }

    // Waits until everything is compressed and puts the file in place.
    void finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_changed.notify_all();
        m_thread.join();
        if (m_failure)
            std::rethrow_exception(m_failure);
        m_writer.commit();
    }

    qint64 compressedSize() const { return m_writer.compressedSize(); }

private:
    static constexpr size_t kQueued = 256;

    void work()
    {
        for (;;) {
            QByteArray chunk;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return !m_chunks.empty() || m_closing; });
                if (m_chunks.empty() || m_abandoned)
                    return;
                chunk = std::move(m_chunks.front());
                m_chunks.pop_front();
            }
            m_changed.notify_all();
            try {
                m_writer.write(chunk.constData(), chunk.size());
            } catch (...) {
                std::lock_guard lock(m_mutex);
                m_failure = std::current_exception();
                m_changed.notify_all();
                return;
            }
        }
    }

    CompressedFileWriter m_writer;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_chunks;
    bool m_closing = false;
    bool m_abandoned = false;
    std::exception_ptr m_failure;
    std::thread m_thread;  // last: starts when everything above is there
};

// A backup holds what the database holds: it is readable by whom the database is readable, by the file's
// own mode for an embedded database, as a server keeps its databases (owner and group) otherwise.
QFileDevice::Permissions backupPermissions(const fb::ConnectionSettings &database)
{
    constexpr auto kOwnerAndGroup = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                    | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    if (!database.server.isEmpty() || !QFileInfo::exists(database.path))
        return kOwnerAndGroup;
    return QFile::permissions(database.path);
}

}

DatabaseBackup::DatabaseBackup(DatabaseLocation location) : m_location(std::move(location))
{
}

QString DatabaseBackup::run(Progress &progress, const QString &file, const QDateTime &now) const
{
    QString target = file;
    if (target.isEmpty()) {
        QDir().mkpath(m_location.backupFolder);
        target = m_location.backupFolder + backupFileName(now);
    }
    try {
        return backUp(m_location.settings.path, target, progress);
    } catch (const fb::Error &e) {
        trace(QStringLiteral("< Backup failed: ") + e.message());
        throw std::runtime_error(QStringLiteral("Die Datenbank \"%1\" konnte nicht gesichert werden.\r\r%2")
                                     .arg(QDir::toNativeSeparators(m_location.settings.path), e.message())
                                     .toStdString());
    }
}

QString DatabaseBackup::backUp(const QString &databasePath, const QString &file, Progress &progress) const
{
    trace(QStringLiteral("> Backup of ") + databasePath + QStringLiteral(" into ") + file);
    traceFlush();  // the log tells how far a backup came that was stopped
    const qint64 sizeKiB = std::max<qint64>(1, databaseSize(m_location.other(databasePath)) / 1024);
    const int maximum = int(std::min<qint64>(sizeKiB, std::numeric_limits<int>::max()));
    progress.setMaximum(maximum);
    progress.setPosition(0);
    qint64 streamed = 0;
    int shown = 0;
    BackgroundCompressor compressor(file, backupPermissions(m_location.other(databasePath)));
    fb::Services(m_location.settings).backup(databasePath, [&](const char *data, qsizetype size) {
        if (progress.stopRequested())
            throw WorkStopped();
        compressor.add(data, size);
        streamed += size;
        const int position = int(std::min<qint64>(streamed / 1024, maximum - 1));
        if (position > shown) {
            progress.setPosition(position);
            shown = position;
        }
    });
    compressor.finish();
    progress.setPosition(maximum);
    trace(QStringLiteral("< Backup: %1 bytes, compressed %2").arg(streamed).arg(compressor.compressedSize()));
    return file;
}

}
