/*
 * Tests the document operations (conversions between quotes, orders, invoices and credit notes,
 * copies, deletions, marking printed, and totals) against a fresh database for each test. Each
 * test builds its data with addDocument. That helper inserts a numbered header, its positions and
 * its totals, then commits. The test then calls one DocumentOperations method and reads the
 * outcome back through the query helpers prices, quantities, column, createdOn and totals.
 * ScopedScriptedPrompter records every text shown to the user and supplies scripted answers. The
 * tests check both the texts and the answers' effects.
 */
#include "common/messages.h"
#include "data/datamodule.h"
#include "data/documentoperations.h"
#include "data/fb/savepointguard.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace velmo;

namespace {

// Fixed date that every DocumentOperations here returns from its date callback; CONVERTIERTAM and
// GEDRUCKTAM are checked against it, while creation dates are checked against the day in the
// number instead.
const QDate kToday(2011, 3, 7);
// User number given to DocumentOperations; the tests expect it in ANGELEGTVON and GELOESCHTVON,
// and one test stores a user row under it.
constexpr int kUser = 7;
constexpr int kMaterial = 1;  // catalogue entry of group 1
constexpr int kService = 2;   // catalogue entry of another group

// A small laboratory: one customer, one material at 7 % and one service at 19 %.
std::unique_ptr<TdmAllData> laboratory(const QString &name)
{
    auto data = test::freshInstallation(name).connect();
    fb::Database &db = data->db();
    // Customer number 1 is the KUNDENNR that addDocument writes into every header.
    db.execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (1, 'DRX', 'Dr. X')");
    // The catalogue entry's SATZNR is bound from kMaterial, so positions refer to it by that
    // number.
    db.execute("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, MWSTSATZ) VALUES (?, 'M1', 1, 'Legierung', 7)", {kMaterial});
    db.execute("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, MWSTSATZ) VALUES (?, 'L1', 2, 'Krone', 19)", {kService});
    // Committed so that the catalogue and customer are visible to the operations and to any second
    // connection.
    data->CommitChanges();
    return data;
}

// One position to insert: the catalogue record number, the amount (used as both unit price and
// line price, since the quantity is 1) and the VAT rate.
struct Line {
    int beb;
    double price;
    double vat;
};

// Inserts a header of the given type, then one position per Line, then computes the totals, and
// commits everything. The number is assigned by insertNumberedDocument, so a GUID is fetched first
// and the number is read back by it. An empty list leaves a header without positions.
QString addDocument(TdmAllData &data, TBelegType type, const QList<Line> &lines, const QString &patient = "Meier")
{
    const QString table = belegAttributes(type).TableName;
    const qint64 guid = data.GetBelegGUID();
    data.insertNumberedDocument(QStringLiteral("INSERT INTO %1 (KUNDENNR, PREISLISTENNR, PATIENTENNAME, GUID) VALUES (1, 1, ?, ?)").arg(table),
                                {patient, guid});
    const QString nr = data.GetBelegNrFromGuid(table, guid);
    // Pre-incremented, so positions are numbered 1, 2, … in the order of the list, which the
    // helpers below rely on.
    int pos = 0;
    for (const Line &l : lines)
        data.db().execute("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, EINZELPREIS, PREIS, MWSTSATZ, STATUS) "
                          "VALUES (?, ?, ?, 1, ?, ?, ?, 0)",
                          {nr, ++pos, l.beb, l.price, l.price, l.vat});
    // The totals come from the class under test, so every stored total in these tests is what
    // SetBelegSumme computes unless a test overwrites it.
    DocumentOperations(data, kUser, false, [] { return kToday; }).SetBelegSumme(type, nr);
    data.CommitChanges();
    return nr;
}

QList<double> prices(TdmAllData &data, const QString &nr)
{
    QList<double> result;
    // Ordered by POSNR, so the list lines up with the Line list given to addDocument.
    for (const fb::Row &row : data.db().query("SELECT PREIS FROM POSITIONEN WHERE BELEGNR = ? ORDER BY POSNR", {nr}))
        result << row.value(0).toDouble();
    return result;
}

QList<double> quantities(TdmAllData &data, const QString &nr)
{
    QList<double> result;
    for (const fb::Row &row : data.db().query("SELECT MENGE FROM POSITIONEN WHERE BELEGNR = ? ORDER BY POSNR", {nr}))
        result << row.value(0).toDouble();
    return result;
}

QVariant column(TdmAllData &data, const QString &table, const QString &column, const QString &nr)
{
    // Column and table names are pasted into the SQL text and only the number is bound, so callers
    // pass literal names.
    return data.db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE NR = ?").arg(column, table), {nr});
}

// The day of creation is the server's, the very day in the number (whatever the workstation's clock says).
QDate createdOn(TdmAllData &data, const QString &table, const QString &nr)
{
    return data.db().scalar(QStringLiteral("SELECT ANGELEGTAM FROM %1 WHERE NR = ?").arg(table), {nr}).toDate();
}

QDate dayOfNumber(const QString &nr)
{
    // Reads the eight characters after the one-letter prefix as yyyyMMdd; for "R19990101001" that
    // is 1999-01-01.
    return QDate::fromString(nr.mid(1, 8), "yyyyMMdd");
}

QList<double> totals(TdmAllData &data, const QString &table, const QString &nr)
{
    // The nine totals in a fixed order: net, gross, VAT for the whole document, then the same
    // three for material, then for services; the expected lists in the tests follow this order.
    const fb::Row row = data.db().query(QStringLiteral("SELECT NETTOSUMME, BRUTTOSUMME, MWSTSUMME, MATNETTOSUMME, MATBRUTTOSUMME, "
                                                       "MATMWSTSUMME, LEINETTOSUMME, LEIBRUTTOSUMME, LEIMWSTSUMME FROM %1 WHERE NR = ?")
                                            .arg(table),
                                        {nr})
                            .first();
    QList<double> result;
    for (const QVariant &v : row.values())
        result << v.toDouble();
    return result;
}

}

