/*
 * Runs Qt Test cases that check the data module TdmAllData against real embedded Firebird database
 * files. Each case gets its own installation from test::freshInstallation, with a folder, a dbconf
 * file and a cipher key. Many cases first change that database through fb::Database so it looks
 * damaged or older, then let a new TdmAllData start on it with dmAllDataCreate, or with
 * UpdateDBStructure followed by connect. Results are read back through StructureCheck, SQL on the
 * system tables, and the message texts that ScopedScriptedPrompter collects in place of dialogs.
 * Each X_data slot fills the rows that the slot X fetches in the same column order.
 */
#include "common/messages.h"
#include "common/textcipher.h"
#include "common/trace.h"
#include "data/conformitytext.h"
#include "data/datamodule.h"
#include "data/fb/scriptrunner.h"
#include "data/structurecheck.h"
#include "data/fb/savepointguard.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace velmo;

// QTest runs each private slot as a test case, in declaration order. A slot whose name ends in
// _data supplies the rows for the slot of the same name without it.
class TestDataModule : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every other case. Each case opens database files, so the engine is set up
    // here a single time rather than inside each case.
    void initTestCase() { test::prepareEmbeddedEngineForTests(); }

    void aNewDatabaseOnlyOnAFirstStart_data();
    void aNewDatabaseOnlyOnAFirstStart();
    void connectFailuresNameTheDatabase_data();
    void connectFailuresNameTheDatabase();
    void theSchemaCatalogueComesFromTheScripts();
    void theStartMakesWhatTheDatabaseLacks_data();
    void theStartMakesWhatTheDatabaseLacks();
    void objectsAddedToTheScriptsLaterAreChecked();
    void seedRowsAreAddedByKey_data();
    void seedRowsAreAddedByKey();
    void keyedSeedRowsKeepTheirLiterals();
    void aDatabaseThatCannotBeCompletedIsRefused();
    void theStartAttachesOnce();
    void theEmbeddedEngineKeepsItsFilesInItsOwnFolder();
    void dbConfPortFallsBack_data();
    void dbConfPortFallsBack();
    void unreadableDbConfIsAnError();
    void connectDrawsANewSessionGuid();
    void structureRepairIsIdempotentOnAnOldDatabase();
    void anOlderDatabaseGetsBatchesAndTheNewStandardSentence_data();
    void anOlderDatabaseGetsBatchesAndTheNewStandardSentence();
    void textRoundTripsAndAnUnstorableCharacterIsRefused();
    void documentNumbersFollowTheDay();
    void genScheinNrLooksAtNumbersAndScheinNumbers_data();
    void genScheinNrLooksAtNumbersAndScheinNumbers();
    void printedInvoiceNumbersAreUnique_data();
    void printedInvoiceNumbersAreUnique();
    void numbersAreNeverGivenAgain_data();
    void numbersAreNeverGivenAgain();
    void aFreshDatabaseNeedsNoRepair();
    void structureRepairBringsNumberingToAnOlderDatabase();
    void namesSharedInAnOlderDatabaseAreListed_data();
    void namesSharedInAnOlderDatabaseAreListed();
    void identifierHelpers();
    void sqlMonitorTracesTextOnly();
    void printedLabels_data();
    void printedLabels();
    void printedDate();
};

// The first letter of nr picks the word: R gives Rechnung, K Angebot, A Auftrag, U Kulanz. A
// non-empty scheinNr replaces the printed number only for invoices, so the quote row keeps its K
// number although it has "R1". creditNote switches the word to Gutschrift. An empty nr gives an
// empty label, whatever scheinNr holds.
void TestDataModule::printedLabels_data()
{
    QTest::addColumn<QString>("nr");
    QTest::addColumn<QString>("scheinNr");
    QTest::addColumn<bool>("creditNote");
    QTest::addColumn<QString>("label");
    QTest::newRow("invoice") << "R20110307003" << "" << false << "Rechnung-Nr: R20110307003";
    QTest::newRow("invoice with its own number") << "R20110307003" << "R20110301001" << false << "Rechnung-Nr: R20110301001";
    QTest::newRow("credit note with its own number") << "R20110307003" << "R20110301001" << true << "Gutschrift-Nr: R20110301001";
    QTest::newRow("quote") << "K20110307001" << "R1" << false << "Angebot-Nr: K20110307001";
    QTest::newRow("order") << "A20110307001" << "" << false << "Auftrag-Nr: A20110307001";
    QTest::newRow("goodwill") << "U20110307001" << "" << false << "Kulanz-Nr: U20110307001";
    QTest::newRow("no number") << "" << "R1" << false << "";
}

// Each row's nr, scheinNr and credit flag must give exactly the label in its last column.
void TestDataModule::printedLabels()
{
    QFETCH(QString, nr);
    QFETCH(QString, scheinNr);
    QFETCH(bool, creditNote);
    QFETCH(QString, label);
    QCOMPARE(documentLabel(nr, scheinNr, creditNote), label);
}

// Traced: when the first argument is a non-empty number, the third date (1 March) wins over the
// second (8 March). With an empty number the second date is printed. When both dates are null, the
// passed today is used, so the result never depends on the real clock.
void TestDataModule::printedDate()
{
    const QDate today(2011, 3, 9);
    QCOMPARE(documentDateToPrint("R20110301001", QDate(2011, 3, 8), QDate(2011, 3, 1), today), QDate(2011, 3, 1));
    QCOMPARE(documentDateToPrint("", QDate(2011, 3, 8), QDate(2011, 3, 1), today), QDate(2011, 3, 8));
    QCOMPARE(documentDateToPrint("", QDate(), QDate(), today), today);
}

namespace {

// Missing writes no dbconf file. Default names the database by its bare file name.
// ElsewhereInAMissingFolder names an absolute path inside a folder that is never created.
enum class Conf { Missing, Default, ElsewhereInAMissingFolder };

// Any earlier conf file is removed first, so Missing really leaves none. The DbConf is then
// written with the installation's own cipher key, so TdmAllData can read it back.
void writeConf(const test::TestInstallation &inst, Conf conf)
{
    QFile::remove(inst.paths.dbConfFile());
    if (conf == Conf::Missing)
        return;
    DbConf c;
    c.fileName = conf == Conf::Default ? QStringLiteral("velmodental6.fdb")
                                       : inst.folder + QStringLiteral("/share-not-mounted/velmodental6.fdb");
    c.user = QStringLiteral("SYSDBA");
    writeDbConf(inst.paths.dbConfFile(), inst.cipherKey, c);
}

}

void TestDataModule::aNewDatabaseOnlyOnAFirstStart_data()
{
    QTest::addColumn<int>("conf");
    QTest::addColumn<bool>("firstStart");
    QTest::addColumn<bool>("interrupted");  // a first start was killed while it built the database
    QTest::addColumn<bool>("created");
    QTest::addColumn<QString>("named");     // the file the error message names
    QTest::newRow("first start") << int(Conf::Missing) << true << false << true << "";
    QTest::newRow("dbconf.ini lost on a workstation") << int(Conf::Missing) << false << false << false << "dbconf.ini";
    QTest::newRow("database in a folder that is not there") << int(Conf::ElsewhereInAMissingFolder) << false << false
                                                            << false << "share-not-mounted/velmodental6.fdb";
    QTest::newRow("the same on a first start") << int(Conf::ElsewhereInAMissingFolder) << true << false << false
                                               << "share-not-mounted/velmodental6.fdb";
    QTest::newRow("own database gone after the first start") << int(Conf::Default) << false << false << false
                                                             << "db/velmodental6.fdb";
    QTest::newRow("an interrupted first start is finished") << int(Conf::Default) << false << true << true << "";
}

