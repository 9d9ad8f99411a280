/*
 * Exercises shared window helpers that need no database: clearing a group's controls, the standard
 * window rectangle per screen size, the number input dialog answered by a scripted click, the
 * progress window around an action, and the built-in sounds. Each slot builds its own widgets and
 * leaves nothing behind, so the slots do not depend on each other's order.
 */
#include "widgets/sounds.h"
#include "widgets/clearcontrols.h"
#include "widgets/progresswindow.h"
#include "widgets/stringinput.h"
#include "widgets/windowutils.h"
#include "support/dialoganswer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QProgressBar>
#include <QPushButton>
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
    void clearControlsEmptiesAllButTheExcluded();
};

void TestCommonWindows::clearControlsEmptiesAllButTheExcluded()
{
    // The group owns every control through its layout, so all of them are freed with it when the
    // test ends.
    QGroupBox group;
    auto *layout = new QVBoxLayout(&group);
    auto add = [&](QWidget *w, const char *name) {
        w->setObjectName(name);
        layout->addWidget(w);
        return w;
    };
    auto *name = static_cast<QLineEdit *>(add(new QLineEdit("Meier"), "edtName"));
    auto *kept = static_cast<QLineEdit *>(add(new QLineEdit("bleibt"), "edtNr"));
    auto *memo = static_cast<QPlainTextEdit *>(add(new QPlainTextEdit("Text"), "memHinweis"));
    auto *fixed = static_cast<QComboBox *>(add(new QComboBox, "cbArt"));
    fixed->addItems({"a", "b"});
    fixed->setCurrentIndex(1);
    auto *editable = static_cast<QComboBox *>(add(new QComboBox, "cbOrt"));
    editable->setEditable(true);
    editable->setEditText("Berlin");
    auto *check = static_cast<QCheckBox *>(add(new QCheckBox, "cbPrivat"));
    check->setChecked(true);
    auto *spin = static_cast<QSpinBox *>(add(new QSpinBox, "seMenge"));
    spin->setValue(5);
    auto *inner = static_cast<QGroupBox *>(add(new QGroupBox, "gbInner"));
    // This inner line edit has the excluded name "edtNr" but sits in a nested group; the last
    // check expects clearControls to empty it anyway.
    auto *innerEdit = new QLineEdit("innen", inner);
    innerEdit->setObjectName("edtNr");

    clearControls(&group, "edtNr");

    QVERIFY(name->text().isEmpty());
    QCOMPARE(kept->text(), QStringLiteral("bleibt"));
    QVERIFY(memo->toPlainText().isEmpty());
    // A combo box that is not editable is expected to end with no selection (index -1), not with
    // its first item.
    QCOMPARE(fixed->currentIndex(), -1);
    QVERIFY(editable->currentText().isEmpty());
    QVERIFY(!check->isChecked());
    QCOMPARE(spin->value(), 0);
    QVERIFY(innerEdit->text().isEmpty()); // nested groups exclude nothing
}

void TestCommonWindows::standardSize_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QRect>("window");
    // The expected rectangles are centered: on 1280x1024 the 1024x700 window starts at x =
    // (1280-1024)/2 = 128 and y = (1024-700)/2 = 162. On 640x480 it fills the whole screen.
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
    // The answer is registered before inputNumber is called. When the dialog appears it types 42
    // and clicks OK, and the test then checks that it ran exactly once.
    auto answer = test::AnswerWhenShown::of<TfrmStringInput>([](TfrmStringInput *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>("edtInput");
        edit->setText("42");
        dialog->findChild<QPushButton *>("btnOk")->click();
    });
    const NumberInputResult result = inputNumber(nullptr, "Anzahl", "Wie viele?", 1);
    QCOMPARE(answer->shown(), 1);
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
        // The action runs while the progress window is the active modal widget, so its bar can be
        // read from inside the action. Once runWithProgress returns, no modal widget may remain.
        auto *bar = QApplication::activeModalWidget()->findChild<QProgressBar *>("pbProgress");
        maximumSeen = bar->maximum();
        QCOMPARE(bar->value(), 3);
    });
    QCOMPARE(maximumSeen, 3);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestCommonWindows::soundsAreValidWaveFiles()
{
    for (Sound s : {Sound::Animation, Sound::Cash, Sound::Click, Sound::Drop, Sound::Remind, Sound::Siren}) {
        const QByteArray wav = soundWav(s);
        // Each sound must start with a RIFF header, have "WAVEfmt " at bytes 8 to 15, and hold
        // more than the 44 bytes of the canonical header.
        QVERIFY(wav.startsWith("RIFF"));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        QVERIFY(wav.size() > 44);
        playSound(s); // silent without an audio device, never an error
    }
}

QTEST_MAIN(TestCommonWindows)
#include "tst_commonwindows.moc"
