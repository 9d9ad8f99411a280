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

const int kUserNr = 7;
const QStringList kPrinters = {QStringLiteral("Laser"), QStringLiteral("Tinte")};

QStringList lineNames(const QString &text)
{
    return NameValueList(text).names();
}

// The value a control shows, in the form OptionsForm holds it.
QVariant shownValue(QWidget *control, OptionControl kind)
{
    switch (kind) {
    case OptionControl::CheckBox: return qobject_cast<QCheckBox *>(control)->isChecked();
    case OptionControl::ComboBox: return qobject_cast<QComboBox *>(control)->currentIndex();
    case OptionControl::SpinEdit: return qobject_cast<QSpinBox *>(control)->value();
    case OptionControl::Edit: return qobject_cast<QLineEdit *>(control)->text();
    case OptionControl::TrackBar: return qobject_cast<QSlider *>(control)->value();
    case OptionControl::RadioGroup: return qobject_cast<RadioGroup *>(control)->itemIndex();
    case OptionControl::ColourSelector: return qobject_cast<ColourSelector *>(control)->windowsColour();
    }
    return QVariant();
}

}

class TestOptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // Logic
    void storedValuesFallBack_data();
    void storedValuesFallBack();
    void savedTextStartsWithPanelColoursThenKonformitaetPosition();
    void konformitaetPosition_data();
    void konformitaetPosition();
    void dateFormatRule_data();
    void dateFormatRule();
    void colourConversion_data();
    void colourConversion();
    void paletteHoldsTheNamedColours();
    void gridSettingsKeepColumnWidths();

    // Stored in the database
    void editedTextsRoundTrip_data();
    void editedTextsRoundTrip();
    void optionsWithoutControlSurviveASave();

    // The window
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

private:
    void storeUser(const QVariant &options);
    QString storedText();

    test::TestInstallation m_installation;
    std::unique_ptr<TdmAllData> m_data;
};

void TestOptions::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    m_installation = test::freshInstallation(QStringLiteral("options"));
    m_data = m_installation.connect();
}

void TestOptions::init()
{
    run().reset(QDate(2011, 3, 7));
    run().userNr = kUserNr;
    m_data->db().execute(QStringLiteral("DELETE FROM BENUTZER"));
    m_data->CommitChanges();
}

void TestOptions::storeUser(const QVariant &options)
{
    m_data->db().execute(QStringLiteral("INSERT INTO BENUTZER (NR, KRZ, NAME, OPTIONEN) VALUES (?, ?, ?, ?)"),
                         {kUserNr, QStringLiteral("TE"), QStringLiteral("Tester"), options});
    m_data->CommitChanges();
}

QString TestOptions::storedText()
{
    return OptionsForm::readStoredText(m_data->db(), kUserNr);
}

// ---------------------------------------------------------------------------------------------- logic

void TestOptions::storedValuesFallBack_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("switch in lower case") << "closeonsave=1" << "CloseOnSave" << QVariant(true);
    QTest::newRow("switch only on with 1") << "CloseOnSave=true" << "CloseOnSave" << QVariant(false);
    QTest::newRow("missing switch is off") << "" << "CloseOnSave" << QVariant(false);
    QTest::newRow("number") << "MWST=19" << "MwSt" << QVariant(19);
    QTest::newRow("number not a number: default") << "MwSt=abc" << "MwSt" << QVariant(7);
    QTest::newRow("missing number: default") << "" << "PrintCountRechnungen" << QVariant(4);
    QTest::newRow("no default: 1") << "" << "rgPanelSelection" << QVariant(1);
    QTest::newRow("printer index") << "DruckerRechnungen=1" << "DruckerRechnungen" << QVariant(1);
    QTest::newRow("track bar") << "PlannerRowHeight=30" << "PlannerRowHeight" << QVariant(30);
    QTest::newRow("text as stored") << "kostennachweistitel=Aufstellung" << "Kostennachweistitel"
                                    << QVariant(QStringLiteral("Aufstellung"));
    QTest::newRow("missing text is empty, not the default") << "" << "Kostennachweistitel" << QVariant(QString());
    QTest::newRow("system colour") << "PlannerBand2Color=-16777213" << "PlannerBand2Color"
                                   << QVariant(qint64(-16777213));
    QTest::newRow("missing colour: default") << "" << "PlannerBand1Color" << QVariant(qint64(16769152));
    QTest::newRow("colour without default: 1") << "" << "PanelColorSelector" << QVariant(qint64(1));
}

