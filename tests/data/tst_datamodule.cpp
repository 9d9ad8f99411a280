#include "common/messages.h"
#include "common/textcipher.h"
#include "data/datamodule.h"
#include "support/testdatabase.h"

#include <QFile>
#include <QtTest>

using namespace velmo;

class TestDataModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::prepareEmbeddedEngineForTests(); }

    void firstStartWritesDbConfAndCreatesTheDatabase();
    void dbConfPortFallsBack_data();
    void dbConfPortFallsBack();
    void unreadableDbConfIsAnError();
    void connectDrawsANewSessionGuid();
    void structureRepairIsIdempotentOnAnOldDatabase();
    void textRoundTripsAndAnUnstorableCharacterIsRefused();
    void documentNumbersFollowTheDay();
    void genScheinNrLooksAtNumbersAndScheinNumbers_data();
    void genScheinNrLooksAtNumbersAndScheinNumbers();
    void identifierHelpers();
    void sqlMonitorTracesTextOnly();
    void printedLabels_data();
    void printedLabels();
    void printedDate();
};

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

void TestDataModule::printedLabels()
{
    QFETCH(QString, nr);
    QFETCH(QString, scheinNr);
    QFETCH(bool, creditNote);
    QFETCH(QString, label);
    QCOMPARE(documentLabel(nr, scheinNr, creditNote), label);
}

void TestDataModule::printedDate()
{
    const QDate today(2011, 3, 9);
    QCOMPARE(documentDateToPrint("R20110301001", QDate(2011, 3, 8), QDate(2011, 3, 1), today), QDate(2011, 3, 1));
    QCOMPARE(documentDateToPrint("", QDate(2011, 3, 8), QDate(2011, 3, 1), today), QDate(2011, 3, 8));
    QCOMPARE(documentDateToPrint("", QDate(), QDate(), today), today);
}

void TestDataModule::firstStartWritesDbConfAndCreatesTheDatabase()
{
    test::TestInstallation inst = test::freshInstallation("firststart", false);
    QFile::remove(inst.paths.dbConfFile());
    TdmAllData data(inst.paths, inst.cipherKey);
    data.connect();
    QVERIFY(data.isConnected());
    QVERIFY(QFile::exists(inst.databaseFile()));
    QCOMPARE(data.databasePath(), inst.databaseFile());
    QCOMPARE(QFile::permissions(inst.paths.dbConfFile()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
    const DbConf conf = readDbConf(inst.paths.dbConfFile(), inst.cipherKey);
    QCOMPARE(conf.fileName, QStringLiteral("velmodental6.fdb"));
    QCOMPARE(data.GetRecCount("LABORDATEN"), 1);
    QVERIFY(data.GetRecCount("ACTIONS") > 50);
}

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
    QCOMPARE(DbConf::fromText(text).port, port);
    QCOMPARE(DbConf::fromText(text).server, QStringLiteral("db1"));
}

void TestDataModule::unreadableDbConfIsAnError()
{
    test::TestInstallation inst = test::freshInstallation("badconf", false);
    QFile file(inst.paths.dbConfFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(encipherText("another key entirely", "dbfilename=x.fdb").toLatin1());
    file.close();
    ScopedScriptedPrompter prompter;
    TdmAllData data(inst.paths, inst.cipherKey);
    data.dmAllDataCreate();
    QVERIFY(!data.isConnected());
    QCOMPARE(prompter->shown().size(), 1);
    QVERIFY(prompter->shown().first().text.startsWith("Ein Datenbankfehler ist aufgetreten.\r\n\r\n"));
}

void TestDataModule::connectDrawsANewSessionGuid()
{
    auto data = test::freshInstallation("session").connect();
    const qint64 first = data->sessionGuid();
    QVERIFY(first > 0);
    data->Commit_Open();
    QVERIFY(data->sessionGuid() > first);
}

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
        db.execute("ALTER TABLE KUNDEN ADD EMAIL VARCHAR(50)");
        db.execute("DELETE FROM ACTIONS WHERE ACTION_ID = 5014");
        db.commit();
    }
    auto columnLength = [](fb::Database &db, const char *table, const char *column) {
        return db.scalar("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F "
                         "ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = ? AND RF.RDB$FIELD_NAME = ?",
                         {QString(table), QString(column)});
    };
    auto formats = [](fb::Database &db) {
        return db.scalar("SELECT SUM(RDB$FORMAT) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0").toLongLong();
    };
    qint64 formatsAfterFirstRepair = 0;
    for (int run = 0; run < 2; ++run) {
        TdmAllData data(inst.paths, inst.cipherKey);
        data.UpdateDBStructure();
        data.connect();
        QCOMPARE(data.db().scalar("SELECT COUNT(*) FROM ACTIONS WHERE ACTION_ID = 5014").toInt(), 1);
        QCOMPARE(columnLength(data.db(), "KUNDEN", "EMAIL").toInt(), 100);
        QCOMPARE(columnLength(data.db(), "LABORDATEN", "SMTPPASSWORD").toInt(), 512);
        QCOMPARE(data.db().scalar("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'LABORDATEN' "
                                  "AND RDB$FIELD_NAME STARTING WITH 'SMTP'").toInt(), 8);
        if (run == 0)
            formatsAfterFirstRepair = formats(data.db());
        else
            QCOMPARE(formats(data.db()), formatsAfterFirstRepair);
    }
}

