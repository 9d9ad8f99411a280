/*
 * Checks the list reports (cash book, stock and order lists, goods journal, gold book, price list,
 * customer, technician, commission and other lists) by building them from a seeded database and
 * inspecting the painted pages. initTestCase creates and seeds one installation for the whole run.
 * Before each test, init resets the run date, empties the movement, stock, gold book, document and
 * price tables, and drops catalogue rows that tests add, then makes a new report object. Tests
 * insert rows, build a list through list(), and check the texts of painted items by role, the page
 * they appear on or the fill behind them. Some tests also check the classes that feed the lists,
 * such as GoodsMovements, GoldBook and MaterialStock, and that checkArguments rejects arguments
 * that make no list.
 */
#include "reportfixture.h"

#include <QDir>

#include "books/goldbook.h"
#include "books/goodsmovements.h"
#include "books/stocksnapshot.h"
#include "catalogue/materialstock.h"
#include "data/listreports.h"
#include "reports/listkinds.h"

using namespace velmo;
using namespace velmo::test;

namespace {

// kToday lies inside the period kFirst..kLast, so movements booked today fall in March.
const QDate kToday(2026, 3, 9);
const QDate kFirst(2026, 3, 1);
const QDate kLast(2026, 3, 31);

// Only the period is set; every other field keeps its default.
ListArguments period(const QDate &from, const QDate &to)
{
    ListArguments a;
    a.from = from;
    a.to = to;
    return a;
}

// The texts of the items with the role, over every page.
QStringList textsWithRole(const ReportDocument &document, const QString &role)
{
    // Texts are gathered in page order, and within a page in the order itemsWithRole returns them.
    QStringList texts;
    for (int p = 0; p < document.pageCount(); ++p)
        for (const PaintItem &item : document.itemsWithRole(p, role))
            texts << item.text;
    return texts;
}

// The colour of the fill behind a text item (the band's background), or an invalid colour.
QColor fillBehind(const ReportDocument &document, int page, const PaintItem &text)
{
    // Only the vertical position counts: the first Fill item on the page whose top and bottom span
    // the text's centre wins, whatever its horizontal extent.
    const double y = text.rect.center().y();
    for (const PaintItem &item : document.pages.at(page).items)
        if (item.kind == PaintItem::Fill && item.rect.top() <= y && item.rect.bottom() >= y)
            return item.colour;
    return {};
}

}

class TestLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void cashBookBalancesTotalsAndCheckSums();
    void stockListStatusAndColour_data();
    void stockListStatusAndColour();
    void orderListPrintsWhatIsMissing();
    void stockCountsFromTheFirstMovementOn();
    void lastDayOfThePeriodCountsWhole();
    void journalFindsAMovementAgainByItsTime();
    void goldBookSectionsAndSums();
    void priceListRepeatsHeadsOnlyOnContinuedGroups();
    void priceListNumberBounds_data();
    void priceListNumberBounds();
    void customerAndTechnicianListsShowLongValuesWhole();
    void collectiveStatementTitleAndDiscount_data();
    void collectiveStatementTitleAndDiscount();
    void everyListKindReadsItsRows_data();
    void everyListKindReadsItsRows();
    void commissionForOneOrSeveralTechnicians_data();
    void commissionForOneOrSeveralTechnicians();
    void argumentsThatMakeNoList_data();
    void argumentsThatMakeNoList();
    void everyListHasItsOwnNameOnTheCommandLine();

private:
    // Wraps the list arguments for makeReport, so tests only pass the kind and the list's own
    // fields.
    ReportDocument list(int kind, const ListArguments &a = {})
    {
        return m_reports->makeReport(kind, ReportArguments::forList(a));
    }
    // Inserts one goods receipt and commits it, so that the next list or book reads it.
    void receive(int satzNr, const QDateTime &when, double menge, const QString &text = QStringLiteral("Lieferung"))
    {
        m_data->db().execute("INSERT INTO WARENEINAUSGANG (ARTIKELSATZNR, DATUM, MENGE, TEXT) VALUES (?, ?, ?, ?)",
                             {satzNr, when, menge, text});
        m_data->CommitChanges();
    }
    // After the document is created, its ANGELEGTAM is overwritten in the table belegAttributes
    // names for the type, so a test can date it inside or before the period.
    QString documentOn(TBelegType type, const QDate &created, const QList<Pos> &positions)
    {
        const QString nr = addDocument(*m_data, type, positions);
        m_data->db().execute(QStringLiteral("UPDATE %1 SET ANGELEGTAM = ? WHERE NR = ?").arg(belegAttributes(type).TableName),
                             {created, nr});
        m_data->CommitChanges();
        return nr;
    }

    TestInstallation m_installation;
    std::unique_ptr<TdmAllData> m_data;
    std::unique_ptr<TfrmQReps> m_reports;
};

