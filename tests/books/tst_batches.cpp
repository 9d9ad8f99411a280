/*
 * Exercises batch tracking of materials against a scratch database. Goods receipts booked through
 * GoodsMovements create batches, and document positions written straight into the tables draw on
 * them. MaterialBatches, DocumentSession, DocumentOperations and BatchTrace are then checked
 * against the resulting rows. Before each case, init empties the tables, inserts two materials,
 * one customer and one price list, fixes the run date at 9 March 2026 and installs a fresh
 * scripted prompter, which cleanup drops again. The helpers receive and addDocument commit after
 * writing, so objects built afterwards read settled rows.
 */
#include "books/batchtrace.h"
#include "books/goodsmovements.h"
#include "catalogue/materialbatches.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "data/batchretention.h"
#include "data/datamodule.h"
#include "data/documentoperations.h"
#include "documents/documentsession.h"
#include "documents/positionstore.h"
#include "support/scriptedchooser.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace velmo;

namespace {

constexpr int kGold = 11;   // M10, the material whose batches the cases follow
constexpr int kSolder = 12; // M20, another material
// The customer and price list that every document of these cases uses.
constexpr int kKunde = 1;
constexpr int kList = 1;

}

// Batches (Charge/LOT) of materials: recorded at goods receipt, taken first in first out by material
// positions, carried by conversions, found again by the recall search and kept for their retention period.
class TestBatches : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void receiptsRecordTheBatchAndItsExpiry();
    void oldestOpenBatchComesFirst_data();
    void oldestOpenBatchComesFirst();
    void aMaterialPositionTakesTheOldestOpenBatch();
    void conversionsAndCopiesCarryTheBatch();
    void recallFindsThePatientThroughAnInvoiceConvertedFromAnOrder();
    void deletionWaitsForTheRetentionPeriod_data();
    void deletionWaitsForTheRetentionPeriod();

private:
    fb::Database &db() { return m_data->db(); }
    void receive(int satzNr, const QString &charge, const QDate &day, double menge);
    // A document of the table with one position of the material using the batch; returns its number.
    QString addDocument(const QString &table, const QString &nr, int satzNr, const QString &charge, double menge,
                        const QVariant &convertiertAm = {}, const QVariant &gedrucktAm = {});
    // Valid only between init and cleanup. The first dereference goes through the unique pointer
    // and the second through the scoped prompter to the ScriptedPrompter it yields.
    ScriptedPrompter &prompts() { return **m_prompter; }

    // Created once per run; m_data is its connection for all cases, while m_prompter is rebuilt
    // for each case.
    test::TestInstallation m_inst;
    std::unique_ptr<TdmAllData> m_data;
    std::unique_ptr<ScopedScriptedPrompter> m_prompter;
};

void TestBatches::initTestCase()
{
    // The installation and its connection live for the whole run; everything a case changes is
    // reset in init.
    m_inst = test::freshInstallation(QStringLiteral("books-batches"));
    m_data = m_inst.connect();
}

void TestBatches::init()
{
    // Positions are emptied before the documents that hold them, and materials and the customer
    // last, so no receipt or document of an earlier case is left.
    for (const char *sql : {"DELETE FROM POSITIONEN", "DELETE FROM RECHNUNG", "DELETE FROM KULANZ", "DELETE FROM AUFTRAG",
                            "DELETE FROM ANGEBOT", "DELETE FROM WARENEINAUSGANG", "DELETE FROM PREISE",
                            "DELETE FROM PREISLST", "DELETE FROM BEB", "DELETE FROM KUNDEN"})
        db().execute(QLatin1String(sql));
    // Both materials are not private, cost 10 and carry VAT rate 7. IMPLANTIERBAR is left unset
    // here and only the retention case sets it.
    const QString beb = QStringLiteral("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, PREIS, MWSTSATZ, KOMBI, "
                                       "KNKOMBI) VALUES (?, ?, 1, ?, 'F', 10, 7, 0, 0)");
    db().execute(beb, {kGold, QStringLiteral("M10"), QStringLiteral("Goldlegierung")});
    db().execute(beb, {kSolder, QStringLiteral("M20"), QStringLiteral("Lot")});
    db().execute(QStringLiteral("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (?, 'DRA', 'Anna Zahn')"), {kKunde});
    db().execute(QStringLiteral("INSERT INTO PREISLST (NR, BEZEICHNUNG, FAKTOR, BEL2PL, BEL2FAKTOR, PRIVATPL, PRIVATFAKTOR, "
                                "MATERIALPL, MATERIALFAKTOR) VALUES (?, 'Kasse', 0, 99999, 0, 99999, 0, 99999, 0)"),
                 {kList});
    // One price of 10 per material, copied from the BEB row so that BEBNR matches the material's
    // number.
    for (int satzNr : {kGold, kSolder})
        db().execute(QStringLiteral("INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, BEBNR, PREIS) "
                                    "SELECT ?, SATZNR, NR, 10 FROM BEB WHERE SATZNR = ?"),
                     {kList, satzNr});
    // Committed so that the helper objects each case builds see these rows.
    m_data->CommitChanges();
    // The same day as the clocks handed to DocumentOperations below and as "today" in the
    // retention rows.
    run().reset(QDate(2026, 3, 9));
    run().rights.setValue(QStringLiteral("RECHNUNGEN"), QStringLiteral("11"));
    // A new prompter per case, so an answer scripted in one case can never be consumed by another.
    m_prompter = std::make_unique<ScopedScriptedPrompter>();
}

