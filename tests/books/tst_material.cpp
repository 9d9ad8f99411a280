/*
 * Qt Test cases for materials: how their stock is counted from goods receipts and documents, how a
 * stock amount is shown as text, how receipts and withdrawals are booked, which rules decide
 * whether a material is saved, and how a saved material gets its price-list prices and is entered
 * on an invoice. initTestCase creates one installation and connection for the whole suite. Before
 * each case, init empties the tables, inserts two items, resets the run values and installs a
 * scripted prompter; cleanup drops the prompter. Data-driven cases pair a _data function with
 * QFETCH rows.
 */
#include "books/goodsmovements.h"
#include "books/materialstore.h"
#include "books/goldbook.h"
#include "catalogue/materialstock.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "data/documentoperations.h"
#include "documents/documentsession.h"
#include "support/scriptedchooser.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace velmo;

namespace {

constexpr int kGold = 11;    // the material whose stock the cases count
constexpr int kSolder = 12;  // another material
// Customer number for the KUNDEN row and the invoice session; addDocument writes the same value as
// the literal 1 in its SQL.
constexpr int kKunde = 1;
// Price list numbers: Kasse adds nothing to material prices, Privat adds 10 percent.
constexpr int kListKasse = 1;
constexpr int kListPrivat = 2;

// The exact prompt text expected whenever saving falls back to the MwSt option; it is compared
// against the prompter's recorded texts.
const QString kVatWarning = QStringLiteral("MwSt wird auf den Standardwert gesetzt.");

// Starts from the defaults of MaterialStore::newMaterial and overrides only number, name, price
// and VAT; nullopt marks a missing price or VAT, which the save rules treat differently from 0.
BebRecord material(const QString &nr, const QString &name, std::optional<double> preis, std::optional<double> mwst)
{
    BebRecord r = MaterialStore::newMaterial();
    r.nr = nr;
    r.bezeichnung = name;
    r.preis = preis;
    r.mwstSatz = mwst;
    return r;
}

}

class TestMaterial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stockCountsReceiptsLessInvoicesAndGoodwill_data();
    void stockCountsReceiptsLessInvoicesAndGoodwill();
    void creditNoteGivesItsMaterialBack();
    void stockText_data();
    void stockText();
    void receiptsAndWithdrawalsOfAMaterialAreBooked_data();
    void receiptsAndWithdrawalsOfAMaterialAreBooked();
    void savingFollowsTheMaterialRules_data();
    void savingFollowsTheMaterialRules();
    void aChangeKeepsWhatAnotherWorkstationChanged();
    void aSavedMaterialIsPricedInEveryListAndEnteredLikeAService();

private:
    fb::Database &db() { return m_data->db(); }
    void addItem(int satzNr, const QString &nr, int grpNr);
    void addDocument(const QString &table, const QString &nr, const QDate &created, int bebSatzNr, double menge,
                     int status = 0);
    void addPriceList(int nr, const QString &name, double materialPercent);
    // Dereferences the unique_ptr and then the ScopedScriptedPrompter, so it may only be used
    // between init and cleanup.
    ScriptedPrompter &prompts() { return **m_prompter; }

    test::TestInstallation m_inst;
    std::unique_ptr<TdmAllData> m_data;
    std::unique_ptr<ScopedScriptedPrompter> m_prompter;
};

void TestMaterial::initTestCase()
{
    // Created once for all cases; init clears the data, so cases share only the schema and the
    // connection.
    m_inst = test::freshInstallation(QStringLiteral("books-material"));
    m_data = m_inst.connect();
}

void TestMaterial::init()
{
    // Positions are deleted before the document tables, and prices before the price lists and
    // items whose numbers they hold.
    for (const char *sql : {"DELETE FROM POSITIONEN", "DELETE FROM RECHNUNG", "DELETE FROM KULANZ", "DELETE FROM AUFTRAG",
                            "DELETE FROM ANGEBOT", "DELETE FROM WARENEINAUSGANG", "DELETE FROM PREISE",
                            "DELETE FROM PREISLST", "DELETE FROM BEB", "DELETE FROM KUNDEN"})
        db().execute(QLatin1String(sql));
    // Both items are in group 1 with price 10 and VAT 7; M20 is the taken number in the
    // duplicate-number save case.
    addItem(kGold, QStringLiteral("M10"), 1);
    addItem(kSolder, QStringLiteral("M20"), 1);
    // Committed so that MaterialStock, MaterialStore and the other objects under test see the two
    // items.
    m_data->CommitChanges();
    // Resets the run values for every case, since savingFollowsTheMaterialRules sets the MwSt
    // option on them.
    run().reset(QDate::currentDate());
    // A fresh prompter per case, so its recorded texts and queued answers start empty.
    m_prompter = std::make_unique<ScopedScriptedPrompter>();
}

