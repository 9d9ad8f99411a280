/*
 * Checks cash book storage and period figures on a test installation managed by CashBookFixture:
 * install runs once, startCashBookCase before each case and endCase after it. Entries built with
 * test::cashBookEntry are saved through CashBookStore, which assigns a number and writes the
 * rounded amount back into the entry. The fixture's store, storedAmount and rowCount read results
 * from the table. Deletion goes through DeleteKassenBuchItem, and cashBookFigures sums a period
 * from the stored signs.
 */
#include "books/cashbookfigures.h"
#include "books/cashbookstore.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "support/subsystemfixtures.h"

#include <QtTest>

using namespace velmo;

namespace {

// The exact message expected when an entry is saved after its row was deleted.
const QString kEntryGone = QStringLiteral("Der Kassenbuch-Eintrag wurde inzwischen an einem anderen Arbeitsplatz gelöscht.");

}

class TestCashBook : public QObject, private test::CashBookFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void storeRoundTrip_data();
    void storeRoundTrip();
    void newEntriesTakeTheirNumberFromTheGenerator();
    void editingKeepsTheEntryNumber();
    void storedSignsDecideThePeriodFigures();
    void refusedEntryStaysNew();
    void savingAnEntryDeletedElsewhereFails();
    void usedTextsAreDistinctAndSorted();
    void deleteRemovesOnlyThatEntry();
};

void TestCashBook::initTestCase() { install(QStringLiteral("cashbook")); }
void TestCashBook::init() { startCashBookCase(); }
void TestCashBook::cleanup() { endCase(); }

void TestCashBook::storeRoundTrip_data()
{
    QTest::addColumn<double>("betrag");
    QTest::addColumn<double>("ustSatz");
    QTest::addColumn<double>("storedBetrag");
    QTest::addColumn<double>("storedUstSatz");
    QTest::newRow("receipt") << 100.0 << 19.0 << 100.0 << 19.0;
    QTest::newRow("payment stays negative") << -20.5 << 7.0 << -20.5 << 7.0;
    QTest::newRow("zero") << 0.0 << 0.0 << 0.0 << 0.0;
    // 12.345 becomes 12.35. Halves round away from zero, so in the next row −12.345 becomes
    // −12.35.
    QTest::newRow("half cent of a receipt rounds up") << 12.345 << 19.0 << 12.35 << 19.0;
    QTest::newRow("half cent of a payment rounds away from zero") << -12.345 << 19.0 << -12.35 << 19.0;
    // 0.004 is below half a cent and is stored as 0.
    QTest::newRow("below half a cent") << 0.004 << 0.0 << 0.0 << 0.0;
    // The VAT rate is rounded the same way to two places: 16.125 becomes 16.13.
    QTest::newRow("rate to two decimals") << 10.0 << 16.125 << 10.0 << 16.13;
}

void TestCashBook::storeRoundTrip()
{
    QFETCH(double, betrag);
    QFETCH(double, ustSatz);
    QFETCH(double, storedBetrag);
    QFETCH(double, storedUstSatz);
    CashBookEntry entry = test::cashBookEntry(QDate(2024, 2, 29), betrag, QStringLiteral("Büromaterial"));
    entry.ustSatz = ustSatz;
    entry.gegenkonto = QStringLiteral("4930");
    entry.belegNr = QStringLiteral("Q-2024/17");
    // save fills in satzNr and rounds betrag in the entry itself, so the entry is compared after
    // the call.
    CashBookStore(*m_data).save(entry);

    QCOMPARE(entry.betrag, storedBetrag);
    QCOMPARE(storedAmount(entry.satzNr), storedBetrag);
    const std::optional<CashBookEntry> loaded = CashBookStore(*m_data).load(entry.satzNr);
    QVERIFY(loaded);
    QCOMPARE(loaded->satzNr, entry.satzNr);
    QCOMPARE(loaded->datum, QDate(2024, 2, 29));
    QCOMPARE(loaded->betrag, storedBetrag);
    QCOMPARE(loaded->ustSatz, storedUstSatz);
    QCOMPARE(loaded->gegenkonto, QStringLiteral("4930"));
    QCOMPARE(loaded->belegNr, QStringLiteral("Q-2024/17"));
    QCOMPARE(loaded->text, QStringLiteral("Büromaterial"));
}

void TestCashBook::newEntriesTakeTheirNumberFromTheGenerator()
{
    // GEN_ID with step 0 reads the generator's current value without advancing it.
    const int before = m_data->db().scalar(QStringLiteral("SELECT GEN_ID(GEN_KASSENBUCHSATZNR, 0) FROM RDB$DATABASE")).toInt();
    const int first = store(test::cashBookEntry(QDate::currentDate(), 10));
    const int second = store(test::cashBookEntry(QDate::currentDate(), -10));
    // Each new entry advances the generator by one.
    QCOMPARE(first, before + 1);
    QCOMPARE(second, before + 2);
    QCOMPARE(storedAmount(first), 10.0);
    QCOMPARE(storedAmount(second), -10.0);
}