// freshInstallation is called with false here, and the QFile::exists check below is compared with
// created. So the database file exists only when the start itself made it.
void TestDataModule::aNewDatabaseOnlyOnAFirstStart()
{
    QFETCH(int, conf);
    QFETCH(bool, firstStart);
    QFETCH(bool, interrupted);
    QFETCH(bool, created);
    QFETCH(QString, named);
    test::TestInstallation inst = test::freshInstallation("firststart", false);
    // The column is stored as int, because QTest data columns here use plain types; it is cast
    // back to Conf for writeConf.
    writeConf(inst, Conf(conf));
    if (interrupted) {
        // What a killed first start leaves: its mark and a part-built database under the temporary name.
        QFile(inst.databaseFile() + ".creating").open(QIODevice::WriteOnly);
        QFile part(inst.databaseFile() + ".tmp");
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.write("half");
    }
    // Catches what the start would show as message boxes. It must outlive dmAllDataCreate so that
    // texts() and shown() hold every message of that start.
    ScopedScriptedPrompter prompter;
    TdmAllData data(inst.paths, inst.cipherKey);
    // Set before dmAllDataCreate, because the choice between creating and refusing is made inside
    // that call.
    data.setFirstStart(firstStart);
    data.dmAllDataCreate();

    // One expectation drives three checks: connected, flagged as newly created, and a database
    // file present.
    QCOMPARE(data.isConnected(), created);
    QCOMPARE(data.createdNewDatabase(), created);
    QCOMPARE(QFile::exists(inst.databaseFile()), created);
    // Nothing of the making stays behind, and no folder is made for a database elsewhere.
    QVERIFY(!QFile::exists(inst.databaseFile() + ".tmp"));
    QCOMPARE(QFile::exists(inst.databaseFile() + ".creating"), false);
    QVERIFY(!QDir(inst.folder + "/share-not-mounted").exists());
    if (created) {
        QCOMPARE(prompter->texts(), QStringList());
        QCOMPARE(data.databasePath(), inst.databaseFile());
        // ANDing the file permissions with ReadOther and ReadGroup must give an empty set, so only
        // the owner can read the enciphered conf.
        QCOMPARE(QFile::permissions(inst.paths.dbConfFile()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
        // The stored name stays the bare file name, not the absolute path of the made database.
        QCOMPARE(readDbConf(inst.paths.dbConfFile(), inst.cipherKey).fileName, QStringLiteral("velmodental6.fdb"));
        // Seed data came with it: exactly one laboratory row and more than 50 commands.
        QCOMPARE(data.GetRecCount("LABORDATEN"), 1);
        QVERIFY(data.GetRecCount("ACTIONS") > 50);
        QCOMPARE(StructureCheck(data.db()).missing(), QStringList());
    } else {
        // A refusal shows exactly one message that names the file. The conf file is left as it
        // was: it exists only if writeConf wrote one.
        QCOMPARE(prompter->shown().size(), 1);
        QVERIFY2(prompter->texts().first().contains(named), qPrintable(prompter->texts().first()));
        QCOMPARE(QFile::exists(inst.paths.dbConfFile()), Conf(conf) != Conf::Missing);
    }
}

// content is written over the database file. The value "template" is a marker meaning the
// installation's own database is kept; it is used with readOnly to reach the permission error. An
// empty file and 64 KiB of 'x' must be reported like a letter: not a database of this program.
void TestDataModule::connectFailuresNameTheDatabase_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a database") << QByteArray("Dies ist ein Brief, keine Datenbank.\n") << false
                                    << "ist keine Datenbank dieses Programms";
    QTest::newRow("an empty file") << QByteArray() << false << "ist keine Datenbank dieses Programms";
    QTest::newRow("a longer text") << QByteArray(64 * 1024, 'x') << false << "ist keine Datenbank dieses Programms";
    QTest::newRow("read-only") << QByteArray("template") << true << "darf die Datei nicht lesen und schreiben";
}

void TestDataModule::connectFailuresNameTheDatabase()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, readOnly);
    QFETCH(QString, message);
    if (readOnly)
        VELMO_RUN_CASE_UNPRIVILEGED();  // root may write any file
    // Only the "template" rows ask for an installation with a database; every other row writes its
    // own content into the file.
    test::TestInstallation inst = test::freshInstallation("connectfailure", content == "template");
    if (content != "template") {
        QFile file(inst.databaseFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    if (readOnly)
        QFile::setPermissions(inst.databaseFile(), QFileDevice::ReadOwner);
    ScopedScriptedPrompter prompter;
    TdmAllData data(inst.paths, inst.cipherKey);
    data.dmAllDataCreate();
    QVERIFY(!data.isConnected());
    QCOMPARE(prompter->shown().size(), 1);
    const QString shown = prompter->texts().first();
    // The text starts with the general heading and two CRLF line breaks, then names the database
    // path in double quotes, then a specific reason.
    QVERIFY2(shown.startsWith("Ein Datenbankfehler ist aufgetreten.\r\n\r\n"), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("\"%1\"").arg(inst.databaseFile())), qPrintable(shown));
    QVERIFY2(shown.contains(message), qPrintable(shown));
    // Firebird's own text comes as the detail.
    QVERIFY2(shown.contains("Meldung von Firebird: "), qPrintable(shown));
    // The part after the marker must be longer than 5 characters, so an empty or trivial engine
    // detail fails the case.
    QVERIFY(shown.section("Meldung von Firebird: ", 1).size() > 5);
}

// SchemaCatalogue::ofProgram reads the program's schema scripts into objects. Each object
// describes itself as "<kind> <NAME>", with German kind words, and these are the same strings
// StructureCheck::missing reports.
void TestDataModule::theSchemaCatalogueComesFromTheScripts()
{
    const SchemaCatalogue &schema = SchemaCatalogue::ofProgram();
    QStringList descriptions;
    for (const SchemaObject &object : schema.objects())
        descriptions << object.description();
    // One object of each kind the catalogue knows: table, column, generator, function, trigger,
    // procedure and index.
    for (const char *expected : {"Tabelle RECHNUNG", "Spalte RECHNUNG.SCHEINNR", "Spalte MODULEBUTTONS.ROW",
                                 "Generator GEN_BELEGGUID", "Funktion FN_ROUND2", "Trigger POSITIONEN_BIU",
                                 "Prozedur SP_UPD_RECHNUNG_SUMMEN", "Index IDX_RECHNUNG_NR_DESC"})
        QVERIFY2(descriptions.contains(QLatin1String(expected)), expected);
    // Constraints are not columns.
    QVERIFY(!descriptions.contains("Spalte RECHNUNG.CONSTRAINT"));
    // seedTables lists the tables whose INSERT statements in the scripts count as seed data.
    QStringList seeded;
    for (const SeedTable &seed : schema.seedTables())
        seeded << seed.table;
    for (const char *table : {"ACTIONS", "MODULEBUTTONS", "LABORDATEN", "BEBGRP", "PREISLST"})
        QVERIFY2(seeded.contains(QLatin1String(table)), table);
    // A database made from the scripts lacks nothing.
    auto data = test::freshInstallation("catalogue").connect();
    QCOMPARE(StructureCheck(data->db()).missing(), QStringList());
}

// Each row damages a complete database with the listed statements. missing is one description
// StructureCheck must report before the start. "tables only" is a marker for an unfinished
// database, not SQL.
void TestDataModule::theStartMakesWhatTheDatabaseLacks_data()
{
    QTest::addColumn<QStringList>("damage");
    QTest::addColumn<QString>("missing");
    QTest::newRow("a procedure") << QStringList{"DROP PROCEDURE SP_UPD_KULANZ_SUMMEN"} << "Prozedur SP_UPD_KULANZ_SUMMEN";
    QTest::newRow("a trigger") << QStringList{"DROP TRIGGER RECHNUNG_BI"} << "Trigger RECHNUNG_BI";
    QTest::newRow("a table") << QStringList{"DROP TABLE GOLDBUCH"} << "Tabelle GOLDBUCH";
    QTest::newRow("a column") << QStringList{"ALTER TABLE KUNDEN DROP EMAIL"} << "Spalte KUNDEN.EMAIL";
    QTest::newRow("a generator") << QStringList{"DROP SEQUENCE GEN_JUMBONR"} << "Generator GEN_JUMBONR";
    QTest::newRow("an index") << QStringList{"DROP INDEX IDX_KUNDEN_KRZ"} << "Index IDX_KUNDEN_KRZ";
    QTest::newRow("the commands' seed rows") << QStringList{"DELETE FROM MODULEBUTTONS", "DELETE FROM ACTIONS"}
                                             << "Startdaten der Tabelle ACTIONS";
    QTest::newRow("only the tables (an older version killed while it made the database)") << QStringList{"tables only"}
                                                                                           << "Prozedur SP_BELEG_SUMMEN";
}

