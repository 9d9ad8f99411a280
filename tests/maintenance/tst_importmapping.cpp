// Users of the versions 3.x and 4.x: their rights and options in this version.
#include "common/defaults.h"
#include "common/namevaluelist.h"
#include "maintenance/importmapping.h"

#include <QtTest>

using namespace velmo;

namespace {

using Row = QMap<QString, QString>;

// Wraps a copy of the row in a lookup that returns std::nullopt for a column the row lacks and the
// stored value otherwise. An absent column therefore stays distinct from an empty one: the rows
// "switch missing" and "switch empty" expect 1 and 0 for MITSOUND.
OldColumn columnsOf(const Row &row)
{
    return [row](const QString &column) -> std::optional<QString> {
        if (!row.contains(column))
            return std::nullopt;
        return row.value(column);
    };
}

// An old user row with every column of the options, all switches off.
Row completeOldUser()
{
    Row row;
    // The 33 text columns get "2" and the 21 switch columns below get "F". An untouched entry
    // therefore imports as 2 or 0: ANIMSPEED=2 becomes ANIMATIONSPEED=2, and MITANIMATION=F
    // becomes MITANIMATION=0.
    for (const char *text : {"ANIMSPEED", "STDKUNDENPREISLST", "PRTCOUNTANGEBOTE", "PRTCOUNTAUFTRAEGE", "PRTCOUNTKULANZEN",
                             "PRTCOUNTRECHNUNGEN", "PRTCOUNTKONFORMITAET", "PRTCOUNTSAMMELRECHNUNG", "PRTCOUNTMATNACHWEIS",
                             "PRTCOUNTGUTSCHRIFT", "DRUCKERSTANDARD", "DRUCKERANGEBOTE", "DRUCKERAUFTRAEGE", "DRUCKERKULANZEN",
                             "DRUCKERRECHNUNGEN", "DRUCKERKONFORMITAET", "DRUCKERSAMMELRECHNUNG", "DRUCKERMATNACHWEIS",
                             "DRUCKERGUTSCHRIFT", "PRTCOUNTLAUFZETTEL", "DRUCKERLAUFZETTEL", "AARKSEPARATORBEZ1",
                             "AARKSEPARATORBEZ2", "AARKSEPARATORBEZ3", "AARKSEPARATORBEZ4", "AARKSEPARATORBEZ5",
                             "AARKSEPARATORCOLOR1", "AARKSEPARATORCOLOR2", "AARKSEPARATORCOLOR3", "AARKSEPARATORCOLOR4",
                             "AARKSEPARATORCOLOR5", "AARKPRIVATCOLOR", "AAKTAGE"})
        row.insert(text, QStringLiteral("2"));
    for (const char *flag : {"MITANIMATION", "MITSOUND", "CLOSEONSAVE", "DISCOUNTONSERVICE", "DISCOUNTONMATERIAL",
                             "CONFIRMPOSDELETE", "STARTMITRECHNUNG", "JUMPLOOKUPFIELDS", "NEWAFTERSAVE", "SHOWBUTTONCAPTIONS",
                             "AUTOFILLTECHNICIAN", "PRINTPREVIEW", "R2GDUPLICATERECHNUNG", "HIDESRRECHNUNGEN", "USEMAXPOSMENGE",
                             "VORDRUCKVERWENDEN", "BACKUPONSTART", "FOURDIGITYEAR", "KONFORMITAETAUFRECHNUNG",
                             "AARKMAINGRIDCOLORED", "SPALTE4DRUCKEN"})
        row.insert(flag, QStringLiteral("F"));
    return row;
}

}

class TestImportMapping : public QObject
{
    Q_OBJECT

private slots:
    void rightsOfAnImportedUser_data();
    void rightsOfAnImportedUser();
    void optionsOfAnImportedUser_data();
    void optionsOfAnImportedUser();
    void optionsAreOneLinePerEntryFollowedByThePlannerSettings();
    void aMissingTextColumnGivesTheDefaultOptions();
};

void TestImportMapping::rightsOfAnImportedUser_data()
{
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("expected");
    // Each row gives the old rights text and the list it must become. The converted lists follow
    // one fixed order (KUNDEN, TECHNIKER and so on), with a two-character value per area.
    QTest::newRow("four characters") << true << "1110"
                                     << "KUNDEN=11\r\nTECHNIKER=10\r\nANGEBOTE=11\r\nAUFTRAEGE=11\r\nRECHNUNGEN=11\r\n"
                                        "KULANZEN=11\r\nLEISTUNGEN=11\r\nPREISLISTEN=11\r\nJUMBOS=11\r\nMATERIAL=11\r\n"
                                        "BENUTZER=11\r\nKASSENBUCH=11\r\nSTAMMDATEN=11";
    QTest::newRow("all 24, the unused place skipped") << true << "100011101000101110001000"
                                                      << "KUNDEN=10\r\nTECHNIKER=00\r\nANGEBOTE=10\r\nAUFTRAEGE=10\r\n"
                                                         "RECHNUNGEN=00\r\nKULANZEN=10\r\nLEISTUNGEN=11\r\nPREISLISTEN=10\r\n"
                                                         "JUMBOS=00\r\nMATERIAL=10\r\nBENUTZER=00\r\nKASSENBUCH=11\r\nSTAMMDATEN=11";
    // Text that is already in name=value form passes through unchanged.
    QTest::newRow("already a list") << true << "KUNDEN=10\r\nTECHNIKER=11" << "KUNDEN=10\r\nTECHNIKER=11";
    // With readable false the function gets std::nullopt. The expected list then holds 10 for
    // every area, sorted by name rather than in the fixed order above.
    QTest::newRow("unreadable: read only everywhere")
        << false << QString()
        << "ANGEBOTE=10\r\nAUFTRAEGE=10\r\nBENUTZER=10\r\nJUMBOS=10\r\nKASSENBUCH=10\r\nKULANZEN=10\r\nKUNDEN=10\r\n"
           "LEISTUNGEN=10\r\nMATERIAL=10\r\nPREISLISTEN=10\r\nRECHNUNGEN=10\r\nSTAMMDATEN=10\r\nTECHNIKER=10";
}