void TestOptions::storedValuesFallBack()
{
    QFETCH(QString, stored);
    QFETCH(QString, option);
    QFETCH(QVariant, expected);
    const OptionsForm form(stored, NameValueList(defaultOptionsText()), QStringLiteral("dd.MM.yy"));
    QCOMPARE(form.value(option), expected);
    // The line is written once, under the binding's own spelling.
    const QStringList names = lineNames(form.optionsText());
    QCOMPARE(names.count(findOptionBinding(option)->name), 1);
    QVERIFY(!names.contains(option.toLower()));
}

void TestOptions::savedTextStartsWithPanelColoursThenKonformitaetPosition()
{
    const QString stored = QStringLiteral("panelsystembutton.rahmen=255\r\nKonformitaetPosition=1\r\n"
                                          "PanelMainButton.aktiviert=abc");
    const OptionsForm form(stored, NameValueList(defaultOptionsText()), QStringLiteral("dd.MM.yy"));
    const QStringList lines = NameValueList(form.optionsText()).lines();

    const QStringList panelNames = panelColourOptionNames();
    QCOMPARE(lineNames(lines.mid(0, 21).join('\n')), panelNames);
    QCOMPARE(lines.at(panelNames.indexOf("PanelSystemButton.Rahmen")), QStringLiteral("PanelSystemButton.Rahmen=255"));
    QCOMPARE(lines.at(panelNames.indexOf("PanelMainButton.aktiviert")), QStringLiteral("PanelMainButton.aktiviert=0"));
    QCOMPARE(lines.at(0), QStringLiteral("PanelMainHintergrund.Farbverlauf1=0"));
    QCOMPARE(lines.at(21), QStringLiteral("KonformitaetPosition=1"));

    QStringList boundNames;
    for (const OptionBinding &binding : optionBindings())
        boundNames << binding.name;
    QCOMPARE(lineNames(lines.mid(22, boundNames.size()).join('\n')), boundNames);
}

void TestOptions::konformitaetPosition_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("afterTotal");
    QTest::newRow("1") << "KonformitaetPosition=1" << true;
    QTest::newRow("0") << "KonformitaetPosition=0" << false;
    QTest::newRow("2") << "KonformitaetPosition=2" << false;
    QTest::newRow("missing") << "" << false;
}

void TestOptions::konformitaetPosition()
{
    QFETCH(QString, stored);
    QFETCH(bool, afterTotal);
    const OptionsForm form(stored, NameValueList(defaultOptionsText()), QStringLiteral("dd.MM.yy"));
    QCOMPARE(form.konformitaetAfterTotal(), afterTotal);
    QCOMPARE(NameValueList(form.optionsText()).value("KonformitaetPosition"), afterTotal ? "1" : "0");
}

void TestOptions::dateFormatRule_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("fourDigits");
    QTest::addColumn<QString>("expected");
    QTest::newRow("to four digits") << "dd.MM.yy" << true << "dd.MM.yyyy";
    QTest::newRow("to two digits") << "dd.MM.yyyy" << false << "dd.MM.yy";
    QTest::newRow("four stay four") << "dd.MM.yyyy" << true << "dd.MM.yyyy";
    QTest::newRow("two stay two") << "dd.MM.yy" << false << "dd.MM.yy";
    QTest::newRow("year first, to two") << "yyyy-MM-dd" << false << "yy-MM-dd";
    QTest::newRow("year first, to four") << "yy-MM-dd" << true << "yyyy-MM-dd";
}

void TestOptions::dateFormatRule()
{
    QFETCH(QString, format);
    QFETCH(bool, fourDigits);
    QFETCH(QString, expected);
    QCOMPARE(shortDateFormatWithYear(format, fourDigits), expected);
    QCOMPARE(hasFourDigitYear(expected), fourDigits);
}