// Each private slot is a test case; a slot whose name ends in _data supplies the rows for the slot
// of the same name without the suffix.
class TestDocumentOperations : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test.
    void initTestCase() { test::prepareEmbeddedEngineForTests(); }

    void conversionsCopyHeaderPositionsAndLinks_data();
    void conversionsCopyHeaderPositionsAndLinks();
    void creditNoteInPlaceIsTheExactNegation();
    void issuedInvoiceGetsACreditNoteOfItsOwn_data();
    void issuedInvoiceGetsACreditNoteOfItsOwn();
    void creditNoteInACollectiveInvoiceIsNotConvertedBack();
    void copyOfAnInvoice();
    void aFailingStepLeavesTheDatabaseAsBefore();
    void twoWorkstationsConvertingTheSameInvoice();
    void insideTheCallersStepTheCallerCommits_data();
    void insideTheCallersStepTheCallerCommits();
    void deletingDocumentsRemovesTheirPositions();
    void deletingPrintedInvoicesIsLogged();
    void documentsWithoutPositionsAreCleanedUp();
    void markingPrintedKeepsTheFirstDate();
    void totalsSplitMaterialAndServices();
    void totalsAreVatPerRateOnTheNetSum_data();
    void totalsAreVatPerRateOnTheNetSum();
    void upgradeKeepsIssuedTotalsAndTurnsOldCreditNotes();
};

// Rows give the source and target type as int, the target column that must hold the source number,
// and the expected message with %1 for the source and %2 for the new number; both conversions to
// an invoice link through AUFTRAGSNR.
void TestDocumentOperations::conversionsCopyHeaderPositionsAndLinks_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("linkColumn");
    QTest::addColumn<QString>("message");
    QTest::newRow("quote to order") << int(TBelegType::btAngebot) << int(TBelegType::btAuftrag) << "ANGEBOTSNR"
                                    << "Das Angebot \"%1\" wurde erfolgreich als Auftrag übernommen.\r\rAuftragsnummer: \"%2\"";
    QTest::newRow("quote to invoice") << int(TBelegType::btAngebot) << int(TBelegType::btRechnung) << "AUFTRAGSNR"
                                      << "Das Angebot \"%1\" wurde erfolgreich als Rechnung übernommen.\r\rRechnungsnummer: \"%2\"";
    QTest::newRow("order to invoice") << int(TBelegType::btAuftrag) << int(TBelegType::btRechnung) << "AUFTRAGSNR"
                                      << "Der Auftrag \"%1\" wurde erfolgreich als Rechnung übernommen.\r\rRechnungsnummer: \"%2\"";
}

// The source has three positions: 100 at 19 %, 20.50 at 7 % and a zero-priced one. The new
// document must copy header and positions and carry the same nine totals, so its net is 100 +
// 20.50 + 0 = 120.50.
void TestDocumentOperations::conversionsCopyHeaderPositionsAndLinks()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, linkColumn);
    QFETCH(QString, message);
    auto data = laboratory("convert");
    const auto fromType = TBelegType(from);
    const auto toType = TBelegType(to);
    const QString source = addDocument(*data, fromType, {{kService, 100, 19}, {kMaterial, 20.5, 7}, {kService, 0, 19}}, "Schmidt");
    ScopedScriptedPrompter prompter;
    DocumentOperations ops(*data, kUser, false, [] { return kToday; });

    QString created;
    // To an order the source can only be a quote; otherwise the source type picks between the
    // quote and order conversions to an invoice.
    switch (toType) {
    case TBelegType::btAuftrag: created = ops.Angebot2Auftrag(source); break;
    default: created = fromType == TBelegType::btAngebot ? ops.Angebot2Rechnung(source) : ops.Auftrag2Rechnung(source);
    }

    const QString toTable = belegAttributes(toType).TableName;
    const QString fromTable = belegAttributes(fromType).TableName;
    // The new document's number carries the target type's prefix.
    QVERIFY(created.startsWith(belegAttributes(toType).prefix));
    QCOMPARE(column(*data, toTable, linkColumn, created).toString(), source);
    QCOMPARE(column(*data, toTable, "PATIENTENNAME", created).toString(), QStringLiteral("Schmidt"));
    QCOMPARE(createdOn(*data, toTable, created), dayOfNumber(created));
    QCOMPARE(column(*data, toTable, "ANGELEGTVON", created).toInt(), kUser);
    QCOMPARE(prices(*data, created), prices(*data, source));
    QCOMPARE(totals(*data, toTable, created), totals(*data, fromTable, source));
    QCOMPARE(totals(*data, toTable, created).first(), 120.5);
    // Exactly one text is shown: the success message naming both numbers.
    QCOMPARE(prompter->texts(), QStringList{message.arg(source, created)});
    // The source stays as it was and may be converted again.
    QCOMPARE(data->GetRecCount(fromTable), 1);
}