void TestLists::initTestCase()
{
    // The installation is built once; init undoes each test's changes instead of rebuilding it.
    m_installation = freshInstallation(QStringLiteral("lists"));
    m_data = m_installation.connect();
    seedLaboratory(*m_data);
}

void TestLists::init()
{
    run().reset(kToday);
    fb::Database &db = m_data->db();
    // Catalogue rows and groups above 100 are those tests add (101 and up, 1000 and up); the
    // seeded rows stay. Setting every minimum stock to 0 means only a minimum a test sets can make
    // a material show up as low.
    for (const char *table : {"KASSENBUCH", "WARENEINAUSGANG", "MATBESTAND", "GOLDBUCH", "POSITIONEN", "RECHNUNG",
                              "KULANZ", "PREISE"})
        db.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    db.execute("DELETE FROM BEB WHERE SATZNR > 100");
    db.execute("DELETE FROM BEBGRP WHERE NR > 100");
    db.execute("UPDATE BEB SET MINDESTBESTAND = 0");
    m_data->CommitChanges();
    // A new report object is created after the cleanup, so no list built in an earlier test is
    // reused.
    m_reports = std::make_unique<TfrmQReps>(*m_data);
}

void TestLists::cashBookBalancesTotalsAndCheckSums()
{
    fb::Database &db = m_data->db();
    // Every entry is booked at 19 % VAT.
    const QString insert = "INSERT INTO KASSENBUCH (SATZNR, DATUM, BETRAG, TEXT, USTSATZ) VALUES (?, ?, ?, ?, 19)";
    // The February entry lies before the period and gives the opening 50; the April entry lies
    // after it and must not appear anywhere.
    db.execute(insert, {1, QDate(2026, 2, 20), 50.0, "Vortrag"});
    db.execute(insert, {2, QDate(2026, 3, 2), 100.0, "Einnahme"});
    db.execute(insert, {3, kLast, -40.0, "Ausgabe am letzten Tag"});
    db.execute(insert, {4, QDate(2026, 4, 1), -999.0, "nach dem Zeitraum"});
    m_data->CommitChanges();

    const ReportDocument book = list(listkind::Kassenbuch, period(kFirst, kLast));
    QCOMPARE(textsWithRole(book, "cashOpening"), QStringList{"50,00 € "});
    QCOMPARE(textsWithRole(book, "cashIncome"), QStringList{"100,00 € "});
    QCOMPARE(textsWithRole(book, "cashExpense"), QStringList{"40,00 € "});
    // One balance per entry in the period: 50 + 100 = 150 after the income, 150 − 40 = 110 after
    // the expense, which is printed as a positive 40.
    QCOMPARE(textsWithRole(book, "cashBalance"), (QStringList{"150,00 € ", "110,00 € "}));
    // The whole date fits its column.
    QCOMPARE(textsWithRole(book, "cashDate"), (QStringList{" 02.03.2026", " 31.03.2026"}));
    QCOMPARE(textsWithRole(book, "cashTotalIncome"), QStringList{"100,00 € "});
    QCOMPARE(textsWithRole(book, "cashTotalExpense"), QStringList{"40,00 € "});
    QCOMPARE(textsWithRole(book, "cashClosing"), QStringList{"110,00 € "});
    // The check sum is printed twice and must agree: opening plus income, 50 + 100 = 150, and
    // closing plus expense, 110 + 40 = 150.
    QCOMPARE(textsWithRole(book, "cashCheckSum"), (QStringList{"150,00 € ", "150,00 € "}));
    QCOMPARE(textsWithRole(book, "cashPeriod").value(0), QStringLiteral("01.März.2026 bis 31.März.2026"));
    // The title repeats the period text with the month names written out.
    QCOMPARE(book.title, QStringLiteral("Kassenbuch - 01.März.2026 bis 31.März.2026"));
}

void TestLists::stockListStatusAndColour_data()
{
    QTest::addColumn<double>("stock");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QColor>("colour");
    // With a minimum of 10, a stock of 11 is within a tenth above it and gives grey Vormerken,
    // 11.5 is more than a tenth above and gives white OK, and exactly 10 gives yellow Bestellen.
    QTest::newRow("just above the minimum") << 11.0 << "Vormerken" << QColor(0xC0, 0xC0, 0xC0);
    QTest::newRow("more than a tenth above") << 11.5 << "OK" << QColor(Qt::white);
    QTest::newRow("at the minimum") << 10.0 << "Bestellen" << QColor(0xFF, 0xFF, 0x00);
}

