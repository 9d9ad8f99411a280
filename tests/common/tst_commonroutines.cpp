/*
 * Table-driven checks of the shared helpers: week and calendar arithmetic, date formats, text
 * padding, cent and unit-price rounding, the buffered trace log, option and rights lists,
 * application paths, the local settings key, moving files, the save question and column headings.
 * Most checks pair a _data slot that fills rows with a slot that fetches one row and compares a
 * single call. The trace tests use the TraceLog singleton, so each resets what it changed (clock,
 * file) before returning. QTEST_GUILESS_MAIN runs them without a GUI application.
 */
#include "common/columnheadings.h"
#include "common/dates.h"
#include "common/defaults.h"
#include "common/fileutils.h"
#include "common/localsettings.h"
#include "common/messages.h"
#include "common/asktosave.h"
#include "common/namevaluelist.h"
#include "common/options.h"
#include "common/paths.h"
#include "common/textutils.h"
#include "common/trace.h"
#include "common/versioninfo.h"
#include "support/testsupport.h"

#include <QFile>
#include <QtTest>

using namespace velmo;

class TestCommonRoutines : public QObject
{
    Q_OBJECT

private slots:
    void columnHeadingsAreGermanWords_data();
    void columnHeadingsAreGermanWords();
    void weekNumber_data();
    void weekNumber();
    void mondayOfWeek_data();
    void mondayOfWeek();
    void calendarBasics();
    void fourDigitYear_data();
    void fourDigitYear();

    void padding_data();
    void padding();
    void roundCents_data();
    void roundCents();
    void unitPricesKeepFourDecimals_data();
    void unitPricesKeepFourDecimals();

    void traceWritesOutWhenMoreThanOneLineIsBuffered();
    void traceIgnoresAnUnwritableFile();

    void optionsFallBackToDefaults();
    void namesMatchRegardlessOfCase();
    void defaultOptionsTextHasItsFixedOrder();
    void rightsReaderUpperCasesTheModule();

    void pathsFollowProgramData();
    void cipherKeyIsMadeOnceAndKeptPrivate();
    void moveFilesIntoCreatesTheFolder();
    void askToSaveMapsTheAnswers_data();
    void askToSaveMapsTheAnswers();
    // Field 2 of the file version must equal the build's version text.
    void fileVersionIsField2() { QCOMPARE(versionField(2), QStringLiteral(VELMO_VERSION_TEXT)); }
};

void TestCommonRoutines::weekNumber_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("week");
    // 2010 begins on a Friday: the first three days belong to no week of the year.
    QTest::newRow("Friday start, 1 Jan") << QDate(2010, 1, 1) << 0;
    QTest::newRow("Friday start, 3 Jan") << QDate(2010, 1, 3) << 0;
    QTest::newRow("Friday start, 4 Jan") << QDate(2010, 1, 4) << 1;
    QTest::newRow("Saturday start, 2 Jan") << QDate(2011, 1, 2) << 0;
    QTest::newRow("Saturday start, 3 Jan") << QDate(2011, 1, 3) << 1;
    QTest::newRow("Sunday start, 1 Jan") << QDate(2012, 1, 1) << 0;
    QTest::newRow("Tuesday start, 1 Jan") << QDate(2013, 1, 1) << 1;
    QTest::newRow("Thursday start, 1 Jan") << QDate(2015, 1, 1) << 1;
    // After week 52 the count goes on to 53 instead of starting next year's week 1.
    QTest::newRow("Thursday start, 31 Dec") << QDate(2015, 12, 31) << 53;
    // ISO would say week 1 of 2019; the lab's weeks never wrap.
    QTest::newRow("Monday 31 Dec 2018") << QDate(2018, 12, 31) << 53;
    QTest::newRow("7 March 2011") << QDate(2011, 3, 7) << 10;
}

void TestCommonRoutines::weekNumber()
{
    QFETCH(QDate, date);
    QFETCH(int, week);
    QCOMPARE(velmo::weekNumber(date), week);
}

