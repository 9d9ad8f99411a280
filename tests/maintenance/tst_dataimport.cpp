// Taking over the data of the versions 3.x and 4.x: an old database made here with the older structure is
// imported, then the VAT rates and totals of the old documents are set.
#include "common/messages.h"
#include "common/namevaluelist.h"
#include "common/progress.h"
#include "common/textcipher.h"
#include "data/datamodule.h"
#include "data/fb/database.h"
#include "data/fb/services.h"
#include "maintenance/dataimport.h"
#include "maintenance/importsource.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace velmo;

namespace {

const QDate kToday(2011, 3, 5);

fb::ConnectionSettings embedded(const QString &path)
{
    fb::ConnectionSettings settings;
    settings.path = path;
    settings.user = QStringLiteral("SYSDBA");
    return settings;
}

// The structure of the versions 3.x and 4.x where it differs from today's: users with their options in
// columns and the rights as a string of two characters per area (no MITSOUND column in this one), the
// declaration of conformity in two parts, letters in TEXTVORL, positions still carrying their gross price,
// columns today's tables no longer have.
const char *const kOldStructure[] = {
    "CREATE TABLE BENUTZER (NR INTEGER NOT NULL PRIMARY KEY, KRZ VARCHAR(10), NAME VARCHAR(40), PASSWORT VARCHAR(20), "
    "RECHTE VARCHAR(24), ANIMSPEED VARCHAR(5), MITANIMATION CHAR(1), CLOSEONSAVE CHAR(1), DISCOUNTONSERVICE CHAR(1), "
    "DISCOUNTONMATERIAL CHAR(1), CONFIRMPOSDELETE CHAR(1), STARTMITRECHNUNG CHAR(1), STDKUNDENPREISLST VARCHAR(5), "
    "JUMPLOOKUPFIELDS CHAR(1), NEWAFTERSAVE CHAR(1), SHOWBUTTONCAPTIONS CHAR(1), AUTOFILLTECHNICIAN CHAR(1), "
    "PRTCOUNTANGEBOTE VARCHAR(5), PRTCOUNTAUFTRAEGE VARCHAR(5), PRTCOUNTKULANZEN VARCHAR(5), PRTCOUNTRECHNUNGEN VARCHAR(5), "
    "PRTCOUNTKONFORMITAET VARCHAR(5), PRTCOUNTSAMMELRECHNUNG VARCHAR(5), PRTCOUNTMATNACHWEIS VARCHAR(5), "
    "PRTCOUNTGUTSCHRIFT VARCHAR(5), PRINTPREVIEW CHAR(1), R2GDUPLICATERECHNUNG CHAR(1), HIDESRRECHNUNGEN CHAR(1), "
    "USEMAXPOSMENGE CHAR(1), DRUCKERSTANDARD VARCHAR(40), DRUCKERANGEBOTE VARCHAR(40), DRUCKERAUFTRAEGE VARCHAR(40), "
    "DRUCKERKULANZEN VARCHAR(40), DRUCKERRECHNUNGEN VARCHAR(40), DRUCKERKONFORMITAET VARCHAR(40), "
    "DRUCKERSAMMELRECHNUNG VARCHAR(40), DRUCKERMATNACHWEIS VARCHAR(40), DRUCKERGUTSCHRIFT VARCHAR(40), "
    "VORDRUCKVERWENDEN CHAR(1), BACKUPONSTART CHAR(1), FOURDIGITYEAR CHAR(1), KONFORMITAETAUFRECHNUNG CHAR(1), "
    "AARKMAINGRIDCOLORED CHAR(1), PRTCOUNTLAUFZETTEL VARCHAR(5), DRUCKERLAUFZETTEL VARCHAR(40), AARKSEPARATORBEZ1 VARCHAR(20), "
    "AARKSEPARATORBEZ2 VARCHAR(20), AARKSEPARATORBEZ3 VARCHAR(20), AARKSEPARATORBEZ4 VARCHAR(20), AARKSEPARATORBEZ5 VARCHAR(20), "
    "AARKSEPARATORCOLOR1 VARCHAR(12), AARKSEPARATORCOLOR2 VARCHAR(12), AARKSEPARATORCOLOR3 VARCHAR(12), "
    "AARKSEPARATORCOLOR4 VARCHAR(12), AARKSEPARATORCOLOR5 VARCHAR(12), AARKPRIVATCOLOR VARCHAR(12), AAKTAGE VARCHAR(5), "
    "SPALTE4DRUCKEN CHAR(1))",
    "CREATE TABLE LABORDATEN (NAME VARCHAR(60), STRASSE VARCHAR(50), PLZ VARCHAR(10), ORT VARCHAR(50), "
    "TEXTOBEN BLOB SUB_TYPE TEXT, TEXTUNTEN BLOB SUB_TYPE TEXT, FUSSNOTE1OBEN VARCHAR(50), FUSSNOTE1MITTE VARCHAR(50), "
    "FUSSNOTE1UNTEN VARCHAR(50), FUSSNOTE2OBEN VARCHAR(50), FUSSNOTE2MITTE VARCHAR(50), FUSSNOTE2UNTEN VARCHAR(50), "
    "FUSSNOTE3OBEN VARCHAR(50), FUSSNOTE3MITTE VARCHAR(50), FUSSNOTE3UNTEN VARCHAR(50), FUSSNOTE4OBEN VARCHAR(50), "
    "FUSSNOTE4MITTE VARCHAR(50), FUSSNOTE4UNTEN VARCHAR(50), ZAHLUNGSBEDINGUNGEN VARCHAR(255), UMSATZSTEUER DOUBLE PRECISION, "
    "LOGO BLOB SUB_TYPE BINARY, VORDRUCKVERWENDEN CHAR(1), LOGOSTRECH CHAR(1), PROXY VARCHAR(100))",
    "CREATE TABLE TEXTVORL (NR INTEGER NOT NULL PRIMARY KEY, BEZEICHNUNG VARCHAR(60), ABSENDER VARCHAR(100), "
    "ADRESSAT VARCHAR(200), BETREFF VARCHAR(100), DATUM DATE, TEXT BLOB SUB_TYPE TEXT)",
    "CREATE TABLE KASSENBUCH (SATZNR INTEGER NOT NULL PRIMARY KEY, DATUM DATE, BETRAG DOUBLE PRECISION, GEGENKONTO VARCHAR(30), "
    "BELEGNR VARCHAR(20), USTSATZ DOUBLE PRECISION, TEXT VARCHAR(100))",
    "CREATE TABLE KUNDEN (NR INTEGER NOT NULL PRIMARY KEY, KRZ VARCHAR(10), NAME VARCHAR(60), STRGEBDATUM VARCHAR(10), "
    "FAXPRIVAT VARCHAR(20))",
    "CREATE TABLE TECHNIKER (NR INTEGER NOT NULL PRIMARY KEY, KRZ VARCHAR(10), NAME VARCHAR(30))",
    "CREATE TABLE RECHNUNG (NR VARCHAR(20) NOT NULL PRIMARY KEY, GUID INTEGER, KUNDENNR INTEGER, PREISLISTENNR INTEGER, "
    "PATIENTENNAME VARCHAR(60), ISTPATIENTPRIVAT CHAR(1), NETTOSUMME DOUBLE PRECISION, DUMMY VARCHAR(5))",
    "CREATE TABLE POSITIONEN (BELEGNR VARCHAR(20) NOT NULL, POSNR INTEGER, BEBSATZNR INTEGER, MENGE DOUBLE PRECISION, "
    "EINZELPREIS DOUBLE PRECISION, PREIS DOUBLE PRECISION, MWSTSATZ DOUBLE PRECISION, BRUTTOPREIS DOUBLE PRECISION, "
    "MWSTBETRAG DOUBLE PRECISION, STATUS INTEGER)",
    "CREATE TABLE RECHNUNGSPOS (BELEGNR VARCHAR(20), POSNR INTEGER)",
    "CREATE TABLE BEB (SATZNR INTEGER NOT NULL PRIMARY KEY, NR VARCHAR(10), GRPNR INTEGER, BEZEICHNUNG VARCHAR(100), "
    "MWSTSATZ DOUBLE PRECISION)",
    "CREATE TABLE JUMBOGRP (NR INTEGER NOT NULL PRIMARY KEY, BEZEICHNUNG VARCHAR(60))",
    "CREATE TABLE JUMBO (NR INTEGER NOT NULL PRIMARY KEY, GRPNR INTEGER, BEZEICHNUNG VARCHAR(60))",
    "CREATE TABLE JPOSITIONEN (JUMBONR INTEGER, POSNR INTEGER, BEBSATZNR INTEGER, MENGE DOUBLE PRECISION)",
};

struct OldRow
{
    const char *sql;
    QVariantList values;
};

// The rows of the old laboratory.
void fillOldDatabase(fb::Database &db)
{
    QStringList userColumns{"NR", "KRZ", "NAME", "PASSWORT", "RECHTE"};
    QVariantList userRow{1, "anna", "Anna Alt", "geheim", "1110"};
    const QStringList texts{"ANIMSPEED", "STDKUNDENPREISLST", "PRTCOUNTANGEBOTE", "PRTCOUNTAUFTRAEGE", "PRTCOUNTKULANZEN",
                            "PRTCOUNTRECHNUNGEN", "PRTCOUNTKONFORMITAET", "PRTCOUNTSAMMELRECHNUNG", "PRTCOUNTMATNACHWEIS",
                            "PRTCOUNTGUTSCHRIFT", "DRUCKERSTANDARD", "DRUCKERANGEBOTE", "DRUCKERAUFTRAEGE", "DRUCKERKULANZEN",
                            "DRUCKERRECHNUNGEN", "DRUCKERKONFORMITAET", "DRUCKERSAMMELRECHNUNG", "DRUCKERMATNACHWEIS",
                            "DRUCKERGUTSCHRIFT", "PRTCOUNTLAUFZETTEL", "DRUCKERLAUFZETTEL", "AARKSEPARATORBEZ1",
                            "AARKSEPARATORBEZ2", "AARKSEPARATORBEZ3", "AARKSEPARATORBEZ4", "AARKSEPARATORBEZ5",
                            "AARKSEPARATORCOLOR1", "AARKSEPARATORCOLOR2", "AARKSEPARATORCOLOR3", "AARKSEPARATORCOLOR4",
                            "AARKSEPARATORCOLOR5", "AARKPRIVATCOLOR", "AAKTAGE"};
    for (const QString &column : texts) {
        userColumns << column;
        userRow << (column == "AARKSEPARATORBEZ2" ? QStringLiteral("Brücken") : QStringLiteral("2"));
    }
    const QStringList switches{"MITANIMATION", "CLOSEONSAVE", "DISCOUNTONSERVICE", "DISCOUNTONMATERIAL", "CONFIRMPOSDELETE",
                               "STARTMITRECHNUNG", "JUMPLOOKUPFIELDS", "NEWAFTERSAVE", "SHOWBUTTONCAPTIONS",
                               "AUTOFILLTECHNICIAN", "PRINTPREVIEW", "R2GDUPLICATERECHNUNG", "HIDESRRECHNUNGEN",
                               "USEMAXPOSMENGE", "VORDRUCKVERWENDEN", "BACKUPONSTART", "FOURDIGITYEAR",
                               "KONFORMITAETAUFRECHNUNG", "AARKMAINGRIDCOLORED", "SPALTE4DRUCKEN"};
    for (const QString &column : switches) {
        userColumns << column;
        userRow << (column == "CLOSEONSAVE" ? QStringLiteral("T") : QStringLiteral("F"));
    }
    const QString insertUser = QStringLiteral("INSERT INTO BENUTZER (%1) VALUES (%2)")
                                   .arg(userColumns.join(", "), QStringList(userColumns.size(), "?").join(", "));
    db.execute(insertUser, userRow);
    userRow[0] = 4;
    userRow[1] = "bernd";
    userRow[2] = "Bernd Böhm";
    userRow[4] = QVariant();  // no rights stored
    db.execute(insertUser, userRow);

    const OldRow rows[] = {
        {"INSERT INTO LABORDATEN (NAME, STRASSE, PLZ, ORT, TEXTOBEN, TEXTUNTEN, FUSSNOTE1OBEN, FUSSNOTE4UNTEN, "
         "ZAHLUNGSBEDINGUNGEN, UMSATZSTEUER, LOGO, VORDRUCKVERWENDEN, LOGOSTRECH, PROXY) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {"Zahnlabor Weiß", "Hauptstraße 5", "80331", "München", "Wir erklären, ", "dass alles stimmt.", "Bank", "Danke",
          "30 Tage netto", 16.0, QByteArray("\x89PNG\x00\x01", 6), QVariant(), "T", "proxy:8080"}},
        {"INSERT INTO TEXTVORL (NR, BEZEICHNUNG, ABSENDER, ADRESSAT, BETREFF, DATUM, TEXT) VALUES (?, ?, ?, ?, ?, ?, ?)",
         {3, "Mahnung", "Labor", "Dr. Öz", "Ihre Rechnung", QDate(2005, 2, 1), "Sehr geehrter Herr Öz,"}},
        {"INSERT INTO TEXTVORL (NR, BEZEICHNUNG, ABSENDER, ADRESSAT, BETREFF, DATUM, TEXT) VALUES (?, ?, ?, ?, ?, ?, ?)",
         {8, "Gruß", "Labor", "Dr. Ahn", "Grüße", QDate(2006, 1, 1), "Hallo"}},
        {"INSERT INTO KASSENBUCH (SATZNR, DATUM, BETRAG, GEGENKONTO, BELEGNR, USTSATZ, TEXT) VALUES (?, ?, ?, ?, ?, ?, ?)",
         {40, QDate(2006, 5, 2), -12.5, "4930", "B1", 16.0, "Briefmarken"}},
        {"INSERT INTO KASSENBUCH (SATZNR, DATUM, BETRAG, GEGENKONTO, BELEGNR, USTSATZ, TEXT) VALUES (?, ?, ?, ?, ?, ?, ?)",
         {41, QDate(2006, 5, 3), 100.0, "1000", "B2", 0.0, "Einlage"}},
        {"INSERT INTO KUNDEN (NR, KRZ, NAME, STRGEBDATUM, FAXPRIVAT) VALUES (?, ?, ?, ?, ?)",
         {5, "MUE", "Dr. Müller", "01.02.60", "0221 1"}},
        {"INSERT INTO KUNDEN (NR, KRZ, NAME, STRGEBDATUM, FAXPRIVAT) VALUES (?, ?, ?, ?, ?)",
         {12, "LANG", "Dr. Name, der länger ist als dreißig Zeichen erlauben", QVariant(), QVariant()}},
        {"INSERT INTO KUNDEN (NR, KRZ, NAME, STRGEBDATUM, FAXPRIVAT) VALUES (?, ?, ?, ?, ?)",
         {9, "ABC", "Dr. Abc", QVariant(), QVariant()}},
        {"INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, MWSTSATZ) VALUES (?, ?, ?, ?, ?)", {1, "0010", 2, "Krone", 0.0}},
        {"INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, MWSTSATZ) VALUES (?, ?, ?, ?, ?)", {2, "M1", 1, "Gold", 0.0}},
        {"INSERT INTO RECHNUNG (NR, GUID, KUNDENNR, PREISLISTENNR, PATIENTENNAME, ISTPATIENTPRIVAT, NETTOSUMME, DUMMY) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
         {"R20061231001", 7, 5, 1, "Erika Mustermann", "T", 0.0, "x"}},
        {"INSERT INTO RECHNUNG (NR, GUID, KUNDENNR, PREISLISTENNR, PATIENTENNAME, ISTPATIENTPRIVAT, NETTOSUMME, DUMMY) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
         {"R20070101001", 7, 5, 1, "Max Mustermann", "T", 0.0, "x"}},
        {"INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, EINZELPREIS, PREIS, MWSTSATZ, BRUTTOPREIS, MWSTBETRAG, STATUS) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {"R20061231001", 1, 1, 1.0, 100.0, 100.0, 0.0, 999.0, 999.0, 0}},
        {"INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, EINZELPREIS, PREIS, MWSTSATZ, BRUTTOPREIS, MWSTBETRAG, STATUS) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {"R20061231001", 2, 2, 2.0, 10.0, 20.0, 0.0, 999.0, 999.0, 0}},
        {"INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, EINZELPREIS, PREIS, MWSTSATZ, BRUTTOPREIS, MWSTBETRAG, STATUS) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {"R20070101001", 1, 1, 1.0, 50.0, 50.0, 0.0, 999.0, 999.0, 0}},
        {"INSERT INTO RECHNUNGSPOS (BELEGNR, POSNR) VALUES (?, ?)", {"R20061231001", 1}},
        {"INSERT INTO JUMBO (NR, GRPNR, BEZEICHNUNG) VALUES (?, ?, ?)", {3, 2, "Brücke"}},
        {"INSERT INTO JPOSITIONEN (JUMBONR, POSNR, BEBSATZNR, MENGE) VALUES (?, ?, ?, ?)", {3, 1, 1, 1.0}},
        {"INSERT INTO JPOSITIONEN (JUMBONR, POSNR, BEBSATZNR, MENGE) VALUES (?, ?, ?, ?)", {7, 1, 1, 1.0}},
        {"INSERT INTO JPOSITIONEN (JUMBONR, POSNR, BEBSATZNR, MENGE) VALUES (?, ?, ?, ?)", {7, 2, 2, 1.0}},
        {"INSERT INTO JPOSITIONEN (JUMBONR, POSNR, BEBSATZNR, MENGE) VALUES (?, ?, ?, ?)", {9, 1, 1, 1.0}},
    };
    for (const OldRow &row : rows)
        db.execute(QString::fromUtf8(row.sql), row.values);
}

// An old laboratory's database in the character set of the old versions; its path.
QString makeOldDatabase(const QString &folder)
{
    const QString path = folder + QStringLiteral("VELMODENTAL.GDB");
    fb::Database db;
    db.create(embedded(path), 4096, QStringLiteral("ISO8859_1"));
    for (const char *statement : kOldStructure)
        db.execute(QString::fromUtf8(statement));
    db.commit();
    fillOldDatabase(db);
    db.commit();
    db.detach();
    return path;
}

// A gbak backup of the database (what the old installation's gbak writes).
QString backupOf(const QString &database)
{
    const QString path = database + QStringLiteral(".fbk");
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    fb::Services(embedded(database)).backup(database, [&](const char *data, qsizetype size) { out.write(data, size); });
    return path;
}

struct RecordedImport : ImportProgress
{
    QStringList labels;
    int rows = 0;
    int tables = 0;
    int tablesDone = 0;
    void tablesStarted(int n) override { tables = n; }
    void tableStarted(const QString &label, int) override { labels << label; }
    void rowDone() override { ++rows; }
    void tableDone() override { ++tablesDone; }
};

QString optionOf(const QString &options, const QString &key)
{
    NameValueList list;
    list.setText(options);
    return list.value(key);
}

DataImport importerFor(TdmAllData &data, const test::TestInstallation &inst, const QString &workFolder)
{
    return DataImport(data, inst.cipherKey, inst.paths.logFolder, workFolder, inst.databaseFile(), kToday);
}

}

class TestDataImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::prepareEmbeddedEngineForTests(); }
    void anOldDatabaseIsTakenOver_data();
    void anOldDatabaseIsTakenOver();
    void theCurrentDatabaseIsRefusedUnderAnyName_data();
    void theCurrentDatabaseIsRefusedUnderAnyName();
    void unusableFilesChangeNothing_data();
    void unusableFilesChangeNothing();
    void vatRatesFollowTheDayOfTheDocumentAndTheGroup();
    void totalsAreComputedFromThePositions();
};