void TestOptions::colourConversion_data()
{
    const QPalette palette = QGuiApplication::palette();
    QTest::addColumn<qint64>("windows");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("Amethyst") << qint64(13395609) << QColor(0x99, 0x66, 0xCC);
    QTest::newRow("red is the low byte") << qint64(0x0000FF) << QColor(Qt::red);
    QTest::newRow("blue is the third byte") << qint64(0xFF0000) << QColor(Qt::blue);
    QTest::newRow("button face") << qint64(0x8000000F) << palette.color(QPalette::Active, QPalette::Button);
    QTest::newRow("button face, negative form") << qint64(-16777201) << palette.color(QPalette::Active, QPalette::Button);
    QTest::newRow("window") << qint64(0x80000005) << palette.color(QPalette::Active, QPalette::Base);
    QTest::newRow("inactive caption, negative form") << qint64(-16777213)
                                                     << palette.color(QPalette::Inactive, QPalette::Highlight);
    QTest::newRow("unknown system colour") << qint64(0x80000019) << QColor(Qt::black);
    QTest::newRow("palette index") << qint64(16777216) << QColor(Qt::black);
}

void TestOptions::colourConversion()
{
    QFETCH(qint64, windows);
    QFETCH(QColor, colour);
    QCOMPARE(colourFromWindows(windows), colour);
    if (!isWindowsSystemColour(windows) && windows <= 0xFFFFFF)
        QCOMPARE(colourToWindows(colour), windows);
}

void TestOptions::paletteHoldsTheNamedColours()
{
    const QList<NamedColour> &palette = namedColourPalette();
    QCOMPARE(palette.size(), 141);
    QCOMPARE(palette.first().name, QStringLiteral("IndianRed"));
    QCOMPARE(palette.last().name, QStringLiteral("Black"));
    QSet<QString> names;
    QSet<qint64> values;
    for (int i = 0; i < palette.size(); ++i) {
        const NamedColour &named = palette.at(i);
        QVERIFY2(!names.contains(named.name), qPrintable(named.name));
        names.insert(named.name);
        values.insert(named.windowsColour);
        if (named.name == QLatin1String("Amethyst")) {
            QCOMPARE(named.windowsColour, qint64(13395609));
            QCOMPARE(palette.at(i - 1).name, QStringLiteral("MediumPurple"));
        } else {
            QVERIFY2(QColor::isValidColorName(named.name), qPrintable(named.name));
        }
    }
    const auto valueOf = [&palette](const QString &name) {
        for (const NamedColour &named : palette)
            if (named.name == name)
                return named.windowsColour;
        return qint64(-1);
    };
    QCOMPARE(valueOf("Red"), qint64(0x0000FF));
    QCOMPARE(valueOf("Navy"), qint64(0x800000));
    QCOMPARE(valueOf("Gold"), qint64(0x00D7FF));
}

void TestOptions::gridSettingsKeepColumnWidths()
{
    const QString file = test::freshWorkFolder(QStringLiteral("gridsettings")) + QStringLiteral("/velmodental.ini");
    GridSettings settings(file);
    QVERIFY(settings.columnWidths(GridSettings::kDocumentEditorSection).isEmpty());
    settings.setColumnWidths(GridSettings::kDocumentEditorSection, {40, 120, 80});
    QCOMPARE(GridSettings(file).columnWidths("Beleg"), QList<int>({40, 120, 80}));
    settings.setColumnWidths("Beleg", {50});
    QCOMPARE(settings.columnWidths("Beleg"), QList<int>({50}));

    NameValueList options(QStringLiteral("savecolumnsize=1"));
    const NameValueList defaults(defaultOptionsText());
    QVERIFY(GridSettings::inUse(OptionReader(options, defaults)));
    options.setText(QString());
    QVERIFY(!GridSettings::inUse(OptionReader(options, defaults)));
}

// ------------------------------------------------------------------------------------------ database

void TestOptions::editedTextsRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("apostrophe") << "Dr. O'Neill's Kostenaufstellung";
    QTest::newRow("quote and statement end") << "x'); DELETE FROM BENUTZER; --";
    QTest::newRow("equals sign") << "Summe = Netto";
    QTest::newRow("umlauts") << "Kostenübersicht für Ärzte";
}

