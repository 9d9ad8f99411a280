/*
 * Builds the camera dialog, which takes one picture from a scanner or camera, shows it and can
 * save it, and a small list dialog for choosing the picture source. chooseSource searches for
 * sources while the window keeps painting, lets the user pick one in TfrmBildquelle and hands it
 * to rememberPictureSource. capture uses the remembered source, or asks for one first, and owns
 * the running PictureCapture in m_capture until its finished, cancelled or failed signal reaches
 * captureEndedWith. setBusy switches the buttons and the override cursor around a search or a
 * capture, and done cancels a running capture before the dialog closes. takePicture and
 * openCameraWindow run the dialog modally.
 */
#include "documents/ui/camerawindow.h"
#include "common/messages.h"
#include "widgets/dialogbuttons.h"
#include "widgets/help.h"
#include "widgets/sounds.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QThread>
#include <QVBoxLayout>

namespace velmo {

namespace {

const QString kNoSource = QStringLiteral("Keine Bildquelle gefunden.");

// Every source there is: the scanners are looked for in a thread of their own (network scanners can
// take a while) while the window stays drawn.
QList<PictureSource> findPictureSources()
{
    QList<PictureSource> scanners;
    // The lambda writes into the local list by reference; that only holds because this function
    // does not return before the thread has finished and been waited for.
    QThread *search = QThread::create([&scanners] { scanners = findScanners(); });
    QEventLoop wait;
    QObject::connect(search, &QThread::finished, &wait, &QEventLoop::quit);
    search->start();
    // The local loop keeps painting and other non-input events going until the thread's finished
    // signal quits it; user input is held back, so nothing in the window can be clicked meanwhile.
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    // finished can arrive before the thread has fully stopped; waiting here makes sure it has, so
    // the delete below never destroys a running QThread.
    search->wait();
    delete search;
    // Scanners come first in the list and cameras after them; cameras are looked for on the
    // calling thread.
    return scanners + findCameras();
}

}

TfrmBildquelle::TfrmBildquelle(const QList<PictureSource> &sources, const std::optional<PictureSource> &current,
                               QWidget *parent)
    : QDialog(parent), m_sources(sources), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("frmBildquelle"));
    setWindowTitle(QStringLiteral("Bildquelle auswählen"));
    m_list->setObjectName(QStringLiteral("lbBildquellen"));
    for (const PictureSource &source : sources)
        m_list->addItem((source.kind == PictureSource::Camera ? QStringLiteral("Kamera: ") : QStringLiteral("Scanner: "))
                        + source.name);
    // The remembered source is preselected when it is still among those found, compared with
    // PictureSource's ==. For example, a remembered source at index 2 gives row 2, and a source no
    // longer found gives -1 and so row 0.
    const qsizetype currentRow = current ? sources.indexOf(*current) : -1;
    m_list->setCurrentRow(currentRow >= 0 ? int(currentRow) : 0);
    // newOkCancelButtons wires only Abbrechen, so accepted is connected here.
    QDialogButtonBox *buttons = newOkCancelButtons(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(420, 260);
}

// The list rows are in the same order as m_sources, so the current row indexes straight into it;
// no current row gives none.
std::optional<PictureSource> TfrmBildquelle::chosen() const
{
    const int row = m_list->currentRow();
    return row >= 0 && row < m_sources.size() ? std::optional<PictureSource>(m_sources.at(row)) : std::nullopt;
}