void TestMaterial::cleanup() { m_prompter.reset(); }

void TestMaterial::addItem(int satzNr, const QString &nr, int grpNr)
{
    // ISTPRIVAT 'F', price 10, VAT 7 and KOMBI/KNKOMBI 0 are fixed; the name is "Artikel "
    // followed by the number.
    db().execute(QStringLiteral("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, PREIS, MWSTSATZ, KOMBI, "
                                "KNKOMBI) VALUES (?, ?, ?, ?, 'F', 10, 7, 0, 0)"),
                 {satzNr, nr, grpNr, QStringLiteral("Artikel ") + nr});
}

// Writes a document header for customer 1 and a single position, POSNR 1, with the given item,
// quantity and status.
void TestMaterial::addDocument(const QString &table, const QString &nr, const QDate &created, int bebSatzNr,
                               double menge, int status)
{
    // Only fixed table names of this test reach the statement.
    db().execute(QStringLiteral("INSERT INTO %1 (NR, KUNDENNR, ANGELEGTAM) VALUES (?, 1, ?)").arg(table), {nr, created});
    db().execute(QStringLiteral("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, STATUS) VALUES (?, 1, ?, ?, ?)"),
                 {nr, bebSatzNr, menge, status});
}

void TestMaterial::addPriceList(int nr, const QString &name, double materialPercent)
{
    // FAKTOR and BEL2FAKTOR/PRIVATFAKTOR are 0 and the three list references are 99999; only
    // MATERIALFAKTOR varies, as a percent on material prices.
    db().execute(QStringLiteral("INSERT INTO PREISLST (NR, BEZEICHNUNG, FAKTOR, BEL2PL, BEL2FAKTOR, PRIVATPL, "
                                "PRIVATFAKTOR, MATERIALPL, MATERIALFAKTOR) VALUES (?, ?, 0, 99999, 0, 99999, 0, 99999, ?)"),
                 {nr, name, materialPercent});
}

// ---- stock ----

// Events of a case, one per text: "W <timestamp> <quantity>" a goods receipt of the material,
// "<table> <date> <quantity> [status] [material]" a document of that table with one position.
void TestMaterial::stockCountsReceiptsLessInvoicesAndGoodwill_data()
{
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<double>("stock");
    const QStringList receipts{"W 2024-03-01T08:00:00 10", "W 2024-03-01T16:30:00 5"};
    // Worked stock: 10 + 5 = 15.
    QTest::newRow("receipts only") << receipts << 15.0;
    // A goodwill document of the day before the first receipt is consumption before stock keeping.
    QTest::newRow("invoice after, goodwill before the first receipt")
        << receipts + QStringList{"RECHNUNG 2024-03-02 3", "KULANZ 2024-02-29 1"} << 12.0;
    // Documents count from the day of the first receipt, whatever its time of day.
    QTest::newRow("documents of the first receipt's day count")
        << receipts + QStringList{"RECHNUNG 2024-03-01 3", "KULANZ 2024-03-01 1"} << 11.0;
    // ANGEBOT and AUFTRAG documents leave the 15 untouched.
    QTest::newRow("quotes and orders never count")
        << receipts + QStringList{"ANGEBOT 2024-03-05 4", "AUFTRAG 2024-03-05 2"} << 15.0;
    // Status 90 still subtracts its 2, so 15 - 2 = 13.
    QTest::newRow("a combination row uses material too") << receipts + QStringList{"RECHNUNG 2024-03-03 2 90"} << 13.0;
    // Status 0 and material 12 (solder): the 2 are not taken from gold.
    QTest::newRow("another material's positions do not count")
        << receipts + QStringList{"RECHNUNG 2024-03-03 2 0 12"} << 15.0;
    // Without any receipt the stock is 0 even though 7 were invoiced.
    QTest::newRow("no receipt: stock 0 however much was invoiced") << QStringList{"RECHNUNG 2024-03-03 7"} << 0.0;
    // 15 - 20 = -5; stock may go below zero.
    QTest::newRow("used beyond the receipts") << receipts + QStringList{"RECHNUNG 2024-03-03 20"} << -5.0;
}

