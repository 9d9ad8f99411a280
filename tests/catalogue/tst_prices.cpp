/*
 * Checks price list generation, refreshing, single-item repricing and lookup against a test
 * database. Each list has three sections, BEL, private and material, and each takes base prices,
 * another list or a downloaded file, plus a percentage. PriceListGenerator creates lists,
 * refreshes one or all lists in number order, and reprices one item in every list; PriceLookup
 * reads stored prices back with item and list data. The fixture adds items, lists and base prices,
 * and stored() gives a stored price as text. Most data rows give a base price and percentages and
 * expect a rounded result, with worked numbers beside the rows.
 */
#include "catalogue/pricelistgenerator.h"
#include "catalogue/priceliststore.h"
#include "catalogue/pricelookup.h"
#include "common/messages.h"
#include "common/progress.h"
#include "common/runvalues.h"
#include "data/fb/error.h"
#include "support/pricelists.h"
#include "support/testdatabase.h"
#include "support/subsystemfixtures.h"

#include <QtTest>

using namespace velmo;

namespace {

// Counts what the generation reports.
struct RecordingProgress : Progress
{
    int maximum = -1;
    int steps = 0;
    void setMaximum(int value) override { maximum = value; }
    void setPosition(int position) override { steps = position; }
    void step(int by) override { steps += by; }
};

using velmo::test::kNoPrice;
using velmo::test::kNoRow;
// Short names for the helpers that build list settings and tell a source by name (Basis, Liste,
// Download).
const auto settingsOf = velmo::test::priceListSettings;
const auto fromBasePrices = velmo::test::priceListFromBasePrices;
const auto sourceNr = velmo::test::priceSource;

}

class TestPrices : public QObject, private test::PriceFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sectionsFromBasePrices_data();
    void sectionsFromBasePrices();
    void sectionsFromAnotherList_data();
    void sectionsFromAnotherList();
    void downloadedFileGivesTheBelPrices();
    void refreshPricesListsInNumberOrder();
    void sourceWithoutAPriceKeepsTheOldPrice_data();
    void sourceWithoutAPriceKeepsTheOldPrice();
    void failureInTheMiddleLeavesEveryListAsItWas();

    void repricingOneItemInEveryList_data();
    void repricingOneItemInEveryList();
    void generalFactorCountsOnlyForSingleItems();
    void repricingByNumber();

    void lookup_data();
    void lookup();

};

void TestPrices::initTestCase() { installPrices(QStringLiteral("catalogue-prices")); }
void TestPrices::init() { startPriceCase(); }
void TestPrices::cleanup() { endCase(); }

void TestPrices::sectionsFromBasePrices_data()
{
    QTest::addColumn<double>("basePrice");
    QTest::addColumn<double>("belPercent");
    QTest::addColumn<double>("privatPercent");
    QTest::addColumn<double>("materialPercent");
    QTest::addColumn<QString>("bel");
    QTest::addColumn<QString>("privat");
    QTest::addColumn<QString>("material");
    // 100 plus 10 % gives 110, plus 20 % gives 120, minus 5 % gives 95, one result per section.
    QTest::newRow("each section its own percentage") << 100.0 << 10.0 << 20.0 << -5.0 << "110" << "120" << "95";
    // A price computed from a percentage is billed in cents (2 × 11.72 is the line 23.44); a price taken over
    // as it is keeps its four decimals (precious metal per gram).
    QTest::newRow("minus five percent of 12.34") << 12.34 << -5.0 << 0.0 << 0.0 << "11.72" << "12.34" << "12.34";
    // 2.25 × 1.1 = 2.475 gives 2.48, and 2.25 × 0.9 = 2.025 gives 2.03: a half cent is rounded
    // away from zero.
    QTest::newRow("half cents away from zero") << 2.25 << 10.0 << 0.0 << -10.0 << "2.48" << "2.25" << "2.03";
    // With no percentage the price is taken over, so 12.34565 keeps four decimals and becomes
    // 12.3457.
    QTest::newRow("a fifth decimal is rounded") << 12.34565 << 0.0 << 0.0 << 0.0 << "12.3457" << "12.3457" << "12.3457";
    // 0.505 × 0.5 = 0.2525 gives 0.25, and 0.505 × 2 = 1.01; the material at 0 % keeps 0.505
    // whole.
    QTest::newRow("halved and doubled") << 0.505 << -50.0 << 100.0 << 0.0 << "0.25" << "1.01" << "0.505";
    QTest::newRow("a material at 0.004") << 0.004 << 0.0 << 0.0 << 0.0 << "0.004" << "0.004" << "0.004";
    // A negative price rounds away from zero too: -0.12345 becomes -0.1235.
    QTest::newRow("credit item away from zero") << -0.12345 << 0.0 << 0.0 << 0.0 << "-0.1235" << "-0.1235" << "-0.1235";
    // Minus 100 % leaves 0, not an empty price.
    QTest::newRow("minus hundred percent") << 40.0 << -100.0 << 0.0 << 0.0 << "0" << "40" << "40";
}

