/*
 * Checks how a document's position list rounds, recomputes, reprices and totals line amounts, and
 * how it moves, deletes, merges and stores its rows. initTestCase creates one installation with a
 * priced catalogue. Only the repricing and store-and-load tests read that installation; the others
 * build a PositionList in memory from the helpers below. Helper-built rows already carry the
 * amount linePrice gives, so each test starts from consistent rows.
 */
#include "catalogue/pricelookup.h"
#include "data/datamodule.h"
#include "documents/position.h"
#include "documents/positionstore.h"
#include "support/fixtures.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace velmo;

namespace {

using namespace velmo::test::documents;

// Builds a position whose amount comes from linePrice, the same rounding the list uses. link
// becomes kombiSatzNr, the number that combination rows point at. The tests pass grpNr 1 for
// material rows and keep the default 2 for service rows.
TPosition filled(int satzNr, double menge, double einzelpreis, int link, int grpNr = 2)
{
    TPosition p;
    p.nr = QString::number(satzNr);
    p.bebSatzNr = satzNr;
    p.bebGrpNr = grpNr;
    p.menge = menge;
    p.einzelpreis = einzelpreis;
    p.preis = PositionList::linePrice(menge, einzelpreis);
    p.kombiSatzNr = link;
    return p;
}

// Builds a combination row bound to a position by taking that position's link as kombiSatzNr; typ
// is what the store writes into STATUS, as the store-and-load test checks with 91.
TKombiPosition kombi(int satzNr, int link, int typ = 90)
{
    TKombiPosition k;
    k.nr = QString::number(satzNr);
    k.bebSatzNr = satzNr;
    k.kombiSatzNr = link;
    k.typ = typ;
    return k;
}

// Reduces a list to its item numbers in order, to check the order after a move and which rows
// survived a delete or compress.
QList<int> satzNrs(const PositionList &list)
{
    QList<int> numbers;
    for (const TPosition &p : list.positions())
        numbers << p.bebSatzNr;
    return numbers;
}

}

class TestPositions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void lineAmountsAreRoundedToCents_data();
    void lineAmountsAreRoundedToCents();

    void quantityAndUnitPriceRecomputeTheLineAmount();
    void repricingTakesTheNewListsPrices();

    void totalsSplitServicesAndMaterial();
    void movingStopsAtTheEnds();
    void deletingAPositionTakesItsCombinationsAlong();
    void compressingMergesRowsOfTheSameItem();
    void compressingMergesOnlyTheSamePriceAndGroup_data();
    void compressingMergesOnlyTheSamePriceAndGroup();
    void enterMovesThroughTheFieldsToFill_data();
    void enterMovesThroughTheFieldsToFill();
    void positionsAndCombinationsSurviveStoreAndLoad();

private:
    std::unique_ptr<TdmAllData> m_data;
};

void TestPositions::initTestCase()
{
    // The catalogue is committed before any test runs, so the PriceLookup built on this data
    // module finds its prices.
    m_data = test::freshInstallation(QStringLiteral("documents-positions")).connect();
    test::documents::insertPricedCatalogue(m_data->db());
    m_data->CommitChanges();
}

void TestPositions::lineAmountsAreRoundedToCents_data()
{
    QTest::addColumn<double>("menge");
    QTest::addColumn<double>("einzelpreis");
    QTest::addColumn<double>("preis");
    QTest::newRow("half cent up") << 1.0 << 0.005 << 0.01;
    // 3 × 0.335 is 1.005 in decimal, and the expected 1.01 means the cent rounding must not follow
    // a binary product that lands just below the half cent.
    QTest::newRow("1.005 up, not down") << 3.0 << 0.335 << 1.01;
    QTest::newRow("2.525 up") << 2.5 << 1.01 << 2.53;
    // 3 × 0.3343 = 1.0029 rounds down to 1.00, and further on 0.5 × 12.345 = 6.1725 gives 6.17.
    QTest::newRow("below half a cent") << 3.0 << 0.3343 << 1.0;
    QTest::newRow("negative away from zero") << -1.0 << 0.005 << -0.01;
    QTest::newRow("credit note 1.005") << -3.0 << 0.335 << -1.01;
    QTest::newRow("fraction of a unit") << 0.5 << 12.345 << 6.17;
    QTest::newRow("nothing") << 0.0 << 12.345 << 0.0;
}