void TestBatches::cleanup() { m_prompter.reset(); }

void TestBatches::receive(int satzNr, const QString &charge, const QDate &day, double menge)
{
    // Books the receipt at 09:00 on the given day with no text and no expiry; a refused booking
    // fails the case.
    QVERIFY(GoodsMovements(*m_data).bookMovement({satzNr, QDateTime(day, QTime(9, 0)), menge, QString(), charge, {}}));
}

QString TestBatches::addDocument(const QString &table, const QString &nr, int satzNr, const QString &charge,
                                 double menge, const QVariant &convertiertAm, const QVariant &gedrucktAm)
{
    // Only fixed table names of this test reach the statement.
    db().execute(QStringLiteral("INSERT INTO %1 (NR, KUNDENNR, PREISLISTENNR, ANGELEGTAM, PATIENTENNAME, PATIENTENNR, "
                                "CONVERTIERTAM, GEDRUCKTAM) VALUES (?, ?, ?, ?, 'Erika Mustermann', 'P-17', ?, ?)")
                     .arg(table),
                 {nr, kKunde, kList, QDate(2026, 3, 2), convertiertAm, gedrucktAm});
    // One position, number 1, priced at 10 each with a total of quantity times 10; a negative
    // quantity gives a negative total, as on a credit note. Every document is dated 2 March 2026.
    db().execute(QStringLiteral("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, EINZELPREIS, PREIS, STATUS, "
                                "KOMBISATZNR, MWSTSATZ, CHARGE) VALUES (?, 1, ?, ?, 10, ?, 0, 1, 7, ?)"),
                 {nr, satzNr, menge, menge * 10, batchOrNull(charge)});
    // Committed at once, so MaterialBatches and the trace count this document.
    m_data->CommitChanges();
    return nr;
}

// ---- goods receipts ----

void TestBatches::receiptsRecordTheBatchAndItsExpiry()
{
    GoodsMovements movements(*m_data);
    const QDateTime first(QDate(2026, 1, 5), QTime(8, 0));
    // The batch text is padded with spaces and comes back trimmed as L-1. This receipt alone
    // carries an expiry.
    QVERIFY(movements.bookMovement({kGold, first, 5, QStringLiteral("Lieferung"), QStringLiteral("  L-1 "), QDate(2028, 6, 30)}));
    // A second receipt of the same batch, with no expiry, adds to the batch instead of making a
    // new one: 5 + 2 = 7 arrived, and the first receipt's expiry stays.
    QVERIFY(movements.bookMovement({kGold, first.addDays(3), 2, {}, QStringLiteral("L-1"), {}}));
    QVERIFY(movements.bookMovement({kGold, first.addDays(1), 4, {}, QString(), {}}));  // no batch: stock only

    const QList<MaterialBatch> batches = MaterialBatches(db()).of(kGold);
    // The receipt without a batch makes none, so L-1 is the only batch, and its receipt time is
    // that of its earliest receipt.
    QCOMPARE(batches.size(), 1);
    QCOMPARE(batches[0].charge, QStringLiteral("L-1"));
    QCOMPARE(batches[0].eingang, first);
    QCOMPARE(batches[0].verfallsDatum, QDate(2028, 6, 30));
    QCOMPARE(batches[0].eingegangen, 7.0);

    // The journal shows the batch and lets it be corrected.
    const JournalFilter all;
    QList<GoodsMovement> shown = movements.journalMovements(kGold, all);
    // All three movements are listed, the batchless one too; index 0 is the earliest booking, the
    // one with the expiry.
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[0].charge, QStringLiteral("L-1"));
    QCOMPARE(shown[0].verfallsDatum, QDate(2028, 6, 30));
    GoodsMovement changed = shown[0];
    changed.charge = QStringLiteral("L-2");
    changed.verfallsDatum = QDate();
    QVERIFY(movements.change(shown[0], changed));
    shown = movements.journalMovements(kGold, all);
    QCOMPARE(shown[0].charge, QStringLiteral("L-2"));
    // Clearing the expiry with an invalid date stores none.
    QVERIFY(!shown[0].verfallsDatum.isValid());
    // Renaming the first receipt's batch splits L-1: the second receipt keeps L-1 and the first
    // becomes L-2, hence two batches.
    QCOMPARE(MaterialBatches(db()).of(kGold).size(), 2);
}

