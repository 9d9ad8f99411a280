/*
 * Tests dunning on top of the payment fixture's customers and invoices. Each case clears all
 * letters and blocks and stores settings of 14 days per level, fees of 0, 5 and 10 € and interest
 * at 10,27 %, which the expected values in the tests rely on. dunning() builds a new DunningRun on
 * every call from a context whose rights and moment are fixed, and addLetter writes a letter
 * straight into the table as an earlier run would. A typical test adds invoices and letters, asks
 * proposals() for a day, and then records, prints or mails what was proposed.
 */
#include "books/dunning.h"
#include "common/storerefusal.h"
#include "data/datamodule.h"
#include "exchange/xmlmailfixture.h"
#include "reports/dunningletter.h"
#include "reports/dunningoutput.h"
#include "reports/openitemsreport.h"
#include "reports/reportfixture.h"
#include "support/subsystemfixtures.h"

#include <QtTest>

using namespace velmo;

// Letters sent before: level and day.
using SentLetters = QList<QPair<int, QDate>>;

// Dunning: which invoices a run proposes at which level, the interest, the blocks, one letter per customer,
// recording a letter as one step, and the printed letter.
class TestDunning : public QObject, private test::PaymentFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void levelFollowsTheDaysSinceDueAndSinceTheLastLetter_data();
    void levelFollowsTheDaysSinceDueAndSinceTheLastLetter();
    void interestToTheCent_data();
    void interestToTheCent();
    void aPartlyPaidInvoiceIsDunnedForItsOpenAmount();
    void neverProposed_data();
    void neverProposed();
    void oneLetterPerCustomerWithTheFeeOfItsHighestLevel();
    void recordingIsAllOrNothing();
    void settingsAreStoredAndAnOlderDatabaseGetsTheTables();
    void theLetterPrintsWithItsInvoicesAndTotal();
    void aMailedLetterIsRecordedOnlyWhenItWentOut();
    void theOpenItemsPrintWithTheirLevelAndAgeBands();

private:
    // mayWrite chooses full or read-only rights; the moment is today at a fixed hour.
    DunningContext context(bool mayWrite = true) const;
    // Builds a new run on every call; dunning(false) is used where a write must be refused.
    DunningRun dunning(bool mayWrite = true) { return DunningRun(*m_data, context(mayWrite)); }
    // A letter of the given level for the invoice, dated `datum`, as an earlier run recorded it.
    void addLetter(const QString &invoice, int level, const QDate &datum);
    // Counts every recorded letter line, of all invoices and customers.
    int letters() { return count(QStringLiteral("SELECT COUNT(*) FROM MAHNUNG")); }
};

void TestDunning::initTestCase() { installPayments(QStringLiteral("dunning")); }

void TestDunning::init()
{
    startPaymentCase();
    // Letters and both kinds of block are cleared, so that no case inherits another's state.
    for (const char *sql : {"DELETE FROM MAHNUNG", "DELETE FROM MAHNSPERREKUNDE", "DELETE FROM MAHNSPERRERECHNUNG"})
        db().execute(QLatin1String(sql));
    m_data->CommitChanges();
    // Two weeks to the reminder, two weeks between the letters; fees 0, 5 and 10 €; interest at 1,27 + 9 %.
    DunningSettings settings = loadDunningSettings(*m_data);
    const Cents fees[] = {0, 500, 1000};
    // Level i gets fees[i]: the reminder costs 0 €, the first dunning letter 5 € and the second 10
    // €.
    for (int i = 0; i < kDunningLevels; ++i) {
        settings.levels[i].tage = 14;
        settings.levels[i].gebuehr = fees[i];
    }
    settings.interest = true;
    // The rate used in the tests is the base rate plus the surcharge: 1,27 + 9 = 10,27 %.
    settings.baseRate = 1.27;
    settings.surcharge = 9;
    saveDunningSettings(*m_data, settings);
}

void TestDunning::cleanup() { endCase(); }

DunningContext TestDunning::context(bool mayWrite) const
{
    DunningContext c;
    c.login = QStringLiteral("anna");
    c.rights = mayWrite ? Rights::full() : Rights::readOnly();
    c.now = QDateTime(today(), QTime(11, 0));
    return c;
}

