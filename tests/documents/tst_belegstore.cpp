/*
 * Tests BelegStore saving, loading and removing documents of each kind against one shared test
 * installation and connection. initTestCase adds a customer, a price list and three items. It also
 * adds a trigger that makes any position of item 12 fail by dividing by zero. init empties the
 * document tables and the number counter before each test, so each test's first number ends in
 * "001". The tests check the day number, the positions and totals written with it, and the XML
 * file. They also check that a second save updates in place and that a failing save leaves neither
 * rows nor a changed header.
 */
#include "common/paths.h"
#include "data/datamodule.h"
#include "documents/belegstore.h"
#include "documents/position.h"
#include "documents/positionstore.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"

#include <QDirIterator>
#include <QtTest>

using namespace velmo;

// Lets TBelegType serve as a QTest data column.
Q_DECLARE_METATYPE(velmo::TBelegType)

namespace {

constexpr int kUser = 7;
constexpr int kKunde = 1;
constexpr int kListe = 101;
constexpr int kKrone = 10;      // service, 19 %
constexpr int kLegierung = 11;  // material (group 1), 7 %
// Item 12 is the number the trigger below refuses.
constexpr int kBroken = 12;     // the test database refuses positions of this item

// The line price is computed with PositionList::linePrice, the same rule the stored totals are
// checked against. link goes to kombiSatzNr.
TPosition position(int satzNr, const QString &nr, int grpNr, double menge, double einzelpreis, double mwst, int link)
{
    TPosition p;
    p.nr = nr;
    p.bebSatzNr = satzNr;
    p.bebGrpNr = grpNr;
    p.menge = menge;
    p.einzelpreis = einzelpreis;
    p.preis = PositionList::linePrice(menge, einzelpreis);
    p.mwstSatz = mwst;
    p.kombiSatzNr = link;
    return p;
}

// 2 × 12.345 = 24.69 for the service line and 1.5 × 40 = 60.00 for the material line. The totals
// tests build on these two figures.
PositionList invoiceLines()
{
    PositionList list;
    list.positions() << position(kKrone, "0010", 2, 2, 12.345, 19, 1)      // 24.69
                     << position(kLegierung, "M1", 1, 1.5, 40, 7, 2);       // 60.00
    return list;
}

// The note "Eilt" is expected again on the first stored position, and the skonto flag is expected
// as 'T'.
TBelegHeader newHeader()
{
    TBelegHeader h;
    h.kundenNr = kKunde;
    h.preislistenNr = kListe;
    h.patientenName = QStringLiteral("Müller");
    h.patientenNr = QStringLiteral("P1");
    h.abrBereich = QStringLiteral("ZE");
    h.planNr = QStringLiteral("9");
    h.xmlLfdNr = QStringLiteral("3");
    h.istSkontoProzent = true;
    h.hinweis = QStringLiteral("Eilt");
    return h;
}

}

class TestBelegStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void aNewInvoiceGetsTheDaysNumberPositionsTotalsAndItsXmlFile();
    void everyKindIsStoredAndReadBack_data();
    void everyKindIsStoredAndReadBack();
    void savingAgainReplacesThePositionsAndKeepsTheCreationStamp();
    void aFailureWhileStoringPositionsLeavesNothing_data();
    void aFailureWhileStoringPositionsLeavesNothing();
    void removingDeletesHeaderAndPositions();

private:
    // Takes the first column of the first row, which suits COUNT queries since they return one row
    // even on an empty table.
    int count(const QString &sql, const QVariantList &params = {})
    {
        return m_data->db().query(sql, params).first()[0].toInt();
    }

    // Kept for the whole run, so the database and folders live as long as the connection.
    test::TestInstallation m_inst;
    std::unique_ptr<TdmAllData> m_data;
};

