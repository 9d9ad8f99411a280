/*
 * Drives the options window TfrmOptionen over an OptionsFixture database. Each case stores a
 * user's options text with storeUser and builds the window on it with the two printers in
 * kPrinters. It then works the controls by object name and reads back what OK or Cancel left in
 * the stored text and in run(). shownValue turns any bound control into the value OptionsForm
 * keeps for it, so the window can be checked binding by binding against optionBindings() and
 * against a freshly opened OptionsForm. A ScopedScriptedPrompter records the messages the window
 * shows and answers its questions in order.
 */
#include "common/colours.h"
#include "common/defaults.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "shell/colourpalette.h"
#include "common/gridsettings.h"
#include "shell/optionsdateformat.h"
#include "shell/optionsform.h"
#include "shell/ui/colourselector.h"
#include "shell/ui/optionsradiogroup.h"
#include "shell/ui/optionswindow.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"
#include "support/subsystemfixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace velmo;

namespace {

// Two printer names are passed to every window. Index 1 is "Tinte", which is why choosing index 1
// as the standard printer asks about "Tinte".
const QStringList kPrinters = {QStringLiteral("Laser"), QStringLiteral("Tinte")};

// The value a control shows, in the form OptionsForm holds it.
QVariant shownValue(QWidget *control, OptionControl kind)
{
    // Each OptionControl kind maps to one widget class and one getter. Combo boxes and radio
    // groups give their index rather than their text, and the colour selector gives its
    // windowsColour number, the same forms the stored options use.
    switch (kind) {
    case OptionControl::CheckBox: return qobject_cast<QCheckBox *>(control)->isChecked();
    case OptionControl::ComboBox: return qobject_cast<QComboBox *>(control)->currentIndex();
    case OptionControl::SpinEdit: return qobject_cast<QSpinBox *>(control)->value();
    case OptionControl::Edit: return qobject_cast<QLineEdit *>(control)->text();
    case OptionControl::TrackBar: return qobject_cast<QSlider *>(control)->value();
    case OptionControl::RadioGroup: return qobject_cast<RadioGroup *>(control)->itemIndex();
    case OptionControl::ColourSelector: return qobject_cast<ColourSelector *>(control)->windowsColour();
    }
    // This is reached only for a kind outside the switch. The invalid QVariant it returns fails
    // the isValid check in everyBoundControlSitsOnItsPage.
    return QVariant();
}

}

// The fixture supplies m_data, storeUser, storedText, defaultOptionsText and the per-case start
// used by init.
class TestOptionsWindow : public QObject, private test::OptionsFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void everyBoundControlSitsOnItsPage();
    void okStoresTheChangedControl();
    void cancelStoresNothing();
    void nullOptionsShowSwitchesOffAndDefaults();
    void serviceAccountChangesOnlyTheRun();
    void fourDigitYear_data();
    void fourDigitYear();
    void standardPrinterForAllReports_data();
    void standardPrinterForAllReports();
    void printerNumberBeyondTheListIsKept();
    void panelPageEditsTheSelectedPanel();
    void pageKeys_data();
    void pageKeys();
};

// installOptions runs once for the whole class and names the database folder; startOptionsCase
// runs before each case.
void TestOptionsWindow::initTestCase() { installOptions(QStringLiteral("options-window")); }
void TestOptionsWindow::init() { startOptionsCase(); }