void TestCashBook::editingKeepsTheEntryNumber()
{
    CashBookEntry entry = test::cashBookEntry(QDate(2024, 3, 1), 50, QStringLiteral("Bar"));
    CashBookStore(*m_data).save(entry);
    const int nr = entry.satzNr;
    entry.datum = QDate(2024, 3, 2);
    // −49.999 rounds to −50.00.
    entry.betrag = -49.999;
    entry.text = QStringLiteral("Porto");
    // Saving an entry that has a number updates its row, so one row remains.
    CashBookStore(*m_data).save(entry);

    QCOMPARE(entry.satzNr, nr);
    QCOMPARE(rowCount(), 1);
    const std::optional<CashBookEntry> loaded = CashBookStore(*m_data).load(nr);
    QVERIFY(loaded);
    QCOMPARE(loaded->datum, QDate(2024, 3, 2));
    QCOMPARE(loaded->betrag, -50.0);
    QCOMPARE(loaded->text, QStringLiteral("Porto"));
}

// +100 in the month before, +50, 0 and −20 in this month, −10 on the first of the next month: the default
// period (first of this month to first of the next, both inclusive) carries 100 forward, takes 50, pays 30
// and ends with 120. The 0 counts in neither sum.
void TestCashBook::storedSignsDecideThePeriodFigures()
{
    const QDate first = run().firstOfMonth;
    store(test::cashBookEntry(first.addMonths(-1).addDays(4), 100));
    store(test::cashBookEntry(first, 50));
    store(test::cashBookEntry(first.addDays(1), 0));
    store(test::cashBookEntry(first.addDays(2), -20));
    store(test::cashBookEntry(run().firstOfNextMonth, -10));
    // 1000 on the day after the period's end lies outside it and counts in no figure.
    store(test::cashBookEntry(run().firstOfNextMonth.addDays(1), 1000));

    const CashBookFigures f = cashBookFigures(*m_data, first, run().firstOfNextMonth);
    QCOMPARE(f.carriedForward, 100.0);
    QCOMPARE(f.income, 50.0);
    QCOMPARE(f.expenses, 30.0);
    QCOMPARE(f.balance(), 120.0);
}

void TestCashBook::refusedEntryStaysNew()
{
    CashBookEntry entry = test::cashBookEntry(QDate::currentDate(), -5, QStringLiteral("Kaffee Dvořák"));
    QString message;
    try {
        // The text containing ř is refused with an exception whose message repeats that character.
        CashBookStore(*m_data).save(entry);
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    QVERIFY2(message.contains(QStringLiteral("ř")), qPrintable(message));
    // After the refusal the entry still has no number and no row exists, so the next save inserts
    // it anew.
    QVERIFY(entry.isNew());
    QCOMPARE(rowCount(), 0);

    entry.text = QStringLiteral("Kaffee 5 EUR");
    CashBookStore(*m_data).save(entry);
    QVERIFY(!entry.isNew());
    QCOMPARE(rowCount(), 1);
}

void TestCashBook::savingAnEntryDeletedElsewhereFails()
{
    CashBookEntry entry = test::cashBookEntry(QDate::currentDate(), 10);
    CashBookStore(*m_data).save(entry);
    // The row is deleted as another workstation would delete it, while the entry still holds its
    // number.
    QVERIFY(DeleteKassenBuchItem(*m_data, entry.satzNr));
    entry.betrag = 20;
    QString message;
    try {
        // Saving the stale entry throws kEntryGone instead of inserting a new row.
        CashBookStore(*m_data).save(entry);
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    QCOMPARE(message, kEntryGone);
    QCOMPARE(rowCount(), 0);
}

void TestCashBook::usedTextsAreDistinctAndSorted()
{
    // Porto twice and an empty text; the raw insert below adds a row with no TEXT at all.
    for (const char *text : {"Porto", "Bar", "Porto", ""})
        store(test::cashBookEntry(QDate::currentDate(), 1, QString::fromUtf8(text)));
    m_data->db().execute(QStringLiteral("INSERT INTO KASSENBUCH (SATZNR, DATUM, BETRAG) VALUES (-7, ?, 1)"),
                         {QDate::currentDate()});
    // Duplicates collapse, the empty and the missing text are left out, and the rest is sorted.
    QCOMPARE(CashBookStore(*m_data).usedTexts(), (QStringList{"Bar", "Porto"}));
}

void TestCashBook::deleteRemovesOnlyThatEntry()
{
    const int gone = store(test::cashBookEntry(QDate::currentDate(), 10));
    const int kept = store(test::cashBookEntry(QDate::currentDate(), -10));
    QVERIFY(DeleteKassenBuchItem(*m_data, gone));
    QVERIFY(!CashBookStore(*m_data).load(gone));
    QVERIFY(CashBookStore(*m_data).load(kept));
    // A second delete of the same number reports false.
    QVERIFY(!DeleteKassenBuchItem(*m_data, gone));
}

QTEST_GUILESS_MAIN(TestCashBook)
#include "tst_cashbook.moc"