void TestDunning::addLetter(const QString &invoice, int level, const QDate &datum)
{
    // Both numbers come from the generators, so every added letter gets its own letter number. The
    // amounts are 0, and the creation time is 9:00 on the letter's day.
    db().execute(QStringLiteral("INSERT INTO MAHNUNG (NR, BRIEFNR, RECHNUNGNR, STUFE, DATUM, OFFEN, GEBUEHR, ZINSEN, KUNDENNR, "
                                "ERSTELLTAM) VALUES (NEXT VALUE FOR GEN_MAHNUNGNR, NEXT VALUE FOR GEN_MAHNBRIEFNR, ?, ?, ?, 0, 0, 0, ?, ?)"),
                 {invoice, level, datum, kDrB, QDateTime(datum, QTime(9, 0))});
    m_data->CommitChanges();
}

void TestDunning::levelFollowsTheDaysSinceDueAndSinceTheLastLetter_data()
{
    QTest::addColumn<SentLetters>("sent");
    QTest::addColumn<QDate>("asOf");
    QTest::addColumn<int>("level");                      // proposed; 0: none
    // Dr. Berg pays in 30 days: the invoice of 01.01.2024 is due on 31.01.2024.
    using Sent = SentLetters;
    QTest::newRow("not due yet") << Sent{} << QDate(2024, 1, 20) << 0;
    QTest::newRow("due today") << Sent{} << QDate(2024, 1, 31) << 0;
    QTest::newRow("13 days overdue") << Sent{} << QDate(2024, 2, 13) << 0;
    QTest::newRow("14 days overdue: reminder") << Sent{} << QDate(2024, 2, 14) << 1;
    // The next level needs 14 days since the last letter, not since the due day.
    QTest::newRow("reminder sent 13 days ago") << Sent{{1, QDate(2024, 2, 14)}} << QDate(2024, 2, 27) << 0;
    QTest::newRow("reminder sent 14 days ago: 1. Mahnung") << Sent{{1, QDate(2024, 2, 14)}} << QDate(2024, 2, 28) << 2;
    QTest::newRow("1. Mahnung 14 days ago: 2. Mahnung")
        << Sent{{1, QDate(2024, 2, 14)}, {2, QDate(2024, 2, 28)}} << QDate(2024, 3, 13) << 3;
    QTest::newRow("after the 2. Mahnung nothing more")
        << Sent{{1, QDate(2024, 2, 14)}, {2, QDate(2024, 2, 28)}, {3, QDate(2024, 3, 13)}} << QDate(2024, 12, 31) << 0;
    // A letter dated after the run day is ignored, so the invoice counts as never dunned; at 20
    // days overdue it gets the reminder.
    QTest::newRow("a letter after the day of the run does not count") << Sent{{1, QDate(2024, 3, 1)}} << QDate(2024, 2, 20) << 1;
}

void TestDunning::levelFollowsTheDaysSinceDueAndSinceTheLastLetter()
{
    QFETCH(SentLetters, sent);
    QFETCH(QDate, asOf);
    QFETCH(int, level);
    const QString nr = addInvoice(kDrB, QDate(2024, 1, 1), 119.0);
    for (const auto &[stufe, day] : sent)
        addLetter(nr, stufe, day);
    // Proposals are made for asOf, not for today.
    const QList<DunningLetter> letters = dunning().proposals(asOf);
    if (level == 0) {
        // On failure the message lists what was proposed.
        QVERIFY2(letters.isEmpty(), qPrintable(dunningLines(letters).join('\n')));
        return;
    }
    QCOMPARE(letters.size(), 1);
    QCOMPARE(letters.first().items.size(), 1);
    const DunningItem &item = letters.first().items.first();
    QCOMPARE(item.invoice.nr, nr);
    QCOMPARE(item.level, level);
    // Days overdue are counted from the due day, 30 days after the invoice.
    QCOMPARE(item.daysOverdue, int(QDate(2024, 1, 31).daysTo(asOf)));
    // init changed neither names nor texts, so the title is the default name of the proposed
    // level.
    QCOMPARE(letters.first().title, DunningSettings::defaults().level(level).bezeichnung);
}

