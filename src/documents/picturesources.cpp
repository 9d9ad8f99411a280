/*
 * Lists the cameras, picks the capture type for a chosen source, keeps the last chosen source in
 * one process-wide slot, and writes pictures to files. The slot is a single optional source behind
 * a mutex, so every camera window reads and replaces the same value from any thread.
 */
#include "documents/picturesources.h"
#include "documents/cameracapture.h"
#include "documents/scannercapture.h"

#include <QFileInfo>
#include <QMediaDevices>
#include <QMutex>

namespace velmo {

namespace {

struct Remembered
{
    QMutex lock;
    std::optional<PictureSource> source;
};

// A function-local static is built on first use, and C++ makes that first construction
// thread-safe.
Remembered &remembered()
{
    static Remembered r;
    return r;
}

}

QList<PictureSource> findCameras()
{
    QList<PictureSource> cameras;
    for (const QCameraDevice &camera : QMediaDevices::videoInputs())
        cameras.append({PictureSource::Camera, QString::fromUtf8(camera.id()), camera.description()});
    return cameras;
}

std::optional<PictureSource> rememberedPictureSource()
{
    QMutexLocker locked(&remembered().lock);
    return remembered().source;
}

void rememberPictureSource(const std::optional<PictureSource> &source)
{
    QMutexLocker locked(&remembered().lock);
    remembered().source = source;
}

std::unique_ptr<PictureCapture> newPictureCapture(const PictureSource &source)
{
    // Every kind other than Camera, that is Scanner, gets a scanner capture for the SANE device
    // name.
    if (source.kind == PictureSource::Camera)
        return std::make_unique<CameraCapture>(source.id);
    return std::make_unique<ScannerCapture>(source.id);
}

bool savePicture(const QImage &picture, QString fileName)
{
    if (picture.isNull() || fileName.isEmpty())
        return false;
    // Example: "scan" is saved as "scan.bmp", while "scan.png" keeps its name and QImage::save
    // writes PNG from the suffix.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".bmp");
    return picture.save(fileName);
}

}