void TestCommonRoutines::mondayOfWeek_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("week");
    QTest::addColumn<QDate>("monday");
    // Week 1's Monday can lie in the previous December when the year starts on a Thursday.
    QTest::newRow("2010 week 1") << 2010 << 1 << QDate(2010, 1, 4);
    QTest::newRow("2015 week 1 starts in December") << 2015 << 1 << QDate(2014, 12, 29);
    QTest::newRow("2011 week 10") << 2011 << 10 << QDate(2011, 3, 7);
}

void TestCommonRoutines::mondayOfWeek()
{
    QFETCH(int, year);
    QFETCH(int, week);
    QFETCH(QDate, monday);
    QCOMPARE(velmo::mondayOfWeek(year, week), monday);
    // The round trip holds only when that Monday is in the requested year; a December Monday
    // belongs to a week of the year before.
    if (monday.year() == year)
        QCOMPARE(velmo::weekNumber(monday), week);
}

void TestCommonRoutines::calendarBasics()
{
    // Gregorian rule: divisible by 4, except centuries, except those divisible by 400.
    QVERIFY(isLeapYear(2000));
    QVERIFY(!isLeapYear(1900));
    QVERIFY(isLeapYear(2012));
    QCOMPARE(daysInMonth(2012, 2), 29);
    QCOMPARE(daysInMonth(2011, 2), 28);
    QCOMPARE(weekdayAndDateText(QDate(2011, 3, 7)), QStringLiteral("Montag, 7.3.2011"));
    QCOMPARE(germanWeekdayName(QDate(2011, 3, 6)), QStringLiteral("Sonntag"));
    QCOMPARE(germanMonthName(3), QStringLiteral("März"));
    // The upper-case column name spells the umlaut as AE.
    QCOMPARE(upperMonthColumnName(3), QStringLiteral("MAERZ"));
    // The bounds form a half-open range, and December's end carries into the next year.
    const MonthBounds december = monthBounds(QDate(2011, 12, 15));
    QCOMPARE(december.firstOfMonth, QDate(2011, 12, 1));
    QCOMPARE(december.firstOfNextMonth, QDate(2012, 1, 1));
}

void TestCommonRoutines::fourDigitYear_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    // Only a two-digit year is widened; four digits and the year's position are kept.
    QTest::newRow("two digits") << "dd.MM.yy" << "dd.MM.yyyy";
    QTest::newRow("four digits stay") << "dd.MM.yyyy" << "dd.MM.yyyy";
    QTest::newRow("year first") << "yy-MM-dd" << "yyyy-MM-dd";
}

void TestCommonRoutines::fourDigitYear()
{
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(withFourDigitYear(format), expected);
}

void TestCommonRoutines::padding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("withZeros");
    QTest::addColumn<QString>("expected");
    // Leading blanks are dropped before padding, and text longer than the width is returned whole,
    // not cut.
    QTest::newRow("zeros") << "7" << 3 << true << "007";
    QTest::newRow("blanks") << "7" << 3 << false << "  7";
    QTest::newRow("leading blanks dropped") << "  42" << 4 << true << "0042";
    QTest::newRow("longer unchanged") << "12345" << 3 << true << "12345";
}

void TestCommonRoutines::padding()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(bool, withZeros);
    QFETCH(QString, expected);
    QCOMPARE(padText(text, width, withZeros), expected);
}

void TestCommonRoutines::roundCents_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    // Halves round away from zero in both signs.
    QTest::newRow("half up") << 0.125 << 0.13;
    QTest::newRow("half away from zero") << -0.125 << -0.13;
    // 1.005 is stored slightly below its decimal value in binary, yet it must still round up to
    // 1.01.
    QTest::newRow("binary 1.005") << 1.005 << 1.01;
    // VAT shares of tiny amounts: 0.0035 rounds to 0.00, 0.0105 to 0.01.
    QTest::newRow("VAT 7% of 0.05") << 0.0035 << 0.0;
    QTest::newRow("VAT 7% of 0.15") << 0.0105 << 0.01;
    QTest::newRow("VAT 19% of 10") << 1.9 << 1.9;
}

void TestCommonRoutines::roundCents()
{
    QFETCH(double, value);
    QFETCH(double, rounded);
    QCOMPARE(velmo::roundCents(value), rounded);
}