void TestDataImport::anOldDatabaseIsTakenOver_data()
{
    QTest::addColumn<bool>("asBackup");
    QTest::newRow("database file") << false;
    QTest::newRow("gbak backup") << true;
}

void TestDataImport::anOldDatabaseIsTakenOver()
{
    QFETCH(bool, asBackup);
    const QString folder = test::freshWorkFolder(QStringLiteral("import-old-files-%1").arg(asBackup)) + "/";
    QString file = makeOldDatabase(folder);
    if (asBackup)
        file = backupOf(file);
    QVERIFY(!file.isEmpty());
    const QByteArray oldBytes = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    test::TestInstallation inst = test::freshInstallation(QStringLiteral("import-target-%1").arg(asBackup));
    auto data = inst.connect();
    fb::Database &db = data->db();
    db.execute("INSERT INTO TITEL (NR, BEZEICHNUNG) VALUES (77, 'Prof.')");  // a table the old one lacks
    db.execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (500, 'NEU', 'Neu')");
    data->CommitChanges();

    const QString work = folder + QStringLiteral("work/");
    DataImport import = importerFor(*data, inst, work);
    RecordedImport progress;
    import.importFrom(file, progress);

    // Generic copy: the columns both tables have; the old row that does not fit is reported and left out.
    QCOMPARE(db.scalar("SELECT LIST(NR, ',') FROM (SELECT NR FROM KUNDEN ORDER BY NR)").toString(), QString("5,9"));
    QCOMPARE(db.scalar("SELECT NAME FROM KUNDEN WHERE NR = 5").toString(), QString("Dr. Müller"));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM TITEL WHERE NR = 77").toInt(), 1);
    const QStringList report = import.report();
    QVERIFY2(report.contains("Tabelle: KUNDEN - Feld: FAXPRIVAT"), qPrintable(report.join('\n')));
    QVERIFY(!report.join('\n').contains("STRGEBDATUM"));
    const int failed = int(report.indexOf("Tabelle   : KUNDEN"));
    QVERIFY(failed >= 0);
    QVERIFY(report.value(failed + 1).startsWith("Feld      : "));
    QVERIFY(report.value(failed + 2).startsWith("Fehlertext: "));
    QCOMPARE(report.value(failed + 3), QString());
    QFile log(inst.paths.logFolder + "Import.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(log.readAll()), report.join("\r\n") + "\r\n");

    // Document headers: a new GUID each, no private patients; the positions' gross prices are the database's.
    const QList<fb::Row> invoices = db.query("SELECT NR, GUID, ISTPATIENTPRIVAT FROM RECHNUNG ORDER BY NR");
    QCOMPARE(invoices.size(), 2);
    QVERIFY(invoices[0].value(1).toInt() != 7 && invoices[0].value(1) != invoices[1].value(1));
    QCOMPARE(invoices[0].value(2).toString(), QString("F"));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM POSITIONEN").toInt(), 3);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM POSITIONEN WHERE BRUTTOPREIS = 999").toInt(), 0);

    // Users: rights and options mapped, every one without a password.
    const QList<fb::Row> users = db.query("SELECT NR, KRZ, PASSWORT, RECHTE, OPTIONEN FROM BENUTZER ORDER BY NR");
    QCOMPARE(users.size(), 2);
    QCOMPARE(users[0].value("KRZ").toString(), QString("anna"));
    QCOMPARE(decipherText(inst.cipherKey, users[0].value("PASSWORT").toString()), QString());
    QVERIFY(!users[0].value("PASSWORT").toString().isEmpty());
    const QString rights = users[0].value("RECHTE").toString();
    QVERIFY(rights.startsWith("KUNDEN=11\r\nTECHNIKER=10\r\nANGEBOTE=11\r\n"));
    QVERIFY(rights.endsWith("BENUTZER=11\r\nKASSENBUCH=11\r\nSTAMMDATEN=11"));
    const QString options = users[0].value("OPTIONEN").toString();
    QCOMPARE(optionOf(options, "MITSOUND"), QString("1"));  // the old table has no such column
    QCOMPARE(optionOf(options, "MITANIMATION"), QString("0"));
    QCOMPARE(optionOf(options, "CLOSEONSAVE"), QString("1"));
    QCOMPARE(optionOf(options, "AARKSEPARATOR2"), QString("Brücken"));
    QVERIFY(users[1].value("RECHTE").toString().startsWith("KUNDEN=11\r\nTECHNIKER=11"));  // padded with "1"

    // Laboratory data: the two parts of the declaration joined, an empty switch "F".
    const fb::Row lab = db.query("SELECT NAME, ORT, KONFSATZ, FUSSNOTE4UNTEN, UMSATZSTEUER, LOGO, VORDRUCKVERWENDEN, "
                                 "LOGOSTRECH, PROXY FROM LABORDATEN").value(0);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM LABORDATEN").toInt(), 1);
    QCOMPARE(lab.value("ORT").toString(), QString("München"));
    QCOMPARE(lab.value("KONFSATZ").toString(), QString("Wir erklären, dass alles stimmt."));
    QCOMPARE(lab.value("FUSSNOTE4UNTEN").toString(), QString("Danke"));
    QCOMPARE(lab.value("UMSATZSTEUER").toDouble(), 16.0);
    QCOMPARE(lab.value("LOGO").toByteArray(), QByteArray("\x89PNG\x00\x01", 6));
    QCOMPARE(lab.value("VORDRUCKVERWENDEN").toString(), QString("F"));
    QCOMPARE(lab.value("LOGOSTRECH").toString(), QString("T"));
    QCOMPARE(lab.value("PROXY").toString(), QString("proxy:8080"));

    // Letters from TEXTVORL, dated today; the cash book with new record numbers.
    QCOMPARE(db.scalar("SELECT LIST(NR || ':' || BEZEICHNUNG || ':' || DATUM, ',') FROM (SELECT * FROM BRIEFE ORDER BY NR)").toString(),
             QString("3:Mahnung:2011-03-05,8:Gruß:2011-03-05"));
    const QList<fb::Row> cash = db.query("SELECT SATZNR, BETRAG, TEXT FROM KASSENBUCH ORDER BY DATUM");
    QCOMPARE(cash.size(), 2);
    QCOMPARE(cash[0].value("TEXT").toString(), QString("Briefmarken"));
    QCOMPARE(cash[0].value("BETRAG").toDouble(), -12.5);
    QVERIFY(cash[0].value("SATZNR") != cash[1].value("SATZNR"));

    // The two bundles whose bundle row was lost, in one new group (the old database had no group).
    QCOMPARE(db.scalar("SELECT LIST(NR || ':' || GRPNR || ':' || BEZEICHNUNG, ',') FROM (SELECT * FROM JUMBO ORDER BY NR)").toString(),
             QString("3:2:Brücke,7:1:Jumbo-1,9:1:Jumbo-2"));
    QCOMPARE(db.scalar("SELECT BEZEICHNUNG FROM JUMBOGRP WHERE NR = 1").toString(), QString("Waisen-Jumbos"));

    // Generators: above the highest key; 1 for an empty table.
    QCOMPARE(db.scalar("SELECT GEN_ID(GEN_KUNDENNR, 0) FROM RDB$DATABASE").toLongLong(), 10);
    QCOMPARE(db.scalar("SELECT GEN_ID(GEN_TECHNIKERNR, 0) FROM RDB$DATABASE").toLongLong(), 1);
    QCOMPARE(db.scalar("SELECT GEN_ID(GEN_JUMBONR, 0) FROM RDB$DATABASE").toLongLong(), 10);

    QVERIFY(progress.labels.contains("Tabelle KUNDEN wird importiert..."));
    QVERIFY(progress.labels.contains("Tabelle BENUTZER wird importiert..."));
    QVERIFY(progress.labels.contains("Tabelle KASSENBUCH wird importiert..."));
    QVERIFY(!progress.labels.contains("Tabelle RECHNUNGSPOS wird importiert..."));
    QCOMPARE(progress.tablesDone, progress.tables);

    // Committed; the old file is as it was and its private copy is gone.
    data.reset();
    auto again = inst.connect();
    QCOMPARE(again->db().scalar("SELECT COUNT(*) FROM BENUTZER").toInt(), 2);
    QFile old(file);
    QVERIFY(old.open(QIODevice::ReadOnly));
    if (asBackup)
        QCOMPARE(old.readAll(), oldBytes);
    QCOMPARE(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestDataImport::theCurrentDatabaseIsRefusedUnderAnyName_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("same path") << "same";
    QTest::newRow("through a link") << "link";
    QTest::newRow("with a relative part") << "dots";
}

