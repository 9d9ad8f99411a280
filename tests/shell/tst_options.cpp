/*
 * Checks how the options form reads stored option text against the default options, which value
 * each kind of option falls back to, and in which order it writes the text back. It also checks
 * the helpers the form relies on: the date format rule, the conversion between Windows colour
 * numbers and QColor, the named colour palette and the grid column widths. Most cases build an
 * OptionsForm straight from a stored text, the default text and a short date format, then read its
 * values and optionsText(). The last two cases go through the database, where the fixture stores a
 * user's options and OptionsForm::open and save read and write them. initTestCase installs the
 * fixture once and init starts each case afresh.
 */
#include "common/colours.h"
#include "common/defaults.h"
#include "common/gridsettings.h"
#include "common/runvalues.h"
#include "shell/colourpalette.h"
#include "shell/optionsdateformat.h"
#include "shell/optionsform.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"
#include "support/subsystemfixtures.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSet>
#include <QtTest>

using namespace velmo;

namespace {


// Names of the name=value lines in the text, in their order, so a test can check which names are
// written and how often.
QStringList lineNames(const QString &text)
{
    return NameValueList(text).names();
}

}

class TestOptions : public QObject, private test::OptionsFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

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
};

void TestOptions::initTestCase() { installOptions(QStringLiteral("options")); }
void TestOptions::init() { startOptionsCase(); }

// Each row gives the stored text, the option asked for and the value the form must return. Names
// match whatever their case ("closeonsave", "MWST"), and a switch is on only for the text 1. A
// number that does not parse falls back to its default (MwSt=abc gives 7), and an option or colour
// without any default gives 1. A missing text stays empty instead of taking its default, and
// colours come back as qint64, a system colour in its negative form unchanged.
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
    // A stored lower-case line such as closeonsave=1 is not carried over beside the bound one.
    QVERIFY(!names.contains(option.toLower()));
}

void TestOptions::savedTextStartsWithPanelColoursThenKonformitaetPosition()
{
    // The stored text mixes a lower-case panel colour name, a value that is no number and CRLF
    // line ends.
    const QString stored = QStringLiteral("panelsystembutton.rahmen=255\r\nKonformitaetPosition=1\r\n"
                                          "PanelMainButton.aktiviert=abc");
    const OptionsForm form(stored, NameValueList(defaultOptionsText()), QStringLiteral("dd.MM.yy"));
    const QStringList lines = NameValueList(form.optionsText()).lines();

    const QStringList panelNames = panelColourOptionNames();
    // The first 21 lines are exactly the panel colour names in the order panelColourOptionNames
    // gives, so that list has 21 entries, and a panel colour missing from the stored text still
    // gets its line.
    QCOMPARE(lineNames(lines.mid(0, 21).join('\n')), panelNames);
    // The stored lower-case name comes back in the list's own spelling with its value kept, while
    // the value abc becomes 0.
    QCOMPARE(lines.at(panelNames.indexOf("PanelSystemButton.Rahmen")), QStringLiteral("PanelSystemButton.Rahmen=255"));
    QCOMPARE(lines.at(panelNames.indexOf("PanelMainButton.aktiviert")), QStringLiteral("PanelMainButton.aktiviert=0"));
    QCOMPARE(lines.at(0), QStringLiteral("PanelMainHintergrund.Farbverlauf1=0"));
    QCOMPARE(lines.at(21), QStringLiteral("KonformitaetPosition=1"));

    QStringList boundNames;
    for (const OptionBinding &binding : optionBindings())
        boundNames << binding.name;
    QCOMPARE(lineNames(lines.mid(22, boundNames.size()).join('\n')), boundNames);
}

// Only the stored text 1 makes konformitaetAfterTotal true; 0, 2 and a missing line all give
// false.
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
    // The saved line is written as 1 or 0, so a stored 2 comes back as 0.
    QCOMPARE(NameValueList(form.optionsText()).value("KonformitaetPosition"), afterTotal ? "1" : "0");
}

// Only the year part changes, wherever it stands: yy becomes yyyy and back, and a format that
// already has the asked width stays as it is.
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
    // hasFourDigitYear must agree with the width asked for, so both functions keep the same rule
    // about the year.
    QCOMPARE(hasFourDigitYear(expected), fourDigits);
}

// Plain values keep red in the low byte and blue in the third: 13395609 is 0xCC6699, so red 0x99,
// green 0x66, blue 0xCC. System colours come in two forms with the same low byte, 0x8000000F and
// -16777201 (-16777216 + 15), and are taken from the application's active or inactive palette. An
// unknown system colour and 16777216 (0x1000000) both give black.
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
    // Only plain RGB values round-trip: a system colour maps to a palette colour and 16777216 to
    // black, and neither can be rebuilt from the QColor.
    if (!isWindowsSystemColour(windows) && windows <= 0xFFFFFF)
        QCOMPARE(colourToWindows(colour), windows);
}