// After the damage, a normal start must repair the database without showing anything. Then the
// result must pass StructureCheck and work for numbering and the totals procedure.
void TestDataModule::theStartMakesWhatTheDatabaseLacks()
{
    QFETCH(QStringList, damage);
    QFETCH(QString, missing);
    const bool tablesOnly = damage == QStringList{"tables only"};
    // Only the tables-only row skips the template database, because it creates its own file below.
    test::TestInstallation inst = test::freshInstallation("lacks", !tablesOnly);
    int actions = 0;
    {
        fb::ConnectionSettings settings;
        settings.path = inst.databaseFile();
        settings.user = QStringLiteral("SYSDBA");
        fb::Database db;
        if (tablesOnly) {
            db.create(settings);
            // Only the first schema script runs, so all objects of the later scripts are still
            // missing.
            fb::ScriptRunner(db).run(TdmAllData::schemaScripts().first());
        } else {
            db.attach(settings);
            // The count taken before the damage is compared after the start: deleted seed rows
            // come back, and nothing is added twice.
            actions = db.scalar("SELECT COUNT(*) FROM ACTIONS").toInt();
            for (const QString &statement : damage) {
                db.execute(statement);
                // Each statement is committed before the next, so later statements see its effect.
                db.commitRetaining();
            }
        }
        db.commit();
        // Checks the precondition itself: the damage really produced the expected missing item.
        QVERIFY(StructureCheck(db).missing().contains(missing));
    }
    ScopedScriptedPrompter prompter;
    TdmAllData data(inst.paths, inst.cipherKey);
    data.dmAllDataCreate();
    QVERIFY2(prompter->texts().isEmpty(), qPrintable(prompter->texts().join("\n")));
    QVERIFY(data.isConnected());
    QCOMPARE(StructureCheck(data.db()).missing(), QStringList());
    // actions stays 0 in the tables-only row, where no count was taken, so the count check is
    // skipped there.
    if (actions > 0) {
        QCOMPARE(data.GetRecCount("ACTIONS"), actions);
        // New commands get keys after the seed rows'.
        const qint64 generator = data.db().scalar("SELECT GEN_ID(GEN_ACTIONS_ID, 0) FROM RDB$DATABASE").toLongLong();
        QVERIFY(generator >= data.db().scalar("SELECT MAX(PK_ID) FROM ACTIONS").toLongLong());
    }
    // The program works on it: numbers and totals come from the triggers and procedures made now.
    const qint64 guid = data.GetBelegGUID();
    // The row is inserted without NR and found again by its GUID. KULANZ numbers begin with U.
    data.insertNumberedDocument("INSERT INTO KULANZ (KUNDENNR, GUID) VALUES (1, ?)", {guid});
    const QString nr = data.GetBelegNrFromGuid("KULANZ", guid);
    QVERIFY(nr.startsWith('U'));
    // Throws if the procedure was not rebuilt, so the case fails.
    data.db().execute("EXECUTE PROCEDURE SP_UPD_KULANZ_SUMMEN(?)", {nr});
}

// The catalogue comes from changed scripts, while the database comes from the unchanged ones. The
// difference is exactly what StructureCheck must report and then repair.
void TestDataModule::objectsAddedToTheScriptsLaterAreChecked()
{
    QStringList scripts = TdmAllData::schemaScripts();
    // Adds a new first column to KUNDEN in the first script.
    scripts.first().replace("CREATE TABLE KUNDEN (", "CREATE TABLE KUNDEN (\n  NEUESFELD VARCHAR(10),");
    // The new script covers the parser's harder cases. It has a quoted ROW identifier, a SET TERM
    // block whose body holds a semicolon inside a comment, a descending index, a seed INSERT and
    // SET GENERATOR.
    scripts << QStringLiteral(
        "CREATE TABLE NEUE_LISTE (\n"
        "  NR      INTEGER NOT NULL,\n"
        "  \"ROW\"   INTEGER,\n"
        "  BETRAG  NUMERIC(18, 4),\n"
        "  CONSTRAINT PK_NEUE_LISTE PRIMARY KEY (NR)\n"
        ");\n"
        "CREATE SEQUENCE GEN_NEUE_LISTENR;\n"
        "SET TERM ^ ;\n"
        "CREATE OR ALTER PROCEDURE SP_NEUE_LISTE_LEEREN AS\n"
        "BEGIN\n"
        "  DELETE FROM NEUE_LISTE; /* ; inside the body */\n"
        "END^\n"
        "SET TERM ; ^\n"
        "CREATE DESCENDING INDEX IDX_NEUE_LISTE_ROW ON NEUE_LISTE (\"ROW\");\n"
        "INSERT INTO NEUE_LISTE (NR, \"ROW\", BETRAG) VALUES (7, 2, 3.5);\n"
        "SET GENERATOR GEN_NEUE_LISTENR TO 7;\n");
    const SchemaCatalogue schema = SchemaCatalogue::fromScripts(scripts);
    auto data = test::freshInstallation("addedlater").connect();
    StructureCheck check(data->db(), schema);
    // The list follows the order of the scripts: the changed first script, then the new script's
    // objects as written. Seed rows come last.
    QCOMPARE(check.missing(), (QStringList{"Spalte KUNDEN.NEUESFELD", "Tabelle NEUE_LISTE", "Generator GEN_NEUE_LISTENR",
                                           "Prozedur SP_NEUE_LISTE_LEEREN", "Index IDX_NEUE_LISTE_ROW",
                                           "Startdaten der Tabelle NEUE_LISTE"}));
    // failed lists what could not be repaired; it is printed when complete() is false.
    const StructureCheck::Repair repair = check.repair(true);
    QVERIFY2(repair.complete(), qPrintable(repair.failed.join("; ")));
    QCOMPARE(check.missing(), QStringList());
    // The seed row's decimal literal reached the row as 3.5.
    QCOMPARE(data->db().scalar("SELECT BETRAG FROM NEUE_LISTE WHERE \"ROW\" = 2").toDouble(), 3.5);
    // GEN_ID with 1 advances and returns 8. This shows the SET GENERATOR ... TO 7 line was
    // replayed during the repair.
    QCOMPARE(data->db().scalar("SELECT GEN_ID(GEN_NEUE_LISTENR, 1) FROM RDB$DATABASE").toLongLong(), 8);
    data->db().execute("EXECUTE PROCEDURE SP_NEUE_LISTE_LEEREN");
    QCOMPARE(data->db().scalar("SELECT COUNT(*) FROM NEUE_LISTE").toInt(), 0);
}

// The commands a database lacks come back from the seed script, one by one, while the rows there are stay.
void TestDataModule::seedRowsAreAddedByKey_data()
{
    // Rows give the damage statements, the exact missing() list they must cause, and the caption
    // command 5015 must have after repair.
    QTest::addColumn<QStringList>("damage");
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QString>("caption5015");
    // Commands 5016 and 5023 are deleted. Only their keys are then listed as missing, not the
    // whole seed table.
    const QStringList twoDeleted{"DELETE FROM ACTIONS WHERE ACTION_ID IN (5016, 5023)"};
    const QStringList twoMissing{"Startdaten der Tabelle ACTIONS: ACTION_ID 5016", "Startdaten der Tabelle ACTIONS: ACTION_ID 5023"};
    QTest::newRow("two commands deleted") << twoDeleted << twoMissing << QStringLiteral("Chargenrückverfolgung");
    // The caption of 5015 is changed as well; repair must not overwrite a row that is still there.
    QTest::newRow("a changed caption stays")
        << (QStringList(twoDeleted) << "UPDATE ACTIONS SET CAPTION = 'Chargen suchen' WHERE ACTION_ID = 5015") << twoMissing
        << QStringLiteral("Chargen suchen");
    // An older database gave the seed row's number to another command and its generator lags behind.
    QTest::newRow("the seed's number taken, the generator behind")
        << (QStringList(twoDeleted) << "UPDATE ACTIONS SET PK_ID = 80 WHERE ACTION_ID = 5015" << "SET GENERATOR GEN_ACTIONS_ID TO 10")
        << twoMissing << QStringLiteral("Chargenrückverfolgung");
    // With only a caption changed, nothing counts as missing, and the repair has nothing to list.
    QTest::newRow("nothing missing") << QStringList{"UPDATE ACTIONS SET CAPTION = 'Chargen suchen' WHERE ACTION_ID = 5015"}
                                     << QStringList() << QStringLiteral("Chargen suchen");
}