void TestLists::stockListStatusAndColour()
{
    QFETCH(double, stock);
    QFETCH(QString, status);
    QFETCH(QColor, colour);
    // Only kGold gets a minimum, so it is the only material with a status row.
    m_data->db().execute("UPDATE BEB SET MINDESTBESTAND = 10 WHERE SATZNR = ?", {kGold});
    m_data->CommitChanges();
    receive(kGold, QDateTime(QDate(2026, 3, 1), QTime(9, 0)), stock);

    const ReportDocument stockList = list(listkind::Bestandsliste);
    QCOMPARE(stockList.pageCount(), 1);
    const QList<PaintItem> statuses = stockList.itemsWithRole(0, "stockStatus");
    QCOMPARE(statuses.size(), 1);
    QCOMPARE(statuses.first().text, status);
    // The colour is that of the band filled behind the status text.
    QCOMPARE(fillBehind(stockList, 0, statuses.first()), colour);
}

void TestLists::orderListPrintsWhatIsMissing()
{
    // Gold has 4 against a minimum of 10 and is listed with 6 to order, the minimum minus the
    // stock; kSonstiges has 12 and is above its minimum, so it is not listed.
    m_data->db().execute("UPDATE BEB SET MINDESTBESTAND = 10 WHERE SATZNR IN (?, ?)", {kGold, kSonstiges});
    m_data->CommitChanges();
    receive(kGold, QDateTime(QDate(2026, 3, 1), QTime(9, 0)), 4);
    receive(kSonstiges, QDateTime(QDate(2026, 3, 1), QTime(9, 0)), 12);

    const ReportDocument orders = list(listkind::Bestellliste);
    QCOMPARE(textsWithRole(orders, "stockNr"), QStringList{"M100"});
    QCOMPARE(textsWithRole(orders, "orderQuantity"), QStringList{"6,00 g"});
    // Neither the material's name nor a heading is cut.
    QVERIFY2(orders.pageWithText("Goldlegierung Bio 75") >= 0, qPrintable(orders.texts(0).join('|')));
    QVERIFY(orders.pageWithText("Bestell-Menge") >= 0);
}

// Receipts of 10 and 5 on the 1st, an invoice of 3 on the 2nd and a goodwill case of 1 the day before the
// first receipt: 12, in the stock of one material and in the stock list alike.
void TestLists::stockCountsFromTheFirstMovementOn()
{
    receive(kGold, QDateTime(QDate(2026, 3, 1), QTime(8, 0)), 10);
    receive(kGold, QDateTime(QDate(2026, 3, 1), QTime(16, 30)), 5);
    documentOn(TBelegType::btRechnung, QDate(2026, 3, 2), {{kGold, 3, 25, 7}});
    documentOn(TBelegType::btKulanz, QDate(2026, 2, 28), {{kGold, 1, 25, 7}});
    // Used, but never received: no stock row.
    documentOn(TBelegType::btRechnung, QDate(2026, 3, 2), {{kZahn, 4, 10, 7}});

    // Receipts 10 + 5 minus the invoice's 3 give 12; the goodwill case of 28 February is older
    // than the first receipt and is not subtracted.
    QCOMPARE(MaterialStock(*m_data).GetBestandFor(kGold), 12.0);
    const ReportDocument stockList = list(listkind::Bestandsliste);
    QCOMPARE(textsWithRole(stockList, "stockNr"), QStringList{"M100"});
    QCOMPARE(textsWithRole(stockList, "stock"), QStringList{"12,00 g"});
    // Building the stock list leaves one MATBESTAND row for the session, for kGold alone.
    QCOMPARE(m_data->db().scalar("SELECT COUNT(*) FROM MATBESTAND WHERE GUID = ?", {m_data->sessionGuid()}).toInt(), 1);

    // A second snapshot of the session replaces the first.
    MaterialStockSnapshot(*m_data).make(m_data->sessionGuid());
    QCOMPARE(m_data->db().scalar("SELECT COUNT(*) FROM MATBESTAND WHERE GUID = ?", {m_data->sessionGuid()}).toInt(), 1);
}

