/*
 * Tests the BEB catalogue code against a test database that CatalogueFixture installs once for the
 * class: BebStore saving and loading items, BebCatalogue look-ups and item kinds, BebDeletion
 * cascades, and the sort-code helpers. initTestCase installs the catalogue, init starts each case
 * and cleanup ends it, so each slot begins from the fixture's state. Deletions report to a
 * progress object. CountingProgress records what they announce and report, and FailingProgress
 * throws part way, which the data-driven all-or-nothing test uses to abort at every step in turn.
 * Results are read back through count(), tableCounts() and the generator value, so the checks see
 * what actually reached the database.
 */
#include "catalogue/bebcatalogue.h"
#include "catalogue/bebdeletion.h"
#include "catalogue/bebsortorder.h"
#include "catalogue/bebstore.h"
#include "common/messages.h"
#include "common/progress.h"
#include "common/runvalues.h"
#include "data/fb/error.h"
#include "support/fixtures.h"
#include "support/testdatabase.h"
#include "support/subsystemfixtures.h"

#include <QtTest>

using namespace velmo;
using namespace velmo::test::catalogueInUse;

namespace {

// The refusal text expected when a BEB-Nr is already in use; refusedRowsStoreNothing compares
// against it to decide which extra checks a data row gets.
const QString kNumberTaken = QStringLiteral("Die BEB-Nr ist schon vergeben.");

// Reports progress until the given step, then fails as a database error would.
class FailingProgress : public NoProgress
{
public:
    // failAt is a cumulative step count, not a call count. With failAt 3 and steps of 1, the third
    // call throws; with failAt 1, the very first step throws.
    explicit FailingProgress(int failAt) : m_failAt(failAt) {}
    void step(int by) override
    {
        // The steps are added before the comparison, so the step that reaches the threshold is the
        // one that throws.
        m_steps += by;
        if (m_steps >= m_failAt)
            throw std::runtime_error("injected failure");
    }

private:
    int m_failAt;
    int m_steps = 0;
};

// Keeps the last announced maximum and the sum of all reported steps, so a deletion can be checked
// to report exactly as many steps as it announced.
class CountingProgress : public NoProgress
{
public:
    void setMaximum(int maximum) override { this->maximum = maximum; }
    void step(int by) override { steps += by; }
    int maximum = 0;
    int steps = 0;
};

// Sets only number, name and price. The group and every other field keep BebRecord's defaults, so
// anything missing must come from the store's fallback group or its defaults.
BebRecord service(const QString &nr, const QString &bezeichnung, double preis)
{
    BebRecord r;
    r.nr = nr;
    r.bezeichnung = bezeichnung;
    r.preis = preis;
    return r;
}

}

// The fixture supplies the connection (m_data, db()), count(), addItem, insert and the seeded item
// and document constants used below.
class TestBeb : public QObject, private test::CatalogueFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Storing
    void storeRoundTripsEveryField();
    void updateWritesOnlyChangedColumns();
    void newServiceGetsGeneratorNumberAndDefaults();
    void refusedRowsStoreNothing_data();
    void refusedRowsStoreNothing();

    // Look-ups
    void itemKind_data();
    void itemKind();
    void lookUps();

    // Deletions
    void deletingAServiceTakesEverythingAlong();
    void deletingAllServicesSparesMaterialsAndFixesDocuments();
    void deletionsAreAllOrNothing_data();
    void deletionsAreAllOrNothing();

    // Sorting
    void sortCodes_data();
    void sortCodes();

private:
    // GEN_ID with an increment of 0 returns the generator's current value without advancing it, so
    // reading it never disturbs the numbering the tests check.
    int generatorValue() { return count(QStringLiteral("SELECT GEN_ID(GEN_BEBSATZNR, 0) FROM RDB$DATABASE")); }
    // A per-table snapshot that is compared before and after an operation to prove that it changed
    // nothing, or something.
    QStringList tableCounts() { return test::catalogueInUse::tableCounts(db()); }
};

void TestBeb::initTestCase() { installCatalogue(QStringLiteral("catalogue-beb")); }
void TestBeb::init() { startCatalogueCase(); }
void TestBeb::cleanup() { endCase(); }