void TestCommonRoutines::unitPricesKeepFourDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rounded");
    QTest::addColumn<QString>("text");
    // Unit prices keep up to four decimals. The text shows at least two, so 12.5 reads "12,50" but
    // 11.723 keeps three.
    QTest::newRow("base 12.34 at -5 %") << 12.34 * 0.95 << 11.723 << QStringLiteral("11,723");
    QTest::newRow("two decimals stay two") << 12.5 << 12.5 << QStringLiteral("12,50");
    QTest::newRow("a tiny material price") << 0.004 << 0.004 << QStringLiteral("0,004");
    // The fifth decimal rounds half away from zero: 1.00005 → 1.0001.
    QTest::newRow("fifth decimal rounds half away") << 1.00005 << 1.0001 << QStringLiteral("1,0001");
    QTest::newRow("negative") << -2.34567 << -2.3457 << QStringLiteral("-2,3457");
    QTest::newRow("whole") << 100.0 << 100.0 << QStringLiteral("100,00");
}

void TestCommonRoutines::unitPricesKeepFourDecimals()
{
    QFETCH(double, value);
    QFETCH(double, rounded);
    QFETCH(QString, text);
    QCOMPARE(roundUnitPrice(value), rounded);
    QCOMPARE(unitPriceText(value), text);
    QCOMPARE(unitPriceCurrencyText(value), text + QStringLiteral(" €"));
}

void TestCommonRoutines::traceWritesOutWhenMoreThanOneLineIsBuffered()
{
    const QString file = test::freshWorkFolder("trace") + "/velmodental.log";
    TraceLog &log = TraceLog::instance();
    // Flushing first sends lines left from earlier tests to the old file before the file and clock
    // change.
    log.flush();
    log.setFile(file);
    // A fixed clock makes every timestamp "07.03.2011 09:05:01".
    log.setClock([] { return QDateTime(QDate(2011, 3, 7), QTime(9, 5, 1)); });

    // Reads the whole log; before anything is written the file does not exist, giving an empty
    // list.
    auto lines = [&] {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return QStringList();
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    };

    trace("eins");
    // One buffered line is not yet written; the second line writes both.
    QCOMPARE(lines().size(), 0);
    trace("zwei");
    QCOMPARE(lines(), QStringList({"07.03.2011 09:05:01: eins", "07.03.2011 09:05:01: zwei"}));
    // An empty message is buffered like any other; "vier" then writes it out as a timestamp
    // followed by ": ".
    trace("");
    QCOMPARE(lines().size(), 2);
    QCOMPARE(log.bufferedLines(), 1);
    trace("vier");
    QCOMPARE(lines().size(), 4);
    QCOMPARE(lines().at(2), QStringLiteral("07.03.2011 09:05:01: "));
    trace("fünf");
    // traceFlush writes a single buffered line that would otherwise wait.
    traceFlush();
    QCOMPARE(lines().last(), QStringLiteral("07.03.2011 09:05:01: fünf"));
    // The real clock is restored because the log is shared by the whole program.
    log.setClock([] { return QDateTime::currentDateTime(); });
}

void TestCommonRoutines::traceIgnoresAnUnwritableFile()
{
    TraceLog &log = TraceLog::instance();
    log.setFile(test::freshWorkFolder("trace-bad") + "/no/such/folder/velmodental.log");
    trace("a");
    trace("b");
    // When the file cannot be written, the buffer is emptied anyway rather than growing.
    QCOMPARE(log.bufferedLines(), 0);
    // An empty file name resets the shared log for later tests.
    log.setFile(QString());
}

void TestCommonRoutines::optionsFallBackToDefaults()
{
    const NameValueList defaults(defaultOptionsText());
    // Options use \r\n line breaks and lower-case names here; defaults fill what is missing.
    const NameValueList options(QStringLiteral("AAKTage=abc\r\ncloseonsave=1\r\nMwSt=19\r\nPrintPreview=0"));
    const OptionReader reader(options, defaults);
    // A value that is not a number falls back to the default, just like a missing name.
    QCOMPARE(reader.readNumber("AAKTage"), 60);          // not a number
    QCOMPARE(reader.readNumber("MaxAgeOfBackupFiles"), 30); // missing
    QCOMPARE(reader.readNumber("MwSt"), 19);
    QVERIFY(reader.readSwitch("CloseOnSave"));
    QVERIFY(!reader.readSwitch("StartMitRechnung"));     // missing switches are off
    QCOMPARE(reader.readText("Kostennachweistitel"), QString());
    // With PrintPreview=0 the reader gives 2.
    QCOMPARE(reader.previewOrPrint(), 2);
}

