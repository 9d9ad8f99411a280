// Complaints about positions of invoices, and the VAT rate set for a class of catalogue items at once.
#include "books/complaints.h"
#include "catalogue/vatchange.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "data/listmodel.h"
#include "support/databasefixture.h"
#include "support/fixtures.h"

#include <QtTest>

using namespace velmo;

namespace {

// Catalogue: materials of group 1 by material type, a statutory and a private service.
constexpr int kLegierung = 1, kZahn = 2, kNem = 3, kModell = 4, kPrivat = 5;

}

// Every case starts with no invoices or positions and every catalogue item back at 16 %, so no
// case depends on another. The catalogue and the customer and technician it refers to are made
// once, in initTestCase.
class TestComplaints : public QObject, test::DatabaseFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    // Ends the case that init started with startCase.
    void cleanup() { endCase(); }

    void onlyInvoicesWithPositionsAreListedWithTheirWholeSum();
    void aDoubleClickTurnsTheMarkOver();
    void aMarkSetByAnotherWorkstationIsNotLost();
    void theSumIsShownAsTheLabReadsIt();

    void aRateIsSetForOneClassOfItems_data();
    void aRateIsSetForOneClassOfItems();
    void theRightOfTheClassIsNeeded_data();
    void theRightOfTheClassIsNeeded();

private:
    // Makes one invoice dated run().today with one position per price, numbered from 1, all of
    // catalogue item kModell. Only position 1 gets technician 4. It commits so that a second
    // connection sees the invoice, and it returns the document number.
    QString invoiceWith(const QList<double> &prices);
    // Maps each catalogue record number (SATZNR) to its stored VAT rate, read fresh from the table
    // on each call.
    QMap<int, double> rates();
};

void TestComplaints::initTestCase()
{
    install(QStringLiteral("books-complaints"));
    test::insertCustomer(db(), {1, QStringLiteral("ABEL"), QStringLiteral("Dr. Abel")});
    test::insertTechnician(db(), {4, QStringLiteral("MK"), QStringLiteral("Max Kurz")});
    // Record number, item number, group, private flag and material type. The three group-1
    // materials differ only in material type; the group-2 and group-3 items get a null type.
    const QList<std::tuple<int, QString, int, QString, QVariant>> items{
        {kLegierung, "M1", 1, "F", 0}, {kZahn, "M2", 1, "F", 1}, {kNem, "M3", 1, "F", 4},
        {kModell, "0010", 2, "F", QVariant()}, {kPrivat, "P1", 3, "T", QVariant()}};
    for (const auto &[satzNr, nr, group, privat, matTyp] : items) {
        test::insertCatalogueItem(db(), {satzNr, nr, group, QStringLiteral("Artikel ") + nr, privat, 10.0, 16.0});
        // The material type is set by a separate UPDATE because insertCatalogueItem's arguments do
        // not include it.
        db().execute("UPDATE BEB SET MATTYP = ? WHERE SATZNR = ?", {matTyp, satzNr});
    }
    m_data->CommitChanges();
}

void TestComplaints::init()
{
    // Puts every rate back to 16 %, the value that aRateIsSetForOneClassOfItems expects for every
    // item it did not change.
    resetTables({"DELETE FROM POSITIONEN", "DELETE FROM RECHNUNG", "UPDATE BEB SET MWSTSATZ = 16"});
    // Names the areas the case may write; theRightOfTheClassIsNeeded narrows this to one area.
    startCase({QStringLiteral("RECHNUNGEN"), QStringLiteral("LEISTUNGEN"), QStringLiteral("MATERIAL")});
}

QString TestComplaints::invoiceWith(const QList<double> &prices)
{
    const QString nr = test::insertDocument(*m_data, QStringLiteral("RECHNUNG"), run().today);
    int posNr = 0;
    for (double price : prices)
        test::insertPosition(db(), nr, ++posNr, kModell, price);
    // Only the first position gets a technician, so positions() must give an empty short name for
    // the other position.
    db().execute("UPDATE POSITIONEN SET TECHNIKERNR = 4 WHERE BELEGNR = ? AND POSNR = 1", {nr});
    m_data->CommitChanges();
    return nr;
}