void TestBelegStore::initTestCase()
{
    m_inst = test::freshInstallation(QStringLiteral("documents-belegstore"));
    // Points the global paths at this installation; the XML check below looks in
    // paths().xmlFolder.
    paths() = m_inst.paths;
    QVERIFY(paths().createMissingFolders());
    m_data = m_inst.connect();
    fb::Database &db = m_data->db();
    db.execute("INSERT INTO KUNDEN (NR, KRZ, NAME, KZVNR, ZANR) VALUES (?, 'DRX', 'Dr. X', '12345', '678')", {kKunde});
    db.execute("INSERT INTO PREISLST (NR, BEZEICHNUNG, FAKTOR, BEL2PL, BEL2FAKTOR, PRIVATPL, PRIVATFAKTOR, MATERIALPL, "
               "MATERIALFAKTOR) VALUES (?, 'Kasse', 1, 99999, 0, 99999, 0, 99999, 0)", {kListe});
    const QString beb = "INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, MWSTSATZ) VALUES (?, ?, ?, ?, 'F', ?)";
    db.execute(beb, {kKrone, "0010", 2, QStringLiteral("Krone"), 19});
    db.execute(beb, {kLegierung, "M1", 1, QStringLiteral("Legierung"), 7});
    db.execute(beb, {kBroken, "X1", 2, QStringLiteral("Kaputt"), 19});
    // The rows are committed before the trigger is created.
    m_data->CommitChanges();
    // A database error in the middle of the positions.
    db.execute("CREATE TRIGGER TST_REFUSE_POSITION FOR POSITIONEN BEFORE INSERT AS "
               "BEGIN IF (NEW.BEBSATZNR = 12) THEN NEW.MENGE = 1 / 0; END");
    m_data->CommitChanges();
}

void TestBelegStore::init()
{
    // Every test starts a fresh day of numbers: the counter would never give a deleted number again.
    for (const char *table : {"POSITIONEN", "RECHNUNG", "ANGEBOT", "AUFTRAG", "KULANZ", "BELEGZAEHLER"})
        m_data->db().execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    m_data->CommitChanges();
}

void TestBelegStore::aNewInvoiceGetsTheDaysNumberPositionsTotalsAndItsXmlFile()
{
    TBelegHeader header = newHeader();
    // Created before saving, so it covers the day on which the database server dates the invoice.
    const test::StepDays saving;
    BelegStore(*m_data, TBelegType::btRechnung, kUser).save(header, invoiceLines());

    // The database server dates and numbers the invoice.
    const QDate today = header.angelegtAm;
    QVERIFY(saving.contains(today));
    // "R" + date + "001", because init emptied the counter for this test.
    QCOMPARE(header.nr, QStringLiteral("R") + today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("001"));
    QCOMPARE(header.angelegtAm, today);
    QCOMPARE(header.angelegtVon, kUser);

    const fb::Row r = m_data->db().query("SELECT GUID, ANGELEGTAM, ANGELEGTVON, KUNDENNR, ISTSKONTOPROZENT, "
                                          "LEINETTOSUMME, MATNETTOSUMME, NETTOSUMME, MWSTSUMME, BRUTTOSUMME "
                                          "FROM RECHNUNG WHERE NR = ?", {header.nr}).first();
    QCOMPARE(r[0].toLongLong(), header.guid);
    QCOMPARE(r[1].toDate(), today);
    QCOMPARE(r[2].toInt(), kUser);
    QCOMPARE(r[3].toInt(), kKunde);
    QCOMPARE(r[4].toString(), QStringLiteral("T"));
    // Service lines (group 2) and material lines (group 1) are summed apart: 24.69 and 60.00, then
    // 84.69 net.
    QCOMPARE(r[5].toDouble(), 24.69);
    QCOMPARE(r[6].toDouble(), 60.0);
    QCOMPARE(r[7].toDouble(), 84.69);
    QCOMPARE(r[8].toDouble(), 4.69 + 4.20);  // 19 % of 24.69 = 4.6911 → 4.69; 7 % of 60 = 4.20
    // 84.69 net + 8.89 VAT = 93.58 gross.
    QCOMPARE(r[9].toDouble(), 84.69 + 8.89);

    const QList<fb::Row> rows = m_data->db().query(
        "SELECT POSNR, BEBSATZNR, MENGE, EINZELPREIS, PREIS, MWSTSATZ, HINWEIS FROM POSITIONEN WHERE BELEGNR = ? "
        "ORDER BY POSNR", {header.nr});
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0][1].toInt(), kKrone);
    QCOMPARE(rows[0][4].toDouble(), 24.69);
    QCOMPARE(rows[0][5].toDouble(), 19.0);
    // The header's note is stored on the first position.
    QCOMPARE(rows[0][6].toString(), QStringLiteral("Eilt"));
    QCOMPARE(rows[1][1].toInt(), kLegierung);
    QCOMPARE(rows[1][5].toDouble(), 7.0);

    // An empty result means the XML file was written without error.
    QCOMPARE(writeInvoiceFile(*m_data, header.nr), QString());
    // Searches the XML folder and its subfolders.
    QDirIterator files(paths().xmlFolder, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY2(files.hasNext(), "no XML file written");
}