TfrmKamera::TfrmKamera(QWidget *parent)
    : QDialog(parent), m_scroll(new QScrollArea(this)), m_image(new QLabel(this)), m_size(new QLabel(this)),
      m_panel(new QWidget(this))
{
    setObjectName(QStringLiteral("frmKamera"));
    setWindowTitle(QStringLiteral("Kamera"));

    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scroll->setWidget(m_image);
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_size->setObjectName(QStringLiteral("lblPictureSize"));
    // Keeps room for a five-digit width and height, so the button row does not shift when the size
    // text changes.
    m_size->setMinimumWidth(m_size->fontMetrics().horizontalAdvance(QStringLiteral("BxH : 00000x00000")));

    const auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, m_panel);
        b->setObjectName(QLatin1String(name));
        // No button becomes default by taking the focus, so Enter keeps meaning OK.
        b->setAutoDefault(false);
        return b;
    };
    m_setup = button("btnSetup", QStringLiteral("&Einstellungen"));
    m_captureButton = button("btnCapture", QStringLiteral("&Bild einfangen"));
    m_stop = button("btnStopCapture", QStringLiteral("Einlesen abbrechen"));
    // Stays hidden until setBusy shows it while a capture runs.
    m_stop->hide();
    m_ok = button("btnOk", QStringLiteral("OK"));
    m_ok->setDefault(true);
    m_cancel = button("btnCancel", QStringLiteral("Abbrechen"));
    m_save = button("btnSave", QStringLiteral("Speichern"));
    QPushButton *help = button("brnHelp", QStringLiteral("Hilfe"));

    connect(m_setup, &QPushButton::clicked, this, [this] { chooseSource(); });
    connect(m_captureButton, &QPushButton::clicked, this, &TfrmKamera::capture);
    connect(m_stop, &QPushButton::clicked, this, &TfrmKamera::stopCapture);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &TfrmKamera::savePicture);
    connect(help, &QPushButton::clicked, this,
            [] { showHelpTopic(QStringLiteral("velmodental.chm::/html/stamm_kamera.html")); });

    auto *row = new QHBoxLayout(m_panel);
    row->addWidget(m_size, 1);
    for (QPushButton *b : {m_setup, m_captureButton, m_stop, m_ok, m_cancel, m_save, help})
        row->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_panel);

    // At least 600 × 400 with the panel; the layout keeps the window wide enough for every button.
    m_scroll->setMinimumSize(600, 400 - m_panel->sizeHint().height());
    // Activating the layout now makes minimumSize() account for the scroll area and the panel
    // before the window is sized from it.
    layout->activate();
    // Starts without a picture: the label reads "BxH : 0x0" and Speichern is disabled.
    setPicture(QImage());
    resize(minimumSize());
    // Centres the window on the owner's screen, or on the primary screen when there is no owner.
    if (const QScreen *screen = (parent ? parent->screen() : QApplication::primaryScreen()))
        move(screen->availableGeometry().center() - rect().center());
}

TfrmKamera::~TfrmKamera() = default;

void TfrmKamera::showEvent(QShowEvent *event)
{
    // The size is worked out again on each show, using the screen and the panel's size hint as
    // they are at that moment.
    fitToPicture();
    QDialog::showEvent(event);
}

void TfrmKamera::setPicture(const QImage &picture)
{
    m_picture = picture;
    m_image->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
    // The label keeps the picture's own size, because the scroll area does not resize its widget,
    // so a large picture scrolls.
    m_image->resize(picture.isNull() ? QSize(0, 0) : picture.size());
    m_size->setText(QStringLiteral("BxH : %1x%2").arg(picture.width()).arg(picture.height()));
    // While a capture runs, Speichern stays disabled even when a picture is shown.
    m_save->setEnabled(!picture.isNull() && !m_capture);
    fitToPicture();
}

void TfrmKamera::fitToPicture()
{
    // The window takes the picture's size with the panel below it, within its minimum and the screen.
    QSize wanted(m_picture.width(), m_picture.height() + m_panel->sizeHint().height());
    if (const QScreen *s = screen())
        wanted = wanted.boundedTo(s->availableGeometry().size() * 9 / 10);
    resize(wanted.expandedTo(minimumSizeHint()));
}

bool TfrmKamera::chooseSource()
{
    playSound(Sound::Click);
    setBusy(true);
    // The busy state covers the source search, which can take a while.
    const QList<PictureSource> sources = findPictureSources();
    setBusy(false);
    if (sources.isEmpty()) {
        showError(kNoSource);
        return false;
    }
    TfrmBildquelle choice(sources, rememberedPictureSource(), this);
    // A cancelled choice, or no row chosen, returns false and leaves the remembered source
    // unchanged.
    if (choice.exec() != QDialog::Accepted || !choice.chosen())
        return false;
    rememberPictureSource(choice.chosen());
    return true;
}