void TestPrices::sectionsFromBasePrices()
{
    QFETCH(double, basePrice);
    QFETCH(double, belPercent);
    QFETCH(double, privatPercent);
    QFETCH(double, materialPercent);
    QFETCH(QString, bel);
    QFETCH(QString, privat);
    QFETCH(QString, material);
    // Items starting with M are group 1 and the others group 2. Items ending in P1 are private
    // (T); the rest have no private flag.
    for (const char *nr : {"B1", "P1", "M1", "MP1", "BN"})
        addItem(QLatin1String(nr), QByteArray(nr).startsWith('M') ? 1 : 2,
                QByteArray(nr).endsWith("P1") ? QVariant(QStringLiteral("T")) : QVariant(), basePrice);

    RecordingProgress progress;
    const int nr = PriceListGenerator(*m_data).createList(
        fromBasePrices(QStringLiteral("Zahnärzte Süd"), belPercent, privatPercent, materialPercent), {}, progress);
    // The generation announces 4 steps and takes all 4.
    QCOMPARE(progress.maximum, 4);
    QCOMPARE(progress.steps, 4);

    const fb::Row list = m_data->db().query(QStringLiteral("SELECT * FROM PREISLST WHERE NR = ?"), {nr}).first();
    QCOMPARE(list[QStringLiteral("BEZEICHNUNG")].toString(), QStringLiteral("Zahnärzte Süd"));
    QCOMPARE(list[QStringLiteral("BEL2PL")].toInt(), kSourceBasePrices);
    QCOMPARE(list[QStringLiteral("BEL2FAKTOR")].toDouble(), belPercent);
    QCOMPARE(list[QStringLiteral("PRIVATFAKTOR")].toDouble(), privatPercent);
    QCOMPARE(list[QStringLiteral("MATERIALFAKTOR")].toDouble(), materialPercent);
    // Going by the expected values: a group 2 item without a private flag (B1, BN) takes the BEL
    // price and a private group 2 item (P1) the private price. Both group 1 items take the
    // material price, private or not.
    QCOMPARE(stored(nr, QStringLiteral("B1")), bel);
    QCOMPARE(stored(nr, QStringLiteral("BN")), bel);
    QCOMPARE(stored(nr, QStringLiteral("P1")), privat);
    QCOMPARE(stored(nr, QStringLiteral("M1")), material);
    QCOMPARE(stored(nr, QStringLiteral("MP1")), material);
    // Five rows, one per item, each with a number and no PLANZEIT.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE WHERE PREISLISTENNR = ? AND PLANZEIT IS NULL "
                                  "AND BEBNR IS NOT NULL"), {nr}), 5);
    // Committed: a second connection sees the list.
    TdmAllData other(m_inst.paths, m_inst.cipherKey);
    other.connect();
    QCOMPARE(other.db().scalar(QStringLiteral("SELECT COUNT(*) FROM PREISE WHERE PREISLISTENNR = ?"), {nr}).toInt(), 5);
}

