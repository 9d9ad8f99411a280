/*
 * Tests the main window's list layer without a window. It covers the index arithmetic of the
 * module buttons, the print menu of each list page, the range of one day's document numbers, and
 * ListModel on list queries (headings, number formats, documents of deleted customers, batched
 * loading). It also covers which pages reload when a table changes, and whether the command
 * entries match the seeded ACTIONS rows and their rights. Before each case, init resets run() with
 * today's date. Most cases build their own database with laboratoryWithLists or a fresh
 * installation, so no case depends on another's data.
 */
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "data/identifiers.h"
#include "data/listmodel.h"
#include "data/structurecheck.h"
#include "shell/commands.h"
#include "shell/mainlists.h"
#include "support/fixtures.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace velmo;
using velmo::test::insertDocument;
using velmo::test::laboratoryWithLists;

class TestMainLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::prepareEmbeddedEngineForTests(); }
    void init() { run().reset(QDate::currentDate()); }

    void moduleButtonIndex_data();
    void moduleButtonIndex();
    void printMenuAdaptsToThePage_data();
    void printMenuAdaptsToThePage();
    void todaysNumberRangeSelectsOnlyToday();
    void documentsOfADeletedCustomerStayListed();
    void anEmptyListShowsItsHeadingsAndKeepsItsFormats();
    void bigListsOpenWithTheFirstRowsOnly();
    void aChangeReloadsTheListsThatShowTheTable_data();
    void aChangeReloadsTheListsThatShowTheTable();
    void everyCommandHasOneEntryAndItsSeedRow();
};

void TestMainLists::moduleButtonIndex_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("index");
    // The rows fit five buttons per row, counted from zero: row 2, column 3 gives 5 + 2 = 7, and
    // row 3, column 5 gives 10 + 4 = 14.
    QTest::newRow("first") << 1 << 1 << 0;
    QTest::newRow("row 2, column 3") << 2 << 3 << 7;
    QTest::newRow("last of row 3") << 3 << 5 << 14;
}

void TestMainLists::moduleButtonIndex()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, index);
    QCOMPARE(velmo::moduleButtonIndex(row, column), index);
}

void TestMainLists::printMenuAdaptsToThePage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("fourth");
    QTest::addColumn<QString>("fifth");
    QTest::addColumn<bool>("conformity");
    QTest::newRow("quotes") << int(ListPage::Angebote) << "Nur Angebot" << "Nur Kurzrechnung" << false;
    QTest::newRow("orders") << int(ListPage::Auftraege) << "Nur Auftrag" << "Nur Kurzrechnung" << false;
    QTest::newRow("invoices") << int(ListPage::Rechnungen) << "Nur Rechnung" << "Nur Kurzrechnung" << true;
    QTest::newRow("goodwill") << int(ListPage::Kulanzen) << "Nur Kulanz" << "Nur Kurzkulanz" << false;
}

void TestMainLists::printMenuAdaptsToThePage()
{
    QFETCH(int, page);
    QFETCH(QString, fourth);
    QFETCH(QString, fifth);
    QFETCH(bool, conformity);
    const QList<PrintMenuItem> items = printMenuItems(ListPage(page));
    // Every page has eleven items. Items four and five name the page's own document kinds. The
    // first item and the conformity declaration are enabled only on the invoice page, and the
    // third item is enabled on every page.
    QCOMPARE(items.size(), 11);
    QCOMPARE(items.at(3).text, fourth);
    QCOMPARE(items.at(4).text, fifth);
    QCOMPARE(items.at(0).enabledOnPage, conformity);
    QCOMPARE(items.at(5).text, QStringLiteral("Nur Konformitätserklärung"));
    QCOMPARE(items.at(5).enabledOnPage, conformity);
    QVERIFY(items.at(2).enabledOnPage);
}