// An invoice that is not issued is turned into a credit note in place, even with the flag set to
// true. No new number is made and no text is shown. Prices and quantities are negated, so the 0
// line stays 0 and the net goes from 80 (100 + 0 − 20) to −80. Converting back restores both,
// clears CONVERTIERTAM and returns the same number.
void TestDocumentOperations::creditNoteInPlaceIsTheExactNegation()
{
    auto data = laboratory("creditnote");
    const QString invoice = addDocument(*data, TBelegType::btRechnung, {{kService, 100, 19}, {kService, 0, 19}, {kMaterial, -20, 7}});
    ScopedScriptedPrompter prompter;
    DocumentOperations ops(*data, kUser, true, [] { return kToday; });

    // An empty result means no new document was created; the invoice itself was changed.
    QCOMPARE(ops.Rechnung2Gutschrift(invoice), QString());
    QCOMPARE(prices(*data, invoice), (QList<double>{-100, 0, 20}));
    QCOMPARE(quantities(*data, invoice), (QList<double>{-1, -1, -1}));
    QCOMPARE(column(*data, "RECHNUNG", "CONVERTIERTAM", invoice).toDate(), kToday);
    QCOMPARE(totals(*data, "RECHNUNG", invoice).first(), -80.0);
    QCOMPARE(data->GetRecCount("RECHNUNG"), 1);

    QCOMPARE(ops.Gutschrift2Rechnung(invoice), invoice);
    QCOMPARE(prices(*data, invoice), (QList<double>{100, 0, -20}));
    QCOMPARE(quantities(*data, invoice), (QList<double>{1, 1, 1}));
    QVERIFY(column(*data, "RECHNUNG", "CONVERTIERTAM", invoice).isNull());
    QCOMPARE(totals(*data, "RECHNUNG", invoice).first(), 80.0);
    QVERIFY(prompter->texts().isEmpty());
}

// Rows give an SQL assignment that marks the invoice as issued, the flag passed to the
// constructor, and the scripted answer to the question whether to create a credit note.
void TestDocumentOperations::issuedInvoiceGetsACreditNoteOfItsOwn_data()
{
    QTest::addColumn<QString>("issued");  // how the invoice was issued
    QTest::addColumn<bool>("duplicate");
    QTest::addColumn<bool>("agreed");
    QTest::newRow("printed") << "GEDRUCKTAM = CURRENT_DATE" << false << true;
    QTest::newRow("in a collective invoice") << "SRGEDRUCKTAMUM = CURRENT_TIMESTAMP" << false << true;
    QTest::newRow("printed, and a copy to bill again") << "GEDRUCKTAM = CURRENT_DATE" << true << true;
    QTest::newRow("printed, the question answered No") << "GEDRUCKTAM = CURRENT_DATE" << false << false;
}