void TestPrices::sectionsFromAnotherList_data()
{
    QTest::addColumn<QString>("belSource");
    QTest::addColumn<double>("belPercent");
    QTest::addColumn<QString>("privatSource");
    QTest::addColumn<double>("privatPercent");
    QTest::addColumn<QString>("materialSource");
    QTest::addColumn<double>("materialPercent");
    // The source list is made before B2 is added, so B2 has a value only where its section comes
    // from base prices.
    QTest::addColumn<QStringList>("expected");  // B1, P1, M1, MP1, and B2 that the source list lacks
    // The source list: BEL +10 %, private +20 %, materials +30 % on base prices 100, 200, 50, 8 (B2: 70).
    QTest::newRow("only the private section from the list")
        << "Basis" << 0.0 << "Liste" << 0.0 << "Basis" << 0.0 << QStringList{"100", "240", "50", "8", "70"};
    QTest::newRow("every section from the list, each its percentage")
        << "Liste" << 5.0 << "Liste" << -10.0 << "Liste" << 2.5
        << QStringList{"115.5", "216", "66.63", "10.66", "leer"};
    QTest::newRow("half a cent on a list price") << "Liste" << 0.5 << "Basis" << 0.0 << "Basis" << 0.0
                                                 << QStringList{"110.55", "200", "50", "8", "leer"};
}

void TestPrices::sectionsFromAnotherList()
{
    QFETCH(QString, belSource);
    QFETCH(double, belPercent);
    QFETCH(QString, privatSource);
    QFETCH(double, privatPercent);
    QFETCH(QString, materialSource);
    QFETCH(double, materialPercent);
    QFETCH(QStringList, expected);
    addItem(QStringLiteral("B1"), 2, QStringLiteral("F"), 100.00);
    addItem(QStringLiteral("P1"), 3, QStringLiteral("T"), 200.00);
    addItem(QStringLiteral("M1"), 1, QStringLiteral("F"), 50.00);
    addItem(QStringLiteral("MP1"), 1, QStringLiteral("T"), 8.00);
    const int source = createList(fromBasePrices(QStringLiteral("Quelle"), 10, 20, 30));
    addItem(QStringLiteral("B2"), 2, QStringLiteral("F"), 70.00);

    const int nr = createList(settingsOf(QStringLiteral("Ziel"), sourceNr(belSource, source), belPercent,
                                         sourceNr(privatSource, source), privatPercent,
                                         sourceNr(materialSource, source), materialPercent));
    QStringList prices;
    for (const char *item : {"B1", "P1", "M1", "MP1", "B2"})
        prices << stored(nr, QLatin1String(item));
    QCOMPARE(prices, expected);
    // Making a list from another list must not change the source.
    QCOMPARE(stored(source, QStringLiteral("B1")), QStringLiteral("110"));  // the source stays as it was
}

