/*
 * Checks the invoice payment book against the database that the payment fixture fills. Each test
 * adds invoices and credit notes through the fixture. It then books requests through book(), or
 * through a PaymentBook built over the fixture's data and a context, and reads open amounts,
 * states and the rows of ZAHLUNG, KASSENBUCH and BANKUMSATZ back with SQL. Refusals are checked by
 * the exact StoreRefusal message and by showing that nothing was written. The database is
 * installed once, and init and cleanup bracket every test function and every data row.
 */
#include "books/payments.h"
#include "common/storerefusal.h"
#include "data/datamodule.h"
#include "data/documentoperations.h"
#include "documents/belegstore.h"
#include "support/subsystemfixtures.h"

#include <QtTest>

using namespace velmo;

// Payments of invoices: what an invoice still owes, how one transfer is spread, the discount, the cash book
// and what may not be done to an invoice with payments.
class TestPayments : public QObject, private test::PaymentFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stateFollowsPaymentsAndCreditNotes_data();
    void stateFollowsPaymentsAndCreditNotes();
    void aTransferForSeveralInvoicesPaysTheOldestFirst();
    void discountClosesTheInvoiceOnlyWithinItsPeriod_data();
    void discountClosesTheInvoiceOnlyWithinItsPeriod();
    void refusedPaymentsWriteNothing_data();
    void refusedPaymentsWriteNothing();
    void aCashPaymentGoesIntoTheCashBookOrNothingIsBooked();
    void anInvoiceWithPaymentsIsNeverDeleted();
    void aStatementEntryIsBookedOnce();
    void anOlderDatabaseGetsThePaymentTables();
};

void TestPayments::initTestCase() { installPayments(QStringLiteral("payments")); }
// QtTest calls init before and cleanup after each test function and, in data-driven tests, around
// each data row, so startPaymentCase and endCase bracket every row below.
void TestPayments::init() { startPaymentCase(); }
void TestPayments::cleanup() { endCase(); }

void TestPayments::stateFollowsPaymentsAndCreditNotes_data()
{
    // Amounts in euros, each booked as its own Offset payment; the expected open amount is in
    // cents.
    QTest::addColumn<QList<double>>("payments");
    QTest::addColumn<double>("credit");  // a credit note of this much (0: none)
    QTest::addColumn<qint64>("open");
    QTest::addColumn<int>("state");
    QTest::newRow("nothing paid") << QList<double>{} << 0.0 << qint64(11900) << int(PaymentState::Open);
    QTest::newRow("a part") << QList<double>{50.0} << 0.0 << qint64(6900) << int(PaymentState::PartlyPaid);
    // 119.00 less 100.00 and 18.99 leaves 1 cent, so the invoice is still only partly paid.
    QTest::newRow("two parts to the cent") << QList<double>{100.0, 18.99} << 0.0 << qint64(1) << int(PaymentState::PartlyPaid);
    QTest::newRow("all in parts") << QList<double>{100.0, 19.0} << 0.0 << qint64(0) << int(PaymentState::Paid);
    QTest::newRow("a credit note settles it") << QList<double>{} << -119.0 << qint64(0) << int(PaymentState::Paid);
    // A credit note of -19.00 against 119.00 leaves 10000 cents: the note counts against the
    // invoice the way a payment does.
    QTest::newRow("a credit note of a part") << QList<double>{} << -19.0 << qint64(10000) << int(PaymentState::PartlyPaid);
    // -19.00 of credit plus 100.00 paid settles the 119.00 exactly.
    QTest::newRow("credit note and payment") << QList<double>{100.0} << -19.0 << qint64(0) << int(PaymentState::Paid);
}