void TestImportMapping::rightsOfAnImportedUser()
{
    QFETCH(bool, readable);
    QFETCH(QString, old);
    QFETCH(QString, expected);
    // readable chooses between handing over the old text and handing over no value at all, which
    // is not the same as an empty string.
    QCOMPARE(importedUserRights(readable ? std::optional<QString>(old) : std::nullopt), expected);
}

void TestImportMapping::optionsOfAnImportedUser_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");  // "-": the old table has no such column
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // Each row changes one old column of an otherwise complete user and reads the result under its
    // new key. T gives 1, F and empty give 0, and a missing switch gives 1. Renamed columns such
    // as ANIMSPEED, AARKSEPARATORBEZ3 and SPALTE4DRUCKEN carry their value to the new name, while
    // AARKSEPARATORBEZ1 and the printer columns keep theirs.
    QTest::newRow("switch T") << "MITSOUND" << "T" << "MITSOUND" << "1";
    QTest::newRow("switch F") << "MITSOUND" << "F" << "MITSOUND" << "0";
    QTest::newRow("switch empty") << "MITSOUND" << "" << "MITSOUND" << "0";
    QTest::newRow("switch missing") << "MITSOUND" << "-" << "MITSOUND" << "1";
    QTest::newRow("renamed text") << "ANIMSPEED" << "5" << "ANIMATIONSPEED" << "5";
    QTest::newRow("renamed separator") << "AARKSEPARATORBEZ3" << "Brücken" << "AARKSEPARATOR3" << "Brücken";
    QTest::newRow("first separator keeps its name") << "AARKSEPARATORBEZ1" << "Kronen" << "AARKSEPARATORBEZ1" << "Kronen";
    QTest::newRow("renamed switch") << "SPALTE4DRUCKEN" << "T" << "SPALTE4FUSSZEILE" << "1";
    QTest::newRow("printer unchanged") << "DRUCKERRECHNUNGEN" << "HP LaserJet" << "DRUCKERRECHNUNGEN" << "HP LaserJet";
}

void TestImportMapping::optionsOfAnImportedUser()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    Row row = completeOldUser();
    // The marker "-" removes the column, which columnsOf then reports as absent.
    if (value == "-")
        row.remove(column);
    else
        row.insert(column, value);
    NameValueList options;
    // The text is parsed back into a NameValueList, so each row checks one key without depending
    // on where it sits in the text.
    options.setText(importedUserOptions(columnsOf(row)));
    QCOMPARE(options.value(key), expected);
}

void TestImportMapping::optionsAreOneLinePerEntryFollowedByThePlannerSettings()
{
    const QString text = importedUserOptions(columnsOf(completeOldUser()));
    // The text opens with the renamed speed and then the switches, every line ended by CR LF.
    QVERIFY(text.startsWith("ANIMATIONSPEED=2\r\nMITANIMATION=0\r\nMITSOUND=0\r\n"));
    QVERIFY(text.endsWith("SPALTE4FUSSZEILE=0\r\nPlannerBand1Color=16764057\r\nPlannerBand2Color=-16777213\r\n"
                          "PlannerBandInactive1Color=-16777216\r\nPlannerBandInactive2Color=12632256\r\nPlannerVisibleDays=7\r\n"
                          "PlannerVisibleMonths=3\r\nPlannerRowHeight=24\r\nCalenderGradientStart=16764057\r\n"
                          "CalenderGradientEnd=16737843\r\nLoadPluginsOnStartUp=1\r\n"));
    // 54 is one line per old column: the 33 texts plus the 21 switches of completeOldUser. 10 is
    // the number of planner settings checked at the end.
    QCOMPARE(text.count("\r\n"), 54 + 10);
}

void TestImportMapping::aMissingTextColumnGivesTheDefaultOptions()
{
    Row row = completeOldUser();
    // A missing switch only sets that one switch. A missing text column such as AAKTAGE instead
    // makes the whole result equal defaultOptionsText().
    row.remove("AAKTAGE");
    QCOMPARE(importedUserOptions(columnsOf(row)), defaultOptionsText());
}

// Runs the tests without a GUI application, as nothing here creates widgets.
QTEST_GUILESS_MAIN(TestImportMapping)
#include "tst_importmapping.moc"