// Damage is applied to a complete database, then StructureCheck reports and repairs it in place.
// The repaired rows are compared with their seed values.
void TestDataModule::seedRowsAreAddedByKey()
{
    QFETCH(QStringList, damage);
    QFETCH(QStringList, missing);
    QFETCH(QString, caption5015);
    auto data = test::freshInstallation("seedbykey").connect();
    fb::Database &db = data->db();
    // Taken before the damage. After the repair the count must equal it, so the deleted rows come
    // back exactly once.
    const int actions = db.scalar("SELECT COUNT(*) FROM ACTIONS").toInt();
    for (const QString &statement : damage) {
        db.execute(statement);
        db.commitRetaining();
    }
    StructureCheck check(db);
    QCOMPARE(check.missing(), missing);
    const StructureCheck::Repair repair = check.repair();
    QVERIFY2(repair.complete(), qPrintable(repair.failed.join("; ")));
    // The repair reports the same items that missing() listed, in the same order.
    QCOMPARE(repair.repaired, missing);
    QCOMPARE(check.missing(), QStringList());
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM ACTIONS").toInt(), actions);
    // Returns the five columns of one command as strings, with NULL spelt out. The list is empty
    // when no row has that ACTION_ID.
    const auto row = [&](int action) {
        const QList<fb::Row> rows = db.query("SELECT CAPTION, SHORTCAPTION, EXPLANATION, ISMODULEBUTTON, COLOR FROM ACTIONS "
                                             "WHERE ACTION_ID = ?",
                                             {action});
        QStringList values;
        for (int i = 0; i < 5 && !rows.isEmpty(); ++i)
            values << (rows.first().value(i).isNull() ? QStringLiteral("NULL") : rows.first().value(i).toString());
        return values;
    };
    QCOMPARE(row(5016), (QStringList{"Zahlung erfassen", "Zahlung erfassen", "Eine Zahlung für die ausgewählten Rechnungen buchen",
                                     "0", "NULL"}));
    QCOMPARE(row(5023), (QStringList{"DATEV-Export", "DATEV",
                                     "Die Buchungen eines Zeitraums im DATEV-Format an den Steuerberater geben", "0", "NULL"}));
    // 5015 keeps whatever caption the damage left: the seed caption or the changed one.
    QCOMPARE(row(5015).value(0), caption5015);
    // Commands added later draw keys after every row's.
    const qint64 highest = db.scalar("SELECT MAX(PK_ID) FROM ACTIONS").toLongLong();
    QVERIFY(db.scalar("SELECT GEN_ID(GEN_ACTIONS_ID, 0) FROM RDB$DATABASE").toLongLong() >= highest);
}

// A keyed seed table of another script: its literals reach the rows as written, a statement that is no
// INSERT … VALUES of literals is refused when the scripts are read.
void TestDataModule::keyedSeedRowsKeepTheirLiterals()
{
    // The new script adds a keyed seed table. Its rows are matched by SCHLUESSEL, not by primary
    // key.
    QStringList scripts = TdmAllData::schemaScripts();
    scripts << QStringLiteral(
        "CREATE TABLE SCHLUESSELTEXTE (\n"
        "  NR      INTEGER NOT NULL,\n"
        "  SCHLUESSEL INTEGER NOT NULL,\n"
        "  TEXT    VARCHAR(40),\n"
        "  BETRAG  DOUBLE PRECISION,\n"
        "  CONSTRAINT PK_SCHLUESSELTEXTE PRIMARY KEY (NR)\n"
        ");\n"
        "CREATE SEQUENCE GEN_SCHLUESSELTEXTENR;\n"
        "INSERT INTO SCHLUESSELTEXTE (NR, SCHLUESSEL, TEXT, BETRAG) VALUES (1, 10, 'O''Brien, (Praxis)', -2.5);\n"
        "INSERT INTO SCHLUESSELTEXTE (NR, SCHLUESSEL, TEXT, BETRAG) VALUES (2, 20, NULL, 3);\n");
    // missing() later names rows by the SCHLUESSEL column, as the expected "SCHLUESSEL 10" shows.
    const QList<SeedKey> keys{SeedKey{"SCHLUESSELTEXTE", "SCHLUESSEL", "NR", "GEN_SCHLUESSELTEXTENR"}};
    const SchemaCatalogue schema = SchemaCatalogue::fromScripts(scripts, keys);
    auto data = test::freshInstallation("seedliterals").connect();
    fb::Database &db = data->db();
    StructureCheck check(db, schema);
    // The first repair adds the whole table, its generator and both seed rows, because the
    // database was made from the unchanged scripts.
    QVERIFY(check.repair().complete());
    // Key 10 is deleted and key 20 is edited; only the deleted one may come back.
    db.execute("DELETE FROM SCHLUESSELTEXTE WHERE SCHLUESSEL = 10");
    db.execute("UPDATE SCHLUESSELTEXTE SET TEXT = 'eigener Text' WHERE SCHLUESSEL = 20");
    db.commitRetaining();
    QCOMPARE(check.missing(), QStringList{"Startdaten der Tabelle SCHLUESSELTEXTE: SCHLUESSEL 10"});
    QVERIFY(check.repair().complete());
    const QList<fb::Row> rows = db.query("SELECT SCHLUESSEL, TEXT, BETRAG FROM SCHLUESSELTEXTE ORDER BY SCHLUESSEL");
    QCOMPARE(rows.size(), 2);
    // The doubled quote becomes one quote. The comma and parentheses inside the literal do not
    // split the value list.
    QCOMPARE(rows.at(0).value(1).toString(), QStringLiteral("O'Brien, (Praxis)"));
    QCOMPARE(rows.at(0).value(2).toDouble(), -2.5);
    QCOMPARE(rows.at(1).value(1).toString(), QStringLiteral("eigener Text"));

    // CURRENT_USER is not a literal, so reading the scripts throws.
    QStringList computed = scripts;
    computed.last().replace("VALUES (2, 20, NULL, 3)", "VALUES (2, 20, CURRENT_USER, 3)");
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, SchemaCatalogue::fromScripts(computed, keys));
    // An INSERT that leaves out the key column cannot be matched by key and is refused when the
    // scripts are read.
    QStringList keyless = scripts;
    keyless.last().replace("(NR, SCHLUESSEL, TEXT, BETRAG) VALUES (2, 20,", "(NR, TEXT, BETRAG) VALUES (2,");
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, SchemaCatalogue::fromScripts(keyless, keys));
}

// The lost seed row cannot be inserted again, so the start must not connect. It must name the
// database and what stays missing.
void TestDataModule::aDatabaseThatCannotBeCompletedIsRefused()
{
    test::TestInstallation inst = test::freshInstallation("refused");
    {
        auto data = inst.connect();
        // The laboratory row is gone, and a column its seed row does not fill forbids making it again.
        data->db().execute("DELETE FROM LABORDATEN");
        // The delete is committed before the table's structure changes.
        data->db().commit();
        data->db().execute("ALTER TABLE LABORDATEN ADD PFLICHT INTEGER NOT NULL");
        data->db().commit();
    }
    ScopedScriptedPrompter prompter;
    TdmAllData data(inst.paths, inst.cipherKey);
    data.dmAllDataCreate();
    QVERIFY(!data.isConnected());
    QCOMPARE(prompter->shown().size(), 1);
    const QString shown = prompter->texts().first();
    // The message names the path in quotes and calls the database incomplete.
    QVERIFY2(shown.contains(QStringLiteral("Die Datenbank \"%1\" ist unvollständig").arg(inst.databaseFile())), qPrintable(shown));
    QVERIFY2(shown.contains("Startdaten der Tabelle LABORDATEN"), qPrintable(shown));
}

// The trace log is redirected to a file in the installation folder. The connect and disconnect
// lines written by one start and one destruction are then counted.
void TestDataModule::theStartAttachesOnce()
{
    test::TestInstallation inst = test::freshInstallation("attachonce");
    const QString log = inst.folder + "/trace.log";
    // Kept so the shared trace log is pointed back where it was after this case.
    const QString previous = TraceLog::instance().file();
    TraceLog::instance().setFile(log);
    {
        TdmAllData data(inst.paths, inst.cipherKey);
        data.dmAllDataCreate();
        QVERIFY(data.isConnected());
        // The flush inside the block writes the start's lines. The flush after it catches the
        // disconnect line written when the object is destroyed at the end of the block.
        traceFlush();
    }
    traceFlush();
    TraceLog::instance().setFile(previous);
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QCOMPARE(text.count("> Connecting to DB ..."), 1);
    QCOMPARE(text.count("> Disconnecting from DB ..."), 1);  // at the end only
}

void TestDataModule::theEmbeddedEngineKeepsItsFilesInItsOwnFolder()
{
    // The program runs as any user: the engine's lock and temporary folders are its own, not Firebird's
    // /tmp/firebird, which the server package keeps for its own user.
    const QString root = QString::fromLocal8Bit(qgetenv("FIREBIRD"));
    // The test expects the FIREBIRD variable to be set already, and the lock and tmp folders to
    // lie directly under it.
    QVERIFY(!root.isEmpty());
    QCOMPARE(QString::fromLocal8Bit(qgetenv("FIREBIRD_LOCK")), root + "/lock");
    QCOMPARE(QString::fromLocal8Bit(qgetenv("FIREBIRD_TMP")), root + "/tmp");
    auto data = test::freshInstallation("enginefolders").connect();
    // At least one fb_lock_ file after a connection shows that the engine really uses that folder.
    QVERIFY(!QDir(root + "/lock").entryList({"fb_lock_*"}, QDir::Files).isEmpty());
    QVERIFY(QDir(root + "/tmp").exists());
}