void TestOptionsWindow::everyBoundControlSitsOnItsPage()
{
    storeUser(defaultOptionsText());
    TfrmOptionen window(*m_data, nullptr, kPrinters);
    auto *pages = window.findChild<QTabWidget *>("pcOptionen");
    QStringList captions;
    for (int i = 0; i < pages->count(); ++i)
        captions << pages->tabText(i);
    // Six tabs are expected in this order. "&&" is how a literal ampersand is written in a tab
    // text, because a single & marks the shortcut letter.
    QCOMPARE(captions, QStringList({"Allgemein", "Auftragswesen", "Drucken", "Posistions-Farben",
                                    "Kontakte && Termine", "Panel-Konfiguration"}));
    // Each binding name must match exactly one widget, that widget must lie inside the tab
    // numbered binding.page, and reading it through shownValue must give a valid value.
    for (const OptionBinding &binding : optionBindings()) {
        const QList<QWidget *> controls = window.findChildren<QWidget *>(binding.name);
        QVERIFY2(controls.size() == 1, qPrintable(binding.name));
        QVERIFY2(pages->widget(int(binding.page))->isAncestorOf(controls.first()), qPrintable(binding.name));
        QVERIFY2(shownValue(controls.first(), binding.control).isValid(), qPrintable(binding.name));
    }

    // Pictures of the pages to look at: VELMO_SCREENSHOTS=<folder>.
    const QString folder = qEnvironmentVariable("VELMO_SCREENSHOTS");
    // This runs only when VELMO_SCREENSHOTS is set. Files are named after the tab index plus one,
    // page1.png to page6.png.
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        window.show();
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            QVERIFY(window.grab().save(QStringLiteral("%1/page%2.png").arg(folder).arg(i + 1)));
        }
    }
}

void TestOptionsWindow::okStoresTheChangedControl()
{
    storeUser(defaultOptionsText());
    run().options.setText(QStringLiteral("HideSRRechnungen=1"));  // in memory only: the window ignores it
    TfrmOptionen window(*m_data, nullptr, kPrinters);
    // The check box is off although the in-memory run options say 1.
    QCOMPARE(window.findChild<QCheckBox *>("HideSRRechnungen")->isChecked(), false);
    window.findChild<QSpinBox *>("MwSt")->setValue(19);
    window.findChild<QCheckBox *>("CloseOnSave")->setChecked(false);
    window.findChild<QPushButton *>("btnOk")->click();

    QCOMPARE(window.result(), int(QDialog::Accepted));
    const NameValueList stored(storedText());
    QCOMPARE(stored.value("MwSt"), QStringLiteral("19"));
    QCOMPARE(stored.value("CloseOnSave"), QStringLiteral("0"));
    // After OK the stored value is the 0 the window showed, not the 1 set in memory. run().options
    // then holds exactly the stored text, so MwSt reads back as 19.
    QCOMPARE(stored.value("HideSRRechnungen"), QStringLiteral("0"));
    QCOMPARE(run().options.text(), stored.text());
    QCOMPARE(run().readNumber("MwSt"), 19);
}

void TestOptionsWindow::cancelStoresNothing()
{
    // Stored text and run options both start at MwSt=16, so a change to either one on Cancel would
    // show.
    storeUser(QStringLiteral("MwSt=16"));
    run().options.setText(QStringLiteral("MwSt=16"));
    TfrmOptionen window(*m_data, nullptr, kPrinters);
    window.findChild<QSpinBox *>("MwSt")->setValue(19);
    window.findChild<QPushButton *>("btnCancel")->click();

    QCOMPARE(window.result(), int(QDialog::Rejected));
    QCOMPARE(storedText(), QStringLiteral("MwSt=16"));
    QCOMPARE(run().options.text(), QStringLiteral("MwSt=16"));
}

