#pragma once
#include "documents/picturesources.h"

#include <QDialog>
#include <QImage>
#include <memory>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;

namespace velmo {

// The choice of a picture source (`lbBildquellen`), OK and Abbrechen.
class TfrmBildquelle : public QDialog
{
    Q_OBJECT
public:
    TfrmBildquelle(const QList<PictureSource> &sources, const std::optional<PictureSource> &current,
                   QWidget *parent = nullptr);
    std::optional<PictureSource> chosen() const;

private:
    QList<PictureSource> m_sources;
    QListWidget *m_list;
};

// The window "Kamera": takes one picture from a scanner or a camera, shows it (`Image1`) with its size
// (`lblPictureSize`, "BxH : 0x0" at start) and can save it. "&Einstellungen" (`btnSetup`) chooses the
// source, which is kept for the rest of the program's run; "&Bild einfangen" (`btnCapture`) takes the
// picture, the first time of a run after choosing the source. A scan is read in a thread of its own
// while the window waits; "Einlesen abbrechen" (`btnStopCapture`) stops it. No source at all: "Keine
// Bildquelle gefunden.". "OK" closes with the picture (also an empty one), "Abbrechen" without it.
class TfrmKamera : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmKamera(QWidget *parent = nullptr);
    ~TfrmKamera() override;

    const QImage &picture() const { return m_picture; }
    void setPicture(const QImage &picture);
    bool isCapturing() const { return m_capture != nullptr; }

    // "&Einstellungen": false when no source was chosen.
    bool chooseSource();
    // "&Bild einfangen": starts the capture; captureEnded() follows.
    void capture();
    void stopCapture();
    // "Speichern".
    void savePicture();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

signals:
    // A capture ended: with a picture, cancelled or failed (the message shown).
    void captureEnded();

private:
    void captureEndedWith(const QImage &picture, const QString &failure);
    void setBusy(bool busy);
    void fitToPicture();

    QImage m_picture;
    std::unique_ptr<PictureCapture> m_capture;
    QScrollArea *m_scroll;
    QLabel *m_image;
    QLabel *m_size;
    QWidget *m_panel;
    QPushButton *m_setup;
    QPushButton *m_captureButton;
    QPushButton *m_stop;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_save;
};

// Opens "Kamera" modally and gives the picture taken there: none when the window was left with
// "Abbrechen" or "OK" came without a picture (the document editor's "&Kamera").
std::optional<QImage> takePicture(QWidget *owner);
// Opens "Kamera" on its own, for taking and saving pictures without a document (command 10014).
void openCameraWindow(QWidget *owner);

}