// Apostrophes, umlauts, CR/LF and values with many decimals are used so that any loss in quoting,
// encoding or precision shows up as a difference after reload.
void TestBeb::storeRoundTripsEveryField()
{
    BebRecord r;
    r.nr = QStringLiteral("O'1-Ä");
    r.grpNr = 3;
    r.bezeichnung = QStringLiteral("Verblendkrone 'Keramik' für Zähne - äöüß");
    r.istPrivat = QStringLiteral("T");
    r.planzeit = 1.75;
    r.preis = 12.34565;
    r.ekPreis = 0.004;
    r.empfVkPreis = -2.67505;
    r.richtwert = 3.33333;
    r.kassenzuschuss = 10.00005;
    r.mwstSatz = 7;
    r.meNr = 2;
    r.matTyp = 4;
    r.bestand = 12.5;
    r.mindestbestand = 2.25;
    r.anzahlInPos = 3;
    r.chargenNr = QStringLiteral("CH 'A' 1");
    r.ceKennzeichen = QStringLiteral("CE0123");
    r.hersteller = QStringLiteral("Müller & Söhne");
    r.herstellerArtNr = QStringLiteral("MS-99");
    r.lieferant = QStringLiteral("Dental-Depot Köln");
    r.inhaltsstoffe = QStringLiteral("Au 75 %, Pt 10 %");
    r.zusatztext = QStringLiteral("Zeile 1\r\nZeile 2 mit 'Apostroph' und ß");

    // The second argument is the group used when a record has none. This record names group 3
    // itself, so group 2 is not used here.
    BebStore store(*m_data, 2);
    store.save(r);
    // save takes the record by reference and writes the drawn SATZNR back into it.
    QVERIFY(r.satzNr > 0);
    // Prices per unit keep four decimals, rounded half away from zero, never to cents; other numbers stay
    // as typed.
    QCOMPARE(*r.preis, 12.3457);
    QCOMPARE(*r.ekPreis, 0.004);
    // -2.67505 is a tie at the fifth decimal and goes away from zero to -2.6751. 0.004 already has
    // four decimals and stays, while richtwert is not a unit price and keeps 3.33333.
    QCOMPARE(*r.empfVkPreis, -2.6751);
    QCOMPARE(*r.kassenzuschuss, 10.0001);
    QCOMPARE(*r.richtwert, 3.33333);

    const std::optional<BebRecord> loaded = store.load(r.satzNr);
    QVERIFY(loaded);
    // bebStoredValues compares the written columns. The group name and the two combination
    // counters, which are zero for a new item, are checked on their own.
    QCOMPARE(bebStoredValues(*loaded), bebStoredValues(r));
    QCOMPARE(loaded->grpBezeichnung, QStringLiteral("Prothetik"));
    QCOMPARE(loaded->kombi, 0);
    QCOMPARE(loaded->knKombi, 0);

    // Emptied texts and numbers are stored as NULL.
    BebRecord emptied = *loaded;
    emptied.zusatztext.clear();
    emptied.bestand.reset();
    // Passing the loaded state as the previous version turns save into an update of the differing
    // columns. Here only ZUSATZTEXT and BESTAND differ, and both become NULL.
    store.save(emptied, &*loaded);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEB WHERE SATZNR = ? AND ZUSATZTEXT IS NULL AND BESTAND IS NULL"),
                   {r.satzNr}),
             1);
}

void TestBeb::updateWritesOnlyChangedColumns()
{
    BebStore store(*m_data, 2);
    BebRecord r = service(QStringLiteral("0120"), QStringLiteral("Krone"), 50);
    r.mwstSatz = 19;
    store.save(r);
    const BebRecord before = *store.load(r.satzNr);

    // Another workstation changes the VAT rate and the price while this one renames the item.
    db().execute(QStringLiteral("UPDATE BEB SET MWSTSATZ = 7, PREIS = 55 WHERE SATZNR = ?"), {r.satzNr});
    m_data->CommitChanges();
    BebRecord renamed = before;
    renamed.bezeichnung = QStringLiteral("Vollkrone");
    store.save(renamed, &before);

    const std::optional<BebRecord> now = store.load(r.satzNr);
    QCOMPARE(now->bezeichnung, QStringLiteral("Vollkrone"));
    QCOMPARE(*now->mwstSatz, 7.0);
    QCOMPARE(*now->preis, 55.0);

    // Deleted meanwhile: the change is refused, not lost silently.
    db().execute(QStringLiteral("DELETE FROM BEB WHERE SATZNR = ?"), {r.satzNr});
    m_data->CommitChanges();
    // again differs from now only in its name. The update therefore targets a row that no longer
    // exists, and save must throw instead of returning normally.
    BebRecord again = *now;
    again.bezeichnung = QStringLiteral("Weg");
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, store.save(again, &*now));
}

