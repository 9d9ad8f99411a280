/*
 * Drives the camera window with Qt Test against the SANE test backend, which is configured by
 * writing dll.conf and test.conf into a fresh folder that SANE_CONFIG_DIR points at. Each test
 * starts with no remembered picture source and a fresh scripted prompter, which collects the
 * messages the window shows so that their texts can be compared. Modal dialogs (the choice of
 * source, the save dialog, and the window itself when it runs through takePicture) are answered by
 * AnswerWhenShown objects, which act on a dialog of a given object name and count how often it
 * appeared. A capture ends with the captureEnded signal, so captureIn clicks the button and then
 * waits for that signal.
 */
#include "common/messages.h"
#include "documents/picturesources.h"
#include "documents/ui/camerawindow.h"
#include "support/dialoganswer.h"
#include "support/testsupport.h"

#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace velmo;

namespace {

// The message expected when no picture source exists; withoutAnySourceTheUserIsTold expects it
// twice, once from "Einstellungen" and once from the capture.
const QString kNoSource = QStringLiteral("Keine Bildquelle gefunden.");

// Answers the choice of the picture source with the first one offered, or cancels it.
test::AnswerWhenShown chooseFirstSource(bool choose = true)
{
    // choose is captured by value because the answer outlives this call. It acts on the dialog
    // named frmBildquelle whenever one is shown, and picking row 0 takes whichever source is
    // listed first.
    return test::AnswerWhenShown(QStringLiteral("frmBildquelle"), [choose](QDialog *dialog) {
        if (!choose) {
            dialog->reject();
            return;
        }
        dialog->findChild<QListWidget *>(QStringLiteral("lbBildquellen"))->setCurrentRow(0);
        dialog->accept();
    });
}

// The label reads "BxH : <width>x<height>", for example "BxH : 100x78" after a capture with the
// default settings.
QString sizeLabel(QWidget *window) { return window->findChild<QLabel *>(QStringLiteral("lblPictureSize"))->text(); }

QPushButton *button(QWidget *window, const char *name) { return window->findChild<QPushButton *>(QLatin1String(name)); }

}

class TestCameraWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void theWindowStartsWithoutAPicture();
    void theFirstCaptureAsksForTheSourceLaterOnesDoNot();
    void aCancelledChoiceTakesNoPicture();
    void withoutAnySourceTheUserIsTold();
    void aRunningScanCanBeStopped();
    void aFailingSourceIsToldAndAskedForAgain();
    void thePictureGoesToTheCallerOnOkOnly_data();
    void thePictureGoesToTheCallerOnOkOnly();
    void thePictureIsSavedAsBitmapByDefault();

private:
    // With the default backends only the test backend is listed in dll.conf. An empty string
    // leaves dll.conf holding just a newline, so no scanner backend is loaded;
    // withoutAnySourceTheUserIsTold relies on this.
    void configureTestScanner(const QString &settings, const QString &backends = QStringLiteral("test"));
    // Clicks "&Bild einfangen" and waits until the capture ended.
    bool captureIn(TfrmKamera &window);
    // Dereferences the ScopedScriptedPrompter made in init, so it may only be called between init
    // and cleanup.
    ScriptedPrompter &prompts() { return **m_prompter; }

    // Created once per run; configureTestScanner rewrites its files before each test and again
    // within a test when the settings change.
    QString m_saneFolder;
    // Replaced in init and dropped in cleanup, so messages from one test never count in another.
    std::unique_ptr<ScopedScriptedPrompter> m_prompter;
};

void TestCameraWindow::initTestCase()
{
    m_saneFolder = test::freshWorkFolder(QStringLiteral("documents-camerawindow-sane"));
    // Set before any window is made, so SANE reads its configuration from the work folder and not
    // from the machine's own setup.
    qputenv("SANE_CONFIG_DIR", m_saneFolder.toLocal8Bit());
}

void TestCameraWindow::init()
{
    // With no source remembered, the first capture of each test asks for one, just as it would in
    // a newly started program.
    rememberPictureSource(std::nullopt);  // as at the start of the program
    // Colour is the baseline; a test that needs other settings calls configureTestScanner again
    // and so replaces this file.
    configureTestScanner(QStringLiteral("mode Color\n"));
    m_prompter = std::make_unique<ScopedScriptedPrompter>();
}

void TestCameraWindow::cleanup() { m_prompter.reset(); }

