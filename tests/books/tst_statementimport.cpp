/*
 * Tests that a camt.053 statement read from XML becomes one proposal per entry, each with a match
 * kind and a book flag, and that only bookImport writes payments and bank movements. Every test
 * starts a fresh payment case holding the four invoices described at addInvoices, whose generated
 * numbers are kept in m_numbers. Remittance texts are written with placeholders that withNumbers
 * swaps for those numbers before the XML is built. After booking, the open amounts of the four
 * invoices are read back in cents to show how much each entry took off. Duplicate entries are
 * checked within one file and across two imports, and a manual assignment goes through
 * StatementMatcher::assign.
 */
#include "books/statementmatching.h"
#include "common/storerefusal.h"
#include "data/datamodule.h"
#include "support/camtfiles.h"
#include "support/subsystemfixtures.h"

#include <QtTest>

using namespace velmo;

// Importing bank statements: each credit entry matched to the open invoices it names, booked once.
class TestStatementImport : public QObject, private test::PaymentFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void entriesAreMatchedAndBooked_data();
    void entriesAreMatchedAndBooked();
    void aSecondImportBooksNothing_data();
    void aSecondImportBooksNothing();
    void theUserAssignsAnUnknownEntry();

private:
    // A1: DRA, 1 March, 100 € services (2 % discount for 14 days); B1, B2, B3: DRB, 1 and 10 February and
    // 1 March, 50, 70 and 200 €.
    void addInvoices();
    QString withNumbers(QString text) const;
    StatementImport import(const QByteArray &xml);

    // Maps the labels A1, B1, B2 and B3 to the numbers addInvoice returned. It is refilled in
    // every init, because the numbers come from the store of that case.
    QHash<QString, QString> m_numbers;
};

// Installs once per run; init and cleanup wrap each test and each data row, so every row starts
// with the same four invoices open.
void TestStatementImport::initTestCase() { installPayments(QStringLiteral("statementimport")); }
void TestStatementImport::init()
{
    startPaymentCase();
    addInvoices();
}
void TestStatementImport::cleanup() { endCase(); }

void TestStatementImport::addInvoices()
{
    // Cleared first so that a label never points at an invoice of an earlier case.
    m_numbers.clear();
    m_numbers.insert(QStringLiteral("A1"), addInvoice(kDrA, QDate(2024, 3, 1), 100.0));
    m_numbers.insert(QStringLiteral("B1"), addInvoice(kDrB, QDate(2024, 2, 1), 50.0));
    m_numbers.insert(QStringLiteral("B2"), addInvoice(kDrB, QDate(2024, 2, 10), 70.0));
    m_numbers.insert(QStringLiteral("B3"), addInvoice(kDrB, QDate(2024, 3, 1), 200.0));
}

// "{B1}" becomes B1's number, "{B1-}" its number without the letter.
QString TestStatementImport::withNumbers(QString text) const
{
    // Each label is replaced wherever it occurs, and a placeholder whose label has no entry in
    // m_numbers stays as written.
    for (auto it = m_numbers.constBegin(); it != m_numbers.constEnd(); ++it) {
        text.replace(QLatin1Char('{') + it.key() + QStringLiteral("-}"), it.value().mid(1));
        text.replace(QLatin1Char('{') + it.key() + QLatin1Char('}'), it.value());
    }
    return text;
}

// Passes the same two flags, true and false, that theUserAssignsAnUnknownEntry gives
// StatementMatcher, so both paths are set up alike.
StatementImport TestStatementImport::import(const QByteArray &xml)
{
    PaymentBook payments = book();
    return prepareStatementImport(payments, readCamtXml(xml, QStringLiteral("auszug.xml")), true, false);
}

