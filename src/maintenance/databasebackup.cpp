#include "maintenance/databasebackup.h"

#include "common/trace.h"
#include "data/fb/services.h"
#include "maintenance/backupfiles.h"
#include "maintenance/compressedfile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <condition_variable>
#include <deque>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The backup of the embedded engine through a named pipe: the engine writes the backup into the pipe as
// gbak writes a file, and a thread of ours reads what comes out at the other end and hands it on (to the
// compression thread) while the engine goes on. The service's own output stream hands the backup over a
// kilobyte at a time, each piece a switch between two threads; the pipe holds a megabyte.
//
// The pipe lies in a folder of its own that only this user can enter, and only its owner may open it. It is
// open for reading before the engine opens it, so the engine never waits for a reader; once our side has
// stopped reading, the pipe is gone from its folder before its reading end is closed, so the engine either
// writes into a pipe without a reader (a write error that ends its backup) or finds none.
class BackupPipe
{
public:
    // Makes the pipe in a new folder under `workFolder`; usable() tells whether that worked.
    explicit BackupPipe(const QString &workFolder) : m_folder(workFolder + QStringLiteral("sicherung-XXXXXX"))
    {
        if (!m_folder.isValid())
            return;
        const QString path = m_folder.filePath(QStringLiteral("sicherung.fbk"));
        m_encodedPath = QFile::encodeName(path);
        if (mkfifo(m_encodedPath.constData(), S_IRUSR | S_IWUSR) != 0)
            return;
        // Without blocking: no writer is there yet.
        m_pipe = ::open(m_encodedPath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_wake = eventfd(0, EFD_CLOEXEC);
        if (m_pipe < 0 || m_wake < 0)
            return;
        fcntl(m_pipe, F_SETPIPE_SZ, kPipeSize);  // where the system allows less, its pipes still serve
        m_path = path;
    }

    ~BackupPipe()
    {
        stopReading();
        if (m_wake >= 0)
            ::close(m_wake);
    }

    BackupPipe(const BackupPipe &) = delete;
    BackupPipe &operator=(const BackupPipe &) = delete;

    bool usable() const { return !m_path.isEmpty(); }
    // The pipe's path for the engine.
    const QString &path() const { return m_path; }

    using Sink = std::function<void(const char *data, qsizetype size)>;

    // Begins reading the pipe into `sink` on a thread of its own.
    void start(Sink sink)
    {
        m_sink = std::move(sink);
        m_thread = std::thread([this] { work(); });
    }

    // Bytes of the backup read so far.
    qint64 bytesRead() const { return m_read.load(std::memory_order_relaxed); }
    bool readingFailed() const { return m_failed.load(); }

    // After the engine reported its backup complete: waits until the pipe is read to its end. Throws what
    // went wrong with the reading or writing.
    void finish()
    {
        // The engine has closed the pipe; one more writer that comes and goes makes sure the reading
        // ends even if it never opened it.
        const int writer = ::open(m_encodedPath.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
        if (m_thread.joinable())
            m_thread.join();
        removePipe();
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

    // Stops reading without waiting for the rest; the engine's backup then fails at its next write.
    // Rethrows what went wrong with the reading or writing, if anything did.
    void abandon()
    {
        stopReading();
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    static constexpr int kPipeSize = 1024 * 1024;
    static constexpr qsizetype kReadSize = 256 * 1024;

    void stopReading()
    {
        if (m_thread.joinable()) {
            const quint64 one = 1;
            if (::write(m_wake, &one, sizeof one) < 0)
                qWarning("Backup: the reading of the pipe could not be stopped: %s", std::strerror(errno));
            m_thread.join();
        }
        removePipe();
    }

    // First out of the folder, then closed: the engine can no longer open it, and one that has it open
    // gets a write error.
    void removePipe()
    {
        if (!m_encodedPath.isEmpty())
            ::unlink(m_encodedPath.constData());
        if (m_pipe >= 0) {
            ::close(m_pipe);
            m_pipe = -1;
        }
    }

    void work()
    {
        try {
            std::vector<char> buffer(static_cast<size_t>(kReadSize));
            pollfd watched[2] = {{m_pipe, POLLIN, 0}, {m_wake, POLLIN, 0}};
            for (;;) {
                // Until a writer has opened the pipe, it is neither readable nor at its end.
                if (poll(watched, 2, -1) < 0) {
                    if (errno == EINTR)
                        continue;
                    throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
                }
                if (watched[1].revents != 0)
                    return;
                const ssize_t got = ::read(m_pipe, buffer.data(), buffer.size());
                if (got > 0) {
                    write(buffer.data(), got);
                } else if (got == 0) {
                    return;  // every writer has closed it
                } else if (errno != EAGAIN && errno != EINTR) {
                    throw std::runtime_error(std::string("read: ") + std::strerror(errno));
                }
            }
        } catch (...) {
            fail();
        }
    }

    // After the sink failed the pipe is still read (and dropped) until abandon(): the engine never waits
    // on a full pipe, whatever the caller does first.
    void write(const char *data, qsizetype size)
    {
        if (m_failed)
            return;
        try {
            m_sink(data, size);
            m_read.fetch_add(size, std::memory_order_relaxed);
        } catch (...) {
            fail();
        }
    }

    void fail()
    {
        m_failure = std::current_exception();
        m_failed = true;
    }

    QTemporaryDir m_folder;
    QString m_path;
    QByteArray m_encodedPath;
    int m_pipe = -1;
    int m_wake = -1;
    Sink m_sink;
    std::atomic<qint64> m_read{0};
    std::atomic<bool> m_failed{false};
    std::exception_ptr m_failure;
    std::thread m_thread;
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
    int shown = 0;
    const auto showProgress = [&](qint64 streamed) {
        const int position = int(std::min<qint64>(streamed / 1024, maximum - 1));
        if (position > shown) {
            progress.setPosition(position);
            shown = position;
        }
    };
    const QFileDevice::Permissions permissions = backupPermissions(m_location.other(databasePath));
    const fb::Services services(m_location.settings);

    qint64 streamed = 0;
    BackgroundCompressor compressor(file, permissions);
    // The engine of this process writes into a pipe of ours; a server's engine (whose files are not ours)
    // sends the backup through the service, as does ours where no pipe can be made. (The pipe goes first,
    // its reading ended, then the compression it feeds.)
    std::optional<BackupPipe> pipe;
    if (m_location.embedded() && m_pipesAllowed)
        pipe.emplace(m_location.workFolder);
    if (pipe && !pipe->usable()) {
        trace(QStringLiteral("  Backup: no pipe could be made in ") + m_location.workFolder
              + QStringLiteral(", the service streams it"));
        pipe.reset();
    }
    if (pipe) {
        pipe->start([&compressor](const char *data, qsizetype size) { compressor.add(data, size); });
        try {
            services.backupToFile(databasePath, pipe->path(), [&] {
                if (progress.stopRequested())
                    throw WorkStopped();
                if (pipe->readingFailed())
                    pipe->abandon();  // throws the reason
                showProgress(pipe->bytesRead());
            });
        } catch (...) {
            pipe->abandon();  // a failed reading tells more than the engine's write error it caused
            throw;
        }
        pipe->finish();
        streamed = pipe->bytesRead();
        // The engine reported success: a backup that holds nothing would be no backup.
        if (streamed == 0)
            throw fb::Error(QStringLiteral("Die Datenbank hat keine Sicherung geliefert."));
    } else {
        services.backup(databasePath, [&](const char *data, qsizetype size) {
            if (progress.stopRequested())
                throw WorkStopped();
            compressor.add(data, size);
            streamed += size;
            showProgress(streamed);
        });
    }
    // Asked to stop before the file is in place (the engine may have been quicker than the last look):
    // no file either.
    if (progress.stopRequested())
        throw WorkStopped();
    compressor.finish();
    progress.setPosition(maximum);
    trace(QStringLiteral("< Backup: %1 bytes, compressed %2").arg(streamed).arg(compressor.compressedSize()));
    return file;
}

}