// A receipt at 15:00 on the last day of the period belongs to it; one at midnight after it does not.
void TestLists::lastDayOfThePeriodCountsWhole()
{
    receive(kGold, QDateTime(kLast, QTime(15, 0)), 7, "am letzten Tag");
    receive(kGold, QDateTime(kLast.addDays(1), QTime(0, 0)), 9, "danach");

    // The two empty strings leave the material bounds open; only the period limits the journal.
    const JournalFilter filter{QString(), QString(), kFirst, kLast};
    GoodsMovements movements(*m_data);
    // The same period rule is checked three ways: the goods journal, the WEA journal list and the
    // gold book.
    QCOMPARE(movements.journalMaterials(filter).size(), 1);
    const QList<GoodsMovement> listed = movements.journalMovements(kGold, filter);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().text, QStringLiteral("am letzten Tag"));

    QCOMPARE(textsWithRole(list(listkind::WEAJournal, period(kFirst, kLast)), "journalText"), QStringList{"am letzten Tag"});

    GoldBook book(*m_data, m_data->sessionGuid());
    const QList<GoldBookAlloy> alloys = book.assemble(kFirst, kLast);
    QCOMPARE(alloys.size(), 1);
    ListArguments a = period(kFirst, kLast);
    a.ids = {kGold};
    // The gold book prints the amount as "7,00g", with no space before the unit.
    QCOMPARE(textsWithRole(list(listkind::Goldbuch, a), "goldReceived"), QStringList{"7,00g"});
}

// Movements are stored to the second, so that the time shown and bound again finds the row.
void TestLists::journalFindsAMovementAgainByItsTime()
{
    GoodsMovements movements(*m_data);
    // The 750 milliseconds are dropped when the movement is stored: 10:15:30.750 comes back as
    // 10:15:30, cut off and not rounded up.
    QVERIFY(movements.bookMovement({kGold, QDateTime(kToday, QTime(10, 15, 30, 750)), 2, "Barren"}));
    const JournalFilter filter{QString(), QString(), kFirst, kLast};
    QList<GoodsMovement> listed = movements.journalMovements(kGold, filter);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().datum, QDateTime(kToday, QTime(10, 15, 30)));

    GoodsMovement changed = listed.first();
    changed.menge = 3;
    // change and remove locate the row from the listed movement, so they depend on the stored time
    // matching the listed one exactly.
    QVERIFY(movements.change(listed.first(), changed));
    listed = movements.journalMovements(kGold, filter);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.first().menge, 3.0);

    QVERIFY(movements.remove(listed.first()));
    QVERIFY(movements.journalMovements(kGold, filter).isEmpty());
}

void TestLists::goldBookSectionsAndSums()
{
    // Before the period, 20 are received and 5 used on 20 February, which gives the opening 15. In
    // March, 10 are received and 2 + 1.5 = 3.5 used, so the closing stock is 15 + 10 − 3.5 = 21.5.
    receive(kGold, QDateTime(QDate(2026, 2, 10), QTime(9, 0)), 20, "Vorrat");
    documentOn(TBelegType::btRechnung, QDate(2026, 2, 20), {{kGold, 5, 25, 7}});
    receive(kGold, QDateTime(QDate(2026, 3, 3), QTime(9, 0)), 10, "Scheideanstalt");
    // Two positions of the alloy on one invoice: one consumption row with their sum.
    const QString invoice = documentOn(TBelegType::btRechnung, QDate(2026, 3, 5), {{kGold, 2, 25, 7}, {kGold, 1.5, 25, 7}, {kNem, 3, 8, 7}});
    // Goodwill cases and other materials never appear.
    documentOn(TBelegType::btKulanz, QDate(2026, 3, 6), {{kGold, 4, 25, 7}});

    GoldBook book(*m_data, m_data->sessionGuid());
    const QList<GoldBookAlloy> alloys = book.assemble(kFirst, kLast);
    QCOMPARE(alloys.size(), 1);
    QCOMPARE(alloys.first().satzNr, kGold);
    // The session's GOLDBUCH holds two rows: the March receipt and the single consumption row of
    // the invoice.
    QCOMPARE(m_data->db().scalar("SELECT COUNT(*) FROM GOLDBUCH WHERE GUID = ?", {m_data->sessionGuid()}).toInt(), 2);

    ListArguments a = period(kFirst, kLast);
    a.ids = {kGold};
    const ReportDocument gold = list(listkind::Goldbuch, a);
    QCOMPARE(textsWithRole(gold, "goldOpening"), QStringList{"Übertrag: 15,00g"});
    QCOMPARE(textsWithRole(gold, "goldUsed"), QStringList{"3,50g"});
    QCOMPARE(textsWithRole(gold, "goldReceived"), QStringList{"10,00g"});
    // The receipt row shows its text; the consumption row shows a name from the seeded data.
    QCOMPARE(textsWithRole(gold, "goldWho"), (QStringList{"Scheideanstalt", "Hans Beispiel"}));
    QCOMPARE(textsWithRole(gold, "goldClosing"), QStringList{"Endbestand: 21,50g"});
    QVERIFY(gold.texts(0).contains(invoice));

    // clear removes the rows that assemble wrote for this session.
    book.clear();
    QCOMPARE(m_data->db().scalar("SELECT COUNT(*) FROM GOLDBUCH WHERE GUID = ?", {m_data->sessionGuid()}).toInt(), 0);
}