void TestPositions::lineAmountsAreRoundedToCents()
{
    QFETCH(double, menge);
    QFETCH(double, einzelpreis);
    QFETCH(double, preis);
    QCOMPARE(PositionList::linePrice(menge, einzelpreis), preis);
}

void TestPositions::quantityAndUnitPriceRecomputeTheLineAmount()
{
    PositionList list;
    list.positions() << filled(kKrone, 1, 12.345, 1);
    // Each setter recomputes preis from the row's current menge and einzelpreis, so the unit price
    // change below is priced with the quantity 3 set here.
    list.setQuantity(0, 3);
    QCOMPARE(list.positions().at(0).preis, 37.04);  // 37.035
    list.setUnitPrice(0, 0.335);
    QCOMPARE(list.positions().at(0).preis, 1.01);   // 1.005
}

void TestPositions::repricingTakesTheNewListsPrices()
{
    PriceLookup lookup(*m_data);
    PositionList list;
    list.positions() << filled(kKrone, 2, 12.345, 1) << filled(kLegierung, 1, 40, 2, 1);
    // Only the first row's item has a price in the kPrivat list; it takes 15.00 and its amount
    // follows as 2 × 15.00 = 30.00, while the second row keeps its own price.
    QCOMPARE(list.reprice(lookup, kPrivat), QList<int>{1});
    QCOMPARE(list.positions().at(0).einzelpreis, 15.0);
    QCOMPARE(list.positions().at(0).preis, 30.0);
    QCOMPARE(list.positions().at(1).einzelpreis, 40.0);  // no price in that list: kept
}

void TestPositions::totalsSplitServicesAndMaterial()
{
    PositionList list;
    TPosition service = filled(kKrone, 2, 12.345, 1);  // 24.69 at 19 %
    service.mwstSatz = 19;
    TPosition material = filled(kLegierung, 1.5, 40, 2, 1);  // 60.00 at 7 %
    material.mwstSatz = 7;
    list.positions() << service << material;
    // Net amounts are summed per kind and VAT is applied per rate: 24.69 × 1.19 = 29.3811 plus
    // 60.00 × 1.07 = 64.20 gives 93.5811, shown as 93.58.
    const PositionTotals totals = list.totals();
    QCOMPARE(totals.leistungen, 24.69);
    QCOMPARE(totals.material, 60.0);
    QCOMPARE(totals.brutto, 93.58);  // 29.3811 + 64.20

    // The editor shows the VAT the document stores: per rate on the net sum (10 × 2.50 at 19 % is 4.75, not
    // ten times 0.48).
    PositionList tenLines;
    for (int i = 0; i < 10; ++i) {
        TPosition line = filled(kKrone, 1, 2.5, i + 1);
        line.mwstSatz = 19;
        tenLines.positions() << line;
    }
    QCOMPARE(tenLines.totals().mwst, 4.75);
    // The gross is the net 25.00 plus the 4.75; summing rounded line VAT instead (4.80) would give
    // 29.80.
    QCOMPARE(tenLines.totals().brutto, 29.75);
}

void TestPositions::movingStopsAtTheEnds()
{
    PositionList list;
    list.positions() << filled(1, 1, 1, 1) << filled(2, 1, 1, 2) << filled(3, 1, 1, 3);
    // Moving past either end returns false and leaves the order as it was; successful moves swap
    // neighbours, 1,2,3 → 1,3,2 → 3,1,2.
    QVERIFY(!list.moveUp(0));
    QVERIFY(!list.moveDown(2));
    QVERIFY(list.moveUp(2));
    QCOMPARE(satzNrs(list), (QList<int>{1, 3, 2}));
    QVERIFY(list.moveDown(0));
    QCOMPARE(satzNrs(list), (QList<int>{3, 1, 2}));
}