// Each row runs once for .001.02 and once for .001.08; open holds the expected open amounts of A1,
// B1, B2 and B3 after booking. Partial: B3's 200 € less 80 € leaves 12000 cents. Combined: 120 €
// is exactly B2 plus B1. Discount: 98 € is A1's 100 € less 2 %, paid 12 March inside the 14 days
// from 1 March. Paid on 16 March, past that period, the same 98 € is only a part and leaves 200
// cents. 60 € for B1's 50 € and 100 € for B1 plus B2's 120 € fit nothing and are not booked.
void TestStatementImport::entriesAreMatchedAndBooked_data()
{
    QTest::addColumn<QString>("remittance");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<bool>("credit");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("book");
    QTest::addColumn<QList<qint64>>("open");  // A1, B1, B2, B3 after booking, in cents
    const QDate day(2024, 3, 12);
    for (const char *version : {"02", "08"}) {
        // addRow returns a reference, and the lambda hands back its address so every row can be
        // written as *row(...). The tag ends in the version, which the test reads back.
        const auto row = [&](const char *name) { return &QTest::addRow("%s, .001.%s", name, version); };
        *row("exact") << "Rechnung {B1} vom 01.02." << "50.00" << day << true << int(MatchKind::Exact) << true
                      << QList<qint64>{10000, 0, 7000, 20000};
        *row("partial") << "RE {B3} Teilzahlung" << "80.00" << day << true << int(MatchKind::Partial) << true
                        << QList<qint64>{10000, 5000, 7000, 12000};
        *row("combined") << "{B2}, {B1}" << "120.00" << day << true << int(MatchKind::Combined) << true
                         << QList<qint64>{10000, 0, 0, 20000};
        *row("discount within the period") << "{A1} abzgl. 2% Skonto" << "98.00" << day << true
                                           << int(MatchKind::Discount) << true << QList<qint64>{0, 5000, 7000, 20000};
        *row("discount after the period: a part") << "{A1}" << "98.00" << QDate(2024, 3, 16) << true
                                                  << int(MatchKind::Partial) << true
                                                  << QList<qint64>{200, 5000, 7000, 20000};
        *row("number without its letter") << "Rg.Nr. {B2-}" << "70.00" << day << true << int(MatchKind::Exact) << true
                                          << QList<qint64>{10000, 5000, 0, 20000};
        *row("number in two lines of the bank") << "Zahlung fuer die Rechnungsnummer {B3}" << "200.00" << day << true
                                                << int(MatchKind::Exact) << true << QList<qint64>{10000, 5000, 7000, 0};
        *row("a word longer than any number") << "Sammelueberweisungsauftragsnummer 123456789012345678901 {B1}"
                                              << "50.00" << day << true << int(MatchKind::Exact) << true
                                              << QList<qint64>{10000, 0, 7000, 20000};
        *row("unknown") << "Spende Sommerfest" << "30.00" << day << true << int(MatchKind::Unknown) << false
                        << QList<qint64>{10000, 5000, 7000, 20000};
        *row("more than owed") << "{B1}" << "60.00" << day << true << int(MatchKind::Ambiguous) << false
                               << QList<qint64>{10000, 5000, 7000, 20000};
        *row("several, amount fits none") << "{B1} {B2}" << "100.00" << day << true << int(MatchKind::Ambiguous) << false
                                          << QList<qint64>{10000, 5000, 7000, 20000};
        *row("a debit") << "{B1}" << "50.00" << day << false << int(MatchKind::Skipped) << false
                        << QList<qint64>{10000, 5000, 7000, 20000};
    }
}

void TestStatementImport::entriesAreMatchedAndBooked()
{
    QFETCH(QString, remittance);
    QFETCH(QString, amount);
    QFETCH(QDate, day);
    QFETCH(bool, credit);
    QFETCH(int, kind);
    QFETCH(bool, book);
    QFETCH(QList<qint64>, open);
    // Relies on every tag ending in ".001.02" or ".001.08".
    const QString version = QString::fromLatin1(QTest::currentDataTag()).right(2);
    // "REF-1" is the bank's reference that is looked up in BANKUMSATZ at the end.
    test::CamtEntry entry{amount, day, withNumbers(remittance), QStringLiteral("REF-1")};
    entry.credit = credit;
    const StatementImport proposed = import(test::camt053(version, {entry}));
    QVERIFY(proposed.read.errors.isEmpty());
    // One entry in the file gives exactly one proposal.
    QCOMPARE(proposed.proposals.size(), 1);
    const EntryProposal &p = proposed.proposals.first();
    QCOMPARE(int(p.kind), kind);
    QCOMPARE(p.book, book);
    // Nothing is written before the import is confirmed.
    QCOMPARE(count("SELECT COUNT(*) FROM ZAHLUNG"), 0);
    // this-> is needed because the fetched columns book and open hide the fixture's methods of the
    // same name.
    PaymentBook payments = this->book();
    // bookImport returns how many proposals it booked: one for a row whose proposal is flagged to
    // book, none otherwise.
    QCOMPARE(bookImport(payments, proposed.proposals), book ? 1 : 0);
    const QList<qint64> after{this->open(m_numbers["A1"]), this->open(m_numbers["B1"]), this->open(m_numbers["B2"]),
                              this->open(m_numbers["B3"])};
    QCOMPARE(after, open);
    // A bank movement is stored only for a booked entry.
    QCOMPARE(count("SELECT COUNT(*) FROM BANKUMSATZ WHERE REFERENZ = 'REF-1'"), book ? 1 : 0);
}