// 2,000 items in two groups: every page that goes on with a group starts with the column heads once;
// a page that starts a group shows the group's heading and its heads, never the heads twice.
void TestLists::priceListRepeatsHeadsOnlyOnContinuedGroups()
{
    fb::Database &db = m_data->db();
    db.execute("INSERT INTO BEBGRP (NR, BEZEICHNUNG) VALUES (101, 'Kronen')");
    db.execute("INSERT INTO BEBGRP (NR, BEZEICHNUNG) VALUES (102, 'Brücken')");
    fb::Statement item = db.prepare("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT) VALUES (?, ?, ?, ?, 'F')");
    fb::Statement price = db.prepare("INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, BEBNR, PREIS) VALUES (?, ?, ?, ?)");
    // Numbers run from L0001 to L2000, padded to four digits; items 0 to 1299 go into group 101
    // and the remaining 700 into group 102, each priced at 10 + i.
    for (int i = 0; i < 2000; ++i) {
        const QString nr = QStringLiteral("L%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        item.execute({1000 + i, nr, i < 1300 ? 101 : 102, QStringLiteral("Leistung %1").arg(i + 1)});
        price.execute({kPriceList, 1000 + i, nr, 10.0 + i});
    }
    m_data->CommitChanges();

    ListArguments a;
    a.number = kPriceList;
    const ReportDocument prices = list(listkind::Preisliste, a);
    QVERIFY2(prices.pageCount() > 20, qPrintable(QString::number(prices.pageCount())));
    QCOMPARE(textsWithRole(prices, "itemNr").size(), 2000);
    int groupStarts = 0;
    for (int p = 0; p < prices.pageCount(); ++p) {
        const QList<PaintItem> heads = prices.itemsWithRole(p, "columnHead");
        // Every page has exactly three column heads: never none on a continued page, and never a
        // second set on a page where a group starts.
        QCOMPARE(heads.size(), 3);  // "Kenn-Nr", "Bezeichnung", "Preis" once
        const bool startsGroup = !prices.itemsWithRole(p, "groupTitle").isEmpty();
        groupStarts += startsGroup ? 1 : 0;
        const double firstItem = prices.itemsWithRole(p, "itemNr").first().rect.top();
        // On a page that continues a group, the heads must stand above the page's first item.
        if (!startsGroup)
            QVERIFY(heads.first().rect.top() < firstItem);
    }
    // Each of the two groups starts exactly once.
    QCOMPARE(groupStarts, 2);
    QCOMPARE(prices.pageWithText("Brücken") > prices.pageWithText("Kronen"), true);
}

void TestLists::priceListNumberBounds_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("numbers");
    // The numbers are stored as the strings "3", "20" and "100"; open bounds return all three.
    QTest::newRow("open bounds: the whole list") << "" << "" << QStringList{"3", "20", "100"};
    // Compared as plain text, "3" sorts after "20", so no number would lie between 3 and 20;
    // padded comparison puts 3 < 20 < 100 and keeps 3 and 20.
    QTest::newRow("numbers compare as padded") << "3" << "20" << QStringList{"3", "20"};
    QTest::newRow("only an upper bound") << "" << "3" << QStringList{"3"};
    // A lower bound of 21 leaves only 100.
    QTest::newRow("only a lower bound") << "21" << "" << QStringList{"100"};
}

