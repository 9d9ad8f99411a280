#pragma once
#include "documents/picturesources.h"

#include <QMutex>
#include <QThread>
#include <atomic>

namespace velmo {

// One scan from a SANE device, read in a thread of its own. Every use of SANE in the program runs
// one whole cycle (start SANE, open the device, read, close, end SANE) under one lock, so listings and
// scans never overlap and SANE holds nothing between them.
class ScannerCapture : public PictureCapture
{
    Q_OBJECT
public:
    explicit ScannerCapture(const QString &device, QObject *parent = nullptr);
    ~ScannerCapture() override;  // cancels a running scan and waits for its thread

    void start() override;
    void cancel() override;

private:
    void scan();

    QString m_device;
    QThread *m_thread = nullptr;
    std::atomic_bool m_cancelled = false;
    QMutex m_handleLock;  // guards m_handle between the scan thread and cancel()
    void *m_handle = nullptr;
};

// Runs `work` with SANE started, under the program's one SANE lock; SANE is ended afterwards. False
// when SANE could not be started.
bool withSane(const std::function<void()> &work);

}