void TestPositions::deletingAPositionTakesItsCombinationsAlong()
{
    PositionList list;
    list.positions() << filled(kKrone, 1, 1, 1) << filled(kVerblendung, 1, 1, 2);
    // Two combination rows point at link 1 with different types and one at link 2, so removing the
    // first position shows that only the link decides which combination rows go.
    list.kombis() << kombi(kLegierung, 1) << kombi(kLegierung, 2) << kombi(kLegierung, 1, 91);
    list.removeRow(0);
    QCOMPARE(satzNrs(list), QList<int>{kVerblendung});
    QCOMPARE(list.kombis().size(), 1);
    QCOMPARE(list.kombis().at(0).kombiSatzNr, 2);
}

void TestPositions::compressingMergesRowsOfTheSameItem()
{
    PositionList list;
    TPosition first = filled(kKrone, 1, 10, 1);
    first.technikerNr = 3;
    first.status = 2;
    TPosition second = filled(kKrone, 2, 10, 3);
    second.status = 2;
    // The empty row is dropped, and the two kKrone rows with equal unit price and status merge
    // into quantity 1 + 2 = 3 and amount 30.00, keeping the first row's technician; the three
    // combination rows must come down to one.
    list.positions() << first << TPosition() << filled(kVerblendung, 1, 5, 2) << second;
    list.kombis() << kombi(kLegierung, 1) << kombi(kLegierung, 2) << kombi(kLegierung, 3);
    list.compress();
    QCOMPARE(satzNrs(list), (QList<int>{kKrone, kVerblendung}));
    const TPosition &merged = list.positions().at(0);
    QCOMPARE(merged.menge, 3.0);
    QCOMPARE(merged.preis, 30.0);
    QCOMPARE(merged.technikerNr, 3);
    QCOMPARE(merged.status, 2);
    QCOMPARE(list.kombis().size(), 1);
}

void TestPositions::compressingMergesOnlyTheSamePriceAndGroup_data()
{
    // Rows of one item: quantity, unit price, status. After compressing, every row's line amount is its
    // quantity times its unit price.
    QTest::addColumn<QList<QList<double>>>("rows");
    QTest::addColumn<QList<QList<double>>>("left");
    QTest::newRow("same price and group") << QList<QList<double>>{{1, 10, 0}, {2, 10, 0}}
                                          << QList<QList<double>>{{3, 10, 0}};
    // Rows with the same price merge even with another row between them: 1 + 1 at 10.00 becomes 2
    // and stays ahead of the 12.50 row.
    QTest::newRow("another price stays") << QList<QList<double>>{{1, 10, 0}, {2, 12.5, 0}, {1, 10, 0}}
                                         << QList<QList<double>>{{2, 10, 0}, {2, 12.5, 0}};
    // The third value is the status; the status-0 row stays apart while the two status-2 rows
    // merge into 3.
    QTest::newRow("another separator group stays") << QList<QList<double>>{{1, 10, 0}, {2, 10, 2}, {1, 10, 2}}
                                                   << QList<QList<double>>{{1, 10, 0}, {3, 10, 2}};
    // 1 + 9 = 10 at 11.723 is priced from the merged quantity as 117.23.
    QTest::newRow("four decimals") << QList<QList<double>>{{1, 11.723, 0}, {9, 11.723, 0}}
                                   << QList<QList<double>>{{10, 11.723, 0}};
}

void TestPositions::compressingMergesOnlyTheSamePriceAndGroup()
{
    QFETCH(QList<QList<double>>, rows);
    QFETCH(QList<QList<double>>, left);
    PositionList list;
    for (const QList<double> &row : rows) {
        // Each row gets its own link, its row number plus one, so no two rows share a combination
        // number.
        TPosition p = filled(kKrone, row.at(0), row.at(1), int(list.positions().size()) + 1);
        p.status = int(row.at(2));
        list.positions() << p;
    }
    list.compress();
    QList<QList<double>> result;
    for (const TPosition &p : list.positions()) {
        result << QList<double>{p.menge, p.einzelpreis, double(p.status)};
        // A merged row must carry linePrice of its summed quantity, not merely what its former
        // amounts added up to.
        QCOMPARE(p.preis, PositionList::linePrice(p.menge, p.einzelpreis));
    }
    QCOMPARE(result, left);
}