void TestBeb::newServiceGetsGeneratorNumberAndDefaults()
{
    // Removing group 2 makes defaultServiceGroup fall through to group 3. Group 1 is the material
    // group, as itemKind shows. The row is put back at the end of the test.
    db().execute(QStringLiteral("DELETE FROM BEBGRP WHERE NR = 2"));
    m_data->CommitChanges();
    const std::optional<int> group = BebCatalogue(*m_data).defaultServiceGroup();
    QCOMPARE(group, std::optional<int>(3));  // the smallest group other than the material group

    // A new item draws exactly one number from GEN_BEBSATZNR. If the generator stands at 40, the
    // item gets 41 and the generator then reads 41.
    const int next = generatorValue() + 1;
    BebRecord r = service(QStringLiteral("0120"), QStringLiteral("Krone"), 0.30);
    BebStore(*m_data, group).save(r);
    QCOMPARE(r.satzNr, next);
    QCOMPARE(generatorValue(), next);
    const QList<fb::Row> rows = db().query(
        QStringLiteral("SELECT GRPNR, ISTPRIVAT, ANZAHLINPOS, PREIS, KOMBI, KNKOMBI FROM BEB WHERE SATZNR = ?"), {next});
    QCOMPARE(rows.size(), 1);
    // The store filled in GRPNR 3 from its fallback, ISTPRIVAT 'F', ANZAHLINPOS 0 and both
    // counters 0. The price 0.30 is kept, as it has no more than four decimals.
    QCOMPARE(rows.first().values(), (QVariantList{3, QStringLiteral("F"), 0.0, 0.30, 0, 0}));

    // A row that already has the generator's next number is not mistaken for a taken BEB-Nr.
    addItem(next + 1, QStringLiteral("0999"), 2, QStringLiteral("Eingespielt"), QStringLiteral("F"), 1);
    m_data->CommitChanges();
    // The number 0121 is free, but the drawn SATZNR collides with the row added above. The failure
    // must therefore come from the database as a unique violation, not as a BebRefusal.
    BebRecord clash = service(QStringLiteral("0121"), QStringLiteral("Krone"), 1);
    try {
        BebStore(*m_data, group).save(clash);
        QFAIL("stored");
    } catch (const BebRefusal &) {
        QFAIL("reported as a taken number");
    } catch (const fb::Error &error) {
        QVERIFY(error.isUniqueViolation());
    }
    // After the failed insert the record keeps satzNr 0, not the number that was drawn.
    QCOMPARE(clash.satzNr, 0);
    db().execute(QStringLiteral("INSERT INTO BEBGRP (NR, BEZEICHNUNG) VALUES (2, 'Kronen und Brücken')"));
    m_data->CommitChanges();
}