void TestOptionsWindow::nullOptionsShowSwitchesOffAndDefaults()
{
    // The options column is null, not an empty text. The window must open without any message,
    // showing every check box off, every edit empty, and every other control at its default, or at
    // 1 where defaultOptionsText has none.
    storeUser(QVariant());
    ScopedScriptedPrompter prompter;
    TfrmOptionen window(*m_data, nullptr, kPrinters);
    QVERIFY(prompter->shown().isEmpty());

    const NameValueList defaults(defaultOptionsText());
    for (const OptionBinding &binding : optionBindings()) {
        if (binding.name == kPanelColourSelectorOption)
            continue;  // shows the selected panel part's colour, checked below
        QVariant expected;
        if (binding.control == OptionControl::CheckBox)
            expected = false;
        else if (binding.control == OptionControl::Edit)
            expected = QString();
        else if (binding.control == OptionControl::ColourSelector)
            expected = defaults.contains(binding.name) ? defaults.value(binding.name).toLongLong() : qint64(1);
        else
            expected = defaults.contains(binding.name) ? defaults.value(binding.name).toInt() : 1;
        QCOMPARE(shownValue(window.findChild<QWidget *>(binding.name), binding.control), expected);
    }
    QCOMPARE(window.findChild<ColourSelector *>(kPanelColourSelectorOption)->windowsColour(), qint64(0));
    QVERIFY(window.findChild<QRadioButton *>("rbKonformitaetVorSumme")->isChecked());

    // OK stores exactly what is shown.
    window.findChild<QPushButton *>("btnOk")->click();
    const NameValueList stored(storedText());
    // OK writes every panel colour option as 0, the value the selector showed.
    for (const QString &name : panelColourOptionNames())
        QCOMPARE(stored.value(name), QStringLiteral("0"));
    // Opening OptionsForm afresh from the stored text must give, binding by binding, what the
    // window displayed, so OK neither dropped nor altered a value.
    const OptionsForm reopened = OptionsForm::open(*m_data, run());
    for (const OptionBinding &binding : optionBindings())
        QCOMPARE(shownValue(window.findChild<QWidget *>(binding.name), binding.control), reopened.value(binding.name));
}

void TestOptionsWindow::serviceAccountChangesOnlyTheRun()
{
    storeUser(defaultOptionsText());
    run().userNr = 0;  // the service account has no row
    TfrmOptionen window(*m_data, nullptr, kPrinters);
    // MwSt shows 7 from the default options text even though user 0 has no row.
    QCOMPARE(window.findChild<QSpinBox *>("MwSt")->value(), 7);
    window.findChild<QCheckBox *>("StartMitRechnung")->setChecked(true);
    window.findChild<QPushButton *>("btnOk")->click();

    // OK changes only run(): the stored text stays the default, and no BENUTZER row with NR 0 is
    // created.
    QVERIFY(run().readSwitch("StartMitRechnung"));
    QCOMPARE(storedText(), defaultOptionsText());
    QVERIFY(m_data->db().scalar("SELECT COUNT(*) FROM BENUTZER WHERE NR = 0").toInt() == 0);
}

void TestOptionsWindow::fourDigitYear_data()
{
    // The locale's short date format is dd.MM.yy.
    QTest::addColumn<QString>("stored");
    // Whether opening the window shows dateFormatMessage.
    QTest::addColumn<bool>("message");
    QTest::addColumn<bool>("check");  // what the user does with the box before OK
    // The FourDigitYear value and short date format the stored text must hold after OK.
    QTest::addColumn<QString>("savedSwitch");
    QTest::addColumn<QString>("savedFormat");
    QTest::newRow("four digits while the switch is off: message, box checked, format kept")
        << "FourDigitYear=0\r\nShortDateFormat=dd.MM.yyyy" << true << true << "1" << "dd.MM.yyyy";
    QTest::newRow("unchecked after the message: two digits")
        << "FourDigitYear=0\r\nShortDateFormat=dd.MM.yyyy" << true << false << "0" << "dd.MM.yy";
    QTest::newRow("two digits, box checked: four digits")
        << "FourDigitYear=0\r\nShortDateFormat=dd.MM.yy" << false << true << "1" << "dd.MM.yyyy";
    QTest::newRow("no stored format, switch on") << "fourdigityear=1" << false << true << "1" << "dd.MM.yyyy";
    // An empty stored text with the box left off falls back to the locale's two-digit format.
    QTest::newRow("no stored format, switch off") << "" << false << false << "0" << "dd.MM.yy";
}

