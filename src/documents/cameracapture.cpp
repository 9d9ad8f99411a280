/*
 * Takes one still picture from the video input whose id was given. start looks up the device,
 * joins a new camera and image capture in the session, and captures once the capture reports it is
 * ready. The first outcome (a picture, an error from camera or capture, or cancel) calls end and
 * emits its signal. From then on m_done makes every later signal a no-op.
 */
#include "documents/cameracapture.h"

#include <QMediaDevices>

namespace velmo {

CameraCapture::CameraCapture(const QString &cameraId, QObject *parent) : PictureCapture(parent), m_cameraId(cameraId) {}

void CameraCapture::start()
{
    QCameraDevice device;
    // If no device has the id, device stays a default QCameraDevice, which is null.
    for (const QCameraDevice &d : QMediaDevices::videoInputs())
        if (QString::fromUtf8(d.id()) == m_cameraId)
            device = d;
    if (device.isNull()) {
        // Setting m_done here also makes a later cancel return without emitting cancelled.
        m_done = true;
        emit failed(QStringLiteral("Die Kamera ist nicht mehr angeschlossen."));
        return;
    }
    m_camera = new QCamera(device, this);
    m_capture = new QImageCapture(this);
    m_session.setCamera(m_camera);
    m_session.setImageCapture(m_capture);
    // Readiness can change more than once; the m_done check stops a second capture after the
    // picture or an error.
    connect(m_capture, &QImageCapture::readyForCaptureChanged, this, [this](bool ready) {
        if (ready && !m_done)
            m_capture->capture();
    });
    connect(m_capture, &QImageCapture::imageCaptured, this, [this](int, const QImage &picture) {
        if (m_done)
            return;
        // end runs before finished, so the camera is already stopped when receivers get the
        // picture.
        end();
        emit finished(picture);
    });
    // Both error signals share this handler, so whichever error comes first decides the message
    // and the rest are ignored.
    const auto failure = [this](const QString &reason) {
        if (m_done)
            return;
        end();
        emit failed(QStringLiteral("Die Kamera meldet: ") + reason);
    };
    connect(m_capture, &QImageCapture::errorOccurred, this,
            [failure](int, QImageCapture::Error, const QString &reason) { failure(reason); });
    connect(m_camera, &QCamera::errorOccurred, this, [failure](QCamera::Error, const QString &reason) { failure(reason); });
    m_camera->start();
}

void CameraCapture::cancel()
{
    if (m_done)
        return;
    end();
    emit cancelled();
}

void CameraCapture::end()
{
    m_done = true;
    // m_camera is still null when start stopped at the device lookup or was never called.
    if (m_camera)
        m_camera->stop();
}

}