// An issued invoice is never changed. After the user answers Yes, a separate credit note is
// created with a new number. It names the invoice in GUTSCHRIFTZU, copies PATIENTENNR, PLANNR and
// XMLLFDNR, and holds the exact negation of every position and total. With the flag set, a copy
// for billing again is made as well and returned instead.
void TestDocumentOperations::issuedInvoiceGetsACreditNoteOfItsOwn()
{
    QFETCH(QString, issued);
    QFETCH(bool, duplicate);
    QFETCH(bool, agreed);
    auto data = laboratory("issued");
    const QString invoice = addDocument(*data, TBelegType::btRechnung, {{kService, 100, 19}, {kMaterial, -20, 7}});
    // The row's assignment is pasted into the UPDATE, setting either the print date or the
    // collective-invoice timestamp.
    data->db().execute(QStringLiteral("UPDATE RECHNUNG SET %1 WHERE NR = ?").arg(issued), {invoice});
    // Header fields that the credit note must carry over unchanged.
    data->db().execute("UPDATE RECHNUNG SET PATIENTENNR = 'P7', PLANNR = '42', XMLLFDNR = 3 WHERE NR = ?", {invoice});
    data->CommitChanges();
    // Taken before the conversion, both to prove the invoice is unchanged and to build the negated
    // totals of the credit note.
    const QList<double> invoiceTotals = totals(*data, "RECHNUNG", invoice);
    ScopedScriptedPrompter prompter;
    // The only scripted answer; it is given to the first question, whose text is checked below in
    // every row.
    prompter->answerNext(agreed ? Answer::Yes : Answer::No);
    DocumentOperations ops(*data, kUser, duplicate, [] { return kToday; });

    const QString result = ops.Rechnung2Gutschrift(invoice);

    // The issued invoice never changes.
    QCOMPARE(prices(*data, invoice), (QList<double>{100, -20}));
    QCOMPARE(quantities(*data, invoice), (QList<double>{1, 1}));
    QVERIFY(column(*data, "RECHNUNG", "CONVERTIERTAM", invoice).isNull());
    QCOMPARE(totals(*data, "RECHNUNG", invoice), invoiceTotals);
    QCOMPARE(prompter->texts().value(0),
             QStringLiteral("Die Rechnung %1 wurde bereits ausgestellt und bleibt unverändert.\r\r"
                            "Soll eine Gutschrift mit eigener Nummer zu dieser Rechnung erstellt werden?").arg(invoice));
    const QList<fb::Row> creditNotes = data->db().query(
        "SELECT NR, CONVERTIERTAM, PATIENTENNR, PLANNR, XMLLFDNR FROM RECHNUNG WHERE GUTSCHRIFTZU = ? ORDER BY NR", {invoice});
    // Answered No: no credit note, an empty result, and still the one invoice.
    if (!agreed) {
        QVERIFY(creditNotes.isEmpty());
        QCOMPARE(result, QString());
        QCOMPARE(data->GetRecCount("RECHNUNG"), 1);
        return;
    }
    // A credit note of its own: the next invoice number, the positions negated exactly, the invoice named.
    QCOMPARE(creditNotes.size(), 1);
    const QString creditNote = creditNotes.first().value(0).toString();
    // Numbers of the same type and day compare as strings, so a greater number is a later one.
    QVERIFY(creditNote > invoice);
    QCOMPARE(creditNotes.first().value(1).toDate(), kToday);
    QCOMPARE(creditNotes.first().value(2).toString(), QStringLiteral("P7"));
    QCOMPARE(creditNotes.first().value(3).toString(), QStringLiteral("42"));
    QCOMPARE(creditNotes.first().value(4).toInt(), 3);
    QCOMPARE(createdOn(*data, "RECHNUNG", creditNote), dayOfNumber(creditNote));
    QCOMPARE(prices(*data, creditNote), (QList<double>{-100, 20}));
    QCOMPARE(quantities(*data, creditNote), (QList<double>{-1, -1}));
    QList<double> negated;
    for (double value : invoiceTotals)
        negated << -value;
    QCOMPARE(totals(*data, "RECHNUNG", creditNote), negated);
    // A credit note that refers to an invoice of its own is never turned back into an invoice.
    QCOMPARE(ops.Gutschrift2Rechnung(creditNote), QString());
    QCOMPARE(prices(*data, creditNote), (QList<double>{-100, 20}));
    if (duplicate) {
        // The credit note has CONVERTIERTAM set, so this query finds only the copy, which refers
        // to the invoice through AUFTRAGSNR.
        const QList<fb::Row> copies = data->db().query(
            "SELECT NR FROM RECHNUNG WHERE AUFTRAGSNR = ? AND CONVERTIERTAM IS NULL", {invoice});
        QCOMPARE(copies.size(), 1);
        const QString copy = copies.first().value(0).toString();
        QCOMPARE(prices(*data, copy), (QList<double>{100, -20}));
        QCOMPARE(result, copy);
        QCOMPARE(prompter->texts().value(1), QStringLiteral("Die Rechnung <%1> wurde in Gutschrift konvertiert und\ranschließend wurde eine Kopie mit der Nummer <%2> erstellt.").arg(invoice, copy));
    } else {
        QCOMPARE(result, creditNote);
        QCOMPARE(prompter->texts().value(1), QStringLiteral("Zur Rechnung %1 wurde die Gutschrift %2 erstellt.").arg(invoice, creditNote));
    }
}

// The invoice is first turned in place, since it is not issued, and only then marked as printed in
// a collective invoice. The uncommitted mark is seen by the same connection, and converting back
// is refused with a message. The price stays −50.
void TestDocumentOperations::creditNoteInACollectiveInvoiceIsNotConvertedBack()
{
    auto data = laboratory("collectiveback");
    const QString invoice = addDocument(*data, TBelegType::btRechnung, {{kService, 50, 19}});
    ScopedScriptedPrompter prompter;
    DocumentOperations ops(*data, kUser, false, [] { return kToday; });
    // Result ignored; the invoice is negated in place.
    ops.Rechnung2Gutschrift(invoice);
    data->db().execute("UPDATE RECHNUNG SET SRGEDRUCKTAMUM = CURRENT_TIMESTAMP WHERE NR = ?", {invoice});

    QCOMPARE(ops.Gutschrift2Rechnung(invoice), QString());
    QCOMPARE(prices(*data, invoice), QList<double>{-50});
    QCOMPARE(prompter->texts(), QStringList{"Diese Rechnung wurde schon in einer Sammelrechnung gedruckt.\rDeshalb kann sie nicht konvertiert werden."});
}