void TestPrices::downloadedFileGivesTheBelPrices()
{
    standardItems();
    addItem(QStringLiteral("B2"), 2, QStringLiteral("F"), 70.00);
    addItem(QStringLiteral("B3"), 2, QStringLiteral("F"), 80.00);
    // The lines cover a decimal comma, an unreadable price, an unknown item, spaces and a carriage
    // return around the parts, a line without =, an over-long number and an empty line.
    const QStringList file{QStringLiteral("B1=123,456"), QStringLiteral("B2=abc"), QStringLiteral("XX=5"),
                           QStringLiteral(" BN = 7.5\r"), QStringLiteral("ohne Gleichheitszeichen"),
                           QStringLiteral("ZUVIELEZEICHEN=3"), QString()};
    // BEL comes from the downloaded file with 10 %, which the file's prices do not get; private
    // and material come from base prices.
    const int nr = createList(settingsOf(QStringLiteral("Bayern"), kSourceDownload, 10, kSourceBasePrices, 0,
                                         kSourceBasePrices, 0),
                              file);
    // The file's prices as they are (four decimals), no percentage; an unreadable price is 0; items without
    // a line get none; the other sections as usual.
    QCOMPARE(stored(nr, QStringLiteral("B1")), QStringLiteral("123.456"));
    QCOMPARE(stored(nr, QStringLiteral("B2")), QStringLiteral("0"));
    QCOMPARE(stored(nr, QStringLiteral("BN")), QStringLiteral("7.5"));
    QCOMPARE(stored(nr, QStringLiteral("B3")), kNoPrice);
    QCOMPARE(stored(nr, QStringLiteral("P1")), QStringLiteral("200"));
    QCOMPARE(stored(nr, QStringLiteral("M1")), QStringLiteral("50"));

    // Downloaded prices change only by a new download: refreshing the lists applies the kept file again ...
    m_data->db().execute(QStringLiteral("UPDATE PREISE SET PREIS = 1 WHERE PREISLISTENNR = ? AND BEBNR = 'B1'"), {nr});
    m_data->CommitChanges();
    NoProgress progress;
    PriceListGenerator(*m_data).refreshLists(PriceListGenerator::kAllLists, progress);
    QCOMPARE(stored(nr, QStringLiteral("B1")), QStringLiteral("123.456"));
    QCOMPARE(stored(nr, QStringLiteral("B3")), kNoPrice);
    QCOMPARE(stored(nr, QStringLiteral("P1")), QStringLiteral("200"));
    // ... and saving a statutory item keeps its downloaded price; an item the file does not name takes the
    // base price rather than none.
    setBasePrice(QStringLiteral("B1"), 100.00);
    // Repricing an item the file names keeps its downloaded price, even after its base price
    // changed.
    PriceListGenerator(*m_data).repriceItem(QStringLiteral("B1"));
    PriceListGenerator(*m_data).repriceItem(QStringLiteral("B3"));
    QCOMPARE(stored(nr, QStringLiteral("B1")), QStringLiteral("123.456"));
    QCOMPARE(stored(nr, QStringLiteral("B3")), QStringLiteral("80"));

    // A list downloaded by an earlier version, whose file was not kept, keeps the prices it has.
    m_data->db().execute(QStringLiteral("DELETE FROM PREISLSTDOWNLOAD WHERE PREISLISTENNR = ?"), {nr});
    m_data->db().execute(QStringLiteral("UPDATE PREISE SET PREIS = 8.76 WHERE PREISLISTENNR = ? AND BEBNR = 'BN'"), {nr});
    m_data->CommitChanges();
    // Refreshing and repricing then keep the hand-set 8.76 rather than falling back to base
    // prices.
    PriceListGenerator(*m_data).refreshLists(nr, progress);
    PriceListGenerator(*m_data).repriceItem(QStringLiteral("BN"));
    QCOMPARE(stored(nr, QStringLiteral("BN")), QStringLiteral("8.76"));
    QCOMPARE(stored(nr, QStringLiteral("B1")), QStringLiteral("123.456"));
}

void TestPrices::refreshPricesListsInNumberOrder()
{
    standardItems();
    const int first = createList(fromBasePrices(QStringLiteral("Erste"), 10, 0, 0));
    // The second list takes its BEL prices from the first list at 0 %, and the other sections from
    // base prices.
    const int second = createList(settingsOf(QStringLiteral("Zweite"), first, 0, kSourceBasePrices, 0,
                                             kSourceBasePrices, 0));
    PriceListStore(*m_data).setPrice(first, satzNrOf(QStringLiteral("P1")), 999.99);  // by hand
    QCOMPARE(stored(first, QStringLiteral("P1")), QStringLiteral("999.99"));
    setBasePrice(QStringLiteral("B1"), 200.00);

    // One list: only that one.
    RecordingProgress one;
    // Refreshing only the second reads the first's stored B1 of 110, not the new base 200 × 1.1,
    // and leaves the first list's hand-set P1 alone.
    PriceListGenerator(*m_data).refreshLists(second, one);
    // Three steps for one list.
    QCOMPARE(one.maximum, 3);
    QCOMPARE(one.steps, 3);
    QCOMPARE(stored(second, QStringLiteral("B1")), QStringLiteral("110"));
    QCOMPARE(stored(first, QStringLiteral("P1")), QStringLiteral("999.99"));

    // Every list (the basic list too), in number order: the second reads the first's new prices.
    RecordingProgress all;
    PriceListGenerator(*m_data).refreshLists(PriceListGenerator::kAllLists, all);
    // Nine steps: the basic list and the two created lists.
    QCOMPARE(all.maximum, 9);
    QCOMPARE(all.steps, 9);
    // The first list now has 200 × 1.1 = 220 and P1 back at its base price. The second, refreshed
    // after it, reads that 220, so number order matters.
    QCOMPARE(stored(first, QStringLiteral("B1")), QStringLiteral("220"));
    QCOMPARE(stored(first, QStringLiteral("P1")), QStringLiteral("200"));
    QCOMPARE(stored(second, QStringLiteral("B1")), QStringLiteral("220"));
    // Refreshing gives no list rows it did not have.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE WHERE PREISLISTENNR = 1")), 0);
}