void TestOptionsWindow::fourDigitYear()
{
    QFETCH(QString, stored);
    QFETCH(bool, message);
    QFETCH(bool, check);
    QFETCH(QString, savedSwitch);
    QFETCH(QString, savedFormat);
    storeUser(stored);
    ScopedScriptedPrompter prompter;
    TfrmOptionen window(*m_data, nullptr, kPrinters);
    auto *box = window.findChild<QCheckBox *>("FourDigitYear");
    // Only a stored four-digit format with the switch off brings up the message, and in that case
    // the window checks the box itself.
    if (message) {
        QCOMPARE(prompter->texts(), QStringList(OptionsForm::dateFormatMessage()));
        QCOMPARE(prompter->shown().first().kind, MessageKind::Information);
        QVERIFY(box->isChecked());
    } else {
        QVERIFY(prompter->shown().isEmpty());
    }
    box->setChecked(check);
    window.findChild<QPushButton *>("btnOk")->click();

    const NameValueList saved(storedText());
    QCOMPARE(saved.value("FourDigitYear"), savedSwitch);
    QCOMPARE(saved.value(kShortDateFormatOption), savedFormat);
    // programShortDateFormat over run().options must agree with the stored format, so OK also
    // updates the running program's value.
    QCOMPARE(programShortDateFormat(run().options), savedFormat);
}

void TestOptionsWindow::standardPrinterForAllReports_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<int>("reportPrinter");
    // Answering Yes copies standard printer index 1 into every report's printer option. Answering
    // No leaves those options stored as 0.
    QTest::newRow("yes") << Answer::Yes << 1;
    QTest::newRow("no") << Answer::No << 0;
}

void TestOptionsWindow::standardPrinterForAllReports()
{
    QFETCH(Answer, answer);
    QFETCH(int, reportPrinter);
    storeUser(defaultOptionsText());
    ScopedScriptedPrompter prompter;
    TfrmOptionen window(*m_data, nullptr, kPrinters);
    QVERIFY(prompter->shown().isEmpty());
    // The answer is queued before the index changes, because the question is asked while
    // setCurrentIndex runs, before OK is clicked.
    prompter->answerNext(answer);
    window.findChild<QComboBox *>("DruckerStandard")->setCurrentIndex(1);

    // The question names the printer at the new index, "Tinte" from kPrinters, and offers only Yes
    // and No.
    QCOMPARE(prompter->texts(), QStringList("Soll Tinte für alle Berichte übernommen werden?"));
    QCOMPARE(prompter->shown().first().buttons, MessageButtons(BtnYes | BtnNo));
    window.findChild<QPushButton *>("btnOk")->click();
    const NameValueList stored(storedText());
    QCOMPARE(stored.value("DruckerStandard"), QStringLiteral("1"));
    for (const ReportPrinterOption &report : reportPrinterOptions())
        QCOMPARE(stored.value(report.printerOption), QString::number(reportPrinter));
}

void TestOptionsWindow::printerNumberBeyondTheListIsKept()
{
    storeUser(QStringLiteral("DruckerRechnungen=3\r\nDruckerAngebote=1"));
    TfrmOptionen window(*m_data, nullptr, kPrinters);
    // Index 3 lies past the two listed printers, so the combo box shows no selection.
    QCOMPARE(window.findChild<QComboBox *>("DruckerRechnungen")->currentIndex(), -1);
    window.findChild<QPushButton *>("btnOk")->click();
    const NameValueList stored(storedText());
    // OK writes back the stored 3, not the -1 shown, and the in-range 1 is kept as well.
    QCOMPARE(stored.value("DruckerRechnungen"), QStringLiteral("3"));
    QCOMPARE(stored.value("DruckerAngebote"), QStringLiteral("1"));
}