// A copy gets new positions with the same prices. It gets an empty patient name and a creation
// date equal to the day in its number. A number that does not exist gives an empty result and the
// not-found text as the last prompt.
void TestDocumentOperations::copyOfAnInvoice()
{
    auto data = laboratory("copy");
    const QString invoice = addDocument(*data, TBelegType::btRechnung, {{kService, 10, 19}, {kMaterial, 5, 7}});
    ScopedScriptedPrompter prompter;
    DocumentOperations ops(*data, kUser, false, [] { return kToday; });
    const QString copy = ops.Rechnung2Rechnung(invoice);
    QVERIFY(!copy.isEmpty());
    QCOMPARE(prices(*data, copy), prices(*data, invoice));
    QVERIFY(column(*data, "RECHNUNG", "PATIENTENNAME", copy).toString().isEmpty());
    QCOMPARE(createdOn(*data, "RECHNUNG", copy), dayOfNumber(copy));
    QCOMPARE(ops.Rechnung2Rechnung("R19990101001"), QString());
    QCOMPARE(prompter->texts().last(), QStringLiteral("Rechnung nicht gefunden."));
}

// The trigger rejects any position whose document number starts with 'A', which is the prefix of
// new orders. The conversion to an order therefore fails after its header is written. The test
// expects the exception to reach the caller with no order left, only the quote's one position, and
// no text shown.
void TestDocumentOperations::aFailingStepLeavesTheDatabaseAsBefore()
{
    auto data = laboratory("failing");
    const QString quote = addDocument(*data, TBelegType::btAngebot, {{kService, 10, 19}});
    // Positions of new orders cannot be written: the order header is inserted first, then this fails.
    data->db().execute("CREATE EXCEPTION E_TEST 'Positionen gesperrt'");
    // Committed before the trigger is created, so the trigger is made in a later transaction than
    // the exception it raises.
    data->db().commit();
    data->db().execute("CREATE TRIGGER T_TEST FOR POSITIONEN BEFORE INSERT AS BEGIN "
                       "IF (NEW.BELEGNR STARTING WITH 'A') THEN EXCEPTION E_TEST; END");
    data->db().commit();

    ScopedScriptedPrompter prompter;
    DocumentOperations ops(*data, kUser, false, [] { return kToday; });
    QVERIFY_THROWS_EXCEPTION(fb::Error, ops.Angebot2Auftrag(quote));
    QCOMPARE(data->GetRecCount("AUFTRAG"), 0);
    QCOMPARE(data->GetRecCount("POSITIONEN"), 1);
    QVERIFY(prompter->texts().isEmpty());
    // The connection works on after the failure.
    QVERIFY(!ops.Angebot2Rechnung(quote).isEmpty());
}

// Two connections to one installation. The first changes the invoice without committing. The
// second's conversion returns empty with one text naming the invoice, and the invoice is not
// negated a second time. After the first commits, the second sees −100, and a further conversion
// leaves that price alone.
void TestDocumentOperations::twoWorkstationsConvertingTheSameInvoice()
{
    test::TestInstallation inst = test::freshInstallation("twostations");
    auto first = inst.connect();
    // Only the service entry is needed, so it is inserted without a VAT rate; addDocument commits
    // it with the invoice.
    first->db().execute("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG) VALUES (2, 'L1', 2, 'Krone')");
    const QString invoice = addDocument(*first, TBelegType::btRechnung, {{kService, 100, 19}});
    auto second = inst.connect();

    // The first workstation has turned the invoice but not yet committed.
    first->db().execute("UPDATE RECHNUNG SET CONVERTIERTAM = CURRENT_DATE WHERE NR = ?", {invoice});
    first->db().execute("UPDATE POSITIONEN SET PREIS = -PREIS WHERE BELEGNR = ?", {invoice});

    ScopedScriptedPrompter prompter;
    DocumentOperations secondOps(*second, kUser, false, [] { return kToday; });
    QCOMPARE(secondOps.Rechnung2Gutschrift(invoice), QString());
    QCOMPARE(prompter->texts().size(), 1);
    QVERIFY(prompter->texts().first().contains(invoice));

    first->CommitChanges();
    QCOMPARE(prices(*second, invoice), QList<double>{-100});
    QCOMPARE(secondOps.Rechnung2Gutschrift(invoice), QString());
    QCOMPARE(prices(*second, invoice), QList<double>{-100});
}

void TestDocumentOperations::insideTheCallersStepTheCallerCommits_data()
{
    QTest::addColumn<bool>("completed");
    QTest::newRow("the caller's step completes") << true;
    QTest::newRow("the caller's step fails") << false;
}

// Operations are steps of a larger all-or-nothing operation of the caller: nothing of them is committed
// before the caller commits, and a failure of the caller's step undoes them.
void TestDocumentOperations::insideTheCallersStepTheCallerCommits()
{
    // True when the caller's step reaches release, false when it throws first.
    QFETCH(bool, completed);
    test::TestInstallation inst = test::freshInstallation("callersstep");
    // A second connection sees only committed work, so it shows what the operations have committed
    // on their own.
    auto data = inst.connect();
    data->db().execute("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG) VALUES (2, 'L1', 2, 'Krone')");
    const QString quote = addDocument(*data, TBelegType::btAngebot, {{kService, 100, 19}});
    auto other = inst.connect();
    ScopedScriptedPrompter prompter;
    DocumentOperations ops(*data, kUser, false, [] { return kToday; });

    try {
        // The guard covers the conversion and the deletion. If release is not reached, leaving the
        // scope undoes both, as the counts read after the commit show.
        fb::SavepointGuard guard(data->db());
        QVERIFY(!ops.Angebot2Auftrag(quote).isEmpty());
        ops.DeleteBelege(TBelegType::btAngebot, {quote});
        // Still no order visible elsewhere, so the conversion and the deletion have not committed
        // by themselves.
        QCOMPARE(other->GetRecCount("AUFTRAG"), 0);
        if (!completed)
            throw std::runtime_error("the caller's next step failed");
        guard.release();
    } catch (const std::runtime_error &) {
    }
    // Committed in both rows; what is committed depends only on whether release was reached.
    data->CommitChanges();
    QCOMPARE(other->GetRecCount("AUFTRAG"), completed ? 1 : 0);
    QCOMPARE(other->GetRecCount("ANGEBOT"), completed ? 0 : 1);
    // One position either way: the new order's when the step completes, since the quote's went
    // with the quote, and otherwise the quote's own.
    QCOMPARE(other->GetRecCount("POSITIONEN"), 1);
}