// ---- first in, first out ----

// Events: "W <batch> <day> <quantity>" a receipt of M10, "<R|G|U|A|K> <batch> <quantity>" a position of M10
// on an invoice, credit note, goodwill document, order or quote; "S <batch> <quantity>" a receipt of the other
// material. `rests`: the batches with something left and their quantities, oldest first.
void TestBatches::oldestOpenBatchComesFirst_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("rests");
    // A arrives before B; most rows below add their events to these two receipts.
    const QStringList two{"W A 2026-01-10 5", "W B 2026-02-01 10"};
    QTest::newRow("two batches, nothing used") << two << "A" << "A=5 B=10";
    QTest::newRow("the older partly used") << two + QStringList{"R A 3"} << "A" << "A=2 B=10";
    // 3 + 2 uses up all 5 of A, so A drops out of the rests and B is first.
    QTest::newRow("the older used up: the newer") << two + QStringList{"R A 3", "R A 2"} << "B" << "B=10";
    // 5 of A leaves A at 0, then 4 and 1.5 of B leave 10 − 5.5 = 4.5, so only B stays open.
    QTest::newRow("both partly used") << two + QStringList{"R A 5", "R B 4", "U B 1.5"} << "B" << "B=4.5";
    // The credit note is an R-numbered invoice row with a conversion date and quantity −2: 5 − 5 +
    // 2 leaves 2 of A, so A is again first.
    QTest::newRow("a credit note gives back") << two + QStringList{"R A 5", "G A -2"} << "A" << "A=2 B=10";
    QTest::newRow("quotes and orders use nothing") << two + QStringList{"K A 5", "A A 5"} << "A" << "A=5 B=10";
    // A goodwill (KULANZ) position counts like an invoice position: A drops to 0 and B comes
    // first.
    QTest::newRow("goodwill uses") << two + QStringList{"U A 5"} << "B" << "B=10";
    // B is received a day before A, so B comes first although A sorts first by name.
    QTest::newRow("by day of receipt, not by name")
        << QStringList{"W B 2026-03-01 1", "W A 2026-03-02 1"} << "B" << "B=1 A=1";
    // Two receipts of 5 make A's 10; using 8 leaves 2.
    QTest::newRow("two receipts of a batch add up")
        << QStringList{"W A 2026-01-10 5", "W A 2026-02-10 5", "R A 8"} << "A" << "A=2";
    // Only the other material has a batch, so M10 has no first open batch (an empty string) and
    // nothing is listed.
    QTest::newRow("another material's batch is none of it") << QStringList{"S C 4"} << "" << "";
    // Using 12 of B's 10 drives it below zero; a batch at or below zero is neither first nor
    // listed.
    QTest::newRow("everything used") << two + QStringList{"R A 5", "R B 12"} << "" << "";
}