QMap<int, double> TestComplaints::rates()
{
    QMap<int, double> result;
    for (const fb::Row &row : db().query("SELECT SATZNR, MWSTSATZ FROM BEB"))
        result.insert(row.value(0).toInt(), row.value(1).toDouble());
    return result;
}

void TestComplaints::onlyInvoicesWithPositionsAreListedWithTheirWholeSum()
{
    const QString withPositions = invoiceWith({100.0, 20.5});
    // An invoice without positions, which the list must leave out.
    invoiceWith({});
    // Marks position 2 of every invoice; only the first invoice has such a position.
    db().execute("UPDATE POSITIONEN SET ISTREKLAMIERT = 'T' WHERE POSNR = 2");
    ListModel list(*m_data);
    list.setQuery(ComplaintMarks::invoiceList());
    list.reload();
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.key(0).toString(), withPositions);
    // 100.0 + 20.5 = 120.5, so the marked position is still counted in the sum.
    QCOMPARE(list.rowValues(0).value(2).toDouble(), 120.5);  // the complaint counts in the sum
}

void TestComplaints::aDoubleClickTurnsTheMarkOver()
{
    const QString nr = invoiceWith({100.0, 20.0});
    ComplaintMarks complaints(*m_data);
    const QList<ComplaintPosition> before = complaints.positions(nr);
    QCOMPARE(before.size(), 2);
    QCOMPARE(before.at(0).techniker, QStringLiteral("MK"));
    QCOMPARE(before.at(1).techniker, QString());
    QCOMPARE(before.at(0).nr, QStringLiteral("0010"));
    QVERIFY(!before.at(1).reklamiert);  // no mark stored

    // Reads the mark as stored, not as the object holds it, so the test sees what each toggle
    // wrote.
    const auto stored = [&] { return db().scalar("SELECT ISTREKLAMIERT FROM POSITIONEN WHERE BELEGNR = ? AND POSNR = 2", {nr}); };
    // A new position has no stored mark yet (null), and positions() shows it as unmarked.
    QVERIFY(stored().isNull());
    complaints.toggle(nr, 2);
    QCOMPARE(stored().toString(), QStringLiteral("T"));
    QVERIFY(complaints.positions(nr).at(1).reklamiert);
    // Turning the mark back stores 'F' rather than null.
    complaints.toggle(nr, 2);
    QCOMPARE(stored().toString(), QStringLiteral("F"));
    QVERIFY(!complaints.positions(nr).at(0).reklamiert);  // the other position untouched
}

void TestComplaints::aMarkSetByAnotherWorkstationIsNotLost()
{
    const QString nr = invoiceWith({100.0});
    ComplaintMarks mine(*m_data);
    QVERIFY(!mine.positions(nr).first().reklamiert);  // what this window shows
    // A second connection stands for another workstation with its own transaction.
    std::unique_ptr<TdmAllData> other = m_inst.connect();
    // The other workstation sets the mark to 'T' and commits before this window toggles.
    ComplaintMarks(*other).toggle(nr, 1);
    other->CommitChanges();
    // The mark this window turns over is the stored one: it was set, so it is taken off.
    mine.toggle(nr, 1);
    // finish() commits this window's change, so the plain query afterwards reads the stored
    // result.
    mine.finish();
    QCOMPARE(db().scalar("SELECT ISTREKLAMIERT FROM POSITIONEN WHERE BELEGNR = ?", {nr}).toString(), QStringLiteral("F"));
}

void TestComplaints::theSumIsShownAsTheLabReadsIt()
{
    QCOMPARE(ComplaintMarks::sumText(1234.5), QStringLiteral("Rechnungssumme:    1234,50 €"));
    QCOMPARE(ComplaintMarks::sumText(-12.0), QStringLiteral("Rechnungssumme:     -12,00 €"));
}

