#pragma once
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace velmo {

// A source of pictures: a scanner (SANE) or a camera (Qt Multimedia).
struct PictureSource
{
    enum Kind { Scanner, Camera };

    Kind kind = Scanner;
    QString id;    // the SANE device name ("test:0") or the camera's id
    QString name;  // what the user chooses by: maker, model and device

    bool operator==(const PictureSource &) const = default;
};

// The scanners SANE knows. May take a while (network scanners): call it outside the window's thread.
// No scanner (or no SANE at all) gives an empty list.
QList<PictureSource> findScanners();
// The cameras Qt Multimedia knows.
QList<PictureSource> findCameras();

// The source chosen last, for the whole run of the program and every camera window; none at start.
std::optional<PictureSource> rememberedPictureSource();
void rememberPictureSource(const std::optional<PictureSource> &source);

// The taking of one picture, running while the window stays usable. Exactly one of the signals comes,
// once: finished() with the picture, cancelled() after cancel(), failed() with the reason.
class PictureCapture : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start() = 0;
    // Stops the capture; cancelled() follows (or the result that was already on its way).
    virtual void cancel() = 0;

signals:
    void finished(const QImage &picture);
    void cancelled();
    void failed(const QString &reason);
};

// A capture from the source (a scanner reads in a thread of its own).
std::unique_ptr<PictureCapture> newPictureCapture(const PictureSource &source);

// Saves the picture in the format its file name ends with; a name without an extension gets ".bmp".
// False when the file could not be written.
bool savePicture(const QImage &picture, QString fileName);

}