void TestDunning::interestToTheCent_data()
{
    QTest::addColumn<qint64>("open");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("days");
    QTest::addColumn<qint64>("interest");
    // Interest is open × rate % × days / 365, rounded half up to the cent. For example, 250000 ×
    // 10,27 % × 45 / 365 = 3165,41, which gives 3165, and 1825 × 10 % / 365 = 0,5, which gives 1.
    QTest::newRow("a year") << qint64(100000) << 10.27 << 365 << qint64(10270);
    QTest::newRow("30 days, 100,449 cents") << qint64(11900) << 10.27 << 30 << qint64(100);
    QTest::newRow("45 days") << qint64(250000) << 10.27 << 45 << qint64(3165);
    QTest::newRow("exactly half a cent rounds up") << qint64(1825) << 10.0 << 1 << qint64(1);
    QTest::newRow("just below half a cent") << qint64(1824) << 10.0 << 1 << qint64(0);
    // A negative rate gives no interest rather than a credit.
    QTest::newRow("a negative rate of the base does not pay interest") << qint64(10000) << -0.5 << 30 << qint64(0);
    QTest::newRow("no days") << qint64(10000) << 10.27 << 0 << qint64(0);
}

void TestDunning::interestToTheCent()
{
    QFETCH(qint64, open);
    QFETCH(double, rate);
    QFETCH(int, days);
    QFETCH(qint64, interest);
    QCOMPARE(dunningInterest(open, rate, days), interest);
}

void TestDunning::aPartlyPaidInvoiceIsDunnedForItsOpenAmount()
{
    const QString nr = addInvoice(kDrB, QDate(2024, 1, 1), 119.0);
    PaymentRequest request;
    request.invoices = {nr};
    request.datum = QDate(2024, 2, 1);
    // 1900 cents paid leaves 11900 − 1900 = 10000 cents open.
    request.amount = 1900;
    book().book(request);
    // A payment booked for a day after the run does not count yet.
    request.datum = QDate(2024, 3, 20);
    request.amount = 5000;
    book().book(request);
    const QList<DunningLetter> letters = dunning().proposals(QDate(2024, 3, 1));  // 30 days overdue
    QCOMPARE(letters.size(), 1);
    const DunningItem &item = letters.first().items.first();
    QCOMPARE(item.invoice.open(), Cents(10000));
    QCOMPARE(item.interest, dunningInterest(10000, 10.27, 30));
    QCOMPARE(item.interest, Cents(84));  // 100 € × 10,27 % × 30 / 365 = 0,844 €
    // The reminder's fee is 0, so the total is 10000 + 84 cents.
    QCOMPARE(letters.first().total(), Cents(10084));
}

void TestDunning::neverProposed_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("paid") << "paid";
    QTest::newRow("settled by a credit note") << "credit";
    QTest::newRow("customer blocked") << "customer";
    QTest::newRow("invoice blocked") << "invoice";
}

void TestDunning::neverProposed()
{
    QFETCH(QString, what);
    const QString nr = addInvoice(kDrB, QDate(2024, 1, 1), 119.0);
    const QString other = addInvoice(kDrA, QDate(2024, 1, 1), 50.0);  // proposed in every case
    if (what == "paid") {
        PaymentRequest request;
        request.invoices = {nr};
        request.datum = QDate(2024, 2, 1);
        request.amount = 11900;
        book().book(request);
    } else if (what == "credit") {
        // A credit note of the full gross leaves nothing open on the invoice.
        addCreditNote(nr, -119.0);
    } else if (what == "customer") {
        dunning().setCustomerBlocked(kDrB, true);
        QVERIFY(dunning().customerBlocked(kDrB));
    } else {
        dunning().setInvoiceBlocked(nr, true);
        QVERIFY(dunning().invoiceBlocked(nr));
    }
    // The day lies months after the due day, so the invoice would be proposed if nothing held it
    // back.
    const QList<DunningLetter> letters = dunning().proposals(QDate(2024, 6, 1));
    QCOMPARE(letters.size(), 1);
    QCOMPARE(letters.first().kundenNr, kDrA);
    QCOMPARE(letters.first().items.size(), 1);
    QCOMPARE(letters.first().items.first().invoice.nr, other);  // the credit note itself neither
    // A block is lifted again; only with the write right.
    if (what == "customer" || what == "invoice") {
        // Lifting a block without the write right is refused.
        QVERIFY_THROWS_EXCEPTION(StoreRefusal, dunning(false).setCustomerBlocked(kDrB, false));
        // Both blocks are lifted whichever one was set, so lifting a block that is not set must
        // not fail either.
        dunning().setCustomerBlocked(kDrB, false);
        dunning().setInvoiceBlocked(nr, false);
        // With the blocks lifted, both invoices come back, one letter per customer.
        QCOMPARE(dunning().proposals(QDate(2024, 6, 1)).size(), 2);
    }
}