// A numeric dbport is taken as written. Letters or a missing line fall back to 3050, Firebird's
// default port.
void TestDataModule::dbConfPortFallsBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");
    QTest::newRow("number") << "dbserver=db1\r\ndbport=3051" << 3051;
    QTest::newRow("letters") << "dbserver=db1\r\ndbport=abc" << 3050;
    QTest::newRow("missing") << "dbserver=db1" << 3050;
}

void TestDataModule::dbConfPortFallsBack()
{
    QFETCH(QString, text);
    QFETCH(int, port);
    // fromText reads key=value lines separated by CRLF; the server is read whatever the port line
    // holds.
    QCOMPARE(DbConf::fromText(text).port, port);
    QCOMPARE(DbConf::fromText(text).server, QStringLiteral("db1"));
}

// The conf is enciphered with another key, so reading it with the installation's key fails. The
// start must not connect and must show the general database error once.
void TestDataModule::unreadableDbConfIsAnError()
{
    test::TestInstallation inst = test::freshInstallation("badconf", false);
    QFile file(inst.paths.dbConfFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The enciphered text is written as Latin-1 bytes.
    file.write(encipherText("another key entirely", "dbfilename=x.fdb").toLatin1());
    file.close();
    ScopedScriptedPrompter prompter;
    TdmAllData data(inst.paths, inst.cipherKey);
    data.dmAllDataCreate();
    QVERIFY(!data.isConnected());
    QCOMPARE(prompter->shown().size(), 1);
    QVERIFY(prompter->shown().first().text.startsWith("Ein Datenbankfehler ist aufgetreten.\r\n\r\n"));
}

// Connecting draws a positive session GUID, and Commit_Open draws a new, larger one.
void TestDataModule::connectDrawsANewSessionGuid()
{
    auto data = test::freshInstallation("session").connect();
    const qint64 first = data->sessionGuid();
    QVERIFY(first > 0);
    data->Commit_Open();
    QVERIFY(data->sessionGuid() > first);
}

// The database is made to look older, then repaired twice by fresh TdmAllData objects. Both runs
// must give the same columns and rows, and the second run must change no table structure.
void TestDataModule::structureRepairIsIdempotentOnAnOldDatabase()
{
    test::TestInstallation inst = test::freshInstallation("repair");
    {
        auto data = inst.connect();
        fb::Database &db = data->db();
        // An older structure: the mail columns are missing, the e-mail column is narrow, no action 5014.
        for (const char *column : {"SMTPSERVER", "SMTPPORT", "SMTPUSER", "SMTPPASSWORD", "SMTPTIMEOUT", "SMTPSSL",
                                   "SMTPTLS", "SMTPAUTH", "EMAIL"})
            db.execute(QStringLiteral("ALTER TABLE LABORDATEN DROP %1").arg(column));
        db.execute("ALTER TABLE KUNDEN DROP EMAIL");
        // EMAIL comes back at 50 characters, so the repair has to widen it to 100.
        db.execute("ALTER TABLE KUNDEN ADD EMAIL VARCHAR(50)");
        db.execute("DELETE FROM ACTIONS WHERE ACTION_ID = 5014");
        db.commit();
    }
    // Reads a column's declared length in characters from the system tables.
    auto columnLength = [](fb::Database &db, const char *table, const char *column) {
        return db.scalar("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F "
                         "ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = ? AND RF.RDB$FIELD_NAME = ?",
                         {QString(table), QString(column)});
    };
    // Firebird raises a table's RDB$FORMAT with each change to its structure. An equal sum after
    // the second run therefore shows that it altered nothing.
    auto formats = [](fb::Database &db) {
        return db.scalar("SELECT SUM(RDB$FORMAT) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0").toLongLong();
    };
    qint64 formatsAfterFirstRepair = 0;
    // Each run uses a new TdmAllData; UpdateDBStructure is called before connect.
    for (int run = 0; run < 2; ++run) {
        TdmAllData data(inst.paths, inst.cipherKey);
        data.UpdateDBStructure();
        data.connect();
        QCOMPARE(data.db().scalar("SELECT COUNT(*) FROM ACTIONS WHERE ACTION_ID = 5014").toInt(), 1);
        QCOMPARE(columnLength(data.db(), "KUNDEN", "EMAIL").toInt(), 100);
        QCOMPARE(columnLength(data.db(), "LABORDATEN", "SMTPPASSWORD").toInt(), 512);
        // Counts the eight SMTP columns dropped above: SMTPSERVER through SMTPAUTH.
        QCOMPARE(data.db().scalar("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'LABORDATEN' "
                                  "AND RDB$FIELD_NAME STARTING WITH 'SMTP'").toInt(), 8);
        if (run == 0)
            formatsAfterFirstRepair = formats(data.db());
        else
            QCOMPARE(formats(data.db()), formatsAfterFirstRepair);
    }
}

// A database of an earlier version: no batches, no implant mark, no registration number, no recall command, and
// the declaration's sentence of Directive 93/42/EEC in KONFSATZ where the laboratory never wrote its own.
void TestDataModule::anOlderDatabaseGetsBatchesAndTheNewStandardSentence_data()
{
    // stored is put into KONFSATZ. repaired is what KONFSATZ must hold afterwards, and a null
    // QVariant means NULL.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("repaired");
    const QString former = formerStandardConformitySentence();
    const QString own = QStringLiteral("Unsere Arbeiten entsprechen den Anforderungen des Anhangs I der Richtlinie 93/42/EWG.");
    QTest::newRow("the former standard sentence") << QVariant(former) << QVariant();
    // Windows line breaks, including a trailing one, still count as the former standard sentence
    // and are cleared.
    QTest::newRow("the same with Windows line breaks")
        << QVariant(QString(former).replace(QLatin1Char('\n'), QLatin1String("\r\n")) + QLatin1String("\r\n")) << QVariant();
    QTest::newRow("an own sentence stays") << QVariant(own) << QVariant(own);
    QTest::newRow("the former sentence with an own addition stays")
        << QVariant(former + QStringLiteral(" Gefertigt in Musterstadt.")) << QVariant(former + QStringLiteral(" Gefertigt in Musterstadt."));
    QTest::newRow("none") << QVariant() << QVariant();
}

// Newer columns, an index and a command are removed, and KONFSATZ is set. One position without a
// batch is written, then the database is repaired.
void TestDataModule::anOlderDatabaseGetsBatchesAndTheNewStandardSentence()
{
    QFETCH(QVariant, stored);
    QFETCH(QVariant, repaired);
    // The columns a newer version added; they are dropped here and must be back after the repair.
    const struct {
        const char *table;
        const char *column;
    } added[] = {{"POSITIONEN", "CHARGE"},       {"WARENEINAUSGANG", "CHARGE"},     {"WARENEINAUSGANG", "VERFALLSDATUM"},
                 {"BEB", "IMPLANTIERBAR"},       {"LABORDATEN", "REGISTRIERNR"},    {"LABORDATEN", "VERANTWORTLICHER"},
                 {"LABORDATEN", "VERANTWORTLICHFUNKTION"}};
    test::TestInstallation inst = test::freshInstallation("batches-repair");
    {
        auto data = inst.connect();
        fb::Database &db = data->db();
        // The index goes first, before the columns are dropped.
        db.execute("DROP INDEX IDX_POSITIONEN_CHARGE");
        for (const auto &c : added)
            db.execute(QStringLiteral("ALTER TABLE %1 DROP %2").arg(QLatin1String(c.table), QLatin1String(c.column)));
        db.execute("DELETE FROM ACTIONS WHERE ACTION_ID = 5015");
        db.execute("UPDATE LABORDATEN SET KONFSATZ = ?", {stored});
        // A position written while no batch column existed. After the repair its CHARGE must read
        // NULL.
        db.execute("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE) VALUES ('R20200101001', 1, 1, 2)");
        db.commit();
    }
    TdmAllData data(inst.paths, inst.cipherKey);
    data.UpdateDBStructure();
    data.connect();
    fb::Database &db = data.db();
    // Each dropped column must exist again, exactly once.
    for (const auto &c : added)
        QVERIFY2(db.scalar("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? AND RDB$FIELD_NAME = ?",
                           {QString(c.table), QString(c.column)})
                         .toInt() == 1,
                 c.column);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_POSITIONEN_CHARGE'").toInt(), 1);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM ACTIONS WHERE ACTION_ID = 5015").toInt(), 1);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM LABORDATEN").toInt(), 1);
    const QVariant konfSatz = db.scalar("SELECT KONFSATZ FROM LABORDATEN");
    // Nullness is compared first, because toString of a null value would hide the difference
    // between NULL and an empty text.
    QCOMPARE(konfSatz.isNull(), repaired.isNull());
    if (!repaired.isNull())
        QCOMPARE(konfSatz.toString(), repaired.toString());
    // The positions of before keep working: they name no batch.
    QVERIFY(db.scalar("SELECT CHARGE FROM POSITIONEN WHERE BELEGNR = 'R20200101001'").isNull());
}

// The database uses WIN1252. A name made only of characters in that set, including typographic
// quotes, a dash and the euro sign, must read back unchanged.
void TestDataModule::textRoundTripsAndAnUnstorableCharacterIsRefused()
{
    auto data = test::freshInstallation("text").connect();
    fb::Database &db = data->db();
    QCOMPARE(db.characterSet(), QStringLiteral("WIN1252"));
    const QString name = QStringLiteral("O'Brien-Müller „Praxis“ – 5 €");
    db.execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (1, 'OB', ?)", {name});
    // Committed before reading it back.
    data->CommitChanges();
    QCOMPARE(db.scalar("SELECT NAME FROM KUNDEN WHERE NR = 1").toString(), name);
    try {
        // The refused insert must not count as a row, which the final count of 1 confirms.
        db.execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (2, 'EU', ?)", {QStringLiteral("Dvořák")});
        QFAIL("a character outside the database's character set must be refused");
    } catch (const fb::Error &e) {
        QVERIFY(e.isTransliterationError());
        // The message names the refused character and the field in German.
        QCOMPARE(e.message(), QStringLiteral("Das Zeichen \"ř\" kann im Feld \"NAME\" nicht gespeichert werden."));
    }
    QCOMPARE(data->GetRecCount("KUNDEN"), 1);
}

// A number is the kind's letter, the current day as yyyyMMdd and a counter of at least three
// digits. insertNumberedDocument leaves NR out, so the database gives it.
void TestDataModule::documentNumbersFollowTheDay()
{
    auto data = test::freshInstallation("numbers").connect();
    fb::Database &db = data->db();
    const QString day = QDate::currentDate().toString("yyyyMMdd");
    for (int i = 0; i < 2; ++i) {
        const qint64 guid = data->GetBelegGUID();
        data->insertNumberedDocument("INSERT INTO RECHNUNG (KUNDENNR, GUID) VALUES (1, ?)", {guid});
        // arg(i + 1, 3, 10, '0') pads 1 to "001", so the first two invoices of the day end in 001
        // and 002.
        QCOMPARE(data->GetBelegNrFromGuid("RECHNUNG", guid), QStringLiteral("R%1%2").arg(day).arg(i + 1, 3, 10, QChar('0')));
        // Looking a number up by GUID and back again returns the same GUID.
        QCOMPARE(data->GetBelegGuidFromNr("RECHNUNG", data->GetBelegNrFromGuid("RECHNUNG", guid)), guid);
    }
    // After the 999th invoice of a day the counter goes on with four digits.
    db.execute("INSERT INTO RECHNUNG (NR, KUNDENNR) VALUES (?, 1)", {"R" + day + "999"});
    const qint64 guid = data->GetBelegGUID();
    data->insertNumberedDocument("INSERT INTO RECHNUNG (KUNDENNR, GUID) VALUES (1, ?)", {guid});
    QCOMPARE(data->GetBelegNrFromGuid("RECHNUNG", guid), "R" + day + "1000");
    const qint64 next = data->GetBelegGUID();
    data->insertNumberedDocument("INSERT INTO RECHNUNG (KUNDENNR, GUID) VALUES (1, ?)", {next});
    QCOMPARE(data->GetBelegNrFromGuid("RECHNUNG", next), "R" + day + "1001");
    // Each kind counts on its own.
    const qint64 quote = data->GetBelegGUID();
    data->insertNumberedDocument("INSERT INTO ANGEBOT (KUNDENNR, GUID) VALUES (1, ?)", {quote});
    QCOMPARE(data->GetBelegNrFromGuid("ANGEBOT", quote), "K" + day + "001");
    // An unknown GUID gives an empty string, not an error.
    QCOMPARE(data->GetBelegNrFromGuid("RECHNUNG", 999999), QString());
}

// numbers become NR values and scheinNumbers become SCHEINNR values. expected is the next number
// for 7 March 2011. Counters compare as numbers: as text "R20110307999" sorts after
// "R201103071000", yet 1000 is higher, so the next is 1001.
void TestDataModule::genScheinNrLooksAtNumbersAndScheinNumbers_data()
{
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("scheinNumbers");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no invoice that day") << QStringList() << QStringList() << "R20110307001";
    QTest::newRow("after the highest number") << QStringList{"R20110307001", "R20110307002"} << QStringList() << "R20110307003";
    QTest::newRow("a number given out as SCHEINNR counts")
        << QStringList{"R20110307001"} << QStringList{"R20110307005"} << "R20110307006";
    QTest::newRow("counters compare as numbers")
        << QStringList{"R20110307999", "R201103071000"} << QStringList() << "R201103071001";
    QTest::newRow("other days do not count") << QStringList{"R20110306007", "R20110308009"} << QStringList() << "R20110307001";
}

// The SCHEINNR rows get NR values of 1 January 1999 counted up by i. Only their SCHEINNR can then
// matter for 7 March 2011.
void TestDataModule::genScheinNrLooksAtNumbersAndScheinNumbers()
{
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, scheinNumbers);
    QFETCH(QString, expected);
    auto data = test::freshInstallation("scheinnr").connect();
    int i = 0;
    for (const QString &nr : numbers)
        data->db().execute("INSERT INTO RECHNUNG (NR, KUNDENNR) VALUES (?, 1)", {nr});
    for (const QString &nr : scheinNumbers)
        data->db().execute("INSERT INTO RECHNUNG (NR, KUNDENNR, SCHEINNR) VALUES (?, 1, ?)",
                           {QStringLiteral("R19990101%1").arg(++i, 3, 10, QChar('0')), nr});
    QCOMPARE(data->GenScheinNr(QDate(2011, 3, 7)), expected);
}