void TestPayments::stateFollowsPaymentsAndCreditNotes()
{
    QFETCH(QList<double>, payments);
    QFETCH(double, credit);
    QFETCH(qint64, open);
    QFETCH(int, state);
    const QString nr = addInvoice(kDrB, QDate(2024, 3, 1), 119.0);
    // Another invoice of the customer, its credit note and its payment do not count.
    const QString other = addInvoice(kDrB, QDate(2024, 3, 1), 50.0);
    addCreditNote(other, -50.0);
    if (credit != 0)
        addCreditNote(nr, credit);
    for (double amount : payments) {
        PaymentRequest request;
        request.invoices = {nr};
        request.datum = QDate(2024, 3, 10);
        // toCents turns the row's euro amount into the cents the request carries, the same unit as
        // the expected open amount.
        request.amount = toCents(amount);
        request.kind = PaymentKind::Offset;
        book().book(request);
    }
    const std::optional<InvoiceBalance> balance = book().balance(nr);
    QVERIFY(balance);
    // open() is in cents, so an unpaid invoice of 119.00 shows 11900.
    QCOMPARE(balance->open(), open);
    QCOMPARE(int(balance->state()), state);
    // The expected due date is the same in every row, so payments and credit notes do not move it.
    QCOMPARE(balance->dueDate(), QDate(2024, 3, 31));
    // The kind is stored as its code, the user and the moment with it.
    QCOMPARE(count("SELECT COUNT(*) FROM ZAHLUNG WHERE RECHNUNGNR = ? AND ART = 'VERR' AND GEBUCHTVON = 'anna' "
                   "AND GEBUCHTAM IS NOT NULL", {nr}),
             int(payments.size()));
    // Credit notes are no open items; a settled invoice is none either.
    const QList<InvoiceBalance> openItems = book().openInvoices();
    // The invoice is listed as an open item exactly while something is still owed on it.
    QCOMPARE(std::count_if(openItems.begin(), openItems.end(), [&](const InvoiceBalance &b) { return b.nr == nr; }),
             open > 0 ? 1 : 0);
    // The list holds at most this invoice, because the customer's other invoice, settled by its
    // credit note, and the credit notes themselves are not in it.
    QCOMPARE(openItems.size(), open > 0 ? 1 : 0);
}

void TestPayments::aTransferForSeveralInvoicesPaysTheOldestFirst()
{
    // The invoices are added out of date order and passed to the request newest first, so only
    // their invoice dates can decide which one is paid first.
    const QString newest = addInvoice(kDrB, QDate(2024, 3, 5), 30.0);
    const QString oldest = addInvoice(kDrB, QDate(2024, 2, 1), 100.0);
    const QString middle = addInvoice(kDrB, QDate(2024, 2, 20), 50.0);
    PaymentRequest request;
    request.invoices = {newest, middle, oldest};
    request.datum = QDate(2024, 3, 12);
    // 120.00 pays all 100.00 of the oldest and 20.00 of the middle one, leaving 30.00 open on the
    // middle and on the newest; nothing is written for the newest.
    request.amount = toCents(120.0);
    const QList<Payment> written = book().book(request);
    QCOMPARE(written.size(), 2);
    QCOMPARE(open(oldest), 0);
    QCOMPARE(open(middle), 3000);  // the rest stays open
    QCOMPARE(open(newest), 3000);
    QCOMPARE(book().payments(middle).first().betrag, 2000);
    QCOMPARE(book().payments(middle).first().kind, PaymentKind::Transfer);
    // No kind is set on the request, yet both payments are stored with the transfer code.
    QCOMPARE(count("SELECT COUNT(*) FROM ZAHLUNG WHERE ART = 'UEB'"), 2);
}

void TestPayments::discountClosesTheInvoiceOnlyWithinItsPeriod_data()
{
    // DRA: 14 days, 2 % on services; the invoice of 1 March: 100 € services, 50 € material.
    QTest::addColumn<QDate>("payDay");
    QTest::addColumn<bool>("onMaterial");
    QTest::addColumn<double>("paid");
    QTest::addColumn<qint64>("discount");
    QTest::addColumn<qint64>("open");
    // The 14th day after the invoice is still in the period. 2 % of the 100.00 services is 2.00,
    // so 148.00 closes the 150.00 invoice.
    QTest::newRow("within the period, services only") << QDate(2024, 3, 15) << false << 148.0 << qint64(200) << qint64(0);
    // With discount on material, 2 % of all 150.00 is 3.00, and 147.00 closes the invoice.
    QTest::newRow("services and material") << QDate(2024, 3, 10) << true << 147.0 << qint64(300) << qint64(0);
    // One day later is past the period, so no discount row is written, and 150.00 less 148.00
    // leaves 2.00 open.
    QTest::newRow("after the period: no discount") << QDate(2024, 3, 16) << false << 148.0 << qint64(0) << qint64(200);
    // 140.00 plus a 2.00 discount would still leave 8.00, so no discount is taken and 10.00 stays
    // open.
    QTest::newRow("too little for the discount") << QDate(2024, 3, 10) << false << 140.0 << qint64(0) << qint64(1000);
}