void TestCommonRoutines::namesMatchRegardlessOfCase()
{
    // Only the first '=' separates name from value, so BETA keeps "x=y".
    NameValueList list(QStringLiteral("Alpha=1\nBETA=x=y\n"));
    QCOMPARE(list.value("alpha"), QStringLiteral("1"));
    QCOMPARE(list.value("Beta"), QStringLiteral("x=y"));
    list.setValue("ALPHA", "0");
    // setValue on an existing name keeps its position but takes the new spelling of the name.
    QCOMPARE(list.lines(), QStringList({"ALPHA=0", "BETA=x=y"}));
    list.setValue("Gamma", "");
    // A name set to an empty value still counts as present.
    QVERIFY(list.contains("gamma"));
}

void TestCommonRoutines::defaultOptionsTextHasItsFixedOrder()
{
    const NameValueList defaults(defaultOptionsText());
    const QStringList names = defaults.names();
    // 103 names in a fixed order; the neighbour checks pin places in the list.
    QCOMPARE(names.size(), 103);
    QCOMPARE(names.first(), QStringLiteral("CloseOnSave"));
    QCOMPARE(names.at(names.indexOf("PrintCountMatNachweis") + 1), QStringLiteral("PrintCountGutschrift"));
    QCOMPARE(names.at(names.indexOf("AARKSeparator5") + 1), QStringLiteral("PanelMainHintergrund.Farbverlauf1"));
    QCOMPARE(names.at(names.indexOf("PlannerCaptionColor") - 1), QStringLiteral("PanelSystemButton.Rahmen"));
    QCOMPARE(names.last(), QStringLiteral("LoadPluginsOnStartUp"));
    QCOMPARE(defaults.value("PanelStammdatenButton.aktiviert"), QStringLiteral("9498256"));
    // No name appears twice.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
}

void TestCommonRoutines::rightsReaderUpperCasesTheModule()
{
    const NameValueList rights(defaultRightsText());
    const RightsReader reader(rights);
    // The module name is upper-cased before lookup, so any spelling finds the entry.
    QCOMPARE(reader.rightsOf("rechnungen"), Rights::readOnly());
    QVERIFY(reader.rightsOf("Kunden").canRead());
    QVERIFY(!reader.rightsOf("Kunden").canWrite());
    QVERIFY(RightsReader(NameValueList(fullRightsText())).rightsOf("techniker").canWrite());
    // A value that writes without reading, or a malformed one, allows nothing.
    for (const char *value : {"01", "1", "111", "", "xx"})
        QCOMPARE(Rights::fromText(QLatin1String(value)), Rights());
    QCOMPARE(Rights::fromText("11").text(), QStringLiteral("11"));
    // The default rights text lists 14 modules.
    QCOMPARE(rights.names().size(), 14);
}

void TestCommonRoutines::pathsFollowProgramData()
{
    // Without a data folder, log and configuration live under the program folder.
    const AppPaths local = AppPaths::resolve("/opt/velmo", QString());
    QCOMPARE(local.logFolder, QStringLiteral("/opt/velmo/log/"));
    QCOMPARE(local.traceLogFile(), QStringLiteral("/opt/velmo/log/velmodental.log"));
    QCOMPARE(local.dbConfFile(), QStringLiteral("/opt/velmo/dbconf.ini"));
    // With a data folder, database and backup move into a versioned subfolder of it while the
    // configuration file stays in the program folder; the trailing slash of the program folder
    // makes no difference.
    const AppPaths shared = AppPaths::resolve("/opt/velmo/", "/srv/data");
    QCOMPARE(shared.databaseFolder, QStringLiteral("/srv/data/VelmoDental/6.0/db/"));
    QCOMPARE(shared.backupFolder, QStringLiteral("/srv/data/VelmoDental/6.0/db.backup/"));
    QCOMPARE(shared.dbConfFile(), QStringLiteral("/opt/velmo/dbconf.ini"));

    const QString root = test::freshWorkFolder("paths");
    // createMissingFolders makes log, db, db.backup and xml below the root.
    QVERIFY(AppPaths::resolve(root, QString()).createMissingFolders());
    for (const char *sub : {"log", "db", "db.backup", "xml"})
        QVERIFY2(QDir(root + "/" + sub).exists(), sub);
}