// Four invoices of two positions each. Deleting the first three leaves one invoice and exactly its
// two positions. A number containing quotes deletes nothing.
void TestDocumentOperations::deletingDocumentsRemovesTheirPositions()
{
    auto data = laboratory("delete");
    QStringList invoices;
    for (int i = 0; i < 4; ++i)
        invoices << addDocument(*data, TBelegType::btRechnung, {{kService, 10, 19}, {kMaterial, 1, 7}});
    DocumentOperations ops(*data, kUser, false, [] { return kToday; });
    ops.DeleteBelege(TBelegType::btRechnung, invoices.mid(0, 3));
    QCOMPARE(data->GetRecCount("RECHNUNG"), 1);
    QCOMPARE(data->GetRecCount("POSITIONEN"), 2);
    QCOMPARE(data->db().scalar("SELECT COUNT(*) FROM POSITIONEN WHERE BELEGNR = ?", {invoices.last()}).toInt(), 2);
    // A number with a quote is just a number that does not exist.
    ops.DeleteBelege(TBelegType::btRechnung, {"x' OR '1'='1"});
    QCOMPARE(data->GetRecCount("RECHNUNG"), 1);
}

// Printed: marked printed, or printed in a collective invoice. Only printed invoices are logged, with the
// program's user; their numbers are not given again.
void TestDocumentOperations::deletingPrintedInvoicesIsLogged()
{
    auto data = laboratory("deletionlog");
    // User row whose short name is expected in BENUTZERKRZ of the deletion log.
    data->db().execute("INSERT INTO BENUTZER (NR, KRZ, NAME) VALUES (?, 'MM', 'Maria Muster')", {kUser});
    QStringList invoices;
    for (int i = 0; i < 4; ++i)
        invoices << addDocument(*data, TBelegType::btRechnung, {{kService, 10, 19}});
    const QString quote = addDocument(*data, TBelegType::btAngebot, {{kService, 10, 19}});
    DocumentOperations ops(*data, kUser, false, [] { return kToday; });
    // Invoice 1 is marked printed and invoice 3 is put in a collective invoice, while invoices 0
    // and 2 stay unprinted; the quote is marked printed too.
    ops.MarkSingleBelegAsPrinted(TBelegType::btRechnung, invoices.at(1));
    ops.MarkSingleBelegAsPrinted(TBelegType::btAngebot, quote);
    data->db().execute("UPDATE RECHNUNG SET SRGEDRUCKTAMUM = CURRENT_TIMESTAMP WHERE NR = ?", {invoices.at(3)});
    data->CommitChanges();

    // The result keeps the order of the given numbers and drops unprinted and nonexistent ones: 3,
    // 0, 1 and an unknown number give 3 and 1.
    QCOMPARE(ops.printedAmong(TBelegType::btRechnung, {invoices.at(3), invoices.at(0), invoices.at(1), "R19990101001"}),
             (QStringList{invoices.at(3), invoices.at(1)}));
    // A printed quote counts as printed.
    QCOMPARE(ops.printedAmong(TBelegType::btAngebot, {quote}), QStringList{quote});

    // The current time cut down to whole seconds, so the lower bound lies at or before the true
    // start of the deletions.
    const QDateTime beforeDeleting = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    ops.DeleteBelege(TBelegType::btRechnung, invoices.mid(0, 3));
    ops.DeleteBelege(TBelegType::btAngebot, {quote});
    ops.DeleteBelege(TBelegType::btRechnung, {invoices.at(3)});
    const QDateTime afterDeleting = QDateTime::currentDateTime();
    const QList<fb::Row> log = data->db().query("SELECT NR, GELOESCHTVON, BENUTZERKRZ, GEDRUCKTAM, GELOESCHTAM, BRUTTOSUMME "
                                                "FROM GELOESCHTERECHNUNGEN ORDER BY NR");
    // Only invoices 1 and 3 are logged; unprinted invoices and the quote, though printed, leave no
    // log row.
    QCOMPARE(log.size(), 2);
    QCOMPARE(log.at(0)[0].toString(), invoices.at(1));
    QCOMPARE(log.at(0)[1].toInt(), kUser);
    QCOMPARE(log.at(0)[2].toString(), QStringLiteral("MM"));
    QCOMPARE(log.at(0)[3].toDate(), kToday);
    QVERIFY(log.at(0)[4].toDateTime() >= beforeDeleting && log.at(0)[4].toDateTime() <= afterDeleting);
    // Gross of one 10.00 service at 19 %: 10 + 1.90 = 11.90.
    QCOMPARE(log.at(0)[5].toDouble(), 11.9);
    QCOMPARE(log.at(1)[0].toString(), invoices.at(3));

    const QString next = addDocument(*data, TBelegType::btRechnung, {{kService, 10, 19}});
    // The new number is greater than the highest deleted number, so deleted numbers are not
    // reused.
    QVERIFY2(next > invoices.last(), qPrintable(next));
}