void TestOptionsWindow::panelPageEditsTheSelectedPanel()
{
    // Without a stored panel the second one ("Stammdaten") is shown, with its first part's colour.
    storeUser(QStringLiteral("PanelStammdatenHintergrund.Farbverlauf1=255\r\nPanelColorSelector=65280"));
    TfrmOptionen window(*m_data, nullptr, kPrinters);
    auto *panels = window.findChild<RadioGroup *>(kPanelSelectionOption);
    auto *parts = window.findChild<QListWidget *>("lbPanelParts");
    auto *colour = window.findChild<ColourSelector *>(kPanelColourSelectorOption);
    QCOMPARE(panels->itemIndex(), 1);
    // The selector shows the first part's stored 255, not PanelColorSelector's 65280.
    QCOMPARE(colour->windowsColour(), qint64(255));
    // 255 appears as red, so in this colour number red sits in the lowest byte.
    QCOMPARE(parts->item(0)->background().color(), QColor(Qt::red));
    QCOMPARE(parts->item(0)->foreground().color(), QColor(Qt::cyan));

    // The third panel and its fifth part are selected before a colour is picked, so the colour
    // goes to that part.
    panels->setItemIndex(2);
    parts->setCurrentRow(4);
    colour->menu()->popup(QPoint(0, 0));
    // Palette buttons can be found by colour name once the menu has popped up.
    auto *amethyst = colour->menu()->findChild<QToolButton *>("Amethyst");
    QCOMPARE(amethyst->toolTip(), QStringLiteral("Amethyst"));
    const QString folder = qEnvironmentVariable("VELMO_SCREENSHOTS");
    if (!folder.isEmpty())
        QVERIFY(colour->menu()->grab().save(folder + QStringLiteral("/palette.png")));
    amethyst->click();
    // A click on a palette button closes the menu.
    QVERIFY(!colour->menu()->isVisible());
    // The list row takes the amethyst colour 0x99, 0x66, 0xCC at once.
    QCOMPARE(parts->item(4)->background().color(), QColor(0x99, 0x66, 0xCC));
    panels->setItemIndex(0);
    // Back on the first panel, the selector shows that panel's part colour, which is 0 here.
    QCOMPARE(colour->windowsColour(), qint64(0));

    window.findChild<QPushButton *>("btnOk")->click();
    const NameValueList stored(storedText());
    // 13395609 is 0xCC6699: the same amethyst with red in the low byte, just as 255 stood for red
    // above. It is stored under the option for the part picked on the third panel.
    QCOMPARE(stored.value("PanelSystemButton.aktiviert"), QStringLiteral("13395609"));
    QCOMPARE(stored.value("PanelStammdatenHintergrund.Farbverlauf1"), QStringLiteral("255"));
    // The panel selected last is stored as well.
    QCOMPARE(stored.value(kPanelSelectionOption), QStringLiteral("0"));
}

void TestOptionsWindow::pageKeys_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<int>("page");
    // Plain page keys step one tab and stop at either end. With Ctrl they jump to the first or
    // last of the six tabs.
    QTest::newRow("Page Down") << 0 << QKeyCombination(Qt::Key_PageDown) << 1;
    QTest::newRow("Page Up") << 3 << QKeyCombination(Qt::Key_PageUp) << 2;
    QTest::newRow("Page Up on the first page") << 0 << QKeyCombination(Qt::Key_PageUp) << 0;
    QTest::newRow("Page Down on the last page") << 5 << QKeyCombination(Qt::Key_PageDown) << 5;
    QTest::newRow("Ctrl+Page Down") << 1 << QKeyCombination(Qt::ControlModifier, Qt::Key_PageDown) << 5;
    QTest::newRow("Ctrl+Page Up") << 4 << QKeyCombination(Qt::ControlModifier, Qt::Key_PageUp) << 0;
}

void TestOptionsWindow::pageKeys()
{
    QFETCH(int, start);
    QFETCH(QKeyCombination, key);
    QFETCH(int, page);
    storeUser(defaultOptionsText());
    TfrmOptionen window(*m_data, nullptr, kPrinters);
    window.show();
    window.activateWindow();
    // The window must be active before setFocus and the key click reach the intended widget.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *pages = window.findChild<QTabWidget *>("pcOptionen");
    pages->setCurrentIndex(start);
    // Even a spin box, which steps by Page Up and Down itself, leaves these keys to the window.
    auto *spin = pages->currentWidget()->findChild<QSpinBox *>();
    // On a page without a spin box, the tab widget itself takes focus.
    QWidget *focus = spin ? static_cast<QWidget *>(spin) : pages;
    focus->setFocus();
    // The spin value is noted so the final check shows the key did not also step the spin box.
    const int spinValue = spin ? spin->value() : 0;
    QTest::keyClick(focus, key.key(), key.keyboardModifiers());
    QCOMPARE(pages->currentIndex(), page);
    if (spin)
        QCOMPARE(spin->value(), spinValue);
}

QTEST_MAIN(TestOptionsWindow)
#include "tst_options.moc"