namespace {

// Uses the client's current date; compare the server-day check in numbersAreNeverGivenAgain.
QString todayTag(QChar prefix)
{
    return QString(prefix) + QDate::currentDate().toString("yyyyMMdd");
}

// Inserts a row with NR left out and the given SCHEINNR, which is NULL by default. Returns the NR
// the database gave it, found by the fresh GUID.
QString insertNumbered(TdmAllData &data, const QString &table, const QVariant &scheinNr = QVariant())
{
    const qint64 guid = data.GetBelegGUID();
    data.insertNumberedDocument(QStringLiteral("INSERT INTO %1 (KUNDENNR, GUID, SCHEINNR) VALUES (1, ?, ?)").arg(table),
                                {guid, scheinNr});
    return data.GetBelegNrFromGuid(table, guid);
}

}

// Rows already in RECHNUNG ("NR" or "NR/SCHEINNR", "<T>" standing for today's "R" + date), then one more
// invoice: numbered by the database when its NR is empty. Its result is the NR it got, or "refused".
void TestDataModule::printedInvoiceNumbersAreUnique_data()
{
    // rows are written as "NR" or "NR/SCHEINNR", and "<T>" is replaced by today's tag.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("nr");
    QTest::addColumn<QString>("scheinNr");
    QTest::addColumn<QString>("result");

    // "<T>002" was handed out as a SCHEINNR, so the next free counter after 001 is 003.
    QTest::newRow("the next invoice skips a number given as SCHEINNR")
        << QStringList{"<T>001", "R19990101001/<T>002"} << "" << "" << "<T>003";
    QTest::newRow("a SCHEINNR of today counts even without invoices of today")
        << QStringList{"R19990101001/<T>005"} << "" << "" << "<T>006";
    QTest::newRow("a SCHEINNR cannot be given twice") << QStringList{"R19990101001/<T>005"} << "R19990101002"
                                                      << "<T>005" << "refused";
    QTest::newRow("a SCHEINNR cannot repeat another invoice's number")
        << QStringList{"<T>001"} << "R19990101002" << "<T>001" << "refused";
    QTest::newRow("a number cannot repeat another invoice's SCHEINNR")
        << QStringList{"R19990101001/<T>001"} << "<T>001" << "" << "refused";
    // An empty and a blank SCHEINNR may both occur and count as none. The new invoice is the day's
    // first, 001.
    QTest::newRow("an empty SCHEINNR is none, however often")
        << QStringList{"R19990101001/", "R19990101002/ "} << "" << " " << "<T>001";
}