// One order with a position, one order without and one invoice without. The order cleanup removes
// only the empty order, so LIST(NR) is exactly the kept number, and it leaves the invoice. The
// invoice cleanup then removes the empty invoice.
void TestDocumentOperations::documentsWithoutPositionsAreCleanedUp()
{
    auto data = laboratory("withoutpos");
    const QString kept = addDocument(*data, TBelegType::btAuftrag, {{kService, 10, 19}});
    addDocument(*data, TBelegType::btAuftrag, {});
    addDocument(*data, TBelegType::btRechnung, {});
    DocumentOperations ops(*data, kUser, false, [] { return kToday; });
    ops.DelAuftraegeOhnePos();
    QCOMPARE(data->db().scalar("SELECT LIST(NR) FROM AUFTRAG").toString(), kept);
    QCOMPARE(data->GetRecCount("RECHNUNG"), 1);
    ops.DelRechnungenOhnePos();
    QCOMPARE(data->GetRecCount("RECHNUNG"), 0);
}

// Two operation objects with different users and dates. Invoice a is marked on the first day by
// user 1. The later marking of a and b keeps a's date and user and sets only b. A marking of the
// whole day's number range afterwards changes neither.
void TestDocumentOperations::markingPrintedKeepsTheFirstDate()
{
    auto data = laboratory("printed");
    const QString a = addDocument(*data, TBelegType::btRechnung, {{kService, 10, 19}});
    const QString b = addDocument(*data, TBelegType::btRechnung, {{kService, 10, 19}});
    DocumentOperations firstDay(*data, 1, false, [] { return QDate(2011, 3, 7); });
    DocumentOperations laterDay(*data, 2, false, [] { return QDate(2011, 4, 1); });
    firstDay.MarkSingleBelegAsPrinted(TBelegType::btRechnung, a);
    laterDay.MarkMultipleBelegAsPrinted(TBelegType::btRechnung, QStringList{a, b});
    // Numbers carry the server's day, so the range for the real current date covers both invoices.
    laterDay.MarkMultipleBelegAsPrinted(TBelegType::btRechnung, dayNumberRange('R', QDate::currentDate()));
    QCOMPARE(column(*data, "RECHNUNG", "GEDRUCKTAM", a).toDate(), QDate(2011, 3, 7));
    QCOMPARE(column(*data, "RECHNUNG", "GEDRUCKTVON", a).toInt(), 1);
    QCOMPARE(column(*data, "RECHNUNG", "GEDRUCKTAM", b).toDate(), QDate(2011, 4, 1));
}

void TestDocumentOperations::totalsSplitMaterialAndServices()
{
    auto data = laboratory("totals");
    DocumentOperations ops(*data, kUser, false, [] { return kToday; });
    const QString invoice = addDocument(*data, TBelegType::btRechnung, {{kService, 100.00, 19}, {kMaterial, 0.15, 7}, {kMaterial, 10.00, 7}});
    // 19 % of 100 = 19.00; 7 % of 0.15 = 0.0105 → 0.01; 7 % of 10 = 0.70.
    const QList<double> expected{110.15, 129.86, 19.71, 10.15, 10.86, 0.71, 100.00, 119.00, 19.00};
    QCOMPARE(totals(*data, "RECHNUNG", invoice), expected);
    // The procedure must store the same nine values as SetBelegSumme.
    ops.updateTotalsByProcedure(TBelegType::btRechnung, invoice);
    QCOMPARE(totals(*data, "RECHNUNG", invoice), expected);

    // A document without positions gets all nine totals set to zero, overwriting the hand-set
    // nonzero values.
    const QString empty = addDocument(*data, TBelegType::btKulanz, {});
    data->db().execute("UPDATE KULANZ SET NETTOSUMME = 5, LEIMWSTSUMME = 3 WHERE NR = ?", {empty});
    ops.SetBelegSumme(TBelegType::btKulanz, empty);
    QCOMPARE(totals(*data, "KULANZ", empty), QList<double>(9, 0.0));
}

