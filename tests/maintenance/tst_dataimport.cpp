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
#include "support/olddatabase.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace velmo;

namespace {

// A fixed day handed to every importer here; imported letters carry it as their date, so the test
// can expect 2011-03-05.
const QDate kToday(2011, 3, 5);

// Records what the import reports. tables comes from tablesStarted, and tablesDone counts
// tableDone calls, so the two can be compared once the import ends.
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

// Reads one key out of a user's OPTIONEN text by parsing it as a NameValueList.
QString optionOf(const QString &options, const QString &key)
{
    NameValueList list;
    list.setText(options);
    return list.value(key);
}

// Every importer in this file targets the installation's database, key and log folder, with a work
// folder chosen per test.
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
    // The same old database, once as a database file and once as a gbak backup of it.
    QTest::newRow("gbak backup") << true;
}

void TestDataImport::anOldDatabaseIsTakenOver()
{
    QFETCH(bool, asBackup);
    const QString folder = test::freshWorkFolder(QStringLiteral("import-old-files-%1").arg(asBackup)) + "/";
    QString file = test::makeOldDatabase(folder);
    if (asBackup)
        file = test::backupOf(file);
    QVERIFY(!file.isEmpty());
    // The file's bytes as they were before the import. In the backup row they are compared
    // afterwards to show that the import left the file untouched.
    const QByteArray oldBytes = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    test::TestInstallation inst = test::freshInstallation(QStringLiteral("import-target-%1").arg(asBackup));
    auto data = inst.connect();
    fb::Database &db = data->db();
    // TITEL must survive the import untouched. KUNDEN 500 must not: after the import KUNDEN holds
    // only the old rows 5 and 9.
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
    // A failed row is reported as a block: "Tabelle   : ", then "Feld      : ", then "Fehlertext:
    // ", then an empty line.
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
    // The log file holds the same report, with each line ended by CRLF, including the last.
    QCOMPARE(QString::fromUtf8(log.readAll()), report.join("\r\n") + "\r\n");

    // Document headers: a new GUID each, no private patients; the positions' gross prices are the database's.
    const QList<fb::Row> invoices = db.query("SELECT NR, GUID, ISTPATIENTPRIVAT FROM RECHNUNG ORDER BY NR");
    QCOMPARE(invoices.size(), 2);
    // The old GUID 7 is not kept, and the two invoices get different GUIDs.
    QVERIFY(invoices[0].value(1).toInt() != 7 && invoices[0].value(1) != invoices[1].value(1));
    QCOMPARE(invoices[0].value(2).toString(), QString("F"));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM POSITIONEN").toInt(), 3);
    // No position keeps the gross price 999; the database sets BRUTTOPREIS itself.
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM POSITIONEN WHERE BRUTTOPREIS = 999").toInt(), 0);

    // Users: rights and options mapped, every one without a password.
    const QList<fb::Row> users = db.query("SELECT NR, KRZ, PASSWORT, RECHTE, OPTIONEN FROM BENUTZER ORDER BY NR");
    QCOMPARE(users.size(), 2);
    QCOMPARE(users[0].value("KRZ").toString(), QString("anna"));
    // The password deciphers to empty, yet the stored text is not empty, so the empty password is
    // stored enciphered.
    QCOMPARE(decipherText(inst.cipherKey, users[0].value("PASSWORT").toString()), QString());
    QVERIFY(!users[0].value("PASSWORT").toString().isEmpty());
    const QString rights = users[0].value("RECHTE").toString();
    // Rights are CRLF-separated NAME=value pairs in a fixed order.
    QVERIFY(rights.startsWith("KUNDEN=11\r\nTECHNIKER=10\r\nANGEBOTE=11\r\n"));
    QVERIFY(rights.endsWith("BENUTZER=11\r\nKASSENBUCH=11\r\nSTAMMDATEN=11"));
    const QString options = users[0].value("OPTIONEN").toString();
    QCOMPARE(optionOf(options, "MITSOUND"), QString("1"));  // the old table has no such column
    QCOMPARE(optionOf(options, "MITANIMATION"), QString("0"));
    QCOMPARE(optionOf(options, "CLOSEONSAVE"), QString("1"));
    QCOMPARE(optionOf(options, "AARKSEPARATOR2"), QString("Brücken"));
    // The second user's rights are padded with "1", so TECHNIKER reads 11.
    QVERIFY(users[1].value("RECHTE").toString().startsWith("KUNDEN=11\r\nTECHNIKER=11"));  // padded with "1"

    // Laboratory data: the two parts of the declaration joined, an empty switch "F".
    const fb::Row lab = db.query("SELECT NAME, ORT, KONFSATZ, FUSSNOTE4UNTEN, UMSATZSTEUER, LOGO, VORDRUCKVERWENDEN, "
                                 "LOGOSTRECH, PROXY FROM LABORDATEN").value(0);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM LABORDATEN").toInt(), 1);
    QCOMPARE(lab.value("ORT").toString(), QString("München"));
    QCOMPARE(lab.value("KONFSATZ").toString(), QString("Wir erklären, dass alles stimmt."));
    QCOMPARE(lab.value("FUSSNOTE4UNTEN").toString(), QString("Danke"));
    QCOMPARE(lab.value("UMSATZSTEUER").toDouble(), 16.0);
    // The length 6 is given explicitly because the literal contains a zero byte, and the
    // comparison covers the bytes after it as well.
    QCOMPARE(lab.value("LOGO").toByteArray(), QByteArray("\x89PNG\x00\x01", 6));
    QCOMPARE(lab.value("VORDRUCKVERWENDEN").toString(), QString("F"));
    QCOMPARE(lab.value("LOGOSTRECH").toString(), QString("T"));
    QCOMPARE(lab.value("PROXY").toString(), QString("proxy:8080"));

    // Letters from TEXTVORL, dated today; the cash book with new record numbers.
    QCOMPARE(db.scalar("SELECT LIST(NR || ':' || BEZEICHNUNG || ':' || DATUM, ',') FROM (SELECT * FROM BRIEFE ORDER BY NR)").toString(),
             QString("3:Mahnung:2011-03-05,8:Gruß:2011-03-05"));
    // Ordered by DATUM because the record numbers are new and say nothing about the old order.
    const QList<fb::Row> cash = db.query("SELECT SATZNR, BETRAG, TEXT FROM KASSENBUCH ORDER BY DATUM");
    QCOMPARE(cash.size(), 2);
    QCOMPARE(cash[0].value("TEXT").toString(), QString("Briefmarken"));
    QCOMPARE(cash[0].value("BETRAG").toDouble(), -12.5);
    QVERIFY(cash[0].value("SATZNR") != cash[1].value("SATZNR"));

    // The two bundles whose bundle row was lost, in one new group (the old database had no group).
    QCOMPARE(db.scalar("SELECT LIST(NR || ':' || GRPNR || ':' || BEZEICHNUNG, ',') FROM (SELECT * FROM JUMBO ORDER BY NR)").toString(),
             QString("3:2:Brücke,7:1:Jumbo-1,9:1:Jumbo-2"));
    // The new group 1 is the one that receives the two bundles (7 and 9); bundle 3 keeps group 2.
    QCOMPARE(db.scalar("SELECT BEZEICHNUNG FROM JUMBOGRP WHERE NR = 1").toString(), QString("Waisen-Jumbos"));

    // Generators: above the highest key; 1 for an empty table.
    QCOMPARE(db.scalar("SELECT GEN_ID(GEN_KUNDENNR, 0) FROM RDB$DATABASE").toLongLong(), 10);
    // TECHNIKER is empty, so its generator is 1. KUNDEN's highest key is 9 and JUMBO's is 9, so
    // both generators become 10.
    QCOMPARE(db.scalar("SELECT GEN_ID(GEN_TECHNIKERNR, 0) FROM RDB$DATABASE").toLongLong(), 1);
    QCOMPARE(db.scalar("SELECT GEN_ID(GEN_JUMBONR, 0) FROM RDB$DATABASE").toLongLong(), 10);

    QVERIFY(progress.labels.contains("Tabelle KUNDEN wird importiert..."));
    QVERIFY(progress.labels.contains("Tabelle BENUTZER wird importiert..."));
    QVERIFY(progress.labels.contains("Tabelle KASSENBUCH wird importiert..."));
    // RECHNUNGSPOS gets no progress label of its own.
    QVERIFY(!progress.labels.contains("Tabelle RECHNUNGSPOS wird importiert..."));
    // Every table that was announced was also finished.
    QCOMPARE(progress.tablesDone, progress.tables);

    // Committed; the old file is as it was and its private copy is gone.
    data.reset();
    auto again = inst.connect();
    QCOMPARE(again->db().scalar("SELECT COUNT(*) FROM BENUTZER").toInt(), 2);
    QFile old(file);
    QVERIFY(old.open(QIODevice::ReadOnly));
    // Only the backup is compared byte for byte; for the database file the check is that it still
    // opens.
    if (asBackup)
        QCOMPARE(old.readAll(), oldBytes);
    // The work folder is left empty after the import.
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
        // A symbolic link to the database; the test fails where one cannot be made.
        QVERIFY(QFile::link(inst.databaseFile(), chosen));
    } else if (how == "dots") {
        // The database's own path, spelled through the parent folder and back.
        chosen = inst.paths.databaseFolder + "../" + QDir(inst.paths.databaseFolder).dirName() + "/velmodental6.fdb";
    }
    DataImport import = importerFor(*data, inst, folder + "work/");
    const QString refusal = "Das ist die aktuelle Velmo Dental 5.0 Datenbank. Wählen Sie eine andere Datenbank aus.";
    // The refusal is checked twice: once before importing, and once as the message that importFrom
    // throws.
    QCOMPARE(import.refusalOfChosenFile(chosen), refusal);
    // Counted before the import and compared after it, to show the refused import changed nothing.
    const int users = data->db().scalar("SELECT COUNT(*) FROM LABORDATEN").toInt();
    NoImportProgress progress;
    try {
        import.importFrom(chosen, progress);
        QFAIL("the current database was imported");
    } catch (const ImportError &e) {
        QCOMPARE(e.message(), refusal);
    }
    QCOMPARE(data->db().scalar("SELECT COUNT(*) FROM LABORDATEN").toInt(), users);
    // Any other file name gets no refusal, even though no such file exists.
    QCOMPARE(import.refusalOfChosenFile(folder + "OTHER.GDB"), QString());
}