void TestPayments::discountClosesTheInvoiceOnlyWithinItsPeriod()
{
    QFETCH(QDate, payDay);
    QFETCH(bool, onMaterial);
    QFETCH(double, paid);
    QFETCH(qint64, discount);
    QFETCH(qint64, open);
    const QString nr = addInvoice(kDrA, QDate(2024, 3, 1), 100.0, 50.0);
    // The fixture context is copied and changed, and only the PaymentBook built below gets the
    // changed copy.
    PaymentContext c = context();
    c.discountOnMaterial = onMaterial;
    PaymentRequest request;
    request.invoices = {nr};
    request.datum = payDay;
    request.amount = toCents(paid);
    // With takeDiscount set, the rows expect a separate SKTO payment whenever the amount and the
    // day qualify.
    request.takeDiscount = true;
    PaymentBook(*m_data, c).book(request);
    QCOMPARE(this->open(nr), open);
    const QVariant stored = db().scalar("SELECT SUM(BETRAG) FROM ZAHLUNG WHERE RECHNUNGNR = ? AND ART = 'SKTO'", {nr});
    // SUM over no rows gives NULL, which here means that no discount was booked.
    QCOMPARE(stored.isNull() ? qint64(0) : toCents(stored.toDouble()), discount);
}

void TestPayments::refusedPaymentsWriteNothing_data()
{
    QTest::addColumn<bool>("mayWrite");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("message");
    // Each row must end in this exact message, and the checks after the try show that no payment
    // row was written and the full 50.00 is still open.
    QTest::newRow("no write right on Zahlungen") << false << 10.0 << "Sie haben keinen Schreibzugriff auf diese Daten.";
    QTest::newRow("more than the invoice owes")
        << true << 60.0 << "Der Betrag von 60,00 € ist höher als der offene Betrag der Rechnungen: 10,00 € bleiben übrig.";
    QTest::newRow("nothing") << true << 0.0 << "Der Betrag der Zahlung muß größer als 0 sein.";
}

void TestPayments::refusedPaymentsWriteNothing()
{
    QFETCH(bool, mayWrite);
    QFETCH(double, amount);
    QFETCH(QString, message);
    const QString nr = addInvoice(kDrB, QDate(2024, 3, 1), 50.0);
    PaymentRequest request;
    request.invoices = {nr};
    request.datum = today();
    request.amount = toCents(amount);
    try {
        // book(mayWrite) gives a book without write right in the first row; QFAIL is reached only
        // if booking returns instead of throwing.
        book(mayWrite).book(request);
        QFAIL("booked");
    } catch (const StoreRefusal &refused) {
        QCOMPARE(QString::fromUtf8(refused.what()), message);
    }
    QCOMPARE(count("SELECT COUNT(*) FROM ZAHLUNG"), 0);
    QCOMPARE(open(nr), 5000);
}