void TestDocumentOperations::totalsAreVatPerRateOnTheNetSum_data()
{
    QTest::addColumn<QList<double>>("services");   // line amounts at 19 %
    QTest::addColumn<QList<double>>("materials");  // line amounts at 7 %
    QTest::addColumn<QList<double>>("expected");   // the nine totals
    // Ten lines of 2.50 at 19 %: 25.00 × 19 % = 4.75 (the lines' own VAT, 0.48 each, would be 4.80).
    QTest::newRow("10 × 2.50 at 19 %") << QList<double>(10, 2.5) << QList<double>()
                                       << QList<double>{25.0, 29.75, 4.75, 0, 0, 0, 25.0, 29.75, 4.75};
    // 210 such lines: 525.00 × 19 % = 99.75 (lines: 100.80).
    QTest::newRow("210 × 2.50 at 19 %") << QList<double>(210, 2.5) << QList<double>()
                                        << QList<double>{525.0, 624.75, 99.75, 0, 0, 0, 525.0, 624.75, 99.75};
    // 14 × 30.04 + 0.02 = 420.58 at 7 % = 29.44 (lines: 29.40).
    QList<double> material(14, 30.04);
    material << 0.02;
    QTest::newRow("420.58 at 7 %") << QList<double>() << material
                                   << QList<double>{420.58, 450.02, 29.44, 420.58, 450.02, 29.44, 0, 0, 0};
    // Both rates: the parts add up to the whole to the cent.
    QTest::newRow("both rates") << QList<double>(3, 2.5) << QList<double>(3, 0.15)
                                << QList<double>{7.95, 9.41, 1.46, 0.45, 0.48, 0.03, 7.5, 8.93, 1.43};
}

// Services are added before materials, so positions are numbered in that order, each with quantity
// 1.
void TestDocumentOperations::totalsAreVatPerRateOnTheNetSum()
{
    QFETCH(QList<double>, services);
    QFETCH(QList<double>, materials);
    QFETCH(QList<double>, expected);
    auto data = laboratory("pervat");
    QList<Line> lines;
    for (double amount : services)
        lines << Line{kService, amount, 19};
    for (double amount : materials)
        lines << Line{kMaterial, amount, 7};
    const QString invoice = addDocument(*data, TBelegType::btRechnung, lines);
    // In the row with both rates, 7.50 at 19 % gives 1.425 → 1.43 and 0.45 at 7 % gives 0.0315 →
    // 0.03. The overall VAT is their sum, 1.46, with gross 7.95 + 1.46 = 9.41.
    QCOMPARE(totals(*data, "RECHNUNG", invoice), expected);
}

void TestDocumentOperations::upgradeKeepsIssuedTotalsAndTurnsOldCreditNotes()
{
    auto data = laboratory("upgrade");
    // Ten lines of 2.50 at 19 %, so the computed VAT is 4.75, which the next statement overwrites
    // with the lines' 4.80.
    const QString invoice = addDocument(*data, TBelegType::btRechnung, QList<Line>(10, Line{kService, 2.5, 19}));
    // Issued with the lines' VAT of an earlier version, and a credit note of that version: amounts negated,
    // quantities not.
    data->db().execute("UPDATE RECHNUNG SET MWSTSUMME = 4.80, BRUTTOSUMME = 29.80, GEDRUCKTAM = CURRENT_DATE WHERE NR = ?", {invoice});
    // Prices −100 and 20 with quantities reset to 1 and positive unit prices; CONVERTIERTAM then
    // marks it a credit note of the old form.
    const QString creditNote = addDocument(*data, TBelegType::btRechnung, {{kService, -100, 19}, {kMaterial, 20, 7}});
    data->db().execute("UPDATE POSITIONEN SET MENGE = 1, EINZELPREIS = ABS(PREIS) WHERE BELEGNR = ?", {creditNote});
    data->db().execute("UPDATE RECHNUNG SET CONVERTIERTAM = CURRENT_DATE WHERE NR = ?", {creditNote});
    data->db().execute("DELETE FROM STRUKTURSCHRITTE");  // a database of that version: the step has not run
    data->CommitChanges();

    // Run twice with the step's record cleared; the checks after it show the effect of a single
    // pass.
    data->UpdateDBStructure();
    data->UpdateDBStructure();  // twice: the step is done once
    // Once done, the step no longer reads the credit notes at each start: a row of the old form written now stays.
    const QString later = addDocument(*data, TBelegType::btRechnung, {{kService, -50, 19}});
    data->db().execute("UPDATE POSITIONEN SET MENGE = 1, EINZELPREIS = ABS(PREIS) WHERE BELEGNR = ?", {later});
    data->db().execute("UPDATE RECHNUNG SET CONVERTIERTAM = CURRENT_DATE WHERE NR = ?", {later});
    data->CommitChanges();
    data->UpdateDBStructure();
    QCOMPARE(quantities(*data, later), (QList<double>{1}));

    const QList<fb::Row> issued = data->db().query("SELECT MWSTSUMME, BRUTTOSUMME FROM RECHNUNG WHERE NR = ?", {invoice});
    // Totals of an issued invoice keep the old VAT, not the 4.75 a recomputation would give.
    QCOMPARE(issued.first().value(0).toDouble(), 4.80);
    QCOMPARE(issued.first().value(1).toDouble(), 29.80);
    // The line priced −100 ends with quantity −1 and the line priced 20 keeps 1; prices are
    // unchanged.
    QCOMPARE(quantities(*data, creditNote), (QList<double>{-1, 1}));
    QCOMPARE(prices(*data, creditNote), (QList<double>{-100, 20}));
    QCOMPARE(quantities(*data, invoice), QList<double>(10, 1));
}

// Supplies main with a QCoreApplication and runs the test slots of the class.
QTEST_GUILESS_MAIN(TestDocumentOperations)
#include "tst_documentoperations.moc"
