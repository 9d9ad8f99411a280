/*
 * Lists SANE devices and runs one scan on a worker thread. Every SANE use goes through withSane,
 * which holds a process-wide lock from sane_init to sane_exit, so listing and scanning never
 * overlap. start launches scan on a new thread; scan publishes its open handle under m_handleLock
 * so cancel, called from another thread, can reach it with sane_cancel. The result signal is
 * emitted from the worker thread, and the destructor cancels and waits for that thread before
 * freeing it.
 */
#include "documents/scannercapture.h"
#include "documents/scanimage.h"

#include <QMutexLocker>

#include <sane/sane.h>

namespace velmo {

namespace {

QMutex &saneLock()
{
    static QMutex lock;
    return lock;
}

QString statusText(SANE_Status status) { return QString::fromLocal8Bit(sane_strstatus(status)); }

ScanFrame::Format formatOf(SANE_Frame frame)
{
    switch (frame) {
    case SANE_FRAME_RGB: return ScanFrame::Rgb;
    case SANE_FRAME_RED: return ScanFrame::Red;
    case SANE_FRAME_GREEN: return ScanFrame::Green;
    case SANE_FRAME_BLUE: return ScanFrame::Blue;
    default: return ScanFrame::Gray;
    }
}

}

// If init fails, `work` is skipped and false is returned. The lock is held for the whole of
// `work`, so a long scan makes findScanners in another thread wait until it ends.
bool withSane(const std::function<void()> &work)
{
    QMutexLocker locked(&saneLock());
    SANE_Int version = 0;
    if (sane_init(&version, nullptr) != SANE_STATUS_GOOD)
        return false;
    work();
    sane_exit();
    return true;
}

QList<PictureSource> findScanners()
{
    QList<PictureSource> scanners;
    withSane([&] {
        const SANE_Device **devices = nullptr;
        // SANE_FALSE asks for network devices as well as local ones.
        if (sane_get_devices(&devices, SANE_FALSE) != SANE_STATUS_GOOD || !devices)
            return;
        for (int i = 0; devices[i]; ++i) {
            const SANE_Device *d = devices[i];
            const QString id = QString::fromLocal8Bit(d->name);
            const QString model = (QString::fromLocal8Bit(d->vendor) + QLatin1Char(' ') + QString::fromLocal8Bit(d->model))
                                      .trimmed();
            // Example: vendor "V", model "M" and device "test:0" give the name "V M (test:0)".
            scanners.append({PictureSource::Scanner, id, model + QStringLiteral(" (") + id + QLatin1Char(')')});
        }
    });
    return scanners;
}

ScannerCapture::ScannerCapture(const QString &device, QObject *parent) : PictureCapture(parent), m_device(device) {}

ScannerCapture::~ScannerCapture()
{
    if (!m_thread)
        return;
    // Cancel first, then wait, so the scan thread is finished with this object before it is
    // destroyed.
    cancel();
    m_thread->wait();
    delete m_thread;
}

void ScannerCapture::start()
{
    // A second start is ignored; a capture scans at most once.
    if (m_thread)
        return;
    m_thread = QThread::create([this] { scan(); });
    m_thread->start();
}

void ScannerCapture::cancel()
{
    // The flag is set before the lock is taken, so even a scan that has not yet published its
    // handle stops before starting another frame.
    m_cancelled = true;
    QMutexLocker locked(&m_handleLock);
    // sane_cancel may be called from another thread while the scan thread reads: the read ends.
    if (m_handle)
        sane_cancel(static_cast<SANE_Handle>(m_handle));
}

void ScannerCapture::scan()
{
    enum class Outcome { Picture, Cancelled, Failed } outcome = Outcome::Failed;
    QString reason;
    QList<ScanFrame> frames;

    const bool started = withSane([&] {
        SANE_Handle handle = nullptr;
        const SANE_Status opened = sane_open(m_device.toLocal8Bit().constData(), &handle);
        if (opened != SANE_STATUS_GOOD) {
            reason = QStringLiteral("Die Bildquelle %1 lässt sich nicht öffnen (%2).").arg(m_device, statusText(opened));
            return;
        }
        {
            QMutexLocker locked(&m_handleLock);
            m_handle = handle;
        }
        QByteArray buffer(64 * 1024, Qt::Uninitialized);
        SANE_Status status = SANE_STATUS_GOOD;
        bool lastFrame = false;
        // Cancellation is checked between frames; within a frame, sane_cancel is what makes
        // sane_read end.
        while (!lastFrame && !m_cancelled) {
            status = sane_start(handle);
            SANE_Parameters p{};
            if (status == SANE_STATUS_GOOD)
                status = sane_get_parameters(handle, &p);
            if (status != SANE_STATUS_GOOD)
                break;
            ScanFrame frame;
            frame.format = formatOf(p.format);
            frame.pixelsPerLine = p.pixels_per_line;
            frame.bytesPerLine = p.bytes_per_line;
            frame.depth = p.depth;
            // Space is reserved only when the driver knows the line count; SANE reports -1 when it
            // does not.
            if (p.lines > 0)
                frame.data.reserve(qint64(p.lines) * p.bytes_per_line);
            for (;;) {
                SANE_Int length = 0;
                status = sane_read(handle, reinterpret_cast<SANE_Byte *>(buffer.data()), SANE_Int(buffer.size()), &length);
                if (status != SANE_STATUS_GOOD)
                    break;
                frame.data.append(buffer.constData(), length);
            }
            // EOF means the frame is complete and is reset to GOOD. Any other status ends the scan
            // and is kept to decide the outcome.
            if (status != SANE_STATUS_EOF)
                break;
            status = SANE_STATUS_GOOD;
            // A last line cut short is left out.
            if (frame.bytesPerLine > 0)
                frame.data.truncate(frame.data.size() - frame.data.size() % frame.bytesPerLine);
            frames.append(frame);
            // Scans in separate colour bands loop back to sane_start for the next band.
            lastFrame = p.last_frame;
        }
        {
            // Clearing the handle under the lock keeps cancel from calling sane_cancel on a handle
            // that sane_close is about to free.
            QMutexLocker locked(&m_handleLock);
            sane_cancel(handle);  // ends the scan in any case
            m_handle = nullptr;
        }
        sane_close(handle);
        // A cancellation counts as Cancelled even when the driver also reported an error.
        if (m_cancelled || status == SANE_STATUS_CANCELLED)
            outcome = Outcome::Cancelled;
        else if (status != SANE_STATUS_GOOD)
            reason = QStringLiteral("Die Bildquelle %1 meldet: %2").arg(m_device, statusText(status));
        else
            outcome = Outcome::Picture;
    });
    // When init fails, outcome stays Failed and this reason is reported.
    if (!started)
        reason = QStringLiteral("SANE lässt sich nicht starten.");

    if (outcome == Outcome::Picture) {
        const QImage picture = imageFromScanFrames(frames);
        if (!picture.isNull()) {
            emit finished(picture);
            return;
        }
        // Frames that do not combine into a picture are reported as a failure.
        reason = QStringLiteral("Die Bildquelle %1 lieferte kein lesbares Bild.").arg(m_device);
    }
    // Each path ends in exactly one signal: finished above, otherwise cancelled or failed.
    if (outcome == Outcome::Cancelled)
        emit cancelled();
    else
        emit failed(reason);
}

}