void TestBelegStore::everyKindIsStoredAndReadBack_data()
{
    QTest::addColumn<TBelegType>("type");
    QTest::newRow("Rechnung") << TBelegType::btRechnung;
    QTest::newRow("Angebot") << TBelegType::btAngebot;
    QTest::newRow("Auftrag") << TBelegType::btAuftrag;
    QTest::newRow("Kulanz") << TBelegType::btKulanz;
}

void TestBelegStore::everyKindIsStoredAndReadBack()
{
    QFETCH(TBelegType, type);
    BelegStore store(*m_data, type, kUser);
    TBelegHeader header = newHeader();
    header.zahnfarbe[2] = 0;
    header.scheinNr = QStringLiteral("R20110307004");
    header.scheinDatum = QDate(2011, 3, 7);
    header.kurzText = QStringLiteral("Zeile 1\nZeile 2");
    // Thirteen bytes with an embedded zero byte; the explicit length keeps the bytes after the
    // zero, so the picture is checked as binary data.
    header.bild = QByteArray("BM\x00\x01\xff picture", 13);
    store.save(header, invoiceLines());
    // Each kind numbers with its own prefix.
    QVERIFY(header.nr.startsWith(belegAttributes(type).prefix));

    const std::optional<TBelegHeader> loaded = store.load(header.nr);
    QVERIFY(loaded);
    QCOMPARE(loaded->guid, header.guid);
    QCOMPARE(loaded->kundenNr, kKunde);
    QCOMPARE(loaded->preislistenNr, kListe);
    QCOMPARE(loaded->patientenName, QStringLiteral("Müller"));
    QCOMPARE(loaded->istSkontoProzent, std::optional<bool>(true));
    QCOMPARE(loaded->hinweis, QStringLiteral("Eilt"));
    QCOMPARE(loaded->kurzText, QStringLiteral("Zeile 1\nZeile 2"));
    QCOMPARE(loaded->bild, header.bild);
    QCOMPARE(loaded->scheinNr, QStringLiteral("R20110307004"));
    QCOMPARE(loaded->scheinDatum, QDate(2011, 3, 7));
    // Only invoices keep xmlLfdNr; the other kinds read it back empty.
    QCOMPARE(loaded->xmlLfdNr, type == TBelegType::btRechnung ? QStringLiteral("3") : QString());
    QCOMPARE(PositionStore::load(m_data->db(), header.nr).positions().size(), 2);
    // An unknown number gives an empty optional, not an exception.
    QVERIFY(!store.load(QStringLiteral("R19990101001")));
}