void TestBeb::refusedRowsStoreNothing_data()
{
    QTest::addColumn<QString>("nr");
    QTest::addColumn<QString>("bezeichnung");
    QTest::addColumn<bool>("withGroup");
    QTest::addColumn<QVariant>("preis");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("column");
    // Required values in the order of the grid: number, name, group, a price other than zero.
    QTest::newRow("nothing") << "" << "" << true << QVariant() << "Das Feld BEB-Nr muß einen Wert haben." << "NR";
    QTest::newRow("blank number") << "  " << "Krone" << true << QVariant(10.0)
                                  << "Das Feld BEB-Nr muß einen Wert haben." << "NR";
    QTest::newRow("no name") << "0120" << "" << true << QVariant(10.0)
                             << "Das Feld Bezeichnung muß einen Wert haben." << "BEZEICHNUNG";
    QTest::newRow("no group to default to") << "0120" << "Krone" << false << QVariant(10.0)
                                            << "Das Feld Gruppe muß einen Wert haben." << "GRPNR";
    QTest::newRow("no price") << "0120" << "Krone" << true << QVariant() << "Das Feld VK-Preis muß einen Wert haben."
                              << "PREIS";
    QTest::newRow("zero price") << "0120" << "Krone" << true << QVariant(0.0)
                                << "Das Feld VK-Preis muß einen Wert haben." << "PREIS";
    // 0.00004 becomes 0.0000 at four decimals and so counts as no price.
    QTest::newRow("price rounding to zero") << "0120" << "Krone" << true << QVariant(0.00004)
                                            << "Das Feld VK-Preis muß einen Wert haben." << "PREIS";
    // 0110 is the number of the item that the test body stores at SATZNR 500.
    QTest::newRow("number taken") << "0110" << "Krone" << true << QVariant(10.0) << kNumberTaken << "NR";
}

void TestBeb::refusedRowsStoreNothing()
{
    QFETCH(QString, nr);
    QFETCH(QString, bezeichnung);
    QFETCH(bool, withGroup);
    QFETCH(QVariant, preis);
    QFETCH(QString, message);
    QFETCH(QString, column);
    // The COUNT check below expects this to remain the only BEB row after each refusal.
    addItem(500, QStringLiteral("0110"), 2, QStringLiteral("Vorhanden"), QStringLiteral("F"), 1);
    m_data->CommitChanges();

    BebRecord r = service(nr, bezeichnung, 0);
    // An invalid QVariant means no price at all (nullopt), which is distinct from the explicit 0.0
    // of the zero-price row.
    r.preis = preis.isValid() ? std::optional<double>(preis.toDouble()) : std::nullopt;
    // Without a fallback group, and with service() leaving grpNr empty, the record has no group,
    // and the refusal must name GRPNR.
    BebStore store(*m_data, withGroup ? std::optional<int>(2) : std::nullopt);
    const int generator = generatorValue();
    try {
        store.save(r);
        QFAIL("stored");
    } catch (const BebRefusal &refusal) {
        QCOMPARE(refusal.message(), message);
        QCOMPARE(refusal.column(), column);
    }
    QCOMPARE(r.satzNr, 0);
    // A refusal must not leave behind a group the record did not get. When the store has no
    // fallback group, grpNr stays empty.
    QVERIFY(!r.grpNr || withGroup);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEB")), 1);
    // Only the validation rows are held to an unchanged generator; the taken-number row is not
    // checked here.
    if (message != kNumberTaken)
        QCOMPARE(generatorValue(), generator);  // refused before a number is drawn

    // The same number under another item is refused as well; the stored item keeps its values.
    if (message == kNumberTaken) {
        BebRecord other = service(QStringLiteral("0111"), QStringLiteral("Andere"), 5);
        store.save(other);
        BebRecord renumbered = other;
        renumbered.nr = QStringLiteral("0110");
        // Passing other as the previous state makes this an update, and an update to a number
        // another item holds is refused just like an insert.
        QVERIFY_THROWS_EXCEPTION(BebRefusal, store.save(renumbered, &other));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEB WHERE NR = '0111'")), 1);
    }
}

void TestBeb::itemKind_data()
{
    QTest::addColumn<int>("grpNr");
    QTest::addColumn<QVariant>("istPrivat");
    QTest::addColumn<int>("kind");
    QTest::newRow("BEL service") << 2 << QVariant("F") << int(TBEBType::btBEL);
    QTest::newRow("private service") << 3 << QVariant("T") << int(TBEBType::btPrivat);
    // A NULL ISTPRIVAT counts as a BEL service, like 'F'.
    QTest::newRow("no mark") << 2 << QVariant() << int(TBEBType::btBEL);
    QTest::newRow("material") << 1 << QVariant("F") << int(TBEBType::btMaterial);
    // Group 1 decides the kind on its own: the private mark is ignored for materials.
    QTest::newRow("private material") << 1 << QVariant("T") << int(TBEBType::btMaterial);
}

