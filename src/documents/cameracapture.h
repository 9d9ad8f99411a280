#pragma once
#include "documents/picturesources.h"

#include <QCamera>
#include <QImageCapture>
#include <QMediaCaptureSession>

namespace velmo {

// One picture from a camera: the camera is started, takes one picture as soon as it is ready and is
// stopped again.
class CameraCapture : public PictureCapture
{
    Q_OBJECT
public:
    explicit CameraCapture(const QString &cameraId, QObject *parent = nullptr);

    void start() override;
    void cancel() override;

private:
    void end();

    QString m_cameraId;
    QCamera *m_camera = nullptr;
    QImageCapture *m_capture = nullptr;
    QMediaCaptureSession m_session;
    bool m_done = false;
};

}