void TestDunning::oneLetterPerCustomerWithTheFeeOfItsHighestLevel()
{
    const QString b1 = addInvoice(kDrB, QDate(2024, 1, 1), 119.0);  // due 31.01.
    const QString b2 = addInvoice(kDrB, QDate(2024, 2, 1), 238.0);  // due 02.03.
    const QString b3 = addInvoice(kDrB, QDate(2024, 3, 1), 59.5);   // due 31.03.: not yet
    const QString a1 = addInvoice(kDrA, QDate(2024, 2, 1), 100.0);  // due 15.02.
    addLetter(b1, 1, QDate(2024, 2, 14));
    const QDate asOf(2024, 3, 16);
    const QList<DunningLetter> letters = dunning().proposals(asOf);
    // b3 is not due, and a1 is 30 days overdue, so kDrA gets a reminder.
    QCOMPARE(letters.size(), 2);
    // By short name: DRA before DRB.
    const DunningLetter &a = letters.at(0);
    QCOMPARE(a.kundenNr, kDrA);
    QCOMPARE(a.level, 1);
    QCOMPARE(a.title, QStringLiteral("Zahlungserinnerung"));
    QCOMPARE(a.fee, Cents(0));
    const DunningLetter &b = letters.at(1);
    QCOMPARE(b.kundenNr, kDrB);
    QCOMPARE(b.items.size(), 2);
    QCOMPARE(b.items.at(0).invoice.nr, b1);
    // b1's reminder was sent 31 days earlier, so it moves to the next level; b2, at 14 days
    // overdue, gets its first.
    QCOMPARE(b.items.at(0).level, 2);
    QCOMPARE(b.items.at(1).invoice.nr, b2);
    QCOMPARE(b.items.at(1).level, 1);
    // The letter takes its highest item level, and with it the fee of that level: 500 cents.
    QCOMPARE(b.level, 2);
    QCOMPARE(b.title, QStringLiteral("1. Mahnung"));
    QCOMPARE(b.fee, Cents(500));
    QCOMPARE(b.openTotal(), Cents(11900 + 23800));
    // b1 is 45 days overdue and b2 14 days.
    const Cents interest = dunningInterest(11900, 10.27, 45) + dunningInterest(23800, 10.27, 14);
    QCOMPARE(b.interestTotal(), interest);
    QCOMPARE(b.total(), Cents(11900 + 23800 + 500) + interest);
    Q_UNUSED(b3);
    Q_UNUSED(a1);
    // Without interest the letter has none.
    DunningSettings settings = loadDunningSettings(*m_data);
    settings.interest = false;
    // Settings passed to proposals() override the stored ones for this call only.
    QCOMPARE(dunning().proposals(asOf, settings).at(1).interestTotal(), Cents(0));
    // Recorded, the letter's fee is kept once, on its invoice of the letter's level.
    dunning().record(b);
    // b1's first record is the reminder from addLetter and its last is this letter's. The fee sits
    // on b1 because b1 carries the letter's level.
    QCOMPARE(dunning().recordsOf(b1).last().gebuehr, Cents(500));  // after its reminder
    QCOMPARE(dunning().recordsOf(b2).first().gebuehr, Cents(0));
    // One letter, one letter number, on each of its invoice lines.
    QCOMPARE(dunning().recordsOf(b2).first().briefNr, dunning().recordsOf(b1).last().briefNr);
}