void TestBeb::itemKind()
{
    QFETCH(int, grpNr);
    QFETCH(QVariant, istPrivat);
    QFETCH(int, kind);
    // The item is inserted directly, so GetBEBType reads exactly the group and mark given by the
    // data row.
    db().execute(QStringLiteral("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT) VALUES (7, 'X', ?, 'x', ?)"),
                 {grpNr, istPrivat});
    QCOMPARE(int(BebCatalogue(*m_data).GetBEBType(7)), kind);
    // A SATZNR without a row falls back to btBEL rather than failing.
    QCOMPARE(int(BebCatalogue(*m_data).GetBEBType(8)), int(TBEBType::btBEL));  // no such item
}

void TestBeb::lookUps()
{
    addItem(11, QStringLiteral("0120"), 2, QStringLiteral("Krone"), QStringLiteral("F"), 1);
    addItem(12, QStringLiteral("0110"), 2, QStringLiteral("Teilkrone"), QStringLiteral("F"), 1);
    addItem(13, QStringLiteral("01%5"), 2, QStringLiteral("Prozent"), QStringLiteral("F"), 1);
    addItem(14, QStringLiteral("M_1"), 1, QStringLiteral("Gold"), QStringLiteral("F"), 1);
    // Giving item 14 unit 2 lets GetBEBMEKrz return that unit's short name. Item 11 has no unit
    // and yields an empty string.
    db().execute(QStringLiteral("UPDATE BEB SET MENR = 2 WHERE SATZNR = 14"));
    // Two positions on item 11 make GetBEBCountInPos return 2; item 12 has none and returns 0.
    test::insertPosition(db(), kInvoiceUsed, 1, 11, 1);
    test::insertPosition(db(), kInvoiceUsed, 2, 11, 1);
    BebCatalogue catalogue(*m_data);

    // The number is matched as a prefix and the first match in number order wins. "01" matches
    // 01%5, 0110 and 0120, and '%' sorts before '1'.
    QCOMPARE(catalogue.GetBEBSatzNrFromNr(QStringLiteral("01")), 13);  // "01%5" sorts before "0110"
    QCOMPARE(catalogue.GetBEBSatzNrFromNr(QStringLiteral("011")), 12);
    QCOMPARE(catalogue.GetBEBSatzNrFromNr(QStringLiteral("0120")), 11);
    // "01%" matches only 01%5, "0%" matches nothing and "M_" finds M_1, so neither character acts
    // as a wildcard.
    QCOMPARE(catalogue.GetBEBSatzNrFromNr(QStringLiteral("01%")), 13);  // "%" and "_" are plain characters
    QCOMPARE(catalogue.GetBEBSatzNrFromNr(QStringLiteral("0%")), 0);
    QCOMPARE(catalogue.GetBEBSatzNrFromNr(QStringLiteral("M_")), 14);
    QCOMPARE(catalogue.GetBEBSatzNrFromNr(QStringLiteral("MX")), 0);
    // A text with quotes is simply a number that no item starts with, so the result is 0.
    QCOMPARE(catalogue.GetBEBSatzNrFromNr(QStringLiteral("9' OR '1'='1")), 0);

    QCOMPARE(catalogue.GetBEBNrFromSatzNr(12), QStringLiteral("0110"));
    QCOMPARE(catalogue.GetBEBNrFromSatzNr(99), QString());
    QCOMPARE(catalogue.GetBEBMEKrz(14), QStringLiteral("Gramm"));
    QCOMPARE(catalogue.GetBEBMEKrz(11), QString());
    QCOMPARE(catalogue.GetBEBCountInPos(11), 2);
    QCOMPARE(catalogue.GetBEBCountInPos(12), 0);
    m_data->CommitChanges();
}