void TestCameraWindow::configureTestScanner(const QString &settings, const QString &backends)
{
    QFile dll(m_saneFolder + QStringLiteral("/dll.conf"));
    // Truncate drops the previous test's settings. A failing QVERIFY returns only from this
    // helper, so the failure is recorded but the calling test goes on.
    QVERIFY(dll.open(QIODevice::WriteOnly | QIODevice::Truncate));
    dll.write(backends.toLatin1() + '\n');
    QFile test(m_saneFolder + QStringLiteral("/test.conf"));
    QVERIFY(test.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 20 dpi over 127 × 100 mm: 100 × 78 pixels.
    test.write("number_of_devices 1\nresolution 20\nbr_x 127\nbr_y 100\n" + settings.toLatin1());
}

bool TestCameraWindow::captureIn(TfrmKamera &window)
{
    // The spy is made before the click because a capture can end inside click() itself, for
    // example when the choice is cancelled or no source exists. Checking isEmpty catches that
    // case; otherwise the test waits up to 30 s, and a timeout returns false.
    QSignalSpy ended(&window, &TfrmKamera::captureEnded);
    button(&window, "btnCapture")->click();
    return !ended.isEmpty() || ended.wait(30000);
}

void TestCameraWindow::theWindowStartsWithoutAPicture()
{
    TfrmKamera window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Kamera"));
    QVERIFY(window.minimumWidth() >= 600 && window.minimumHeight() >= 400);
    // A new window has no picture yet, so the label shows 0x0 and Save stays disabled until a
    // capture succeeds.
    QCOMPARE(sizeLabel(&window), QStringLiteral("BxH : 0x0"));
    QVERIFY(window.picture().isNull());
    QVERIFY(button(&window, "btnOk")->isDefault());
    QVERIFY(!button(&window, "btnSave")->isEnabled());
}

void TestCameraWindow::theFirstCaptureAsksForTheSourceLaterOnesDoNot()
{
    auto choose = chooseFirstSource();
    {
        TfrmKamera window;
        QVERIFY(captureIn(window));
        // The chooser appeared exactly once; its answer stays alive for the rest of the test, so
        // the later checks of shown() prove it was not shown again.
        QCOMPARE(choose.shown(), 1);
        QCOMPARE(window.picture().size(), QSize(100, 78));
        QCOMPARE(sizeLabel(&window), QStringLiteral("BxH : 100x78"));
        QVERIFY(button(&window, "btnSave")->isEnabled());
        // The chosen source is kept beyond the window's lifetime under its id test:0.
        QCOMPARE(rememberedPictureSource()->id, QStringLiteral("test:0"));
    }
    // A new window of the same run takes the remembered source without asking.
    configureTestScanner(QStringLiteral("mode Gray\nppl-loss 7\n"));
    TfrmKamera window;
    QVERIFY(captureIn(window));
    QCOMPARE(choose.shown(), 1);
    // The new settings prove that a real second scan took place: the width falls by the ppl-loss
    // of 7, from 100 to 93, while the height stays 78.
    QCOMPARE(sizeLabel(&window), QStringLiteral("BxH : 93x78"));
    QVERIFY(prompts().texts().isEmpty());

    // "&Einstellungen" asks again, offering the source chosen before.
    QString offered;
    // The current item of the list is the entry the window preselected, which is read before
    // cancelling.
    test::AnswerWhenShown setup(QStringLiteral("frmBildquelle"), [&](QDialog *dialog) {
        offered = dialog->findChild<QListWidget *>(QStringLiteral("lbBildquellen"))->currentItem()->text();
        dialog->reject();
    });
    button(&window, "btnSetup")->click();
    QVERIFY2(offered.startsWith(QStringLiteral("Scanner: ")) && offered.endsWith(QStringLiteral("(test:0)")),
             qPrintable(offered));
    // Cancelling the chooser from Einstellungen leaves the remembered source as it was.
    QCOMPARE(rememberedPictureSource()->id, QStringLiteral("test:0"));  // cancelled: unchanged
}

void TestCameraWindow::aCancelledChoiceTakesNoPicture()
{
    auto cancel = chooseFirstSource(false);
    TfrmKamera window;
    // captureIn still returns true because the capture ends, without a picture, as soon as the
    // chooser is cancelled.
    QVERIFY(captureIn(window));
    QCOMPARE(cancel.shown(), 1);
    QVERIFY(window.picture().isNull());
    QCOMPARE(sizeLabel(&window), QStringLiteral("BxH : 0x0"));
    QVERIFY(!rememberedPictureSource());
    QVERIFY(prompts().texts().isEmpty());
}

void TestCameraWindow::withoutAnySourceTheUserIsTold()
{
    // A real camera would be offered and the chooser shown, so this case cannot be set up here.
    if (!findCameras().isEmpty())
        QSKIP("This machine has a camera.");
    // No backends and no settings: no scanner is found either.
    configureTestScanner({}, QString());
    auto choose = chooseFirstSource();
    TfrmKamera window;
    button(&window, "btnSetup")->click();
    QVERIFY(captureIn(window));
    QCOMPARE(choose.shown(), 0);
    // Neither button shows the chooser; each one reports kNoSource on its own, which gives two
    // identical messages.
    QCOMPARE(prompts().texts(), (QStringList{kNoSource, kNoSource}));
    QVERIFY(window.picture().isNull());
}

void TestCameraWindow::aRunningScanCanBeStopped()
{
    // A slow scanner: a few bytes at a time, each after a pause.
    configureTestScanner(QStringLiteral("mode Color\nread-limit true\nread-limit-size 16\nread-delay true\n"
                                        "read-delay-duration 200000\n"));
    auto choose = chooseFirstSource();
    TfrmKamera window;
    // The window is shown because isVisible() is false for every child of a hidden window, so the
    // stop button's visibility could not be checked otherwise.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy ended(&window, &TfrmKamera::captureEnded);
    button(&window, "btnCapture")->click();
    // The scan is still running when click() returns, so the window reports it is capturing, shows
    // Stop and disables OK until it ends.
    QVERIFY(window.isCapturing());
    QVERIFY(button(&window, "btnStopCapture")->isVisible());
    QVERIFY(!button(&window, "btnOk")->isEnabled());
    button(&window, "btnStopCapture")->click();
    // Stopping ends the capture through the same signal, with no picture and no message, and the
    // buttons return to their idle state.
    QVERIFY(!ended.isEmpty() || ended.wait(30000));
    QVERIFY(!window.isCapturing());
    QVERIFY(window.picture().isNull());
    QVERIFY(!button(&window, "btnStopCapture")->isVisible());
    QVERIFY(button(&window, "btnOk")->isEnabled());
    QVERIFY(prompts().texts().isEmpty());
}

void TestCameraWindow::aFailingSourceIsToldAndAskedForAgain()
{
    // The configuration declares a single device, which is listed as test:0, so the remembered
    // test:7 cannot be opened.
    rememberPictureSource(PictureSource{PictureSource::Scanner, QStringLiteral("test:7"), QStringLiteral("weg")});
    TfrmKamera window;
    QVERIFY(captureIn(window));
    QCOMPARE(prompts().texts().size(), 1);
    QVERIFY2(prompts().texts().first().contains(QStringLiteral("test:7")), qPrintable(prompts().texts().first()));
    QVERIFY(window.picture().isNull());
    // The failed source is forgotten, so the next capture asks for a source again.
    QVERIFY(!rememberedPictureSource());
}

void TestCameraWindow::thePictureGoesToTheCallerOnOkOnly_data()
{
    QTest::addColumn<bool>("capture");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QSize>("size");  // invalid: no picture for the caller
    QTest::newRow("a picture, OK") << true << true << QSize(100, 78);
    QTest::newRow("a picture, Abbrechen") << true << false << QSize();
    QTest::newRow("no picture, OK") << false << true << QSize();
}

void TestCameraWindow::thePictureGoesToTheCallerOnOkOnly()
{
    QFETCH(bool, capture);
    QFETCH(bool, ok);
    QFETCH(QSize, size);
    auto choose = chooseFirstSource();
    // takePicture runs the window modally; this answer captures inside the window's own modal loop
    // and then closes it with OK or Abbrechen.
    test::AnswerWhenShown answer(QStringLiteral("frmKamera"), [&](QDialog *dialog) {
        auto *window = static_cast<TfrmKamera *>(dialog);
        if (capture)
            QVERIFY(captureIn(*window));
        button(window, ok ? "btnOk" : "btnCancel")->click();
    });
    const std::optional<QImage> picture = takePicture(nullptr);
    QCOMPARE(answer.shown(), 1);
    // Only OK after a successful capture gives the caller a picture (100x78); Abbrechen, or OK
    // without a picture, give nullopt.
    QCOMPARE(picture.has_value(), size.isValid());
    if (picture)
        QCOMPARE(picture->size(), size);
}

void TestCameraWindow::thePictureIsSavedAsBitmapByDefault()
{
    // A fresh folder, so a file left from an earlier run cannot satisfy the read below.
    const QString folder = test::freshWorkFolder(QStringLiteral("documents-camerawindow-save"));
    auto choose = chooseFirstSource();
    TfrmKamera window;
    QVERIFY(captureIn(window));
    test::AnswerWhenShown save(QStringLiteral("dlgSavePic"), [&](QDialog *dialog) {
        auto *files = static_cast<QFileDialog *>(dialog);
        // The name is given without an extension; the dialog is accepted as it stands, with the
        // filter it opened with.
        files->selectFile(folder + QStringLiteral("/abdruck"));
        dialog->accept();
    });
    button(&window, "btnSave")->click();
    QCOMPARE(save.shown(), 1);
    // The file on disk is abdruck.bmp, and the reader confirms BMP content of the captured 100x78
    // size, so the default filter added ".bmp" and wrote that format.
    QImageReader reader(folder + QStringLiteral("/abdruck.bmp"));
    QCOMPARE(reader.format(), QByteArray("bmp"));
    QCOMPARE(reader.read().size(), QSize(100, 78));
}

// QTEST_MAIN creates the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestCameraWindow)
#include "tst_camerawindow.moc"
