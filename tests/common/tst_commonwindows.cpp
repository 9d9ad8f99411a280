/*
 * Tests the shared window helpers with Qt Test: a table of screen rectangles against what
 * standardWindowGeometry returns, the number-input dialog, runWithProgress with a three-step
 * action, and the built-in sounds as WAVE data. The dialog and progress cases work only while a
 * modal window is open. They reach its widgets through QApplication::activeModalWidget and
 * findChild by object name.
 */
#include "common/sounds.h"
#include "common/ui/progresswindow.h"
#include "common/ui/stringinput.h"
#include "common/ui/windowutils.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace velmo;

class TestCommonWindows : public QObject
{
    Q_OBJECT

private slots:
    void standardSize_data();
    void standardSize();
    void numberInputReturnsTheNumber();
    void progressWindowRunsItsActionAndCloses();
    void soundsAreValidWaveFiles();
};

void TestCommonWindows::standardSize_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("window");
    // Worked rows: on 1280x1024 the expected 1024x700 window is centred at (1280-1024)/2 = 128 and
    // (1024-700)/2 = 162. On 1024x768 it spans the width at y = (768-700)/2 = 34. On 640x480 it
    // fills the whole screen.
    QTest::newRow("1280x1024") << QRect(0, 0, 1280, 1024) << QRect(128, 162, 1024, 700);
    QTest::newRow("1024x768") << QRect(0, 0, 1024, 768) << QRect(0, 34, 1024, 700);
    QTest::newRow("800x600") << QRect(0, 0, 800, 600) << QRect(0, 25, 800, 550);
    QTest::newRow("640x480") << QRect(0, 0, 640, 480) << QRect(0, 0, 640, 480);
}

void TestCommonWindows::standardSize()
{
    QFETCH(QRect, screen);
    QFETCH(QRect, window);
    QCOMPARE(standardWindowGeometry(screen), window);
}

void TestCommonWindows::numberInputReturnsTheNumber()
{
    // The zero-delay timer fires only after inputNumber has opened its modal dialog and entered
    // that dialog's event loop, so the lambda finds the dialog as the active modal widget.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TfrmStringInput *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto *edit = dialog->findChild<QLineEdit *>("edtInput");
        edit->setText("42");
        dialog->findChild<QPushButton *>("btnOk")->click();
    });
    const NumberInputResult result = inputNumber(nullptr, "Anzahl", "Wie viele?", 1);
    QVERIFY(result.accepted);
    QCOMPARE(result.number, 42);
}

void TestCommonWindows::progressWindowRunsItsActionAndCloses()
{
    int maximumSeen = 0;
    runWithProgress(nullptr, "Alte Sicherungsdateien werden gelöscht...", [&](Progress &progress) {
        progress.setMaximum(3);
        for (int i = 0; i < 3; ++i)
            progress.step();
        // This is read inside the action, while the progress window is still the active modal
        // widget.
        auto *bar = QApplication::activeModalWidget()->findChild<QProgressBar *>("pbProgress");
        maximumSeen = bar->maximum();
        QCOMPARE(bar->value(), 3);
    });
    QCOMPARE(maximumSeen, 3);
    // Once runWithProgress has returned, its window is closed and no modal widget remains.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestCommonWindows::soundsAreValidWaveFiles()
{
    for (Sound s : {Sound::Animation, Sound::Cash, Sound::Click, Sound::Drop, Sound::Remind, Sound::Siren}) {
        const QByteArray wav = soundWav(s);
        QVERIFY(wav.startsWith("RIFF"));
        // Bytes 8 to 15 of a RIFF file hold the form type and the first chunk id. A size above 44
        // means there is data after the canonical header.
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        QVERIFY(wav.size() > 44);
        playSound(s); // silent without an audio device, never an error
    }
}

QTEST_MAIN(TestCommonWindows)
#include "tst_commonwindows.moc"