void TestPositions::enterMovesThroughTheFieldsToFill_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("material");
    QTest::addColumn<bool>("jump");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("nextRow");
    using F = PositionField;
    // Enter walks Nr → Menge → Einzelpreis → Preis and then to the next row's Nr. A material row
    // visits Techniker between Nr and Menge, and jump leaves the row right after the quantity.
    QTest::newRow("number to quantity") << int(F::Nr) << false << false << int(F::Menge) << false;
    QTest::newRow("material's number to technician") << int(F::Nr) << true << false << int(F::Techniker) << false;
    QTest::newRow("technician to quantity") << int(F::Techniker) << true << false << int(F::Menge) << false;
    QTest::newRow("quantity to unit price") << int(F::Menge) << false << false << int(F::Einzelpreis) << false;
    QTest::newRow("quantity jumps to the next row") << int(F::Menge) << false << true << int(F::Nr) << true;
    QTest::newRow("unit price to line price") << int(F::Einzelpreis) << false << false << int(F::Preis) << false;
    QTest::newRow("line price to the next row") << int(F::Preis) << false << false << int(F::Nr) << true;
}

void TestPositions::enterMovesThroughTheFieldsToFill()
{
    QFETCH(int, from);
    QFETCH(bool, material);
    QFETCH(bool, jump);
    QFETCH(int, to);
    QFETCH(bool, nextRow);
    const NextEntryField next = nextEntryField(PositionField(from), material, jump);
    QCOMPARE(int(next.field), to);
    QCOMPARE(next.nextRow, nextRow);
}

void TestPositions::positionsAndCombinationsSurviveStoreAndLoad()
{
    PositionList list;
    TPosition service = filled(kKrone, 2, 12.345, 5);
    service.technikerNr = 3;
    service.status = 4;
    service.mwstSatz = 19;
    // The empty row between the two positions is not written, and the material row has no link of
    // its own (0).
    list.positions() << service << TPosition() << filled(kLegierung, 1, 40, 0, 1);
    list.kombis() << kombi(kLegierung, 5, 91);
    const QString nr = QStringLiteral("R20240502001");
    // store writes the positions first, numbered from 1, and then the combination rows under the
    // following numbers.
    PositionStore::store(m_data->db(), nr, list, QStringLiteral("Hinweis"));
    m_data->CommitChanges();

    const QList<fb::Row> rows = m_data->db().query(
        "SELECT POSNR, STATUS, KOMBISATZNR, PREIS, MWSTSATZ, HINWEIS FROM POSITIONEN WHERE BELEGNR = ? ORDER BY POSNR",
        {nr});
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[1][2].toInt(), 1002);  // a position without a link number gets row number + 1000
    QCOMPARE(rows[2][0].toInt(), 3);     // combination rows after the positions
    // A combination row carries its type in STATUS, no price of its own, and the VAT rate of the
    // position it reaches through link 5.
    QCOMPARE(rows[2][1].toInt(), 91);
    QCOMPARE(rows[2][3].toDouble(), 0.0);
    QCOMPARE(rows[2][4].toDouble(), 19.0);  // the rate of its position
    QCOMPARE(rows[2][5].toString(), QStringLiteral("NULL"));

    // Loading restores the stored positions in order and fills in technikerKrz, which the stored
    // list never set. The amount is again 2 × 12.345 = 24.69, and the combination keeps link 5.
    const PositionList loaded = PositionStore::load(m_data->db(), nr);
    QCOMPARE(satzNrs(loaded), (QList<int>{kKrone, kLegierung}));
    QCOMPARE(loaded.positions().at(0).technikerKrz, QStringLiteral("TK"));
    QCOMPARE(loaded.positions().at(0).status, 4);
    QCOMPARE(loaded.positions().at(0).preis, 24.69);
    QCOMPARE(loaded.kombis().size(), 1);
    QCOMPARE(loaded.kombis().at(0).kombiSatzNr, 5);
}

QTEST_GUILESS_MAIN(TestPositions)
#include "tst_positions.moc"