void TestDataImport::theCurrentDatabaseIsRefusedUnderAnyName()
{
    QFETCH(QString, how);
    test::TestInstallation inst = test::freshInstallation(QStringLiteral("import-same-%1").arg(how));
    auto data = inst.connect();
    const QString folder = test::freshWorkFolder(QStringLiteral("import-same-files-%1").arg(how)) + "/";
    QString chosen = inst.databaseFile();
    if (how == "link") {
        chosen = folder + "LINK.GDB";
        QVERIFY(QFile::link(inst.databaseFile(), chosen));
    } else if (how == "dots") {
        chosen = inst.paths.databaseFolder + "../" + QDir(inst.paths.databaseFolder).dirName() + "/velmodental6.fdb";
    }
    DataImport import = importerFor(*data, inst, folder + "work/");
    const QString refusal = "Das ist die aktuelle Velmo Dental 5.0 Datenbank. Wählen Sie eine andere Datenbank aus.";
    QCOMPARE(import.refusalOfChosenFile(chosen), refusal);
    const int users = data->db().scalar("SELECT COUNT(*) FROM LABORDATEN").toInt();
    NoImportProgress progress;
    try {
        import.importFrom(chosen, progress);
        QFAIL("the current database was imported");
    } catch (const ImportError &e) {
        QCOMPARE(e.message(), refusal);
    }
    QCOMPARE(data->db().scalar("SELECT COUNT(*) FROM LABORDATEN").toInt(), users);
    QCOMPARE(import.refusalOfChosenFile(folder + "OTHER.GDB"), QString());
}