void TestPrices::sourceWithoutAPriceKeepsTheOldPrice_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("sourceChange");  // SQL on the source list's row of the item, or empty
    QTest::addColumn<QString>("expected");
    // The target takes its BEL prices from the source list plus 10 %, its materials from the base prices;
    // every price of the target was set to 5 by hand.
    QTest::newRow("source has a price") << "B2" << "" << "44";
    QTest::newRow("source row without price")
        << "B1" << "UPDATE PREISE SET PREIS = NULL WHERE PREISLISTENNR = ? AND BEBSATZNR = ?" << "5";
    QTest::newRow("source lacks the item")
        << "B1" << "DELETE FROM PREISE WHERE PREISLISTENNR = ? AND BEBSATZNR = ?" << "5";
    // M2 has no base price, so the target keeps the 5 set by hand.
    QTest::newRow("item without base price") << "M2" << "" << "5";
    // M1 is a material, taken from its base price 50 at 0 %.
    QTest::newRow("material with base price") << "M1" << "" << "50";
}

void TestPrices::sourceWithoutAPriceKeepsTheOldPrice()
{
    QFETCH(QString, item);
    QFETCH(QString, sourceChange);
    QFETCH(QString, expected);
    addItem(QStringLiteral("B1"), 2, QStringLiteral("F"), 100.00);
    addItem(QStringLiteral("B2"), 2, QStringLiteral("F"), 40.00);
    addItem(QStringLiteral("M1"), 1, QStringLiteral("F"), 50.00);
    addItem(QStringLiteral("M2"), 1, QStringLiteral("F"), 1.00);
    m_data->db().execute(QStringLiteral("UPDATE BEB SET PREIS = NULL WHERE NR = 'M2'"));
    const int source = createList(fromBasePrices(QStringLiteral("Quelle"), 0, 0, 0));
    const int target = createList(settingsOf(QStringLiteral("Ziel"), source, 10, kSourceBasePrices, 0,
                                             kSourceBasePrices, 0));
    // Every target price is set to 5, so any 5 in the result means the refresh kept the old value.
    m_data->db().execute(QStringLiteral("UPDATE PREISE SET PREIS = 5 WHERE PREISLISTENNR = ?"), {target});
    if (!sourceChange.isEmpty())
        m_data->db().execute(sourceChange, {source, satzNrOf(item)});
    m_data->CommitChanges();

    NoProgress progress;
    PriceListGenerator(*m_data).refreshLists(target, progress);
    QCOMPARE(stored(target, item), expected);
}