void TestBatches::oldestOpenBatchComesFirst()
{
    QFETCH(QStringList, events);
    QFETCH(QString, first);
    QFETCH(QString, rests);
    // Counts the documents so that each gets its own number, such as R1, U2 or A3.
    int document = 0;
    for (const QString &event : events) {
        const QStringList part = event.split(QLatin1Char(' '));
        const QString kind = part[0];
        if (kind == QLatin1String("W")) {
            receive(kGold, part[1], QDate::fromString(part[2], Qt::ISODate), part[3].toDouble());
        } else if (kind == QLatin1String("S")) {
            // Receipts of the other material all use one fixed day; only their batch and quantity
            // matter.
            receive(kSolder, part[1], QDate(2026, 1, 1), part[2].toDouble());
        } else {
            // R and G go to RECHNUNG, U to KULANZ and A to AUFTRAG; anything else, K in the rows,
            // goes to ANGEBOT.
            const QString table = kind == QLatin1String("R") || kind == QLatin1String("G") ? QStringLiteral("RECHNUNG")
                                  : kind == QLatin1String("U")                             ? QStringLiteral("KULANZ")
                                  : kind == QLatin1String("A")                             ? QStringLiteral("AUFTRAG")
                                                                                           : QStringLiteral("ANGEBOT");
            // A credit note is numbered like an invoice, with R, and differs only by the
            // conversion date passed below.
            const QString prefix = kind == QLatin1String("G") ? QStringLiteral("R") : kind;
            addDocument(table, prefix + QString::number(++document), kGold, part[1], part[2].toDouble(),
                        kind == QLatin1String("G") ? QVariant(QDate(2026, 3, 3)) : QVariant());
        }
    }
    MaterialBatches batches(db());
    QCOMPARE(batches.firstOpen(kGold), first);
    QStringList shown;
    for (const MaterialBatch &b : batches.open(kGold))
        shown << b.charge + QLatin1Char('=') + QString::number(b.rest());
    QCOMPARE(shown.join(QLatin1Char(' ')), rests);
}

void TestBatches::aMaterialPositionTakesTheOldestOpenBatch()
{
    receive(kGold, QStringLiteral("A"), QDate(2026, 1, 10), 5);
    receive(kGold, QStringLiteral("B"), QDate(2026, 2, 1), 10);
    // The stored invoice R1 uses all 5 of A, leaving only B open.
    addDocument(QStringLiteral("RECHNUNG"), QStringLiteral("R1"), kGold, QStringLiteral("A"), 5);

    test::ScriptedChooser chooser;
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    session.startNew(kKunde, kList);
    QVERIFY(session.enterCatalogueNumber(0, QStringLiteral("M10")));
    QCOMPARE(session.positions().positions().at(0).charge, QStringLiteral("B"));  // A is used up
    // The choice: the open batches; the position's own batch stays offered when it is used up.
    QCOMPARE(session.batchChoices(0), QStringList{QStringLiteral("B")});
    // The entered batch is trimmed, and a used-up batch can still be chosen by hand.
    QVERIFY(session.enterBatch(0, QStringLiteral(" A ")));
    QCOMPARE(session.positions().positions().at(0).charge, QStringLiteral("A"));
    // Choices come oldest first, so A, the position's own batch, stands before B.
    QCOMPARE(session.batchChoices(0), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));

    // Another item in the row: the batch belongs to the material and goes with it.
    QVERIFY(session.enterCatalogueNumber(0, QStringLiteral("M20")));
    QCOMPARE(session.positions().positions().at(0).charge, QString());
    QVERIFY(session.batchChoices(0).isEmpty());
}

// ---- conversions and copies ----

void TestBatches::conversionsAndCopiesCarryTheBatch()
{
    receive(kGold, QStringLiteral("A"), QDate(2026, 1, 10), 5);
    // An order of 2 uses nothing, so A still has 5 before the conversion.
    addDocument(QStringLiteral("AUFTRAG"), QStringLiteral("A20260302001"), kGold, QStringLiteral("A"), 2);
    DocumentOperations operations(*m_data, 1, false, [] { return QDate(2026, 3, 9); });
    // The invoice takes over the order's position and its batch, and now 2 of A are used: 5 − 2 =
    // 3.
    const QString invoice = operations.Auftrag2Rechnung(QStringLiteral("A20260302001"));
    QVERIFY(!invoice.isEmpty());
    QCOMPARE(PositionStore::load(db(), invoice).positions().size(), 1);
    QCOMPARE(PositionStore::load(db(), invoice).positions().at(0).charge, QStringLiteral("A"));
    QCOMPARE(MaterialBatches(db()).of(kGold).at(0).rest(), 3.0);

    // The copy is a second invoice that uses 2 more: 3 − 2 = 1.
    const QString copy = operations.Rechnung2Rechnung(invoice);
    QCOMPARE(PositionStore::load(db(), copy).positions().size(), 1);
    QCOMPARE(PositionStore::load(db(), copy).positions().at(0).charge, QStringLiteral("A"));
    QCOMPARE(MaterialBatches(db()).of(kGold).at(0).rest(), 1.0);

    // The issued copy gets a credit note of its own: it names the batch and gives its quantity back.
    db().execute(QStringLiteral("UPDATE RECHNUNG SET GEDRUCKTAM = ? WHERE NR = ?"), {QDate(2026, 3, 9), copy});
    m_data->CommitChanges();
    // Answers the prompt raised during the credit note conversion with Yes, so the conversion goes
    // on and returns a number.
    prompts().answerNext(Answer::Yes);
    const QString creditNote = operations.Rechnung2Gutschrift(copy);
    QVERIFY(!creditNote.isEmpty());
    const QList<TPosition> given = PositionStore::load(db(), creditNote).positions();
    QCOMPARE(given.size(), 1);
    QCOMPARE(given.at(0).charge, QStringLiteral("A"));
    QCOMPARE(given.at(0).menge, -2.0);
    // The −2 brings the rest back from 1 to 3.
    QCOMPARE(MaterialBatches(db()).of(kGold).at(0).rest(), 3.0);
}