void TestPayments::aCashPaymentGoesIntoTheCashBookOrNothingIsBooked()
{
    const QString first = addInvoice(kDrB, QDate(2024, 3, 1), 40.0);
    const QString second = addInvoice(kDrB, QDate(2024, 3, 2), 40.0);
    PaymentRequest request;
    request.invoices = {first, second};
    request.datum = today();
    // 60.00 in cash over two invoices of 40.00 is spread as 40.00 to the first and 20.00 to the
    // second, with one cash-book entry each.
    request.amount = toCents(60.0);
    request.kind = PaymentKind::Cash;
    request.intoCashBook = true;
    {
        // The payment after the first cash-book entry is refused: the entry goes with it.
        test::RefusedOnce refused(*m_data, QStringLiteral("ZAHLUNG"), QStringLiteral("INSERT"));
        QVERIFY_THROWS_EXCEPTION(std::exception, book().book(request));
    }
    // Neither table keeps a row, so a cash-book entry and its payment are written or dropped
    // together.
    QCOMPARE(count("SELECT COUNT(*) FROM ZAHLUNG"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM KASSENBUCH"), 0);

    const QList<Payment> written = book().book(request);
    QCOMPARE(written.size(), 2);
    QCOMPARE(count("SELECT COUNT(*) FROM KASSENBUCH"), 2);
    // Each cash payment points to its cash-book entry through KASSENBUCHSATZNR, with the same
    // amount and the same day.
    QCOMPARE(count("SELECT COUNT(*) FROM ZAHLUNG Z JOIN KASSENBUCH K ON K.SATZNR = Z.KASSENBUCHSATZNR "
                   "WHERE Z.ART = 'BAR' AND K.BETRAG = Z.BETRAG AND K.DATUM = Z.DATUM"),
             2);
    QCOMPARE(db().scalar("SELECT SUM(BETRAG) FROM KASSENBUCH").toDouble(), 60.0);
    // The second invoice received 20.00 of its 40.00, so 2000 cents stay open.
    QCOMPARE(open(second), 2000);
}

void TestPayments::anInvoiceWithPaymentsIsNeverDeleted()
{
    const QString paid = addInvoice(kDrB, QDate(2024, 3, 1), 40.0);
    const QString unpaid = addInvoice(kDrB, QDate(2024, 3, 1), 40.0);
    PaymentRequest request;
    request.invoices = {paid};
    request.datum = today();
    request.amount = toCents(10.0);
    book().book(request);
    try {
        // The unpaid invoice comes first in the list, yet the refusal names the paid one and
        // neither invoice is deleted.
        deleteDocuments(*m_data, 0, TBelegType::btRechnung, {unpaid, paid});
        QFAIL("deleted");
    } catch (const StoreRefusal &refused) {
        QCOMPARE(QString::fromUtf8(refused.what()),
                 QStringLiteral("Die Rechnung %1 kann nicht gelöscht werden: zu ihr sind Zahlungen gebucht. "
                                "Stellen Sie stattdessen eine Gutschrift aus.").arg(paid));
    }
    QCOMPARE(count("SELECT COUNT(*) FROM RECHNUNG"), 2);  // neither: the deletion is refused as a whole
    // Tidying invoices without positions keeps a paid one too.
    DocumentOperations(*m_data, 0, false).DelRechnungenOhnePos();
    // The tidying is committed before the counts read it; the unpaid invoice, which has no
    // positions, goes, while the paid one stays.
    m_data->CommitChanges();
    QCOMPARE(count("SELECT COUNT(*) FROM RECHNUNG WHERE NR = ?", {paid}), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM RECHNUNG WHERE NR = ?", {unpaid}), 0);
}

void TestPayments::aStatementEntryIsBookedOnce()
{
    const QString nr = addInvoice(kDrB, QDate(2024, 3, 1), 80.0);
    BankEntryRecord entry;
    entry.referenz = QStringLiteral("2024031200017");
    entry.buchungsdatum = QDate(2024, 3, 12);
    entry.amount = toCents(30.0);
    entry.verwendungszweck = QStringLiteral("RE ") + nr;
    // The first booking of the entry returns true. The same reference again returns false and adds
    // no payment, so 80.00 less 30.00 leaves 5000.
    QVERIFY(book().bookBankEntry(entry, {{nr, toCents(30.0), 0}}));
    QVERIFY(!book().bookBankEntry(entry, {{nr, toCents(30.0), 0}}));
    QCOMPARE(open(nr), 5000);
    // bookedReferences returns only those of the given references that are already booked.
    QCOMPARE(book().bookedReferences({entry.referenz, QStringLiteral("other")}), QSet<QString>{entry.referenz});
    QCOMPARE(book().payments(nr).first().bankReferenz, entry.referenz);
    // No write right: refused, even for a new entry.
    entry.referenz = QStringLiteral("2024031200018");
    // Without write right even an unbooked reference is refused.
    QVERIFY_THROWS_EXCEPTION(StoreRefusal, book(false).bookBankEntry(entry, {{nr, toCents(30.0), 0}}));
    // A proposal that would pay more than the invoice owes by now is refused.
    entry.amount = toCents(60.0);
    // 60.00 is more than the 50.00 still open after the first booking.
    QVERIFY_THROWS_EXCEPTION(StoreRefusal, book().bookBankEntry(entry, {{nr, toCents(60.0), 0}}));
    // Only the first entry is stored, so neither the repeated nor the refused attempts added a
    // bank entry.
    QCOMPARE(count("SELECT COUNT(*) FROM BANKUMSATZ"), 1);
}

void TestPayments::anOlderDatabaseGetsThePaymentTables()
{
    // A database of the version before payments: neither the tables nor their generator.
    for (const char *statement : {"DROP TABLE ZAHLUNG", "DROP TABLE BANKUMSATZ", "DROP SEQUENCE GEN_ZAHLUNGNR"}) {
        db().execute(QString::fromLatin1(statement));
        m_data->CommitChanges();
    }
    m_data->Commit_Open();
    // ensureCompleteStructure returns what it created. The joined text must name both tables, and
    // on failure the message lists everything it made.
    const QStringList made = m_data->ensureCompleteStructure();
    QVERIFY2(made.join(' ').contains("ZAHLUNG") && made.join(' ').contains("BANKUMSATZ"), qPrintable(made.join(", ")));
    const QString nr = addInvoice(kDrB, QDate(2024, 3, 1), 40.0);
    PaymentRequest request;
    request.invoices = {nr};
    request.datum = today();
    request.amount = toCents(40.0);
    // A booking on the rebuilt tables writes one payment and settles the 40.00 invoice.
    QCOMPARE(book().book(request).size(), 1);
    QCOMPARE(open(nr), 0);
    // The kind is checked by the database too: no bare numbers.
    QVERIFY_THROWS_EXCEPTION(std::exception, db().execute("UPDATE ZAHLUNG SET ART = '1'"));
}

QTEST_GUILESS_MAIN(TestPayments)
#include "tst_payments.moc"