void TfrmKamera::capture()
{
    playSound(Sound::Click);
    // A second click while a capture is running is ignored.
    if (m_capture)
        return;
    // With no remembered source the user must pick one first. If they do not, captureEnded is
    // still emitted, so whoever waits for it learns that the attempt is over.
    if (!rememberedPictureSource() && !chooseSource()) {
        emit captureEnded();
        return;
    }
    m_capture = newPictureCapture(*rememberedPictureSource());
    connect(m_capture.get(), &PictureCapture::finished, this, [this](const QImage &p) { captureEndedWith(p, {}); });
    connect(m_capture.get(), &PictureCapture::cancelled, this, [this] { captureEndedWith({}, {}); });
    connect(m_capture.get(), &PictureCapture::failed, this, [this](const QString &reason) {
        // A source that is gone is asked for again next time.
        rememberPictureSource(std::nullopt);
        captureEndedWith({}, reason);
    });
    // m_capture is already set at this point, which is what lets setBusy show the stop button.
    setBusy(true);
    // This text stays until setPicture writes the size again when the capture ends.
    m_size->setText(QStringLiteral("Bild wird eingelesen..."));
    m_capture->start();
}

void TfrmKamera::stopCapture()
{
    // Does nothing when no capture is running.
    if (m_capture)
        m_capture->cancel();
}

void TfrmKamera::captureEndedWith(const QImage &picture, const QString &failure)
{
    // The capture object may still be on its way out of its own signal: it goes once control returns.
    m_capture.release()->deleteLater();
    // m_capture is null again by now, so setBusy hides the stop button and setPicture can enable
    // Speichern for a real picture.
    setBusy(false);
    // A cancelled or failed capture passes an empty image, which clears the picture shown so far.
    setPicture(picture);
    if (!failure.isEmpty())
        showError(failure);
    emit captureEnded();
}

void TfrmKamera::setBusy(bool busy)
{
    // Abbrechen and Hilfe stay usable during a search or a capture.
    for (QPushButton *b : {m_setup, m_captureButton, m_ok, m_save})
        b->setEnabled(!busy);
    // The stop button appears only for a capture, not for a source search.
    m_stop->setVisible(busy && m_capture);
    if (!busy)
        m_save->setEnabled(!m_picture.isNull());
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void TfrmKamera::savePicture()
{
    playSound(Sound::Click);
    if (m_picture.isNull())
        return;
    QFileDialog dialog(this, QStringLiteral("Bild speichern"));
    dialog.setObjectName(QStringLiteral("dlgSavePic"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // bmp is appended to a file name typed without a suffix.
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    dialog.setNameFilters({QStringLiteral("Bitmap (*.bmp)"), QStringLiteral("PNG (*.png)"),
                           QStringLiteral("JPEG (*.jpg *.jpeg)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The qualification is needed because this member function hides the free function of the same
    // name.
    if (!velmo::savePicture(m_picture, dialog.selectedFiles().first()))
        showError(QStringLiteral("Das Bild konnte nicht gespeichert werden."));
}

void TfrmKamera::done(int result)
{
    // A running capture ends first; its picture no longer counts.
    if (m_capture) {
        PictureCapture *running = m_capture.get();
        // Disconnecting first means none of the capture's signals reach captureEndedWith on a
        // dialog that is closing.
        running->disconnect(this);
        running->cancel();
        m_capture.reset();  // waits for a scan's thread
        // Hides the stop button and restores the override cursor that was set when the capture
        // started.
        setBusy(false);
    }
    QDialog::done(result);
}

std::optional<QImage> takePicture(QWidget *owner)
{
    TfrmKamera window(owner);
    // An OK without a picture counts the same as Abbrechen.
    if (window.exec() != QDialog::Accepted || window.picture().isNull())
        return std::nullopt;
    return window.picture();
}

void openCameraWindow(QWidget *owner)
{
    TfrmKamera window(owner);
    // The result is ignored: in this use, pictures can only be saved from the window itself.
    window.exec();
}

}