void TestComplaints::aRateIsSetForOneClassOfItems_data()
{
    QTest::addColumn<int>("selector");
    QTest::addColumn<double>("percent");
    QTest::addColumn<QList<int>>("changed");
    // The selector is the index that VatRateChange::classAt turns into an item class; the rows
    // cover selectors 5, -1, 1, 0 and 4.
    QTest::newRow("Leistung: every service, private ones too") << 5 << 19.0 << QList<int>{kModell, kPrivat};
    QTest::newRow("no choice counts as Leistung") << -1 << 19.0 << QList<int>{kModell, kPrivat};
    QTest::newRow("Zahn: material type 1 only") << 1 << 7.0 << QList<int>{kZahn};
    QTest::newRow("Legierung") << 0 << 7.0 << QList<int>{kLegierung};
    QTest::newRow("NEM-Legierung") << 4 << 7.0 << QList<int>{kNem};
    // Two decimals are kept: 7.456 × 100 = 745.6 rounds to 746, so the stored rate is 7.46.
    QTest::newRow("two decimals") << 1 << 7.456 << QList<int>{kZahn};
}

void TestComplaints::aRateIsSetForOneClassOfItems()
{
    QFETCH(int, selector);
    QFETCH(double, percent);
    QFETCH(QList<int>, changed);
    VatRateChange change(*m_data);
    const VatItemClass itemClass = VatRateChange::classAt(selector);
    QCOMPARE(change.setRate(itemClass, percent), changed.size());
    // Computes the rounded rate the same way: 19.0 stays 19.0, and 7.456 becomes 7.46.
    const double expected = std::round(percent * 100) / 100;
    const QMap<int, double> after = rates();
    for (auto it = after.begin(); it != after.end(); ++it)
        QCOMPARE(it.value(), changed.contains(it.key()) ? expected : 16.0);
    // The same again changes nothing further.
    change.setRate(itemClass, percent);
    QCOMPARE(rates(), after);
    // Uncommitted until the dialog closes: another workstation still sees the old rates.
    std::unique_ptr<TdmAllData> other = m_inst.connect();
    // Only the second connection's view is checked here; this window's change is not yet
    // committed.
    QCOMPARE(other->db().scalar("SELECT COUNT(*) FROM BEB WHERE MWSTSATZ <> 16").toInt(), 0);
    change.finish();
    // Ends the other connection's transaction so that its next query reads what finish()
    // committed.
    other->CommitChanges();
    QCOMPARE(other->db().scalar("SELECT COUNT(*) FROM BEB WHERE MWSTSATZ <> 16").toInt(), int(changed.size()));
}

void TestComplaints::theRightOfTheClassIsNeeded_data()
{
    QTest::addColumn<QString>("writable");
    QTest::addColumn<bool>("services");
    QTest::addColumn<bool>("materials");
    QTest::newRow("catalogue") << "LEISTUNGEN" << true << false;
    QTest::newRow("materials") << "MATERIAL" << false << true;
}

void TestComplaints::theRightOfTheClassIsNeeded()
{
    QFETCH(QString, writable);
    QFETCH(bool, services);
    QFETCH(bool, materials);
    // Only the area named in the row may be written in this case.
    startCase({writable});
    // Sets the right of the other area explicitly, so a positive answer must come from the class's
    // own area and not from any right at all.
    run().rights.setValue(writable == "MATERIAL" ? "LEISTUNGEN" : "MATERIAL", "10");
    QCOMPARE(VatRateChange(*m_data).mayChange(VatItemClass::Leistung), services);
    QCOMPARE(VatRateChange(*m_data).mayChange(VatItemClass::Zahn), materials);
}

QTEST_GUILESS_MAIN(TestComplaints)
#include "tst_complaints.moc"