// ---- recall ----

void TestBatches::recallFindsThePatientThroughAnInvoiceConvertedFromAnOrder()
{
    receive(kGold, QStringLiteral("L-77"), QDate(2026, 1, 10), 5);
    addDocument(QStringLiteral("AUFTRAG"), QStringLiteral("A20260302001"), kGold, QStringLiteral("L-77"), 2);
    addDocument(QStringLiteral("ANGEBOT"), QStringLiteral("K20260302001"), kGold, QStringLiteral("L-77"), 2);
    // The same batch text on an invoice of the other material, so searches with and without a
    // material number differ.
    addDocument(QStringLiteral("RECHNUNG"), QStringLiteral("R20260301001"), kSolder, QStringLiteral("L-77"), 1);
    const QString invoice =
        DocumentOperations(*m_data, 1, false, [] { return QDate(2026, 3, 9); }).Auftrag2Rechnung(QStringLiteral("A20260302001"));
    db().execute(QStringLiteral("DELETE FROM AUFTRAG"));  // the order is gone: the invoice still leads to the patient
    // Removes the order's positions by their A prefix, leaving those of the converted invoice, the
    // quote and the other invoice.
    db().execute(QStringLiteral("DELETE FROM POSITIONEN WHERE BELEGNR STARTING WITH 'A'"));
    m_data->CommitChanges();

    BatchTrace trace(*m_data);
    // The padded batch text still finds L-77, so the search trims its input.
    const QList<BatchUse> ofGold = trace.usesOf(QStringLiteral(" L-77 "), QStringLiteral("M10"));
    QCOMPARE(ofGold.size(), 1);  // quotes make no device
    QCOMPARE(ofGold[0].belegNr, invoice);
    QCOMPARE(ofGold[0].kind, QStringLiteral("Rechnung"));
    QCOMPARE(ofGold[0].patient, QStringLiteral("Erika Mustermann"));
    QCOMPARE(ofGold[0].patientenNr, QStringLiteral("P-17"));
    // The customer's name is reported as zahnarzt.
    QCOMPARE(ofGold[0].zahnarzt, QStringLiteral("Anna Zahn"));
    QCOMPARE(ofGold[0].materialNr, QStringLiteral("M10"));
    QCOMPARE(ofGold[0].menge, 2.0);
    // Counts the converted invoice and the M20 invoice; the quote again counts nothing.
    QCOMPARE(trace.usesOf(QStringLiteral("L-77")).size(), 2);  // both materials
    QVERIFY(trace.usesOf(QStringLiteral("L-7")).isEmpty());     // a batch is found by its whole number
    QVERIFY(trace.usesOf(QStringLiteral("L-77"), QStringLiteral("M99")).isEmpty());

    // The other way round: the batches of the patient, by name (any case, a part) or number.
    QCOMPARE(trace.ofPatient(QStringLiteral("muster")).size(), 2);
    QCOMPARE(trace.ofPatient(QStringLiteral("P-17")).size(), 2);
    QVERIFY(trace.ofPatient(QStringLiteral("Beispiel")).isEmpty());

    // A header plus one row per use; quantities have a decimal comma with two places, and dates
    // are dd.MM.yyyy.
    const QStringList csv = batchUsesCsv(ofGold).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(csv.size(), 2);
    QCOMPARE(csv[0], QStringLiteral("Charge;Material-Nr;Material;Menge;Beleg;Art;Datum;Patient;Patienten-Nr;Kunden-Nr;Zahnarzt"));
    QCOMPARE(csv[1], QStringLiteral("L-77;M10;Goldlegierung;2,00;%1;Rechnung;%2;Erika Mustermann;P-17;1;Anna Zahn")
                         .arg(invoice, ofGold[0].datum.toString(QStringLiteral("dd.MM.yyyy"))));
}