// Splits each event on spaces, for example "RECHNUNG 2024-03-03 2 0 12" becomes table RECHNUNG,
// date, quantity 2, status 0, material 12.
void TestMaterial::stockCountsReceiptsLessInvoicesAndGoodwill()
{
    QFETCH(QStringList, events);
    QFETCH(double, stock);
    int document = 0;
    for (const QString &event : events) {
        const QStringList part = event.split(QLatin1Char(' '));
        // Receipts are always booked for gold, with the ISO timestamp as DATUM.
        if (part[0] == QLatin1String("W")) {
            db().execute(QStringLiteral("INSERT INTO WARENEINAUSGANG (ARTIKELSATZNR, DATUM, MENGE) VALUES (?, ?, ?)"),
                         {kGold, QDateTime::fromString(part[1], Qt::ISODate), part[2].toDouble()});
            continue;
        }
        // Document number prefix by table: R, U, A, and K for any other table, here ANGEBOT.
        const QString prefix = part[0] == QLatin1String("RECHNUNG") ? QStringLiteral("R")
                               : part[0] == QLatin1String("KULANZ") ? QStringLiteral("U")
                               : part[0] == QLatin1String("AUFTRAG") ? QStringLiteral("A")
                                                                     : QStringLiteral("K");
        // The counter runs across all documents of a case, so numbers such as R1 and U2 never
        // repeat; a missing status defaults to 0 and a missing material to gold.
        addDocument(part[0], prefix + QString::number(++document), QDate::fromString(part[1], Qt::ISODate), part.value(4, QString::number(kGold)).toInt(),
                    part[2].toDouble(), part.value(3, QStringLiteral("0")).toInt());
    }
    // Committed before counting, so MaterialStock reads every inserted row.
    m_data->CommitChanges();
    QCOMPARE(MaterialStock(*m_data).GetBestandFor(kGold), stock);
}

void TestMaterial::creditNoteGivesItsMaterialBack()
{
    // 100 received on 2024-03-01, then an invoice of 3 on 2024-03-03, so 97 before the credit
    // note.
    db().execute(QStringLiteral("INSERT INTO WARENEINAUSGANG (ARTIKELSATZNR, DATUM, MENGE) VALUES (?, ?, 100)"),
                 {kGold, QDateTime(QDate(2024, 3, 1), QTime(8, 0))});
    addDocument(QStringLiteral("RECHNUNG"), QStringLiteral("R20240303001"), QDate(2024, 3, 3), kGold, 3);
    // The position gets a unit price of 40 and a total of 3 × 40 = 120.
    db().execute(QStringLiteral("UPDATE POSITIONEN SET EINZELPREIS = 40, PREIS = 120 WHERE BELEGNR = 'R20240303001'"));
    // Setting GEDRUCKTAM marks the invoice as printed.
    db().execute(QStringLiteral("UPDATE RECHNUNG SET GEDRUCKTAM = ANGELEGTAM WHERE NR = 'R20240303001'"));
    m_data->CommitChanges();
    QCOMPARE(MaterialStock(*m_data).GetBestandFor(kGold), 97.0);

    // The printed invoice gets a credit note of its own: the 3 g count as not used any more.
    prompts().answerNext(Answer::Yes);
    // Uses the Yes queued just above; a non-empty result is the new credit note's number.
    const QString creditNote = DocumentOperations(*m_data, 1, false).Rechnung2Gutschrift(QStringLiteral("R20240303001"));
    QVERIFY(!creditNote.isEmpty());
    QCOMPARE(MaterialStock(*m_data).GetBestandFor(kGold), 100.0);
    // The gold book's opening stock for tomorrow, which lies after today's credit note, agrees
    // with the 100 of MaterialStock.
    QCOMPARE(GoldBook::openingStock(*m_data, kGold, QDate::currentDate().addDays(1)), 100.0);
}