void TestDunning::recordingIsAllOrNothing()
{
    const QString b1 = addInvoice(kDrB, QDate(2024, 1, 1), 119.0);
    const QString b2 = addInvoice(kDrB, QDate(2024, 1, 2), 238.0);
    const QDate asOf(2024, 3, 1);
    // value(0) gives an empty letter when nothing is proposed, and the size check then fails.
    const DunningLetter letter = dunning().proposals(asOf).value(0);
    QCOMPARE(letter.items.size(), 2);

    // Without the write right nothing is recorded.
    QVERIFY_THROWS_EXCEPTION(StoreRefusal, dunning(false).record(letter));
    // Being refused, it writes no line for any of the invoices.
    QCOMPARE(letters(), 0);
    // Another workstation sent the reminder of the second invoice meanwhile: the letter is refused whole.
    addLetter(b2, 1, asOf);
    QVERIFY_THROWS_EXCEPTION(StoreRefusal, dunning().record(letter));
    // Not even the invoice without a conflict gets a line.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MAHNUNG WHERE RECHNUNGNR = ?"), {b1}), 0);
    db().execute(QStringLiteral("DELETE FROM MAHNUNG"));
    m_data->CommitChanges();

    const QList<DunningRecord> written = dunning().record(letter);
    QCOMPARE(written.size(), 2);
    // Both lines share one letter number.
    QCOMPARE(written.at(0).briefNr, written.at(1).briefNr);
    const QList<DunningRecord> stored = dunning().recordsOf(b1);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().stufe, 1);
    QCOMPARE(stored.first().datum, asOf);
    QCOMPARE(stored.first().offen, Cents(11900));
    QCOMPARE(stored.first().zinsen, letter.items.first().interest);
    QCOMPARE(stored.first().erstelltVon, QStringLiteral("anna"));
    // levels() maps each invoice to its highest recorded level.
    QCOMPARE(dunning().levels().value(b2), 1);
    // Recorded once: the same letter again is refused, and the run of the day proposes nothing.
    QVERIFY_THROWS_EXCEPTION(StoreRefusal, dunning().record(letter));
    QCOMPARE(letters(), 2);
    // The next level would need 14 days since this letter, so the same day proposes nothing.
    QVERIFY(dunning().proposals(asOf).isEmpty());
}

void TestDunning::settingsAreStoredAndAnOlderDatabaseGetsTheTables()
{
    DunningSettings settings = loadDunningSettings(*m_data);
    // A text with a dash and typographic quotes must survive the store unchanged.
    settings.levels[1].text = QStringLiteral("Bitte zahlen Sie – „sofort“.");
    settings.levels[2].gebuehr = 1250;
    settings.levels[0].tage = 21;
    settings.baseRate = -0.88;
    settings.baseRateFrom = QDate(2026, 7, 1);
    settings.interest = false;
    saveDunningSettings(*m_data, settings);
    const DunningSettings read = loadDunningSettings(*m_data);
    QCOMPARE(read.levels[1].text, settings.levels[1].text);
    QCOMPARE(read.levels[2].gebuehr, Cents(1250));
    QCOMPARE(read.levels[0].tage, 21);
    QCOMPARE(read.baseRate, -0.88);
    QCOMPARE(read.baseRateFrom, QDate(2026, 7, 1));
    QCOMPARE(read.interest, false);
    // interestRate() is base rate plus surcharge even with interest switched off: −0,88 + 9 =
    // 8,12.
    QCOMPARE(read.interestRate(), 8.12);
    // A level without days is refused and changes nothing.
    settings.levels[0].tage = 0;
    QVERIFY_THROWS_EXCEPTION(StoreRefusal, saveDunningSettings(*m_data, settings));
    // The refused save leaves the earlier value of 21 days stored.
    QCOMPARE(loadDunningSettings(*m_data).levels[0].tage, 21);

    // A database of the version before: the start makes the tables and their seed rows.
    m_data->Commit_Open();
    for (const char *sql : {"DROP TABLE MAHNUNG", "DROP TABLE MAHNSTUFE", "DROP TABLE MAHNEINSTELLUNG",
                            "DROP TABLE MAHNSPERREKUNDE", "DROP TABLE MAHNSPERRERECHNUNG", "DROP SEQUENCE GEN_MAHNUNGNR"}) {
        db().execute(QLatin1String(sql));
        m_data->CommitChanges();
    }
    m_data->Commit_Open();
    // Lists the tables and sequences it had to make.
    const QStringList made = m_data->ensureCompleteStructure();
    QVERIFY2(made.join(' ').contains("MAHNUNG") && made.join(' ').contains("MAHNSTUFE"), qPrintable(made.join(", ")));
    m_data->CommitChanges();
    const DunningSettings fresh = loadDunningSettings(*m_data);
    QCOMPARE(fresh.levels[0].bezeichnung, QStringLiteral("Zahlungserinnerung"));
    QCOMPARE(fresh.levels[1].bezeichnung, QStringLiteral("1. Mahnung"));
    QCOMPARE(fresh.levels[2].bezeichnung, QStringLiteral("2. Mahnung"));
    QCOMPARE(fresh.levels[0].gebuehr, Cents(0));
    QVERIFY(fresh.levels[2].text.contains(QStringLiteral("Inkasso")));
    // The seed rows bring back the default base rate, its start day and the surcharge.
    QCOMPARE(fresh.baseRate, 1.27);
    QCOMPARE(fresh.baseRateFrom, QDate(2025, 1, 1));
    QCOMPARE(fresh.surcharge, 9.0);
    // The new letter table starts empty.
    QCOMPARE(letters(), 0);
}