// ---- retention ----

void TestBatches::deletionWaitsForTheRetentionPeriod_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("nr");
    QTest::addColumn<QDate>("printed");
    QTest::addColumn<bool>("implant");
    QTest::addColumn<QString>("charge");
    QTest::addColumn<QString>("keptUntil");  // empty: deleted
    // The same day as the run date and as the operations' clock.
    const QDate today(2026, 3, 9);
    // Printed in 2017, so ten years after printing is 9 March 2027, still ahead, and the deletion
    // is refused.
    QTest::newRow("printed 9 years ago") << "RECHNUNG" << "R1" << today.addYears(-9) << false << "A" << "09.03.2027";
    // Exactly ten years after printing, the period ends today and the deletion goes through.
    QTest::newRow("printed 10 years ago") << "RECHNUNG" << "R1" << today.addYears(-10) << false << "A" << "";
    // An implantable material is kept fifteen years: 2014 + 15 gives 9 March 2029.
    QTest::newRow("an implant, 12 years ago") << "RECHNUNG" << "R1" << today.addYears(-12) << true << "A" << "09.03.2029";
    // Exactly fifteen years after printing, the implant's period has ended.
    QTest::newRow("an implant, 15 years ago") << "RECHNUNG" << "R1" << today.addYears(-15) << true << "A" << "";
    // Goodwill documents are kept like invoices: 2025 + 10 gives 9 March 2035.
    QTest::newRow("goodwill printed last year") << "KULANZ" << "U1" << today.addYears(-1) << false << "A" << "09.03.2035";
    // Without a print date nothing is held.
    QTest::newRow("never printed: never delivered") << "RECHNUNG" << "R1" << QDate() << false << "A" << "";
    QTest::newRow("no batch recorded") << "RECHNUNG" << "R1" << today.addYears(-1) << false << "" << "";
    QTest::newRow("an order keeps nothing") << "AUFTRAG" << "A1" << today.addYears(-1) << false << "A" << "";
}

void TestBatches::deletionWaitsForTheRetentionPeriod()
{
    QFETCH(QString, table);
    QFETCH(QString, nr);
    QFETCH(QDate, printed);
    QFETCH(bool, implant);
    QFETCH(QString, charge);
    QFETCH(QString, keptUntil);
    // The flag is T for an implant and NULL otherwise. It is set before the document is written,
    // and init rebuilds BEB, so it holds for this case only.
    db().execute(QStringLiteral("UPDATE BEB SET IMPLANTIERBAR = ? WHERE SATZNR = ?"),
                 {implant ? QVariant(QStringLiteral("T")) : QVariant(), kGold});
    addDocument(table, nr, kGold, charge, 1, {}, printed.isValid() ? QVariant(printed) : QVariant());
    TBelegType type;
    // The document type is taken from the number.
    QVERIFY(belegTypeOfNumber(nr, &type));
    DocumentOperations operations(*m_data, 1, false, [] { return QDate(2026, 3, 9); });
    // True while the document's single position is still stored.
    const auto exists = [&] {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM POSITIONEN WHERE BELEGNR = ?"), {nr}).toInt() == 1;
    };
    if (keptUntil.isEmpty()) {
        // Outside any retention period the deletion must pass without throwing.
        operations.DeleteBelege(type, {nr});
        QVERIFY(!exists());
        return;
    }
    try {
        // R999 does not exist and stands first in the list, so the refusal must name the held
        // document itself.
        operations.DeleteBelege(type, {QStringLiteral("R999"), nr});
        QFAIL("deleted inside the retention period");
    } catch (const BatchRetentionRefusal &refused) {
        QCOMPARE(refused.held().nr, nr);
        const QString message = QString::fromStdString(refused.what());
        // The message must name both the document and the date it is kept until.
        QVERIFY2(message.contains(nr) && message.contains(keptUntil), qPrintable(message));
    }
    QVERIFY(exists());
}

QTEST_MAIN(TestBatches)
#include "tst_batches.moc"