void TestMaterial::stockText_data()
{
    QTest::addColumn<double>("stock");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("warning");
    // Two decimals with a decimal comma and a dot for thousands, then a space and the unit; with
    // no unit the trailing space remains.
    QTest::newRow("whole") << 12.0 << "g" << "12,00 g" << false;
    QTest::newRow("thousands") << 1234.5 << "Stk" << "1.234,50 Stk" << false;
    QTest::newRow("no unit") << 0.0 << "" << "0,00 " << false;
    // Only a negative stock is flagged as a warning.
    QTest::newRow("below zero") << -3.5 << "g" << "-3,50 g" << true;
}

void TestMaterial::stockText()
{
    QFETCH(double, stock);
    QFETCH(QString, unit);
    QFETCH(QString, text);
    QFETCH(bool, warning);
    QCOMPARE(materialStockText(stock, unit), text);
    // The warning is judged from the formatted text, not from the number.
    QCOMPARE(isStockWarning(materialStockText(stock, unit)), warning);
}

// ---- goods receipts ----

void TestMaterial::receiptsAndWithdrawalsOfAMaterialAreBooked_data()
{
    QTest::addColumn<QString>("nr");
    QTest::addColumn<double>("menge");
    QTest::addColumn<bool>("booked");
    // Any nonzero quantity of a known material is booked, withdrawals as negative quantities.
    QTest::newRow("receipt") << "M10" << 5.0 << true;
    QTest::newRow("a fraction") << "M10" << 0.25 << true;
    QTest::newRow("a withdrawal") << "M10" << -2.0 << true;
    // Zero, an empty number and an unknown number are not booked.
    QTest::newRow("zero") << "M10" << 0.0 << false;
    QTest::newRow("no material chosen") << "" << 5.0 << false;
    QTest::newRow("a number nobody has") << "X99" << 5.0 << false;
}

void TestMaterial::receiptsAndWithdrawalsOfAMaterialAreBooked()
{
    QFETCH(QString, nr);
    QFETCH(double, menge);
    QFETCH(bool, booked);
    GoodsMovements movements(*m_data);
    const QDateTime when(QDate(2024, 3, 1), QTime(9, 15, 30));
    // satzNrOf turns the number into the item's record number, and bookMovement reports whether a
    // row was written.
    QCOMPARE(movements.bookMovement({movements.satzNrOf(nr), when, menge, QStringLiteral("Lieferung")}), booked);
    // A booked movement changes gold stock by exactly its quantity; otherwise stock stays 0.
    QCOMPARE(MaterialStock(*m_data).GetBestandFor(kGold), booked ? menge : 0.0);
    const QList<fb::Row> rows = db().query(QStringLiteral("SELECT ARTIKELSATZNR, DATUM, MENGE, TEXT FROM WARENEINAUSGANG"));
    QCOMPARE(rows.size(), booked ? 1 : 0);
    if (booked) {
        QCOMPARE(rows[0][0].toInt(), kGold);
        QCOMPARE(rows[0][1].toDateTime(), when);
        QCOMPARE(rows[0][3].toString(), QStringLiteral("Lieferung"));
    }
    // materials() lists the two items from init, with M10 first.
    QCOMPARE(movements.materials().size(), 2);
    QCOMPARE(movements.materials().first().nr, QStringLiteral("M10"));
}

// ---- saving ----