// Writes the given rows, then adds one invoice by the database's numbering or with its own NR. The
// outcome is either the NR it got or "refused".
void TestDataModule::printedInvoiceNumbersAreUnique()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, nr);
    QFETCH(QString, scheinNr);
    QFETCH(QString, result);
    auto data = test::freshInstallation("printednumbers").connect();
    const QString tag = todayTag('R');
    auto expand = [&](QString text) { return text.replace("<T>", tag); };
    for (const QString &row : rows) {
        // The text after the slash is the SCHEINNR. A row without a slash gets NULL.
        const QStringList parts = row.split('/');
        data->db().execute("INSERT INTO RECHNUNG (NR, KUNDENNR, SCHEINNR) VALUES (?, 1, ?)",
                           {expand(parts.at(0)), parts.size() > 1 ? QVariant(expand(parts.at(1))) : QVariant()});
    }
    data->CommitChanges();

    QString got;
    try {
        // An empty nr lets the database number the invoice; otherwise the given NR is inserted as
        // it is.
        if (nr.isEmpty()) {
            got = insertNumbered(*data, "RECHNUNG", expand(scheinNr));
        } else {
            data->db().execute("INSERT INTO RECHNUNG (NR, KUNDENNR, SCHEINNR) VALUES (?, 1, ?)", {expand(nr), expand(scheinNr)});
            got = expand(nr);
        }
    } catch (const fb::Error &e) {
        // Only a unique violation counts as "refused"; any other database error fails the case.
        QVERIFY2(e.isUniqueViolation(), qPrintable(e.message()));
        got = "refused";
    }
    QCOMPARE(got, expand(result));
    // No row may keep an empty SCHEINNR, not even those written as "" or " ".
    QCOMPARE(data->db().scalar("SELECT COUNT(*) FROM RECHNUNG WHERE SCHEINNR = ''").toInt(), 0);
}

void TestDataModule::numbersAreNeverGivenAgain_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("invoices") << "RECHNUNG";
    QTest::newRow("quotes") << "ANGEBOT";
    QTest::newRow("orders") << "AUFTRAG";
    QTest::newRow("goodwill cases") << "KULANZ";
}

// Numbers removed by deletion, by GenScheinNr for another date, or by rollback must never come
// back. The next number must always be past them.
void TestDataModule::numbersAreNeverGivenAgain()
{
    QFETCH(QString, table);
    auto data = test::freshInstallation("nevertwice").connect();
    QChar prefix;
    // Looks up the number prefix of the table from the four document types.
    for (TBelegType type : {TBelegType::btRechnung, TBelegType::btAngebot, TBelegType::btAuftrag, TBelegType::btKulanz})
        if (belegAttributes(type).TableName == table)
            prefix = belegAttributes(type).prefix;
    const test::StepDays numbering;
    QStringList numbers;
    for (int i = 0; i < 3; ++i)
        numbers << insertNumbered(*data, table);
    // The database server numbers after its day: the day of the first number is the day of them all.
    const QDate day = QDate::fromString(numbers.first().mid(1, 8), "yyyyMMdd");
    QVERIFY(numbering.contains(day));
    const QString tag = prefix + day.toString("yyyyMMdd");
    QCOMPARE(numbers, (QStringList{tag + "001", tag + "002", tag + "003"}));
    data->CommitChanges();

    // Deletes 002 and 003 of the three. The next must still be 004, so deleted numbers are never
    // given again.
    data->db().execute(QStringLiteral("DELETE FROM %1 WHERE NR IN (?, ?)").arg(table), {numbers.at(1), numbers.at(2)});
    data->CommitChanges();
    QCOMPARE(insertNumbered(*data, table), tag + "004");
    // A number given for a chosen date counts, too, also after its invoice was deleted.
    if (table == "RECHNUNG") {
        // A number is taken for the numbering day, 005. Two calls for 7 March 2011 give 001 and
        // then 002, so each call remembers its number without any row. The next inserted invoice
        // then skips 005 and gets 006.
        QCOMPARE(data->GenScheinNr(day), tag + "005");
        QCOMPARE(data->GenScheinNr(QDate(2011, 3, 7)), QStringLiteral("R20110307001"));
        QCOMPARE(data->GenScheinNr(QDate(2011, 3, 7)), QStringLiteral("R20110307002"));
        QCOMPARE(insertNumbered(*data, table), tag + "006");
    }
    // A number that was rolled back was never given.
    {
        const qint64 guid = data->GetBelegGUID();
        fb::SavepointGuard guard(data->db());
        data->insertNumberedDocument(QStringLiteral("INSERT INTO %1 (KUNDENNR, GUID) VALUES (1, ?)").arg(table), {guid});
    }
    // Only the day, the existence of a single such row and the order are checked here, not the
    // exact counter.
    const QString next = insertNumbered(*data, table);
    QCOMPARE(next.left(9), tag);
    QCOMPARE(data->db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NR = ?").arg(table), {next}).toInt(), 1);
    QVERIFY(next > numbers.last());
}

// The repair compares what it would change with a database made from the very same scripts: nothing.
void TestDataModule::aFreshDatabaseNeedsNoRepair()
{
    auto data = test::freshInstallation("freshrepair").connect();
    QStringList changed;
    // update hands the callback a description of each change it would make. The callback only
    // records it; the returned count of changes must be zero on a database made from the same
    // scripts.
    const int count = StructureCheck(data->db()).update([&](const QString &what, const std::function<void()> &) {
        changed << what;
        return true;
    });
    QCOMPARE(changed, QStringList());
    QCOMPARE(count, 0);
}

// A database of the earlier numbering: no counter table, no deletion log, triggers that only look at NR,
// no unique printed numbers - and two invoices that print the same number.
void TestDataModule::structureRepairBringsNumberingToAnOlderDatabase()
{
    // The older numbering is rebuilt on a current database. The repair must report the duplicate
    // printed number, leave its index out until the duplicate is gone, and number past what was
    // already written.
    test::TestInstallation inst = test::freshInstallation("repairnumbers");
    const QString tag = todayTag('R');
    {
        auto data = inst.connect();
        fb::Database &db = data->db();
        for (const QString &table : QStringList{"ANGEBOT", "AUFTRAG", "RECHNUNG", "KULANZ"}) {
            // The old trigger numbers only from the highest counter among today's NR values. It
            // looks at no SCHEINNR and no counter table.
            db.execute(QStringLiteral(
                           "CREATE OR ALTER TRIGGER %1_BI FOR %1 ACTIVE BEFORE INSERT POSITION 0 AS "
                           "DECLARE VARIABLE TAG VARCHAR(9); DECLARE VARIABLE LASTCOUNTER BIGINT; BEGIN "
                           "IF (NEW.ANGELEGTAM IS NULL) THEN NEW.ANGELEGTAM = CURRENT_DATE; "
                           "IF (NEW.NR IS NULL) THEN BEGIN TAG = FN_BELEGNR_TAG('%2', CURRENT_DATE); "
                           "SELECT MAX(CAST(SUBSTRING(B.NR FROM 10) AS BIGINT)) FROM %1 B WHERE B.NR STARTING WITH :TAG "
                           "INTO :LASTCOUNTER; NEW.NR = FN_BELEGNR_NEXT(TAG, LASTCOUNTER); END END")
                           .arg(table, table == "ANGEBOT" ? "K" : table.left(1)));
            db.commit();
        }
        // Drops what the newer numbering adds. Each statement is committed alone so the next one
        // sees the change.
        for (const char *statement : {"DROP TRIGGER RECHNUNG_BIU_SCHEINNR", "DROP TRIGGER RECHNUNG_AD",
                                      "DROP PROCEDURE SP_BELEGNR_NEXT", "DROP PROCEDURE SP_BELEGNR_GIVEN",
                                      "DROP PROCEDURE SP_BELEGZAEHLER_RAISE", "DROP PROCEDURE SP_BELEGNR_USED",
                                      "DROP TABLE BELEGZAEHLER", "DROP TABLE GELOESCHTERECHNUNGEN",
                                      "DROP INDEX IDX_RECHNUNG_SCHEINNR", "DROP INDEX IDX_RECHNUNG_DRUCKNR"}) {
            db.execute(statement);
            db.commit();
        }
        // Today's 001 and 005 are written as NR values. A third invoice prints today's 001 as its
        // SCHEINNR, which gives two invoices with the same printed number. Two more rows have an
        // empty SCHEINNR.
        db.execute("INSERT INTO RECHNUNG (NR, KUNDENNR) VALUES (?, 1)", {tag + "001"});
        db.execute("INSERT INTO RECHNUNG (NR, KUNDENNR) VALUES (?, 1)", {tag + "005"});
        db.execute("INSERT INTO RECHNUNG (NR, KUNDENNR, SCHEINNR) VALUES ('R19990101001', 1, ?)", {tag + "001"});
        db.execute("INSERT INTO RECHNUNG (NR, KUNDENNR, SCHEINNR) VALUES ('R19990101002', 1, '')");
        db.execute("INSERT INTO RECHNUNG (NR, KUNDENNR, SCHEINNR) VALUES ('R19990101003', 1, '')");
        db.commit();
    }
    auto indexExists = [](TdmAllData &data, const char *name) {
        return data.db().scalar("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?", {QString(name)}).toInt() == 1;
    };

    {
        ScopedScriptedPrompter prompter;
        TdmAllData data(inst.paths, inst.cipherKey);
        data.UpdateDBStructure();
        // One message lists the duplicate printed number together with the invoices that print it,
        // ending in CR.
        QCOMPARE(prompter->shown().size(), 1);
        QVERIFY2(prompter->shown().first().text.contains(tag + "001: R19990101001, " + tag + "001\r"),
                 qPrintable(prompter->shown().first().text));
        data.connect();
        // The unique printed-number index is left out while the duplicate remains.
        QVERIFY(!indexExists(data, "IDX_RECHNUNG_DRUCKNR"));
        // The numbering of the repaired database counts on past the numbers written before (also when
        // a lower number is written by hand first) and never repeats a number.
        data.db().execute("INSERT INTO RECHNUNG (NR, KUNDENNR) VALUES (?, 1)", {tag + "003"});
        QCOMPARE(insertNumbered(data, "RECHNUNG"), tag + "006");
        data.db().execute("DELETE FROM RECHNUNG WHERE NR = ?", {tag + "006"});
        QCOMPARE(insertNumbered(data, "RECHNUNG"), tag + "007");
        // Clearing this SCHEINNR removes the duplicate, so the next start can build the index and
        // shows no message.
        data.db().execute("UPDATE RECHNUNG SET SCHEINNR = NULL WHERE NR = 'R19990101001'");
        data.CommitChanges();
    }
    ScopedScriptedPrompter prompter;
    TdmAllData data(inst.paths, inst.cipherKey);
    data.UpdateDBStructure();
    QVERIFY(prompter->shown().isEmpty());
    data.connect();
    QVERIFY(indexExists(data, "IDX_RECHNUNG_DRUCKNR"));
    QVERIFY(indexExists(data, "IDX_RECHNUNG_SCHEINNR"));
    // Seven rows remain: today's 001, 003, 005 and 007, and the three 1999 rows. All have a NULL
    // SCHEINNR, so the empty ones were turned into NULL.
    QCOMPARE(data.db().scalar("SELECT COUNT(*) FROM RECHNUNG WHERE SCHEINNR IS NULL").toInt(), 7);
    // Printing another invoice's NR as a SCHEINNR is now refused.
    QVERIFY_THROWS_EXCEPTION(fb::Error, data.db().execute("UPDATE RECHNUNG SET SCHEINNR = ? WHERE NR = 'R19990101002'", {tag + "001"}));
}

// Two rows with short names MUE and mue, and the text that lists them as one shared name.
void TestDataModule::namesSharedInAnOlderDatabaseAreListed_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("listed");
    QTest::newRow("customers' short names") << "KUNDEN" << "IDX_KUNDEN_KRZ_EINDEUTIG" << "MUE: MUE (Erster, Nr. 71), mue (Zweiter, Nr. 72)";
    QTest::newRow("login names") << "BENUTZER" << "IDX_BENUTZER_KRZ_EINDEUTIG" << "MUE: MUE (Erster, Nr. 71), mue (Zweiter, Nr. 72)";
}