void TestStatementImport::aSecondImportBooksNothing_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("bankReferences");
    QTest::newRow(".001.02, the bank's references") << "02" << true;
    QTest::newRow(".001.08, the bank's references") << "08" << true;
    QTest::newRow(".001.08, no references: hashed") << "08" << false;
}

// Three entries, the last paying 10 € of B3's 200 €, so a second booking would show in B3's open
// amount.
void TestStatementImport::aSecondImportBooksNothing()
{
    QFETCH(QString, version);
    QFETCH(bool, bankReferences);
    const QDate day(2024, 3, 12);
    QList<test::CamtEntry> entries{{"50.00", day, withNumbers("{B1}"), "R-1"},
                                   {"70.00", day, withNumbers("{B2}"), "R-2"},
                                   {"10.00", day, withNumbers("{B3}"), "R-3"}};
    // Without acctSvcrRef, a repeated entry has to be recognised from its other contents; the row
    // name calls this case hashed.
    if (!bankReferences)
        for (test::CamtEntry &e : entries)
            e.acctSvcrRef.clear();
    // The file then holds four entries, the last a copy of the first.
    entries << entries.first();  // the same entry twice in one file (overlapping statements)
    const QByteArray xml = test::camt053(version, entries);

    StatementImport first = import(xml);
    // The copy is found as already booked before anything is written, so three of the four
    // proposals are booked.
    QCOMPARE(first.proposedToBook(), 3);
    QCOMPARE(int(first.proposals.last().kind), int(MatchKind::AlreadyBooked));
    PaymentBook payments = book();
    QCOMPARE(bookImport(payments, first.proposals), 3);
    QCOMPARE(count("SELECT COUNT(*) FROM ZAHLUNG"), 3);

    // After booking, all four entries of the same file are found in the store.
    const StatementImport second = import(xml);
    QCOMPARE(second.proposedToBook(), 0);
    for (const EntryProposal &p : second.proposals)
        QCOMPARE(int(p.kind), int(MatchKind::AlreadyBooked));
    QCOMPARE(bookImport(payments, second.proposals), 0);
    // Booking the first proposals again books nothing either.
    QCOMPARE(bookImport(payments, first.proposals), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM ZAHLUNG"), 3);
    // 20000 less 1000 cents taken once: B3's 10 € was booked a single time.
    QCOMPARE(open(m_numbers["B3"]), 19000);
}

void TestStatementImport::theUserAssignsAnUnknownEntry()
{
    PaymentBook payments = book();
    // Built straight from the open invoices; the entry's remittance names no invoice number, so
    // only assign can place it.
    StatementMatcher matcher(payments.openInvoices(), true, false);
    StatementEntry entry;
    entry.credit = entry.booked = true;
    entry.currency = QStringLiteral("EUR");
    entry.amountCents = 9800;
    entry.bookingDate = QDate(2024, 3, 12);
    entry.remittance = QStringLiteral("Praxis Anders");
    // A transfer for A1 less its discount and a part of B1 (the older first: B1, then A1).
    EntryProposal p = matcher.assign(entry, {m_numbers["A1"], m_numbers["B1"]});
    QVERIFY(p.book);
    // 9800 cents: 5000 settle B1, and the remaining 4800 go to A1 with no discount, because they
    // do not settle it.
    QCOMPARE(p.allocations, (QList<Allocation>{{m_numbers["B1"], 5000, 0}, {m_numbers["A1"], 4800, 0}}));
    entry.amountCents = 9800;
    p = matcher.assign(entry, {m_numbers["A1"]});
    // Assigned to A1 alone on 12 March, 9800 plus a discount of 200 settles A1's 10000 cents.
    QCOMPARE(p.allocations, (QList<Allocation>{{m_numbers["A1"], 9800, 200}}));
    QCOMPARE(bookImport(payments, {p}), 1);
    QCOMPARE(open(m_numbers["A1"]), 0);
    // A number that is not among the open invoices is refused with StoreRefusal.
    QVERIFY_THROWS_EXCEPTION(StoreRefusal, matcher.assign(entry, {QStringLiteral("R19990101001")}));
}

QTEST_GUILESS_MAIN(TestStatementImport)
#include "tst_statementimport.moc"