void TestOptions::editedTextsRoundTrip()
{
    QFETCH(QString, text);
    storeUser(defaultOptionsText());
    OptionsForm form = OptionsForm::open(*m_data, run());
    form.setValue("Kostennachweistitel", text);
    form.setValue("Separator3", text);
    form.save(*m_data, run());

    const OptionsForm reopened = OptionsForm::open(*m_data, run());
    QCOMPARE(reopened.value("Kostennachweistitel").toString(), text);
    QCOMPARE(reopened.value("Separator3").toString(), text);
    QCOMPARE(run().readText("Kostennachweistitel"), text);
}

void TestOptions::optionsWithoutControlSurviveASave()
{
    NameValueList before(defaultOptionsText());
    before.setValue("AARKSeparator1", "Kassenanteil");
    before.setValue("FremdOption", "abc");
    storeUser(before.text());
    OptionsForm::open(*m_data, run()).save(*m_data, run());

    const NameValueList stored(storedText());
    QCOMPARE(stored.value("AARKSeparator1"), QStringLiteral("Kassenanteil"));
    QCOMPARE(stored.value("AARKSeparator5"), QStringLiteral("..."));
    QCOMPARE(stored.value("RechnungDuplizieren"), QStringLiteral("1"));
    QCOMPARE(stored.value("MwStLeistung"), QStringLiteral("16"));
    QCOMPARE(stored.value("FremdOption"), QStringLiteral("abc"));
    QCOMPARE(run().readText("AARKSeparator2"), QStringLiteral("Privat"));

    // No name is written twice.
    const QStringList names = stored.names();
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
}

// ---------------------------------------------------------------------------------------- the window

void TestOptions::everyBoundControlSitsOnItsPage()
{
    storeUser(defaultOptionsText());
    TfrmOptionen window(*m_data, nullptr, kPrinters);
    auto *pages = window.findChild<QTabWidget *>("pcOptionen");
    QStringList captions;
    for (int i = 0; i < pages->count(); ++i)
        captions << pages->tabText(i);
    QCOMPARE(captions, QStringList({"Allgemein", "Auftragswesen", "Drucken", "Posistions-Farben",
                                    "Kontakte && Termine", "Panel-Konfiguration"}));
    for (const OptionBinding &binding : optionBindings()) {
        const QList<QWidget *> controls = window.findChildren<QWidget *>(binding.name);
        QVERIFY2(controls.size() == 1, qPrintable(binding.name));
        QVERIFY2(pages->widget(int(binding.page))->isAncestorOf(controls.first()), qPrintable(binding.name));
        QVERIFY2(shownValue(controls.first(), binding.control).isValid(), qPrintable(binding.name));
    }

    // Pictures of the pages to look at: VELMO_SCREENSHOTS=<folder>.
    const QString folder = qEnvironmentVariable("VELMO_SCREENSHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        window.show();
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            QVERIFY(window.grab().save(QStringLiteral("%1/page%2.png").arg(folder).arg(i + 1)));
        }
    }
}

void TestOptions::okStoresTheChangedControl()
{
    storeUser(defaultOptionsText());
    run().options.setText(QStringLiteral("HideSRRechnungen=1"));  // in memory only: the window ignores it
    TfrmOptionen window(*m_data, nullptr, kPrinters);
    QCOMPARE(window.findChild<QCheckBox *>("HideSRRechnungen")->isChecked(), false);
    window.findChild<QSpinBox *>("MwSt")->setValue(19);
    window.findChild<QCheckBox *>("CloseOnSave")->setChecked(false);
    window.findChild<QPushButton *>("btnOk")->click();

    QCOMPARE(window.result(), int(QDialog::Accepted));
    const NameValueList stored(storedText());
    QCOMPARE(stored.value("MwSt"), QStringLiteral("19"));
    QCOMPARE(stored.value("CloseOnSave"), QStringLiteral("0"));
    QCOMPARE(stored.value("HideSRRechnungen"), QStringLiteral("0"));
    QCOMPARE(run().options.text(), stored.text());
    QCOMPARE(run().readNumber("MwSt"), 19);
}

void TestOptions::cancelStoresNothing()
{
    storeUser(QStringLiteral("MwSt=16"));
    run().options.setText(QStringLiteral("MwSt=16"));
    TfrmOptionen window(*m_data, nullptr, kPrinters);
    window.findChild<QSpinBox *>("MwSt")->setValue(19);
    window.findChild<QPushButton *>("btnCancel")->click();

    QCOMPARE(window.result(), int(QDialog::Rejected));
    QCOMPARE(storedText(), QStringLiteral("MwSt=16"));
    QCOMPARE(run().options.text(), QStringLiteral("MwSt=16"));
}