void TestOptions::paletteHoldsTheNamedColours()
{
    const QList<NamedColour> &palette = namedColourPalette();
    // The palette holds 141 entries from IndianRed to Black with no name twice. Every name but
    // Amethyst must be one QColor accepts; Amethyst is pinned instead by its value and by
    // following MediumPurple.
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
            // palette.at(i - 1) relies on Amethyst not being the first entry, which the IndianRed
            // check above makes sure of.
            QCOMPARE(palette.at(i - 1).name, QStringLiteral("MediumPurple"));
        } else {
            QVERIFY2(QColor::isValidColorName(named.name), qPrintable(named.name));
        }
    }
    // Linear lookup by exact name; -1 stands for a name not in the palette, so a missing entry
    // fails the comparisons below.
    const auto valueOf = [&palette](const QString &name) {
        for (const NamedColour &named : palette)
            if (named.name == name)
                return named.windowsColour;
        return qint64(-1);
    };
    // Palette values use the same byte order as colourFromWindows: Navy 0x800000 has its 0x80 in
    // the blue byte, and Gold 0x00D7FF is red 0xFF, green 0xD7.
    QCOMPARE(valueOf("Red"), qint64(0x0000FF));
    QCOMPARE(valueOf("Navy"), qint64(0x800000));
    QCOMPARE(valueOf("Gold"), qint64(0x00D7FF));
}

void TestOptions::gridSettingsKeepColumnWidths()
{
    const QString file = test::freshWorkFolder(QStringLiteral("gridsettings")) + QStringLiteral("/velmodental.ini");
    GridSettings settings(file);
    // The work folder is fresh, so no widths are stored at first.
    QVERIFY(settings.columnWidths(GridSettings::kDocumentEditorSection).isEmpty());
    settings.setColumnWidths(GridSettings::kDocumentEditorSection, {40, 120, 80});
    // A second GridSettings on the same file reads what the first wrote, so the widths reach the
    // file at once, and the document editor's section reads back under the name Beleg.
    QCOMPARE(GridSettings(file).columnWidths("Beleg"), QList<int>({40, 120, 80}));
    settings.setColumnWidths("Beleg", {50});
    // Storing a shorter list replaces the old one whole instead of overwriting only its first
    // entry.
    QCOMPARE(settings.columnWidths("Beleg"), QList<int>({50}));

    NameValueList options(QStringLiteral("savecolumnsize=1"));
    const NameValueList defaults(defaultOptionsText());
    // inUse follows the savecolumnsize option in either case of its name; with no options the
    // default text leaves it off.
    QVERIFY(GridSettings::inUse(OptionReader(options, defaults)));
    options.setText(QString());
    QVERIFY(!GridSettings::inUse(OptionReader(options, defaults)));
}

void TestOptions::editedTextsRoundTrip_data()
{
    // Each row holds a text a stored option must keep as typed: apostrophes, a quote followed by a
    // statement end, an equals sign inside the value, and umlauts.
    QTest::addColumn<QString>("text");
    QTest::newRow("apostrophe") << "Dr. O'Neill's Kostenaufstellung";
    QTest::newRow("quote and statement end") << "x'); DELETE FROM BENUTZER; --";
    QTest::newRow("equals sign") << "Summe = Netto";
    QTest::newRow("umlauts") << "Kostenübersicht für Ärzte";
}

void TestOptions::editedTextsRoundTrip()
{
    QFETCH(QString, text);
    // The user starts from the default options; the form then edits two text options and saves
    // them to the database.
    storeUser(defaultOptionsText());
    OptionsForm form = OptionsForm::open(*m_data, run());
    form.setValue("Kostennachweistitel", text);
    form.setValue("Separator3", text);
    form.save(*m_data, run());

    const OptionsForm reopened = OptionsForm::open(*m_data, run());
    // Reopening reads back from the database, and the run values hold the same text once the save
    // is done.
    QCOMPARE(reopened.value("Kostennachweistitel").toString(), text);
    QCOMPARE(reopened.value("Separator3").toString(), text);
    QCOMPARE(run().readText("Kostennachweistitel"), text);
}

void TestOptions::optionsWithoutControlSurviveASave()
{
    // AARKSeparator1 is changed and FremdOption added in the stored text before the form opens;
    // one open and save must keep both.
    NameValueList before(defaultOptionsText());
    before.setValue("AARKSeparator1", "Kassenanteil");
    before.setValue("FremdOption", "abc");
    storeUser(before.text());
    OptionsForm::open(*m_data, run()).save(*m_data, run());

    const NameValueList stored(storedText());
    // AARKSeparator2, AARKSeparator5, RechnungDuplizieren and MwStLeistung were not touched, so
    // their values come from the default text and must survive the save too.
    QCOMPARE(stored.value("AARKSeparator1"), QStringLiteral("Kassenanteil"));
    QCOMPARE(stored.value("AARKSeparator5"), QStringLiteral("..."));
    QCOMPARE(stored.value("RechnungDuplizieren"), QStringLiteral("1"));
    QCOMPARE(stored.value("MwStLeistung"), QStringLiteral("16"));
    QCOMPARE(stored.value("FremdOption"), QStringLiteral("abc"));
    QCOMPARE(run().readText("AARKSeparator2"), QStringLiteral("Privat"));

    // No name is written twice.
    const QStringList names = stored.names();
    // A set built from the names has the same size as the list only when no name is repeated.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
}

// The system colours are those of the application's palette.
QTEST_MAIN(TestOptions)
#include "tst_options.moc"