void TestDunning::theLetterPrintsWithItsInvoicesAndTotal()
{
    db().execute(QStringLiteral("UPDATE KUNDEN SET STRASSE = 'Lindenweg 3', PLZ = '50667', ORT = 'Köln' WHERE NR = ?"), {kDrB});
    m_data->CommitChanges();
    const QString b1 = addInvoice(kDrB, QDate(2024, 1, 1), 119.0);
    const QString b2 = addInvoice(kDrB, QDate(2024, 1, 15), 238.0);
    const QString a1 = addInvoice(kDrA, QDate(2024, 1, 15), 100.0);
    addLetter(b1, 1, QDate(2024, 2, 14));
    // kDrA gets a reminder; kDrB, whose b1 already had one, gets the first dunning letter.
    const QList<DunningLetter> letters = dunning().proposals(QDate(2024, 3, 1));
    QCOMPARE(letters.size(), 2);
    // The letter is printed with this day as its date.
    run().today = QDate(2024, 3, 1);
    TfrmQReps reports(*m_data);
    reports.SetMarginsFromOptions();
    const QString folder = test::freshWorkFolder(QStringLiteral("dunning-letter"));
    const QString file = folder + QStringLiteral("/mahnung.pdf");
    writePdfFile(reports.dunningLettersReport(letters), file);
    const QStringList pages = test::pdfPages(file);
    QCOMPARE(pages.size(), 2);  // one letter per customer, each on its own page
    QVERIFY2(pages.at(0).contains(QStringLiteral("Zahlungserinnerung")), qPrintable(pages.at(0)));
    QVERIFY(pages.at(0).contains(a1));
    QVERIFY(!pages.at(0).contains(b1));
    const QString &b = pages.at(1);
    // Each invoice line shows the number, invoice day, due day and gross; the fee is that of the
    // letter's level.
    for (const QString &text : {QStringLiteral("Dr. Berg"), QStringLiteral("Lindenweg 3"), QStringLiteral("50667 Köln"),
                                QStringLiteral("1. Mahnung"), QStringLiteral("Sehr geehrte Damen und Herren,"),
                                QStringLiteral("trotz unserer Zahlungserinnerung"), b1 + QStringLiteral(" 01.01.2024 31.01.2024 119,00 €"),
                                b2 + QStringLiteral(" 15.01.2024 14.02.2024 238,00 €"), QStringLiteral("Mahngebühr 5,00 €"),
                                QStringLiteral("Gesamtbetrag ") + centsText(letters.at(1).total())})
        QVERIFY2(b.contains(text), qPrintable(text + QStringLiteral(" missing in:\n") + b));
    // A picture of the page, to look at.
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                  QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                                  QStringLiteral("2"), file, folder + QStringLiteral("/mahnung")});
}