void TestBeb::deletingAServiceTakesEverythingAlong()
{
    // The fixture's data set has kCrown unused in documents and kBridge used, together with
    // prices, bundles, rules and documents around them.
    insert(*m_data);
    BebDeletion deletion(*m_data);
    QVERIFY(!deletion.isUsedInDocuments(kCrown));
    QVERIFY(deletion.isUsedInDocuments(kBridge));

    CountingProgress progress;
    deletion.deleteService(kCrown, progress);
    // The deletion announces kServiceSteps as its maximum and reports every one of them.
    QCOMPARE(progress.steps, BebDeletion::kServiceSteps);
    QCOMPARE(progress.maximum, BebDeletion::kServiceSteps);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEB WHERE SATZNR = ?"), {int(kCrown)}), 0);
    // Its prices and the prices of vanished items; its bundle lines, the bundle it alone filled and the
    // bundle that was empty already.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE")), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE WHERE BEBSATZNR IN (?, ?)"), {int(kBridge), int(kGold)}), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JPOSITIONEN")), 1);
    // count() reads the first column of the first row, so this checks that the surviving bundle
    // has NR 2, and the line below checks that it is the only one.
    QCOMPARE(count(QStringLiteral("SELECT NR FROM JUMBO")), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JUMBO")), 1);
    // The rules it owns; the rule in which it is the partner waits for the next opening of the window.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEBKOMBI")), 1);
    // In the same way, this checks that the remaining rule belongs to kBridge.
    QCOMPARE(count(QStringLiteral("SELECT BEBSATZNR FROM BEBKOMBI")), int(kBridge));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEBKNKOMBI")), 0);
    // Documents without positions go; documents with positions stay.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RECHNUNG")), 1);
    QCOMPARE(db().scalar(QStringLiteral("SELECT NR FROM RECHNUNG")).toString(), kInvoiceUsed);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AUFTRAG")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ANGEBOT")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KULANZ")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM POSITIONEN")), 3);

    // Committed: another connection sees it.
    std::unique_ptr<TdmAllData> other = m_inst.connect();
    QCOMPARE(other->db().scalar(QStringLiteral("SELECT COUNT(*) FROM BEB WHERE SATZNR = ?"), {int(kCrown)}).toInt(), 0);
}

void TestBeb::deletingAllServicesSparesMaterialsAndFixesDocuments()
{
    insert(*m_data);
    // A printed invoice of services only: it goes, and the log of deleted printed invoices names the user.
    db().execute(QStringLiteral("INSERT INTO BENUTZER (NR, KRZ, NAME) VALUES (57, 'chefin', 'Chefin')"));
    // The invoice has a print date and a single kBridge position, so deleting all services leaves
    // it empty and removes it.
    db().execute(QStringLiteral("INSERT INTO RECHNUNG (NR, KUNDENNR, GEDRUCKTAM) VALUES ('R20240105009', 1, '2024-01-05')"));
    db().execute(QStringLiteral("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, PREIS) VALUES ('R20240105009', 1, ?, 1, 10)"),
                 {int(kBridge)});
    m_data->CommitChanges();
    // The current user number is what the log of deleted printed invoices records, together with
    // that user's KRZ from BENUTZER.
    run().userNr = 57;
    CountingProgress progress;
    BebDeletion(*m_data).deleteAllServices(progress);
    QCOMPARE(db().query(QStringLiteral("SELECT GELOESCHTVON, BENUTZERKRZ FROM GELOESCHTERECHNUNGEN WHERE NR = 'R20240105009'"))
                 .value(0)
                 .values(),
             (QVariantList{57, QStringLiteral("chefin")}));
    QCOMPARE(progress.steps, BebDeletion::kAllServicesSteps);
    QCOMPARE(progress.maximum, BebDeletion::kAllServicesSteps);

    // The material and the service whose group row is missing stay.
    QList<int> left;
    for (const fb::Row &row : db().query(QStringLiteral("SELECT SATZNR FROM BEB ORDER BY SATZNR")))
        left << row[0].toInt();
    // kOrphanGroup survives because its group row is missing, and kGold because it is a material.
    // The list is in SATZNR order.
    QCOMPARE(left, (QList<int>{kOrphanGroup, kGold}));
    // The positions of services go; the invoice keeps its gold and its totals say so.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM POSITIONEN WHERE BEBSATZNR = ?"), {int(kBridge)}), 0);
    const QList<fb::Row> invoice = db().query(
        QStringLiteral("SELECT NETTOSUMME, LEINETTOSUMME, MATNETTOSUMME FROM RECHNUNG WHERE NR = ?"), {kInvoiceUsed});
    QCOMPARE(invoice.size(), 1);
    // The totals are recomputed from the gold position alone: net 5, labour 0, material 5.
    QCOMPARE(invoice.first().values(), (QVariantList{5.0, 0.0, 5.0}));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RECHNUNG")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AUFTRAG")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ANGEBOT")) + count(QStringLiteral("SELECT COUNT(*) FROM KULANZ")), 0);
    // Prices and bundle lines of the vanished services, and the bundles left empty.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JPOSITIONEN")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JUMBO")), 0);

    // Nothing left to delete: nothing happens.
    db().execute(QStringLiteral("DELETE FROM BEB WHERE SATZNR = ?"), {int(kOrphanGroup)});
    const QStringList before = tableCounts();
    BebDeletion(*m_data).deleteAllServices(progress);
    QCOMPARE(tableCounts(), before);
}