void TestPrices::failureInTheMiddleLeavesEveryListAsItWas()
{
    standardItems();
    const int nr = createList(fromBasePrices(QStringLiteral("Alt"), 10, 0, 0));
    // The number of lists is counted before the failing calls, so the check can show that a failed
    // createList left no list behind.
    const int listsBefore = count(QStringLiteral("SELECT COUNT(*) FROM PREISLST"));
    setBasePrice(QStringLiteral("B1"), 300.00);
    setBasePrice(QStringLiteral("M1"), 60.00);

    // The database refuses a price for the material item, which comes last: after the BEL and private
    // sections were written.
    const test::RefusedPriceOfM1 refused(*m_data);

    NoProgress progress;
    QVERIFY_THROWS_EXCEPTION(fb::Error, PriceListGenerator(*m_data).refreshLists(nr, progress));
    // B1 keeps 110, not 300 × 1.1, so the BEL section already written was rolled back.
    QCOMPARE(stored(nr, QStringLiteral("B1")), QStringLiteral("110"));
    QCOMPARE(stored(nr, QStringLiteral("M1")), QStringLiteral("50"));

    // Creating a list under the same refusal fails and leaves neither the list nor any price rows.
    QVERIFY_THROWS_EXCEPTION(fb::Error, createList(fromBasePrices(QStringLiteral("Neu"), 0, 0, 0)));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISLST")), listsBefore);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE WHERE PREISLISTENNR <> ?"), {nr}), 0);

    // Re-pricing the item stops after its rows were removed: they are back.
    QVERIFY_THROWS_EXCEPTION(fb::Error, PriceListGenerator(*m_data).repriceItem(QStringLiteral("M1")));
    // M1's rows, removed before repricing failed, are back with their old price.
    QCOMPARE(stored(nr, QStringLiteral("M1")), QStringLiteral("50"));

    // Nothing of it reached the database: what another workstation sees after a commit.
    m_data->CommitChanges();
    // A new connection after the commit still sees B1 at 110, so the refresh never reached the
    // database.
    TdmAllData other(m_inst.paths, m_inst.cipherKey);
    other.connect();
    QCOMPARE(other.db().scalar(QStringLiteral("SELECT PREIS FROM PREISE WHERE PREISLISTENNR = ? AND BEBNR = 'B1'"),
                               {nr}).toDouble(), 110.0);
}

void TestPrices::repricingOneItemInEveryList_data()
{
    QTest::addColumn<QString>("targetName");  // before or after the source list "K-Quelle" by name
    QTest::addColumn<QString>("source");
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("faktor");
    QTest::addColumn<QString>("expected");
    // Base price 100; the source list adds 10 %.
    QTest::newRow("base prices with percentage") << "Z-Ziel" << "Basis" << 10.0 << 0.0 << "110";
    // With no percentage, the list's general factor applies: 100 × 1.2 = 120.
    QTest::newRow("no percentage: general factor") << "Z-Ziel" << "Basis" << 0.0 << 1.2 << "120";
    QTest::newRow("no percentage, no factor") << "Z-Ziel" << "Basis" << 0.0 << 0.0 << "100";
    // A percentage wins over a factor: 100 × 0.9 = 90, with the factor ignored.
    QTest::newRow("percentage wins over factor") << "Z-Ziel" << "Basis" << -10.0 << 1.2 << "90";
    // K-Quelle sorts before Z-Ziel, so its new 110 is read first: 110 × 1.05 = 115.5.
    QTest::newRow("source list earlier by name") << "Z-Ziel" << "Liste" << 5.0 << 0.0 << "115.5";
    // With no percentage, the factor applies to the source list's price: 110 × 1.2 = 132.
    QTest::newRow("source list and factor") << "Z-Ziel" << "Liste" << 0.0 << 1.2 << "132";
    // A-Ziel sorts before K-Quelle, so the source is not repriced yet; the expected 105 is 100 ×
    // 1.05, from the base price.
    QTest::newRow("source list later by name: base") << "A-Ziel" << "Liste" << 5.0 << 0.0 << "105";
    // A statutory item of a downloaded list keeps the price it has when the list's file does not name it.
    QTest::newRow("download source: the price it had") << "Z-Ziel" << "Download" << 10.0 << 0.0 << "1";
    // 100 × 1.00005 = 100.005, a half cent, billed as 100.01.
    QTest::newRow("a factor's half cent is billed as a cent") << "Z-Ziel" << "Basis" << 0.0 << 1.00005 << "100.01";
}