void TestDunning::aMailedLetterIsRecordedOnlyWhenItWentOut()
{
    db().execute(QStringLiteral("UPDATE KUNDEN SET EMAIL = 'praxis@anders.de' WHERE NR = ?"), {kDrA});
    // Without an address, kDrB's letter cannot be mailed.
    db().execute(QStringLiteral("UPDATE KUNDEN SET EMAIL = NULL WHERE NR = ?"), {kDrB});
    m_data->CommitChanges();
    const QString a1 = addInvoice(kDrA, QDate(2024, 1, 1), 100.0);
    const QString b1 = addInvoice(kDrB, QDate(2024, 1, 1), 119.0);
    const QString root = test::freshWorkFolder(QStringLiteral("dunning-mail"));
    test::LocalServer server;
    QVERIFY2(test::XmlMailFixture::startServer(server, root), qPrintable(server.error()));
    // The mail settings are stored encrypted with the instance's key, the same key later passed to
    // mail().
    test::XmlMailFixture::setMailSettings(*m_data, m_inst.cipherKey, server.port());
    run().today = QDate(2024, 3, 1);
    TfrmQReps reports(*m_data);
    DunningRun run = dunning();
    const QList<DunningLetter> letters = run.proposals(QDate(2024, 3, 1));
    QCOMPARE(letters.size(), 2);
    // Mails each letter and records only the ones that went out, giving one outcome per letter in
    // the order of the letters.
    const QList<DunningOutcome> outcomes = DunningOutput(*m_data, reports, run).mail(letters, m_inst.cipherKey, QString());
    QCOMPARE(outcomes.size(), 2);
    QCOMPARE(outcomes.at(0).line(), QStringLiteral("DRA: Zahlungserinnerung erstellt und eingetragen"));
    QCOMPARE(outcomes.at(1).line(), QStringLiteral("DRB: Zahlungserinnerung nicht erstellt: Email-Adresse des Kunden fehlt"));
    const QList<test::ReceivedMail> mails = test::receivedMails(root + QStringLiteral("/received"));
    QCOMPARE(mails.size(), 1);
    QCOMPARE(mails.first().recipients, QStringList{QStringLiteral("praxis@anders.de")});
    // The attachment is named after the customer's short name and the run day.
    QVERIFY(mails.first().content.contains("Mahnung_DRA_2024-03-01.pdf"));
    // Only the mailed letter's invoice has a recorded level.
    QCOMPARE(dunning().levels(), (QHash<QString, int>{{a1, 1}}));

    // No server: nothing goes out, nothing is recorded.
    db().execute(QStringLiteral("UPDATE KUNDEN SET EMAIL = 'praxis@berg.de' WHERE NR = ?"), {kDrB});
    m_data->CommitChanges();
    server.stop();
    // kDrA's invoice was recorded on this day, so only kDrB's letter is proposed.
    const QList<DunningOutcome> failed = DunningOutput(*m_data, reports, run).mail(run.proposals(QDate(2024, 3, 1)), m_inst.cipherKey, QString());
    QCOMPARE(failed.size(), 1);
    QVERIFY(!failed.first().done);
    QVERIFY(!failed.first().error.isEmpty());
    // A letter that could not be sent leaves no record.
    QVERIFY(!dunning().levels().contains(b1));
}

void TestDunning::theOpenItemsPrintWithTheirLevelAndAgeBands()
{
    const QString b1 = addInvoice(kDrB, QDate(2024, 1, 1), 119.0);  // due 31.01.
    const QString a1 = addInvoice(kDrA, QDate(2024, 3, 10), 50.0);  // due 24.03.
    addLetter(b1, 1, QDate(2024, 2, 14));
    const QDate asOf(2024, 3, 15);
    // The report is built from what is open on asOf.
    const OpenItemsReport report = openItemsReport(book().openInvoices(asOf), asOf);
    run().today = asOf;
    TfrmQReps reports(*m_data);
    const QString file = test::freshWorkFolder(QStringLiteral("dunning-openitems")) + QStringLiteral("/offene-posten.pdf");
    // Passing the recorded levels lets each open item show the title of its last letter.
    writePdfFile(reports.openItemsReport(report, dunning().levels()), file);
    const QString text = test::pdfPages(file).join('\n');
    // pdftotext reads "ff" as its ligature: the title is not compared.
    for (const QString &line : {QStringLiteral("Stichtag: 15.03.2024"),
                                QStringLiteral("DRB ") + b1 + QStringLiteral(" 01.01.2024 31.01.2024 44 119,00 € Zahlungserinnerung"),
                                QStringLiteral("DRA ") + a1 + QStringLiteral(" 10.03.2024 24.03.2024 0 50,00 €"),
                                QStringLiteral("31–60 Tage 119,00 €"), QStringLiteral("nicht fällig 50,00 €"),
                                QStringLiteral("Gesamt (2 Rechnungen) 169,00 €")})
        QVERIFY2(text.contains(line), qPrintable(line + QStringLiteral(" missing in:\n") + text));
}

QTEST_MAIN(TestDunning)
#include "tst_dunning.moc"