void TestMainLists::todaysNumberRangeSelectsOnlyToday()
{
    auto data = laboratoryWithLists("today");
    // The day the database server numbered the laboratory's four invoices after.
    const QDate day = QDate::fromString(data->db().scalar("SELECT MAX(NR) FROM RECHNUNG").toString().mid(1, 8), "yyyyMMdd");
    QVERIFY(day.isValid());
    // An invoice of the day before must fall outside the range, and one with a four-digit sequence
    // (1000) must fall inside it. That gives the laboratory's four invoices plus this one, so 5.
    data->db().execute("INSERT INTO RECHNUNG (NR, KUNDENNR) VALUES (?, 1)",
                       {"R" + day.addDays(-1).toString("yyyyMMdd") + "001"});
    data->db().execute("INSERT INTO RECHNUNG (NR, KUNDENNR) VALUES (?, 1)",
                       {"R" + day.toString("yyyyMMdd") + "1000"});
    const NumberRange today = dayNumberRange('R', day);
    QCOMPARE(data->db().scalar("SELECT COUNT(*) FROM RECHNUNG WHERE NR >= ? AND NR <= ?", {today.from, today.to}).toInt(), 5);
}

void TestMainLists::documentsOfADeletedCustomerStayListed()
{
    auto data = laboratoryWithLists("deletedcustomer");
    // Adds an invoice for customer 2 and then deletes that customer; the list must still show all
    // five invoices.
    insertDocument(*data, "RECHNUNG", QDate::currentDate(), 2);
    data->db().execute("DELETE FROM KUNDEN WHERE NR = 2");
    ListModel model(*data);
    model.setQuery(listQuery(ListPage::Rechnungen, ListFilter{}));
    model.fetchAll();
    QCOMPARE(model.rowCount(), 5);
}

void TestMainLists::anEmptyListShowsItsHeadingsAndKeepsItsFormats()
{
    // A fresh installation has no invoices, so the headings must come from the query itself and
    // not from any row.
    auto data = test::freshInstallation("emptylists").connect();
    ListModel model(*data);
    model.setQuery(listQuery(ListPage::Rechnungen, ListFilter{}));
    QCOMPARE(model.rowCount(), 0);
    QStringList headings;
    for (int column = 0; column < model.columnCount(); ++column)
        headings << model.headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headings, (QStringList{"Nr", "Auftrag", "Kürzel", "Kunde", "Patient", "Gedruckt am", "Sammelrechnung",
                                    "Gutschrift am", "Netto"}));
    // The amount keeps its currency once rows arrive.
    data->db().execute("INSERT INTO RECHNUNG (NR, GUID, NETTOSUMME) VALUES ('R20260101001', 1, 92.35)");
    model.reload();
    QCOMPARE(model.data(model.index(0, 8)).toString(), QString::fromUtf8("92,35 €"));
    // Every list page has a heading for every column.
    for (ListPage page : {ListPage::Kunden, ListPage::Techniker, ListPage::Angebote, ListPage::Auftraege,
                          ListPage::Kulanzen, ListPage::Briefe, ListPage::Kassenbuch}) {
        model.setQuery(listQuery(page, ListFilter{}));
        QVERIFY(model.columnCount() > 0);
        for (int column = 0; column < model.columnCount(); ++column)
            QVERIFY(!model.headerData(column, Qt::Horizontal).toString().isEmpty());
    }
}

// Another workstation's change of a table reloads every list showing its rows; a list can only follow a
// table whose changes the database announces.
void TestMainLists::aChangeReloadsTheListsThatShowTheTable_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QList<int>>("pages");
    QTest::newRow("customers: every list naming them")
        << "KUNDEN"
        << QList<int>{int(ListPage::Kunden), int(ListPage::Angebote), int(ListPage::Auftraege), int(ListPage::Rechnungen),
                      int(ListPage::Kulanzen), int(ListPage::OffenePosten)};
    QTest::newRow("invoices: their list and the open items") << "RECHNUNG"
                                                             << QList<int>{int(ListPage::Rechnungen), int(ListPage::OffenePosten)};
    QTest::newRow("cash book") << "KASSENBUCH" << QList<int>{int(ListPage::Kassenbuch)};
    QTest::newRow("a table no list shows") << "BEB" << QList<int>{};
}