void TestDataModule::textRoundTripsAndAnUnstorableCharacterIsRefused()
{
    auto data = test::freshInstallation("text").connect();
    fb::Database &db = data->db();
    QCOMPARE(db.characterSet(), QStringLiteral("WIN1252"));
    const QString name = QStringLiteral("O'Brien-Müller „Praxis“ – 5 €");
    db.execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (1, 'OB', ?)", {name});
    data->CommitChanges();
    QCOMPARE(db.scalar("SELECT NAME FROM KUNDEN WHERE NR = 1").toString(), name);
    try {
        db.execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (2, 'EU', ?)", {QStringLiteral("Dvořák")});
        QFAIL("a character outside the database's character set must be refused");
    } catch (const fb::Error &e) {
        QVERIFY(e.isTransliterationError());
        QCOMPARE(e.message(), QStringLiteral("Das Zeichen \"ř\" kann im Feld \"NAME\" nicht gespeichert werden."));
    }
    QCOMPARE(data->GetRecCount("KUNDEN"), 1);
}

void TestDataModule::documentNumbersFollowTheDay()
{
    auto data = test::freshInstallation("numbers").connect();
    fb::Database &db = data->db();
    const QString day = QDate::currentDate().toString("yyyyMMdd");
    for (int i = 0; i < 2; ++i) {
        const qint64 guid = data->GetBelegGUID();
        data->insertNumberedDocument("INSERT INTO RECHNUNG (KUNDENNR, GUID) VALUES (1, ?)", {guid});
        QCOMPARE(data->GetBelegNrFromGuid("RECHNUNG", guid), QStringLiteral("R%1%2").arg(day).arg(i + 1, 3, 10, QChar('0')));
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
    QCOMPARE(data->GetBelegNrFromGuid("RECHNUNG", 999999), QString());
}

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

void TestDataModule::identifierHelpers()
{
    auto data = test::freshInstallation("ids").connect();
    QCOMPARE(data->GetMaxIntegerNr("KUNDEN", "NR"), 1);
    data->db().execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (41, 'A', 'A')");
    QCOMPARE(data->GetMaxIntegerNr("KUNDEN", "NR"), 42);
    const qint64 a = data->GetGenID("GEN_KUNDENNR");
    QCOMPARE(data->GetGenID("GEN_KUNDENNR"), a + 1);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, data->GetGenID("GEN_KUNDENNR, 1) FROM RDB$DATABASE --"));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, data->GetRecCount("KUNDEN; DELETE FROM KUNDEN"));
    data->db().execute("INSERT INTO KDUMSATZ (GUID, KUNDENNR) VALUES (?, 1)", {data->sessionGuid()});
    data->db().execute("INSERT INTO KDUMSATZ (GUID, KUNDENNR) VALUES (?, 2)", {data->sessionGuid() + 1000});
    QCOMPARE(data->GetRecCountSessionGuid("KDUMSATZ"), 1);
}

void TestDataModule::sqlMonitorTracesTextOnly()
{
    auto data = test::freshInstallation("monitor").connect();
    QStringList seen;
    data->db().setSqlMonitor([&](const QString &sql) { seen << sql; });
    data->db().scalar("SELECT COUNT(*) FROM KUNDEN WHERE KRZ = ?", {QStringLiteral("geheim")});
    QCOMPARE(seen.size(), 1);
    QVERIFY(!seen.first().contains("geheim"));
}

QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