void TestCommonRoutines::cipherKeyIsMadeOnceAndKeptPrivate()
{
    const QString file = test::freshWorkFolder("settings") + "/velmodental.conf";
    LocalSettings settings(file);
    // The key is made on first access and written to the file, so a second instance on the same
    // file reads the same key.
    const QString key = settings.cipherKey();
    QCOMPARE(key.size(), LocalSettings::kCipherKeyLength);
    QCOMPARE(LocalSettings(file).cipherKey(), key);
    // The settings file must not be readable by group or others.
    QCOMPARE(QFile::permissions(file) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    QVERIFY(settings.servicePasswordHash().isEmpty());
    // A different settings file gets its own key.
    QVERIFY(LocalSettings(test::freshWorkFolder("settings2") + "/velmodental.conf").cipherKey() != key);
}

void TestCommonRoutines::moveFilesIntoCreatesTheFolder()
{
    const QString root = test::freshWorkFolder("move");
    for (const char *name : {"a.xml", "b.xml"})
        QVERIFY(appendToFile(root + "/" + name, "x"));
    // Missing files are skipped without failure; the count gives only the files moved, and the
    // nested target folder is created first.
    const int moved = moveFilesInto({root + "/a.xml", root + "/b.xml", root + "/missing.xml"}, root + "/gesendet/2011");
    QCOMPARE(moved, 2);
    QVERIFY(QFile::exists(root + "/gesendet/2011/a.xml"));
    QVERIFY(!QFile::exists(root + "/a.xml"));
}

void TestCommonRoutines::askToSaveMapsTheAnswers_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("decision");
    QTest::addColumn<bool>("asked");
    // An unchanged window closes without asking; otherwise Yes, No and Cancel map to save and
    // close, close without saving, and stay open.
    QTest::newRow("unchanged") << false << int(Answer::Yes) << int(CloseDecision::Close) << false;
    QTest::newRow("yes") << true << int(Answer::Yes) << int(CloseDecision::SaveAndClose) << true;
    QTest::newRow("no") << true << int(Answer::No) << int(CloseDecision::CloseWithoutSaving) << true;
    QTest::newRow("cancel") << true << int(Answer::Cancel) << int(CloseDecision::StayOpen) << true;
}

void TestCommonRoutines::askToSaveMapsTheAnswers()
{
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(int, decision);
    QFETCH(bool, asked);
    // The scripted prompter replaces the real questions for this scope and records their texts.
    ScopedScriptedPrompter prompter;
    prompter->answerNext(Answer(answer));
    QCOMPARE(int(askToSave(modified)), decision);
    QCOMPARE(prompter->texts(), asked ? QStringList{"Möchten Sie die Änderungen speichern?"} : QStringList{});
}

void TestCommonRoutines::columnHeadingsAreGermanWords_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("heading");
    // Known column names map to German headings; anything else, such as an alias from a query,
    // passes through unchanged.
    QTest::newRow("number") << "NR" << "Nr.";
    QTest::newRow("short name") << "KRZ" << "Kürzel";
    QTest::newRow("document number") << "BELEGNR" << "Beleg-Nr.";
    QTest::newRow("a plain word") << "BEZEICHNUNG" << "Bezeichnung";
    QTest::newRow("an alias the query gives") << "Summe netto" << "Summe netto";
}

void TestCommonRoutines::columnHeadingsAreGermanWords()
{
    QFETCH(QString, column);
    QFETCH(QString, heading);
    QCOMPARE(columnHeading(column), heading);
}

QTEST_GUILESS_MAIN(TestCommonRoutines)
#include "tst_commonroutines.moc"