void TestLists::priceListNumberBounds()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, numbers);
    fb::Database &db = m_data->db();
    db.execute("INSERT INTO BEBGRP (NR, BEZEICHNUNG) VALUES (101, 'Kronen')");
    int satzNr = 1000;
    for (const char *nr : {"3", "20", "100"}) {
        db.execute("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT) VALUES (?, ?, 101, 'x', 'F')", {satzNr, nr});
        db.execute("INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, BEBNR, PREIS) VALUES (?, ?, ?, 1)", {kPriceList, satzNr, nr});
        ++satzNr;
    }
    m_data->CommitChanges();
    ListArguments a;
    a.number = kPriceList;
    a.numberFrom = from;
    a.numberTo = to;
    QStringList printed = textsWithRole(list(listkind::Preisliste, a), "itemNr");
    // The print order is not under test, so the numbers are sorted numerically before the
    // comparison.
    std::sort(printed.begin(), printed.end(), [](const QString &l, const QString &r) { return l.toInt() < r.toInt(); });
    QCOMPARE(printed, numbers);
}

void TestLists::customerAndTechnicianListsShowLongValuesWhole()
{
    // The long e-mail address must appear whole; the IBAN must appear in groups of four.
    const QString email = QStringLiteral("abrechnung.praxis.dr.beispielmann@zahnaerzte-oberschleissheim.de");
    m_data->db().execute("UPDATE KUNDEN SET EMAIL = ?, IBAN = 'DE89370400440532013000', BIC = 'COBADEFFXXX' WHERE NR = ?",
                         {email, kCustomer});
    m_data->CommitChanges();
    const ReportDocument customers = list(listkind::Kundenliste, {});
    QVERIFY2(customers.pageWithText(email) >= 0, qPrintable(customers.texts(0).join('|')));
    QVERIFY(customers.pageWithText("DE89 3704 0044 0532 0130 00") >= 0);
    QVERIFY(customers.pageWithText("COBADEFFXXX") >= 0);

    const QString department = QStringLiteral("Kombinationstechnik und Implantatprothetik");
    m_data->db().execute("INSERT INTO BEBGRP (NR, BEZEICHNUNG) VALUES (150, ?)", {department});
    m_data->db().execute("INSERT INTO TECHNIKER (NR, KRZ, NAME, ABTEILUNGSNR) VALUES (77, 'LANG', 'Langhans', 150)");
    m_data->CommitChanges();
    const ReportDocument technicians = list(listkind::Technikerliste, {});
    // The technician is removed again at once, because init does not clear TECHNIKER.
    m_data->db().execute("DELETE FROM TECHNIKER WHERE NR = 77");
    m_data->CommitChanges();
    QVERIFY2(technicians.pageWithText(department) >= 0, qPrintable(technicians.texts(0).join('|')));
}

void TestLists::collectiveStatementTitleAndDiscount_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<double>("skonto");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("discount");  // empty: no discount block
    QTest::addColumn<bool>("pageOnTheRight");  // SRDatePageNrRightAlign
    QTest::newRow("a month, 3 % on services")
        << QDate(2026, 3, 1) << QDate(2026, 3, 31) << 3.0 << "Sammelaufstellung für den Monat 3.2026" << "3,00 €" << true;
    QTest::newRow("across two months, no discount")
        << QDate(2026, 3, 1) << QDate(2026, 4, 14) << 0.0 << "Sammelaufstellung  von 01.03.2026 bis 14.04.2026" << ""
        << false;
}

void TestLists::collectiveStatementTitleAndDiscount()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(double, skonto);
    QFETCH(QString, title);
    QFETCH(QString, discount);
    QFETCH(bool, pageOnTheRight);
    // The options are set for each row before the statement is built.
    run().options.setValue("SRDatePageNrRightAlign", pageOnTheRight ? "1" : "0");
    run().options.setValue("DiscountOnService", "1");
    run().options.setValue("DiscountOnMaterial", "0");
    m_data->db().execute("UPDATE KUNDEN SET SKONTO = ? WHERE NR = ?", {skonto, kCustomer});
    m_data->CommitChanges();
    // 100 services and 50 material net; the discount is taken from the services' gross only.
    const QString nr = documentOn(TBelegType::btRechnung, QDate(2026, 3, 10), {{kKrone, 1, 100, 0}, {kGold, 2, 25, 0}});

    ListArguments a = period(from, to);
    a.ids = {kCustomer};
    const ReportDocument statement = list(listkind::Sammelrechnung, a);
    // Pages to look at: VELMO_SCREENSHOTS=<folder>.
    if (const QString folder = qEnvironmentVariable("VELMO_SCREENSHOTS"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        writePdfFile(statement, folder + QStringLiteral("/sammelrechnung-%1.pdf").arg(QString::fromLatin1(QTest::currentDataTag())));
    }
    QCOMPARE(textsWithRole(statement, "listTitle").value(0), title);
    QCOMPARE(textsWithRole(statement, "statementAmount"), QStringList{"150,00 €"});
    QCOMPARE(textsWithRole(statement, "statementTotal"), QStringList{"150,00 €"});
    // Role names carry the label text itself, such as the colon.
    QCOMPARE(textsWithRole(statement, "summaryBruttogesamtsumme:"), QStringList{"150,00 €"});
    const QStringList granted = textsWithRole(statement, "discountAbzugfähiges Skonto:");
    if (discount.isEmpty())
        QVERIFY(granted.isEmpty());
    else
        QCOMPARE(granted, (QStringList{discount, discount}));  // after the list and after the summary
    QVERIFY(statement.pageWithText(nr) >= 0);
    const QList<PaintItem> pageNumbers = statement.itemsWithRole(0, "pageNumber");
    QCOMPARE(pageNumbers.size(), 1);
    QCOMPARE(pageNumbers.first().text, QStringLiteral("Seite 1"));
    // The page number's right alignment must follow SRDatePageNrRightAlign.
    QCOMPARE(bool(pageNumbers.first().align & Qt::AlignRight), pageOnTheRight);
}