void TestBelegStore::savingAgainReplacesThePositionsAndKeepsTheCreationStamp()
{
    BelegStore first(*m_data, TBelegType::btRechnung, kUser);
    TBelegHeader header = newHeader();
    first.save(header, invoiceLines());
    const QString nr = header.nr;
    // The server's date, not the test machine's, is the reference for creation, change and number.
    const QDate serverToday = m_data->db().scalar("SELECT CURRENT_DATE FROM RDB$DATABASE").toDate();
    // The creation date is the server's and the number's.
    QCOMPARE(header.angelegtAm, serverToday);
    QCOMPARE(nr.mid(1, 8), serverToday.toString(QStringLiteral("yyyyMMdd")));
    // Moves the creation date away from today, so the second save can show whether it keeps the
    // stored date or writes a new one.
    m_data->db().execute("UPDATE RECHNUNG SET ANGELEGTAM = ? WHERE NR = ?", {QDate(2024, 5, 2), nr});
    m_data->CommitChanges();
    // The header gets the version stored for this number after the direct UPDATE, before it is
    // saved again.
    header.version = BelegStore(*m_data, TBelegType::btRechnung, kUser).versionOf(nr);

    PositionList changed;
    changed.positions() << position(kKrone, "0010", 2, 3, 10, 19, 1);
    header.patientenName = QStringLiteral("Schulze");
    // A different user saves, so ANGELEGTVON must stay 7 while GEAENDERTVON becomes 8.
    BelegStore(*m_data, TBelegType::btRechnung, kUser + 1).save(header, changed);

    QCOMPARE(header.nr, nr);
    QCOMPARE(header.angelegtAm, QDate(2024, 5, 2));
    QCOMPARE(header.geaendertAm, serverToday);
    QCOMPARE(count("SELECT COUNT(*) FROM RECHNUNG"), 1);
    const fb::Row r = m_data->db().query("SELECT ANGELEGTAM, ANGELEGTVON, GEAENDERTAM, GEAENDERTVON, PATIENTENNAME, "
                                          "NETTOSUMME FROM RECHNUNG WHERE NR = ?", {nr}).first();
    QCOMPARE(r[0].toDate(), QDate(2024, 5, 2));  // an update keeps the creation date
    QCOMPARE(r[1].toInt(), kUser);
    QCOMPARE(r[2].toDate(), serverToday);
    QCOMPARE(r[3].toInt(), kUser + 1);
    QCOMPARE(r[4].toString(), QStringLiteral("Schulze"));
    // The single new line, 3 × 10 = 30.
    QCOMPARE(r[5].toDouble(), 30.0);
    // The two old positions are gone, replaced by the one new line.
    QCOMPARE(count("SELECT COUNT(*) FROM POSITIONEN WHERE BELEGNR = ?", {nr}), 1);
}

void TestBelegStore::aFailureWhileStoringPositionsLeavesNothing_data()
{
    QTest::addColumn<bool>("storedBefore");
    QTest::newRow("new document") << false;
    QTest::newRow("stored document") << true;
}

void TestBelegStore::aFailureWhileStoringPositionsLeavesNothing()
{
    QFETCH(bool, storedBefore);
    BelegStore store(*m_data, TBelegType::btRechnung, kUser);
    TBelegHeader header = newHeader();
    if (storedBefore)
        store.save(header, invoiceLines());
    // A copy of the header as it was before the failing save, to compare against afterwards.
    const TBelegHeader before = header;

    PositionList failing = invoiceLines();
    // The third position hits the trigger after the first two were inserted.
    failing.positions() << position(kBroken, "X1", 2, 1, 5, 19, 3);
    header.patientenName = QStringLiteral("Neu");
    QVERIFY_THROWS_EXCEPTION(std::exception, store.save(header, failing));

    // Even for a new document, the failed save leaves the number and GUID in the header as they
    // were.
    QCOMPARE(header.nr, before.nr);
    QCOMPARE(header.guid, before.guid);
    // The whole save is undone: one document and its two positions when it was stored before,
    // nothing otherwise.
    QCOMPARE(count("SELECT COUNT(*) FROM RECHNUNG"), storedBefore ? 1 : 0);
    QCOMPARE(count("SELECT COUNT(*) FROM POSITIONEN"), storedBefore ? 2 : 0);
    if (storedBefore)
        QCOMPARE(m_data->db().query("SELECT PATIENTENNAME FROM RECHNUNG").first()[0].toString(), QStringLiteral("Müller"));

    // The next save works again and numbers on from the documents that really exist.
    store.save(header, invoiceLines());
    // A new document gets "001" because the failed save used no number; a stored one keeps its
    // "001" and is updated.
    QVERIFY2(header.nr.endsWith(QStringLiteral("001")), qPrintable(header.nr));
}

void TestBelegStore::removingDeletesHeaderAndPositions()
{
    BelegStore store(*m_data, TBelegType::btAuftrag, kUser);
    TBelegHeader kept = newHeader();
    store.save(kept, invoiceLines());
    TBelegHeader removed = newHeader();
    store.save(removed, invoiceLines());

    store.remove(removed.nr);
    QCOMPARE(count("SELECT COUNT(*) FROM AUFTRAG"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM POSITIONEN WHERE BELEGNR = ?", {removed.nr}), 0);
    // Removing one order leaves the other order's two positions untouched.
    QCOMPARE(count("SELECT COUNT(*) FROM POSITIONEN WHERE BELEGNR = ?", {kept.nr}), 2);
}

QTEST_GUILESS_MAIN(TestBelegStore)
#include "tst_belegstore.moc"