void TestDataImport::unusableFilesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    // A single page shaped like an older engine's database. It must be refused with advice that
    // mentions gbak -b.
    QByteArray olderDatabase(4096, '\0');
    olderDatabase[0] = 1;              // header page
    olderDatabase[16] = 0x00;          // page size 4096
    olderDatabase[17] = 0x10;
    olderDatabase[18] = 11;            // on-disk structure 11 (Firebird 2.x)
    olderDatabase[19] = char(0x80);
    QTest::newRow("missing") << QByteArray() << "Die angegebene Datenbank-Datei existiert nicht!";
    QTest::newRow("text") << QByteArray("Kein Backup\n") << "ist weder eine Datenbank noch eine Sicherung";
    QTest::newRow("older engine's database") << olderDatabase << "gbak -b";
    // An empty expected message: contains("") is always true, so any thrown error passes, as long
    // as one is thrown.
    QTest::newRow("truncated backup") << QByteArray("\x00\x02\x04\x00\x00\x00\x0a", 7) << "";
}

void TestDataImport::unusableFilesChangeNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    // The data tag becomes part of a folder name, for example "older engine's database" becomes
    // "older-engines-database".
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-').remove('\'');
    const QString folder = test::freshWorkFolder("import-unusable-files-" + tag) + "/";
    const QString file = folder + "OLD.GDB";
    // No content means no file at all, which is the "missing" row.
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
    // A refused file also leaves nothing in the work folder.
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
    // The document's day comes from the digits after its letter, so R20061231001 falls on
    // 2006-12-31. Inside the default period 1990-01-01 to 2006-12-31, group 2 (service) gets 7 and
    // group 1 (material) gets materialRate; days outside it and the unknown item 99 get 0.
    const Position positions[] = {
        {"R20061231001", 1, 7.0},   // last day of the period, a service
        {"R20061231001", 2, 16.0},  // the same day, material
        {"A19900101001", 1, 7.0},   // first day
        {"R20070101001", 1, 0.0},   // the day after the period
        {"K19891231001", 2, 0.0},   // the day before
        {"R20061231002", 99, 0.0},  // an item the catalogue does not have
    };
    // Numbered across all documents, so each position can be found by POSNR alone.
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
    // The material rate is set here; the service rate of 7 comes from the default period.
    period.materialRate = 16.0;
    NoProgress progress;
    import.setVatRates(period, progress);

    posNr = 0;
    for (const Position &p : positions) {
        const fb::Row row = db.query("SELECT MWSTSATZ, MWSTBETRAG FROM POSITIONEN WHERE POSNR = ?", {++posNr}).value(0);
        // Offset by 1 because qFuzzyCompare cannot compare against an expected 0.
        QVERIFY2(qFuzzyCompare(1 + row.value(0).toDouble(), 1 + p.expected), p.belegNr);
        // The price is 10, so a rate of 7 gives an amount of 0.7 and a rate of 16 gives 1.6.
        QCOMPARE(row.value(1).toDouble(), p.expected / 10);  // the database computes the VAT amount anew
    }
    // The catalogue items get the rates of their groups too.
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
    // All four document tables are emptied, so only the invoice and the goodwill document below
    // get totals.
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
    // Records the maximum set and the position reached, to show the progress runs from its maximum
    // to its end.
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
    // Position 1 is a service: price 100 at 7 gives net 100, gross 107, VAT 7. Position 2 is
    // material: price 20 at 19 gives net 20, gross 23.8, VAT 3.8. Together that is net 120, gross
    // 130.8, VAT 10.8; the stored 1s are replaced.
    const double expected[] = {120, 130.8, 10.8, 20, 23.8, 3.8, 100, 107, 7};
    for (int i = 0; i < 9; ++i)
        QVERIFY2(qAbs(invoice.value(i).toDouble() - expected[i]) < 0.005, qPrintable(QString::number(i)));
    // A document without positions gets zeros.
    const fb::Row goodwill = db.query("SELECT NETTOSUMME, BRUTTOSUMME, MWSTSUMME, MATNETTOSUMME, LEINETTOSUMME FROM KULANZ").value(0);
    // Every total of the document without positions, stored as 5, is now 0.
    for (const QVariant &value : goodwill.values())
        QCOMPARE(value.toDouble(), 0.0);
}

QTEST_GUILESS_MAIN(TestDataImport)
#include "tst_dataimport.moc"