void TestLists::everyListKindReadsItsRows_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    // For each kind, a text expected from its rows must appear on some page, and page one must
    // carry "Seite 1".
    QTest::newRow("customers") << listkind::Kundenliste << "DRBEI";
    QTest::newRow("technicians") << listkind::Technikerliste << "Technikerliste";
    QTest::newRow("bundles") << listkind::Jumbos << "Molar";
    QTest::newRow("bundle job sheet") << listkind::LaufzettelJumbo << "Technikerlaufzettel : Molar";
    QTest::newRow("catalogue") << listkind::BEBListe << "0010";
    QTest::newRow("commission") << listkind::TechnikerProvision << "Provisionsabrechnung   von: 01.03.2026 bis: 31.03.2026";
    QTest::newRow("letter") << listkind::Briefe << "Ihre Bestellung";
    QTest::newRow("materials") << listkind::MaterialListe << "Goldlegierung Bio 75";
}

void TestLists::everyListKindReadsItsRows()
{
    QFETCH(int, kind);
    QFETCH(QString, expected);
    fb::Database &db = m_data->db();
    // The bundle, letter and technician tables are emptied and refilled, so each kind sees exactly
    // the rows inserted here.
    for (const char *table : {"JPOSITIONEN", "JUMBO", "JUMBOGRP", "BRIEFE", "TECHNIKER"})
        db.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    db.execute("INSERT INTO JUMBOGRP (NR, BEZEICHNUNG) VALUES (1, 'Kronen')");
    db.execute("INSERT INTO JUMBO (NR, GRPNR, BEZEICHNUNG) VALUES (7, 1, 'Molar')");
    db.execute("INSERT INTO JPOSITIONEN (JUMBONR, POSNR, BEBSATZNR, BEBNR, MENGE) VALUES (7, 1, ?, '0010', 2)", {kKrone});
    db.execute("INSERT INTO BRIEFE (NR, ADRESSAT, BETREFF, ABSENDER, DATUM, TEXT) VALUES (5, 'Praxis\nWeg 1', "
               "'Ihre Bestellung', 'Labor', ?, 'Sehr geehrte Damen und Herren,\nvielen Dank.')",
               {kToday});
    db.execute("INSERT INTO TECHNIKER (NR, KRZ, NAME, VORNAME, PROVISIONSFAKTOR, SOLLUMSATZPROMONAT) "
               "VALUES (3, 'TM', 'Meister', 'Tom', 10, 100)");
    m_data->CommitChanges();
    ListArguments a = period(kFirst, kLast);
    // The number selects bundle 7 for the job sheet, letter 5 for letters, and 3 otherwise, the
    // technician inserted above.
    a.number = kind == listkind::LaufzettelJumbo ? 7 : kind == listkind::Briefe ? 5 : 3;
    // checkArguments must accept these arguments; an exception would fail the test before the list
    // is built.
    m_reports->checkArguments(false, kind, ReportArguments::forList(a));
    const ReportDocument document = list(kind, a);
    QVERIFY2(document.pageWithText(expected) >= 0, qPrintable(document.texts(0).join('|')));
    QVERIFY(document.texts(0).contains("Seite 1"));
}