void TestBeb::deletionsAreAllOrNothing_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<int>("failAt");
    // One row per step for each kind of deletion, so a failure is injected at every point where
    // the deletion reports progress.
    for (int step = 1; step <= BebDeletion::kServiceSteps; ++step)
        QTest::addRow("one service, step %d", step) << false << step;
    for (int step = 1; step <= BebDeletion::kAllServicesSteps; ++step)
        QTest::addRow("all services, step %d", step) << true << step;
}

void TestBeb::deletionsAreAllOrNothing()
{
    QFETCH(bool, all);
    QFETCH(int, failAt);
    insert(*m_data);
    const QStringList before = tableCounts();
    FailingProgress failing(failAt);
    BebDeletion deletion(*m_data);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             all ? deletion.deleteAllServices(failing) : deletion.deleteService(kCrown, failing));
    // Wherever the failure hits, every table count is back to the state before the deletion
    // started.
    QCOMPARE(tableCounts(), before);
    // The connection goes on: the same deletion succeeds afterwards.
    NoProgress quiet;
    // Repeating the deletion with a quiet progress must change something, which shows the failed
    // attempt left nothing half done or locked.
    all ? deletion.deleteAllServices(quiet) : deletion.deleteService(kCrown, quiet);
    QVERIFY(tableCounts() != before);
}

void TestBeb::sortCodes_data()
{
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("orderBy");
    // Codes read as column times ten plus one for descending. Code 1 is column 0 descending, 10 is
    // column 1 ascending and 21 is column 2 descending.
    QTest::newRow("first click: descending") << 0 << 0 << 1 << "NR DESC";
    QTest::newRow("then another column: ascending") << 1 << 1 << 10 << "BEZEICHNUNG";
    // Clicking the column of the previous code again flips its last digit, as in 10→11 and 21→20.
    QTest::newRow("same column again: descending") << 10 << 1 << 11 << "BEZEICHNUNG DESC";
    QTest::newRow("Gruppe descending") << 0 << 2 << 21 << "GRPNR DESC, NR ASC";
    QTest::newRow("Gruppe ascending") << 21 << 2 << 20 << "GRPNR, NR";
    QTest::newRow("Privat ascending") << 1 << 3 << 30 << "ISTPRIVAT, NR";
    QTest::newRow("Privat descending") << 30 << 3 << 31 << "ISTPRIVAT DESC, NR ASC";
    QTest::newRow("Ust-Satz ascending") << 11 << 4 << 40 << "MWSTSATZ, NR";
    QTest::newRow("Ust-Satz descending") << 40 << 4 << 41 << "MWSTSATZ DESC";
    QTest::newRow("Preis ascending") << 41 << 5 << 50 << "PREIS";
    QTest::newRow("Preis descending") << 50 << 5 << 51 << "PREIS DESC, NR ASC";
    // Column 7 yields 71, and bebOrderBy falls back to sorting by NR.
    QTest::newRow("no sort column") << 0 << 7 << 71 << "NR";
}

void TestBeb::sortCodes()
{
    QFETCH(int, previous);
    QFETCH(int, column);
    QFETCH(int, code);
    QFETCH(QString, orderBy);
    QCOMPARE(nextBebSortCode(previous, column), code);
    // The expected strings are compared exactly, including whether NR is appended as a
    // tie-breaker.
    QCOMPARE(bebOrderBy(code), orderBy);
}

QTEST_GUILESS_MAIN(TestBeb)
#include "tst_beb.moc"