void TestPrices::repricingOneItemInEveryList()
{
    QFETCH(QString, targetName);
    QFETCH(QString, source);
    QFETCH(double, percent);
    QFETCH(double, faktor);
    QFETCH(QString, expected);
    const int item = addItem(QStringLiteral("B1"), 2, QStringLiteral("F"), 100.00);
    addItem(QStringLiteral("B2"), 2, QStringLiteral("F"), 40.00);
    const int sourceList = addList(QStringLiteral("K-Quelle"), kSourceBasePrices, 10);
    const int target = addList(targetName, sourceNr(source, sourceList), percent, faktor);
    // Gives B1 a price of 1 in every list, so an unchanged row is easy to spot; B2 gets 2 the same
    // way.
    m_data->db().execute(QStringLiteral("INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, BEBNR, PREIS) "
                                        "SELECT NR, ?, 'B1', 1 FROM PREISLST"), {item});
    m_data->db().execute(QStringLiteral("INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, BEBNR, PREIS) "
                                        "SELECT NR, ?, 'B2', 2 FROM PREISLST"), {satzNrOf(QStringLiteral("B2"))});
    m_data->CommitChanges();

    PriceListGenerator(*m_data).repriceItem(item);
    QCOMPARE(stored(target, QStringLiteral("B1")), expected);
    QCOMPARE(stored(sourceList, QStringLiteral("B1")), QStringLiteral("110"));
    // The basic list takes the base price unchanged.
    QCOMPARE(stored(1, QStringLiteral("B1")), QStringLiteral("100"));  // the basic list: factor 1
    // Three lists hold B1 (basic, source and target), and repricing writes each row with PLANZEIT
    // 0.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE WHERE BEBSATZNR = ? AND PLANZEIT = 0 AND BEBNR = 'B1'"),
                   {item}), 3);
    QCOMPARE(stored(target, QStringLiteral("B2")), QStringLiteral("2"));  // other items untouched
}

void TestPrices::generalFactorCountsOnlyForSingleItems()
{
    const int item = addItem(QStringLiteral("B1"), 2, QStringLiteral("F"), 100.00);
    const int nr = createList(fromBasePrices(QStringLiteral("Mit Faktor"), 0, 0, 0));
    m_data->db().execute(QStringLiteral("UPDATE PREISLST SET FAKTOR = 1.2 WHERE NR = ?"), {nr});
    m_data->CommitChanges();

    // Repricing one item applies the factor: 100 × 1.2 = 120.
    PriceListGenerator(*m_data).repriceItem(item);
    QCOMPARE(stored(nr, QStringLiteral("B1")), QStringLiteral("120"));
    NoProgress progress;
    PriceListGenerator(*m_data).refreshLists(nr, progress);
    // Refreshing the whole list does not apply the factor, so the base price of 100 returns.
    QCOMPARE(stored(nr, QStringLiteral("B1")), QStringLiteral("100"));
}

void TestPrices::repricingByNumber()
{
    standardItems();
    const int nr = createList(fromBasePrices(QStringLiteral("Liste"), 10, 20, 30));
    setBasePrice(QStringLiteral("P1"), 300.00);
    setBasePrice(QStringLiteral("M1"), 10.00);

    // Unknown, over-long and empty numbers and an unknown record number change nothing; P1 keeps
    // 200 × 1.2 = 240.
    for (const QString &unknown : {QStringLiteral("P"), QStringLiteral("ZUVIELEZEICHEN"), QString()})
        PriceListGenerator(*m_data).repriceItem(unknown);
    PriceListGenerator(*m_data).repriceItem(999);
    QCOMPARE(stored(nr, QStringLiteral("P1")), QStringLiteral("240"));

    PriceListGenerator(*m_data).repriceItem(QStringLiteral("P1"));
    // With the new base price, P1 becomes 300 × 1.2 = 360. M1 keeps 50 × 1.3 = 65, since only the
    // named item is repriced.
    QCOMPARE(stored(nr, QStringLiteral("P1")), QStringLiteral("360"));
    QCOMPARE(stored(nr, QStringLiteral("M1")), QStringLiteral("65"));
    // An item the list did not have gets its row.
    addItem(QStringLiteral("B9"), 2, QStringLiteral("F"), 9.99);
    PriceListGenerator(*m_data).repriceItem(QStringLiteral("B9"));
    // B9 had no row in the list; repricing adds one: 9.99 × 1.1 = 10.989, rounded to 10.99.
    QCOMPARE(stored(nr, QStringLiteral("B9")), QStringLiteral("10.99"));
}