void TestOptions::nullOptionsShowSwitchesOffAndDefaults()
{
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
    for (const QString &name : panelColourOptionNames())
        QCOMPARE(stored.value(name), QStringLiteral("0"));
    const OptionsForm reopened = OptionsForm::open(*m_data, run());
    for (const OptionBinding &binding : optionBindings())
        QCOMPARE(shownValue(window.findChild<QWidget *>(binding.name), binding.control), reopened.value(binding.name));
}

void TestOptions::serviceAccountChangesOnlyTheRun()
{
    storeUser(defaultOptionsText());
    run().userNr = 0;  // the service account has no row
    TfrmOptionen window(*m_data, nullptr, kPrinters);
    QCOMPARE(window.findChild<QSpinBox *>("MwSt")->value(), 7);
    window.findChild<QCheckBox *>("StartMitRechnung")->setChecked(true);
    window.findChild<QPushButton *>("btnOk")->click();

    QVERIFY(run().readSwitch("StartMitRechnung"));
    QCOMPARE(storedText(), defaultOptionsText());
    QVERIFY(m_data->db().scalar("SELECT COUNT(*) FROM BENUTZER WHERE NR = 0").toInt() == 0);
}

void TestOptions::fourDigitYear_data()
{
    // The locale's short date format is dd.MM.yy.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("message");
    QTest::addColumn<bool>("check");  // what the user does with the box before OK
    QTest::addColumn<QString>("savedSwitch");
    QTest::addColumn<QString>("savedFormat");
    QTest::newRow("four digits while the switch is off: message, box checked, format kept")
        << "FourDigitYear=0\r\nShortDateFormat=dd.MM.yyyy" << true << true << "1" << "dd.MM.yyyy";
    QTest::newRow("unchecked after the message: two digits")
        << "FourDigitYear=0\r\nShortDateFormat=dd.MM.yyyy" << true << false << "0" << "dd.MM.yy";
    QTest::newRow("two digits, box checked: four digits")
        << "FourDigitYear=0\r\nShortDateFormat=dd.MM.yy" << false << true << "1" << "dd.MM.yyyy";
    QTest::newRow("no stored format, switch on") << "fourdigityear=1" << false << true << "1" << "dd.MM.yyyy";
    QTest::newRow("no stored format, switch off") << "" << false << false << "0" << "dd.MM.yy";
}

void TestOptions::fourDigitYear()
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
    QCOMPARE(programShortDateFormat(run().options), savedFormat);
}

void TestOptions::standardPrinterForAllReports_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<int>("reportPrinter");
    QTest::newRow("yes") << Answer::Yes << 1;
    QTest::newRow("no") << Answer::No << 0;
}

void TestOptions::standardPrinterForAllReports()
{
    QFETCH(Answer, answer);
    QFETCH(int, reportPrinter);
    storeUser(defaultOptionsText());
    ScopedScriptedPrompter prompter;
    TfrmOptionen window(*m_data, nullptr, kPrinters);
    QVERIFY(prompter->shown().isEmpty());
    prompter->answerNext(answer);
    window.findChild<QComboBox *>("DruckerStandard")->setCurrentIndex(1);

    QCOMPARE(prompter->texts(), QStringList("Soll Tinte für alle Berichte übernommen werden?"));
    QCOMPARE(prompter->shown().first().buttons, MessageButtons(BtnYes | BtnNo));
    window.findChild<QPushButton *>("btnOk")->click();
    const NameValueList stored(storedText());
    QCOMPARE(stored.value("DruckerStandard"), QStringLiteral("1"));
    for (const ReportPrinterOption &report : reportPrinterOptions())
        QCOMPARE(stored.value(report.printerOption), QString::number(reportPrinter));
}