// With the unique index dropped, two rows share a short name apart from case. The start lists them
// once and works without the index. After the clash is renamed, the next start builds the index.
void TestDataModule::namesSharedInAnOlderDatabaseAreListed()
{
    QFETCH(QString, table);
    QFETCH(QString, index);
    QFETCH(QString, listed);
    const test::TestInstallation inst = test::freshInstallation(QStringLiteral("sharednames"));
    {
        auto data = inst.connect();
        // The unique index is dropped so that rows differing only in case can be written.
        data->db().execute(QStringLiteral("DROP INDEX %1").arg(index));
        data->db().commit();
        // Only the fixed names of this test reach the statements.
        data->db().execute(QStringLiteral("INSERT INTO %1 (NR, KRZ, NAME) VALUES (71, 'MUE', 'Erster')").arg(table));
        data->db().execute(QStringLiteral("INSERT INTO %1 (NR, KRZ, NAME) VALUES (72, 'mue', 'Zweiter')").arg(table));
        data->db().commit();
    }
    const auto indexExists = [&](TdmAllData &data) {
        return data.db().scalar("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = ?", {index}).toInt() == 1;
    };
    {
        // The start lists the rows instead of failing, and the program works on.
        ScopedScriptedPrompter prompter;
        TdmAllData data(inst.paths, inst.cipherKey);
        data.UpdateDBStructure();
        QCOMPARE(prompter->shown().size(), 1);
        QVERIFY2(prompter->shown().first().text.contains(listed), qPrintable(prompter->shown().first().text));
        data.connect();
        QVERIFY(!indexExists(data));
        // Renaming one row removes the clash, so the next start can build the index.
        data.db().execute(QStringLiteral("UPDATE %1 SET KRZ = 'MUE2' WHERE NR = 72").arg(table));
        data.CommitChanges();
    }
    ScopedScriptedPrompter prompter;
    TdmAllData data(inst.paths, inst.cipherKey);
    data.UpdateDBStructure();
    QVERIFY(prompter->shown().isEmpty());
    data.connect();
    QVERIFY(indexExists(data));
    // With the index in place, " mue " clashes with "MUE", so case and blanks around a name make
    // no difference.
    QVERIFY_THROWS_EXCEPTION(fb::Error, data.db().execute(QStringLiteral("UPDATE %1 SET KRZ = ' mue ' WHERE NR = 72").arg(table)));
}

// GetMaxIntegerNr gives 1 on the fresh table and 42 after a row with 41, so it returns the highest
// value plus one.
void TestDataModule::identifierHelpers()
{
    auto data = test::freshInstallation("ids").connect();
    QCOMPARE(data->GetMaxIntegerNr("KUNDEN", "NR"), 1);
    data->db().execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (41, 'A', 'A')");
    QCOMPARE(data->GetMaxIntegerNr("KUNDEN", "NR"), 42);
    const qint64 a = data->GetGenID("GEN_KUNDENNR");
    // Each GetGenID call advances the generator by one.
    QCOMPARE(data->GetGenID("GEN_KUNDENNR"), a + 1);
    // Names that carry SQL text are refused with invalid_argument.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, data->GetGenID("GEN_KUNDENNR, 1) FROM RDB$DATABASE --"));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, data->GetRecCount("KUNDEN; DELETE FROM KUNDEN"));
    data->db().execute("INSERT INTO KDUMSATZ (GUID, KUNDENNR) VALUES (?, 1)", {data->sessionGuid()});
    data->db().execute("INSERT INTO KDUMSATZ (GUID, KUNDENNR) VALUES (?, 2)", {data->sessionGuid() + 1000});
    // Only the row whose GUID equals the current session GUID is counted: 1 of the 2.
    QCOMPARE(data->GetRecCountSessionGuid("KDUMSATZ"), 1);
}

void TestDataModule::sqlMonitorTracesTextOnly()
{
    // The monitor must receive each statement's text with its placeholders, never the bound
    // values.
    auto data = test::freshInstallation("monitor").connect();
    QStringList seen;
    data->db().setSqlMonitor([&](const QString &sql) { seen << sql; });
    data->db().scalar("SELECT COUNT(*) FROM KUNDEN WHERE KRZ = ?", {QStringLiteral("geheim")});
    QCOMPARE(seen.size(), 1);
    QVERIFY(!seen.first().contains("geheim"));
}

// Provides main() without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