void TestPrices::lookup_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("byNumber");
    QTest::addColumn<bool>("inOtherList");
    QTest::addColumn<QString>("expected");  // the price, or "-" when nothing is found
    QTest::newRow("by number") << "B1" << true << false << "110";
    QTest::newRow("by record number") << "B1" << false << false << "110";
    QTest::newRow("private item") << "P1" << true << false << "200";
    QTest::newRow("item the list lacks") << "B2" << true << false << "-";
    QTest::newRow("row without price") << "B3" << false << false << "-";
    QTest::newRow("other list") << "B1" << true << true << "99.5";
    QTest::newRow("unknown number") << "B" << true << false << "-";
    QTest::newRow("number longer than any") << "ZUVIELEZEICHEN" << true << false << "-";
    QTest::newRow("unknown record number") << "999" << false << false << "-";
}

void TestPrices::lookup()
{
    QFETCH(QString, item);
    QFETCH(bool, byNumber);
    QFETCH(bool, inOtherList);
    QFETCH(QString, expected);
    const int b1 = addItem(QStringLiteral("B1"), 2, QStringLiteral("F"), 100.00);
    addItem(QStringLiteral("P1"), 3, QStringLiteral("T"), 200.00);
    addItem(QStringLiteral("B3"), 2, QStringLiteral("F"), 30.00);
    // B1 gets combination, count and tax values, so the lookup has to return the item's fields as
    // well as the price.
    m_data->db().execute(QStringLiteral("UPDATE BEB SET KOMBI = 2, KNKOMBI = 1, ANZAHLINPOS = 4, MWSTSATZ = 19 "
                                        "WHERE SATZNR = ?"), {b1});
    const int source = createList(fromBasePrices(QStringLiteral("Quelle"), 0, 0, 0));
    // The source list's B3 has no price, so the target gets a B3 row without one, which the lookup
    // treats as not found.
    m_data->db().execute(QStringLiteral("UPDATE PREISE SET PREIS = NULL WHERE PREISLISTENNR = ? AND BEBNR = 'B3'"),
                         {source});
    const int list = createList(settingsOf(QStringLiteral("Kasse Nord"), source, 10, kSourceBasePrices, 0,
                                           kSourceBasePrices, 0));
    // The other list takes 0.5 % off: 100 × 0.995 = 99.5.
    const int other = createList(fromBasePrices(QStringLiteral("Andere"), -0.5, 0, 0));
    // B2 is added after all lists were made, so no list has a row for it.
    addItem(QStringLiteral("B2"), 2, QStringLiteral("F"), 20.00);

    const int listNr = inOtherList ? other : list;
    PriceLookup lookup(*m_data);
    // A text that reads as a positive number is a record number (999); any other is an item
    // number, looked up through the fixture.
    const int satzNr = item.toInt() > 0 ? item.toInt() : satzNrOf(item);
    const std::optional<PricedItem> found =
        byNumber ? lookup.findByNumber(item, listNr) : lookup.find(satzNr, listNr);
    QCOMPARE(found ? QString::number(found->preisePreis, 'g', 15) : kNoRow, expected);
    // storedPrice gives 0 where nothing was found, and the found price otherwise.
    QCOMPARE(lookup.storedPrice(listNr, satzNr), found ? found->preisePreis : 0.0);
    if (!found)
        return;
    QCOMPARE(found->bebSatzNr, satzNr);
    QCOMPARE(found->bebNr, item);
    QCOMPARE(found->bebBezeichnung, QStringLiteral("Leistung ") + item);
    QCOMPARE(found->preislstBezeichnung, inOtherList ? QStringLiteral("Andere") : QStringLiteral("Kasse Nord"));
    if (item == QLatin1String("B1")) {
        QCOMPARE(found->bebGrpNr, 2);
        QCOMPARE(found->bebIstPrivat, QStringLiteral("F"));
        QCOMPARE(found->bebKombi, 2);
        QCOMPARE(found->bebKnKombi, 1);
        QCOMPARE(found->bebAnzahlInPos, 4.0);
        QCOMPARE(found->mwstSatz, 19.0);
    }
    // The same lookup serves the next position.
    QCOMPARE(lookup.find(b1, list)->preisePreis, 110.0);
}

QTEST_GUILESS_MAIN(TestPrices)
#include "tst_prices.moc"