void TestDataImport::unusableFilesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QByteArray olderDatabase(4096, '\0');
    olderDatabase[0] = 1;              // header page
    olderDatabase[16] = 0x00;          // page size 4096
    olderDatabase[17] = 0x10;
    olderDatabase[18] = 11;            // on-disk structure 11 (Firebird 2.x)
    olderDatabase[19] = char(0x80);
    QTest::newRow("missing") << QByteArray() << "Die angegebene Datenbank-Datei existiert nicht!";
    QTest::newRow("text") << QByteArray("Kein Backup\n") << "ist weder eine Datenbank noch eine Sicherung";
    QTest::newRow("older engine's database") << olderDatabase << "gbak -b";
    QTest::newRow("truncated backup") << QByteArray("\x00\x02\x04\x00\x00\x00\x0a", 7) << "";
}

void TestDataImport::unusableFilesChangeNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').remove('\'');
    const QString folder = test::freshWorkFolder("import-unusable-files-" + tag) + "/";
    const QString file = folder + "OLD.GDB";
    if (!content.isEmpty()) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    test::TestInstallation inst = test::freshInstallation("import-unusable-" + tag);
    auto data = inst.connect();
    data->db().execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (500, 'NEU', 'Neu')");
    data->CommitChanges();
    const int customers = data->db().scalar("SELECT COUNT(*) FROM KUNDEN").toInt();

    DataImport import = importerFor(*data, inst, folder + "work/");
    NoImportProgress progress;
    QString thrown;
    try {
        import.importFrom(file, progress);
    } catch (const std::exception &e) {
        thrown = QString::fromUtf8(e.what());
    }
    QVERIFY2(!thrown.isEmpty(), "the file was imported");
    QVERIFY2(thrown.contains(message), qPrintable(thrown));
    QCOMPARE(data->db().scalar("SELECT COUNT(*) FROM KUNDEN").toInt(), customers);
    QCOMPARE(QDir(folder + "work/").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestDataImport::vatRatesFollowTheDayOfTheDocumentAndTheGroup()
{
    test::TestInstallation inst = test::freshInstallation("import-vat");
    auto data = inst.connect();
    fb::Database &db = data->db();
    db.execute("DELETE FROM BEB");
    db.execute("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, MWSTSATZ) VALUES (1, '0010', 2, 'Krone', 0)");
    db.execute("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, MWSTSATZ) VALUES (2, 'M1', 1, 'Gold', 0)");
    struct Position
    {
        const char *belegNr;
        int bebSatzNr;
        double expected;
    };
    const Position positions[] = {
        {"R20061231001", 1, 7.0},   // last day of the period, a service
        {"R20061231001", 2, 16.0},  // the same day, material
        {"A19900101001", 1, 7.0},   // first day
        {"R20070101001", 1, 0.0},   // the day after the period
        {"K19891231001", 2, 0.0},   // the day before
        {"R20061231002", 99, 0.0},  // an item the catalogue does not have
    };
    int posNr = 0;
    for (const Position &p : positions)
        db.execute("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, EINZELPREIS, PREIS, MWSTSATZ, STATUS) "
                   "VALUES (?, ?, ?, 1, 10, 10, 0, 0)",
                   {QString::fromLatin1(p.belegNr), ++posNr, p.bebSatzNr});
    data->CommitChanges();

    DataImport import = importerFor(*data, inst, test::freshWorkFolder("import-vat-work") + "/");
    VatPeriod period = DataImport::defaultVatPeriod();
    QCOMPARE(period.from, QDate(1990, 1, 1));
    QCOMPARE(period.to, QDate(2006, 12, 31));
    period.materialRate = 16.0;
    NoProgress progress;
    import.setVatRates(period, progress);

    posNr = 0;
    for (const Position &p : positions) {
        const fb::Row row = db.query("SELECT MWSTSATZ, MWSTBETRAG FROM POSITIONEN WHERE POSNR = ?", {++posNr}).value(0);
        QVERIFY2(qFuzzyCompare(1 + row.value(0).toDouble(), 1 + p.expected), p.belegNr);
        QCOMPARE(row.value(1).toDouble(), p.expected / 10);  // the database computes the VAT amount anew
    }
    QCOMPARE(db.scalar("SELECT MWSTSATZ FROM BEB WHERE SATZNR = 1").toDouble(), 7.0);
    QCOMPARE(db.scalar("SELECT MWSTSATZ FROM BEB WHERE SATZNR = 2").toDouble(), 16.0);
}

void TestDataImport::totalsAreComputedFromThePositions()
{
    test::TestInstallation inst = test::freshInstallation("import-totals");
    auto data = inst.connect();
    fb::Database &db = data->db();
    db.execute("DELETE FROM BEB");
    db.execute("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, MWSTSATZ) VALUES (1, '0010', 2, 'Krone', 7)");
    db.execute("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, MWSTSATZ) VALUES (2, 'M1', 1, 'Gold', 19)");
    for (const char *table : {"ANGEBOT", "AUFTRAG", "RECHNUNG", "KULANZ"})
        db.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    db.execute("INSERT INTO RECHNUNG (NR, NETTOSUMME, BRUTTOSUMME, MWSTSUMME, MATNETTOSUMME, LEINETTOSUMME) "
               "VALUES ('R20061231001', 1, 1, 1, 1, 1)");
    db.execute("INSERT INTO KULANZ (NR, NETTOSUMME, BRUTTOSUMME, MWSTSUMME, MATNETTOSUMME, LEINETTOSUMME) "
               "VALUES ('U20061231001', 5, 5, 5, 5, 5)");
    db.execute("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, EINZELPREIS, PREIS, MWSTSATZ, STATUS) "
               "VALUES ('R20061231001', 1, 1, 1, 100, 100, 7, 0)");
    db.execute("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, EINZELPREIS, PREIS, MWSTSATZ, STATUS) "
               "VALUES ('R20061231001', 2, 2, 2, 10, 20, 19, 0)");
    data->CommitChanges();

    DataImport import = importerFor(*data, inst, test::freshWorkFolder("import-totals-work") + "/");
    struct : Progress
    {
        int maximum = 0, position = 0;
        void setMaximum(int m) override { maximum = m; }
        void setPosition(int p) override { position = p; }
        void step(int by) override { position += by; }
    } progress;
    import.adjustTotals(progress);
    QCOMPARE(progress.maximum, 6);
    QCOMPARE(progress.position, 6);

    const fb::Row invoice = db.query("SELECT NETTOSUMME, BRUTTOSUMME, MWSTSUMME, MATNETTOSUMME, MATBRUTTOSUMME, "
                                     "MATMWSTSUMME, LEINETTOSUMME, LEIBRUTTOSUMME, LEIMWSTSUMME FROM RECHNUNG").value(0);
    const double expected[] = {120, 130.8, 10.8, 20, 23.8, 3.8, 100, 107, 7};
    for (int i = 0; i < 9; ++i)
        QVERIFY2(qAbs(invoice.value(i).toDouble() - expected[i]) < 0.005, qPrintable(QString::number(i)));
    // A document without positions gets zeros.
    const fb::Row goodwill = db.query("SELECT NETTOSUMME, BRUTTOSUMME, MWSTSUMME, MATNETTOSUMME, LEINETTOSUMME FROM KULANZ").value(0);
    for (const QVariant &value : goodwill.values())
        QCOMPARE(value.toDouble(), 0.0);
}

QTEST_GUILESS_MAIN(TestDataImport)
#include "tst_dataimport.moc"