void TestMaterial::savingFollowsTheMaterialRules_data()
{
    QTest::addColumn<QString>("nr");
    QTest::addColumn<QString>("name");
    // QVariant so that an invalid value can stand for a missing price or VAT.
    QTest::addColumn<QVariant>("preis");
    QTest::addColumn<QVariant>("mwst");
    QTest::addColumn<QString>("vatOption");
    QTest::addColumn<QString>("outcome");  // "stored", "dropped", or the refusal's message
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<double>("storedVat");
    const QVariant none;
    // A price of 0 is stored unchanged; a VAT of 19 needs no prompt.
    QTest::newRow("price 0 is a price") << "M30" << "Lot" << QVariant(0.0) << QVariant(19.0) << "7"
                                        << "stored" << QStringList{} << 19.0;
    QTest::newRow("no name is no reason to refuse") << "M30" << "" << QVariant(2.5) << QVariant(7.0) << "7"
                                                    << "stored" << QStringList{} << 7.0;
    // A VAT of 0 or none is replaced by the MwSt option, with exactly one warning.
    QTest::newRow("VAT 0 takes the option, once") << "M30" << "Lot" << QVariant(2.5) << QVariant(0.0) << "7"
                                                  << "stored" << QStringList{kVatWarning} << 7.0;
    QTest::newRow("no VAT takes the option") << "M30" << "Lot" << QVariant(2.5) << none << "16"
                                             << "stored" << QStringList{kVatWarning} << 16.0;
    // An option that is not a number makes the stored VAT 19.
    QTest::newRow("an option that is no number: 19") << "M30" << "Lot" << QVariant(2.5) << QVariant(0.0) << "abc"
                                                     << "stored" << QStringList{kVatWarning} << 19.0;
    // Refusals carry the shown message and store nothing.
    QTest::newRow("no price") << "M30" << "Lot" << none << QVariant(0.0) << "7"
                              << "Das Feld VK-Preis muß einen Wert haben." << QStringList{} << 0.0;
    // A number of only spaces counts as missing and is refused.
    QTest::newRow("no number") << "  " << "Lot" << QVariant(2.5) << QVariant(7.0) << "7"
                               << "Das Feld Nr muß einen Wert haben." << QStringList{} << 0.0;
    // With both number and name blank the record is dropped without a message.
    QTest::newRow("neither number nor name: dropped") << "" << " " << QVariant(2.5) << QVariant(0.0) << "7"
                                                      << "dropped" << QStringList{} << 0.0;
    QTest::newRow("the number of another item") << "M20" << "Lot" << QVariant(2.5) << QVariant(7.0) << "7"
                                                << "Die BEB-Nr ist schon vergeben." << QStringList{} << 0.0;
}

void TestMaterial::savingFollowsTheMaterialRules()
{
    QFETCH(QString, nr);
    QFETCH(QString, name);
    QFETCH(QVariant, preis);
    QFETCH(QVariant, mwst);
    QFETCH(QString, vatOption);
    QFETCH(QString, outcome);
    QFETCH(QStringList, messages);
    QFETCH(double, storedVat);
    // The MwSt option is what a VAT of 0 or none falls back to.
    run().options.setValue(QStringLiteral("MwSt"), vatOption);
    // Turns an invalid QVariant into nullopt and a valid one into its double.
    const auto optional = [](const QVariant &v) { return v.isValid() ? std::optional<double>(v.toDouble()) : std::nullopt; };
    BebRecord record = material(nr, name, optional(preis), optional(mwst));
    record.istPrivat.clear();  // no kind chosen: stored as "Kasse"
    // Counted first, so the check below sees the rows added by this save alone.
    const int itemsBefore = db().scalar(QStringLiteral("SELECT COUNT(*) FROM BEB")).toInt();

    MaterialStore store(*m_data);
    QString result;
    // Stored or dropped comes back from save; a refusal is thrown as BebRefusal, whose message
    // becomes the outcome.
    try {
        result = store.save(record) == MaterialStore::Saved::Stored ? QStringLiteral("stored") : QStringLiteral("dropped");
    } catch (const BebRefusal &refusal) {
        result = refusal.message();
    }
    QCOMPARE(result, outcome);
    QCOMPARE(prompts().texts(), messages);
    const int added = db().scalar(QStringLiteral("SELECT COUNT(*) FROM BEB")).toInt() - itemsBefore;
    // One new row only when stored; a refused or dropped record also keeps satzNr 0.
    QCOMPARE(added, outcome == QLatin1String("stored") ? 1 : 0);
    if (outcome != QLatin1String("stored")) {
        QCOMPARE(record.satzNr, 0);
        return;
    }
    QVERIFY(record.satzNr > 0);
    // A stored material has group 1, ISTPRIVAT 'F', the resolved VAT, the given price, and
    // ANZAHLINPOS and MATTYP 0.
    const fb::Row row = db().query(QStringLiteral("SELECT GRPNR, ISTPRIVAT, MWSTSATZ, PREIS, ANZAHLINPOS, MATTYP "
                                                  "FROM BEB WHERE SATZNR = ?"), {record.satzNr}).first();
    QCOMPARE(row[0].toInt(), 1);
    QCOMPARE(row[1].toString(), QStringLiteral("F"));
    QCOMPARE(row[2].toDouble(), storedVat);
    QCOMPARE(row[3].toDouble(), preis.toDouble());
    QCOMPARE(row[4].toDouble(), 0.0);
    QCOMPARE(row[5].toInt(), 0);
}