void TestOptions::printerNumberBeyondTheListIsKept()
{
    storeUser(QStringLiteral("DruckerRechnungen=3\r\nDruckerAngebote=1"));
    TfrmOptionen window(*m_data, nullptr, kPrinters);
    QCOMPARE(window.findChild<QComboBox *>("DruckerRechnungen")->currentIndex(), -1);
    window.findChild<QPushButton *>("btnOk")->click();
    const NameValueList stored(storedText());
    QCOMPARE(stored.value("DruckerRechnungen"), QStringLiteral("3"));
    QCOMPARE(stored.value("DruckerAngebote"), QStringLiteral("1"));
}

void TestOptions::panelPageEditsTheSelectedPanel()
{
    // Without a stored panel the second one ("Stammdaten") is shown, with its first part's colour.
    storeUser(QStringLiteral("PanelStammdatenHintergrund.Farbverlauf1=255\r\nPanelColorSelector=65280"));
    TfrmOptionen window(*m_data, nullptr, kPrinters);
    auto *panels = window.findChild<RadioGroup *>(kPanelSelectionOption);
    auto *parts = window.findChild<QListWidget *>("lbPanelParts");
    auto *colour = window.findChild<ColourSelector *>(kPanelColourSelectorOption);
    QCOMPARE(panels->itemIndex(), 1);
    QCOMPARE(colour->windowsColour(), qint64(255));
    QCOMPARE(parts->item(0)->background().color(), QColor(Qt::red));
    QCOMPARE(parts->item(0)->foreground().color(), QColor(Qt::cyan));

    panels->setItemIndex(2);
    parts->setCurrentRow(4);
    colour->menu()->popup(QPoint(0, 0));
    auto *amethyst = colour->menu()->findChild<QToolButton *>("Amethyst");
    QCOMPARE(amethyst->toolTip(), QStringLiteral("Amethyst"));
    const QString folder = qEnvironmentVariable("VELMO_SCREENSHOTS");
    if (!folder.isEmpty())
        QVERIFY(colour->menu()->grab().save(folder + QStringLiteral("/palette.png")));
    amethyst->click();
    QVERIFY(!colour->menu()->isVisible());
    QCOMPARE(parts->item(4)->background().color(), QColor(0x99, 0x66, 0xCC));
    panels->setItemIndex(0);
    QCOMPARE(colour->windowsColour(), qint64(0));

    window.findChild<QPushButton *>("btnOk")->click();
    const NameValueList stored(storedText());
    QCOMPARE(stored.value("PanelSystemButton.aktiviert"), QStringLiteral("13395609"));
    QCOMPARE(stored.value("PanelStammdatenHintergrund.Farbverlauf1"), QStringLiteral("255"));
    QCOMPARE(stored.value(kPanelSelectionOption), QStringLiteral("0"));
}

void TestOptions::pageKeys_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<int>("page");
    QTest::newRow("Page Down") << 0 << QKeyCombination(Qt::Key_PageDown) << 1;
    QTest::newRow("Page Up") << 3 << QKeyCombination(Qt::Key_PageUp) << 2;
    QTest::newRow("Page Up on the first page") << 0 << QKeyCombination(Qt::Key_PageUp) << 0;
    QTest::newRow("Page Down on the last page") << 5 << QKeyCombination(Qt::Key_PageDown) << 5;
    QTest::newRow("Ctrl+Page Down") << 1 << QKeyCombination(Qt::ControlModifier, Qt::Key_PageDown) << 5;
    QTest::newRow("Ctrl+Page Up") << 4 << QKeyCombination(Qt::ControlModifier, Qt::Key_PageUp) << 0;
}

void TestOptions::pageKeys()
{
    QFETCH(int, start);
    QFETCH(QKeyCombination, key);
    QFETCH(int, page);
    storeUser(defaultOptionsText());
    TfrmOptionen window(*m_data, nullptr, kPrinters);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *pages = window.findChild<QTabWidget *>("pcOptionen");
    pages->setCurrentIndex(start);
    // Even a spin box, which steps by Page Up and Down itself, leaves these keys to the window.
    auto *spin = pages->currentWidget()->findChild<QSpinBox *>();
    QWidget *focus = spin ? static_cast<QWidget *>(spin) : pages;
    focus->setFocus();
    const int spinValue = spin ? spin->value() : 0;
    QTest::keyClick(focus, key.key(), key.keyboardModifiers());
    QCOMPARE(pages->currentIndex(), page);
    if (spin)
        QCOMPARE(spin->value(), spinValue);
}

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