void TestLists::commissionForOneOrSeveralTechnicians_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("technicians");
    // Number 4 picks Berg alone, and 0 takes every technician. The bounds compare short names
    // inclusively: from "B" keeps BE and ÖZ, up to "BE" keeps AD and BE.
    QTest::newRow("the selected technician") << 4 << "" << "" << QStringList{"Berg"};
    QTest::newRow("every technician") << 0 << "" << "" << QStringList{"Adam", "Berg", "Özal"};
    QTest::newRow("from a short name") << 0 << "B" << "" << QStringList{"Berg", "Özal"};
    QTest::newRow("up to a short name") << 0 << "" << "BE" << QStringList{"Adam", "Berg"};
}

// One page per technician the statement names.
void TestLists::commissionForOneOrSeveralTechnicians()
{
    QFETCH(int, number);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, technicians);
    fb::Database &db = m_data->db();
    db.execute("DELETE FROM TECHNIKER");
    for (const auto &[nr, krz, name] : QList<std::tuple<int, QString, QString>>{{3, "AD", "Adam"}, {4, "BE", "Berg"}, {5, "ÖZ", "Özal"}})
        db.execute("INSERT INTO TECHNIKER (NR, KRZ, NAME, PROVISIONSFAKTOR, SOLLUMSATZPROMONAT) VALUES (?, ?, ?, 10, 100)",
                   {nr, krz, name});
    m_data->CommitChanges();
    ListArguments a = period(kFirst, kLast);
    a.number = number;
    a.numberFrom = from;
    a.numberTo = to;
    m_reports->checkArguments(false, listkind::TechnikerProvision, ReportArguments::forList(a));
    const ReportDocument document = list(listkind::TechnikerProvision, a);
    // There is one page per technician, and page i must name the i-th expected technician, so the
    // order Adam, Berg, Özal is checked as well.
    QCOMPARE(document.pageCount(), int(technicians.size()));
    for (int page = 0; page < technicians.size(); ++page)
        QVERIFY2(document.texts(page).join('|').contains(technicians.at(page)), qPrintable(document.texts(page).join('|')));
}

void TestLists::argumentsThatMakeNoList_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("number");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    // checkArguments must reject each of these with ReportError: a missing or reversed period, the
    // unknown number 4711, or a gold book with no alloy ids.
    QTest::newRow("cash book without a period") << listkind::Kassenbuch << 0 << QDate() << QDate();
    QTest::newRow("cash book ending before it starts") << listkind::Kassenbuch << 0 << kLast << kFirst;
    QTest::newRow("price list that is not there") << listkind::Preisliste << 4711 << QDate() << QDate();
    QTest::newRow("letter that is not there") << listkind::Briefe << 4711 << QDate() << QDate();
    QTest::newRow("gold book without alloys") << listkind::Goldbuch << 0 << kFirst << kLast;
    QTest::newRow("bundle that is not there") << listkind::LaufzettelJumbo << 4711 << QDate() << QDate();
    QTest::newRow("commission without a period") << listkind::TechnikerProvision << 0 << QDate() << QDate();
    QTest::newRow("commission of a technician who is not there") << listkind::TechnikerProvision << 4711 << kFirst << kLast;
}

// The command line finds each list by its name, in any case, and no two lists share a kind or a name.
void TestLists::everyListHasItsOwnNameOnTheCommandLine()
{
    QSet<int> kinds;
    QSet<QString> names;
    for (const ListKind &entry : listKinds()) {
        const QString name = QString::fromLatin1(entry.commandName);
        // A kind or name met a second time fails the check, with the command name as the message.
        QVERIFY2(!kinds.contains(entry.kind) && !names.contains(name), entry.commandName);
        kinds.insert(entry.kind);
        names.insert(name);
        QVERIFY(TfrmQReps::isListKind(entry.kind));
        QCOMPARE(TfrmQReps::reportKindNamed(name), entry.kind);
        QCOMPARE(TfrmQReps::reportKindNamed(name.toUpper()), entry.kind);
    }
    // Names of reports that are not lists resolve too; a name that matches nothing gives -1.
    QCOMPARE(TfrmQReps::reportKindNamed("rechnung"), reportkind::Rechnung);
    QVERIFY(!TfrmQReps::isListKind(reportkind::Rechnung));
    QCOMPARE(TfrmQReps::reportKindNamed("kassen"), -1);
}

void TestLists::argumentsThatMakeNoList()
{
    QFETCH(int, kind);
    QFETCH(int, number);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    ListArguments a = period(from, to);
    a.number = number;
    QVERIFY_THROWS_EXCEPTION(ReportError, m_reports->checkArguments(false, kind, ReportArguments::forList(a)));
}

QTEST_MAIN(TestLists)
#include "tst_lists.moc"