void TestMainLists::aChangeReloadsTheListsThatShowTheTable()
{
    QFETCH(QString, table);
    QFETCH(QList<int>, pages);
    QList<int> reloaded;
    // Compared as a list, so both the set of pages and their order matter.
    for (ListPage page : listPagesFollowing(table))
        reloaded << int(page);
    QCOMPARE(reloaded, pages);
    // Each table that a page follows must have a change event; otherwise that page could never
    // hear of the change.
    for (const ListPageEntry &entry : listPages())
        for (const QString &followed : entry.followedTables)
            QVERIFY2(!changeEventOf(followed).isEmpty(), qPrintable(followed));
}

// A command's caption comes from its ACTIONS row, which the seed script writes and the structure check adds
// to older databases: a command without its row would show a blank button.
void TestMainLists::everyCommandHasOneEntryAndItsSeedRow()
{
    // Collects the ACTION_ID of every seeded ACTIONS row as text, so it can be compared with each
    // entry's id turned into a string.
    QSet<QString> seeded;
    for (const SeedTable &seed : SchemaCatalogue::ofProgram().seedTables())
        if (seed.table == QLatin1String("ACTIONS"))
            for (const SeedRow &row : seed.rows)
                seeded.insert(row.value("ACTION_ID").toString());
    QVERIFY(!seeded.isEmpty());
    QSet<int> ids;
    for (const CommandEntry &entry : commandEntries()) {
        // A duplicate id fails the case and is named in the message.
        QVERIFY2(!ids.contains(entry.id), qPrintable(QString::number(entry.id)));
        ids.insert(entry.id);
        QVERIFY2(seeded.contains(QString::number(entry.id)), qPrintable(QString::number(entry.id)));
    }
    // The DATEV export needs the write right in the ZAHLUNGEN module; Open belongs to no module,
    // and About needs no right at all.
    QCOMPARE(commandRight(command::DatevExport).need, CommandRight::Write);
    QCOMPARE(commandRight(command::DatevExport).module, QStringLiteral("ZAHLUNGEN"));
    QCOMPARE(commandRight(command::Open).module, QString());
    QCOMPARE(commandRight(command::About).need, CommandRight::Nothing);
}

void TestMainLists::bigListsOpenWithTheFirstRowsOnly()
{
    auto data = laboratoryWithLists("biglist");
    // Adds 600 numbers from "R200001010000" to "R200001010599"; with the laboratory's four
    // invoices, there are 604 rows.
    for (int i = 0; i < 600; ++i)
        data->db().execute("INSERT INTO RECHNUNG (NR, KUNDENNR) VALUES (?, 1)", {QStringLiteral("R20000101%1").arg(i, 4, 10, QChar('0'))});
    data->CommitChanges();
    ListModel model(*data);
    model.setQuery(listQuery(ListPage::Rechnungen, ListFilter{}));
    // The first load brings only one batch, and canFetchMore reports that more rows remain.
    QCOMPARE(model.rowCount(), ListModel::kBatchSize);
    QVERIFY(model.canFetchMore({}));
    // Sorting asks the database: the first row is then the smallest number.
    model.sort(0, Qt::AscendingOrder);
    QCOMPARE(model.key(0).toString(), QStringLiteral("R200001010000"));
    // Sorted in ascending order, the year 2000 numbers come before the laboratory's own, so
    // "R200001010599" is the 600th number and sits at row 599, counted from zero.
    QCOMPARE(model.findKey(QStringLiteral("R200001010599")), 599);
    model.fetchAll();
    QCOMPARE(model.rowCount(), 604);
}

QTEST_GUILESS_MAIN(TestMainLists)
#include "tst_mainlists.moc"