// Saving a material that is on screen writes only what was changed there.
void TestMaterial::aChangeKeepsWhatAnotherWorkstationChanged()
{
    MaterialStore store(*m_data);
    // load returns an optional; it holds a value here because gold exists.
    const BebRecord before = *store.load(kGold);
    // Another workstation changes the supplier after the record was loaded.
    db().execute(QStringLiteral("UPDATE BEB SET LIEFERANT = 'Dentalhandel Nord' WHERE SATZNR = ?"), {kGold});
    m_data->CommitChanges();
    BebRecord edited = before;
    edited.bezeichnung = QStringLiteral("Goldlegierung 75");
    // With the loaded state passed as before, only the changed name is written, so the new
    // supplier survives.
    QCOMPARE(store.save(edited, &before), MaterialStore::Saved::Stored);
    const BebRecord after = *store.load(kGold);
    QCOMPARE(after.bezeichnung, QStringLiteral("Goldlegierung 75"));
    QCOMPARE(after.lieferant, QStringLiteral("Dentalhandel Nord"));
    // An unknown record number gives an empty optional.
    QVERIFY(!store.load(999).has_value());
}

void TestMaterial::aSavedMaterialIsPricedInEveryListAndEnteredLikeAService()
{
    // Kasse adds 0 percent, Privat 10: a price of 4.0 gives 4.0 and 4.4.
    addPriceList(kListKasse, QStringLiteral("Kasse"), 0);
    addPriceList(kListPrivat, QStringLiteral("Privat"), 10);
    db().execute(QStringLiteral("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (?, 'Dr. A', 'Zahnarzt')"), {kKunde});
    m_data->CommitChanges();

    MaterialStore store(*m_data);
    BebRecord record = material(QStringLiteral("M40"), QStringLiteral("Zahn A3"), 4.0, 19.0);
    // Saving also writes the material's price into PREISE for each price list.
    QCOMPARE(store.save(record), MaterialStore::Saved::Stored);
    const auto priceIn = [&](int list) {
        return db().scalar(QStringLiteral("SELECT PREIS FROM PREISE WHERE PREISLISTENNR = ? AND BEBSATZNR = ?"),
                           {list, record.satzNr});
    };
    QCOMPARE(priceIn(kListKasse).toDouble(), 4.0);
    QCOMPARE(priceIn(kListPrivat).toDouble(), 4.4);

    // A new price goes into every list at once.
    const BebRecord before = record;
    record.preis = 5.0;
    // Saved against its previous state; 5.0 becomes 5.0 and 5.5 in the two lists.
    store.save(record, &before);
    QCOMPARE(priceIn(kListKasse).toDouble(), 5.0);
    QCOMPARE(priceIn(kListPrivat).toDouble(), 5.5);

    test::ScriptedChooser chooser;  // the tests type exact numbers
    // An invoice for the customer on the Privat list; entering M40 at position 0 picks the
    // material with its Privat price 5.5 and VAT 19, and the material total becomes 5.5.
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    session.startNew(kKunde, kListPrivat);
    QVERIFY(session.enterCatalogueNumber(0, QStringLiteral("M40")));
    const TPosition &p = session.positions().positions().at(0);
    QCOMPARE(p.bebSatzNr, record.satzNr);
    QCOMPARE(p.einzelpreis, 5.5);
    QCOMPARE(p.mwstSatz, 19.0);
    QCOMPARE(session.totals().material, 5.5);
}

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestMaterial)
#include "tst_material.moc"
