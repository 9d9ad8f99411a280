/*
 * Exercises DocumentSession, the editing state of one sales document, against a fresh test
 * database: typed numbers are looked up and priced, combination rows and bundles are added, and
 * documents are stored, printed, converted, deleted and guarded against a second workstation's
 * changes. initTestCase builds the catalogue, prices, combination rules and one bundle once for
 * the whole run; init resets run values, rights and option switches and empties the document
 * tables before every test. Questions and messages are answered and captured through
 * ScopedScriptedPrompter, searches and combination choices through ScriptedChooser, and report
 * output through RecordingReports. Many tests first store an invoice through storeInvoice and then
 * reopen it in a new session, so each step works on what was really written.
 */
#include "common/messages.h"
#include "common/paths.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "documents/belegstore.h"
#include "documents/documentconversions.h"
#include "documents/documentprinting.h"
#include "documents/documentsession.h"
#include "exchange/xmlinvoiceexport.h"
#include "documents/position.h"
#include "documents/positionstore.h"
#include "support/fixtures.h"
#include "support/scriptedchooser.h"
#include "support/testdatabase.h"

#include <QtTest>

using namespace velmo;
using velmo::test::ScriptedChooser;

namespace {

using namespace velmo::test::documents;
// With their shared prefix these three records give a typed number one exact match among longer
// ones ("0030"), a single match ("00301") or several matches ("003"), the three cases
// severalMatchingNumbersAreChosenInTheSearch walks through.
constexpr int kSteg = 13;        // "0030", service; "00301" and "00302" start with its number
constexpr int kSteg1 = 14;
constexpr int kSteg2 = 15;
// Its two combination rules are the BEBKOMBI rows inserted in initTestCase, pointing at kLegierung
// and kGold, so entering "0040" makes the session ask the chooser for materials.
constexpr int kBruecke = 16;     // "0040", service with two material rules (M1, M2)
constexpr int kGold = 17;        // "M2", material
// Linked to kKrone through a BEBKNKOMBI row in initTestCase;
// costStatementRowsOnlyForStatutoryPatients expects its rows only when the patient is not
// privately insured.
constexpr int kImplantat = 18;   // "0050", private service that stands for "0010" in a cost statement
// The line with record 999 yields no position: aBundleIsInsertedPricedFromTheDocumentsList expects
// four positions from the other lines plus the crown entered first.
constexpr int kBundle = 1;       // 0040 x2, M1 x1, 9999 (no price) x1, 0020 x1

// The report form as the printing sees it: records what it was asked to print and answers whether the
// print happened (false: the preview was closed or the print dialog cancelled).
class RecordingReports : public DocumentReports
{
public:
    // The value print returns; a test sets it to false to stand for a closed preview or a
    // cancelled print dialog, and the session must then not mark the document as printed.
    bool printed = true;
    // Every print call in order, with the chosen report and the document selection, so a test can
    // check whether the form ran at all and for which document numbers.
    QList<std::pair<ReportChoice, DocumentSelection>> calls;

    // Records the call before answering, so a call answered false still counts as a run of the
    // form.
    bool print(const ReportChoice &report, const DocumentSelection &documents) override
    {
        calls.append({report, documents});
        return printed;
    }
};

// Installs recording reports for the lifetime of the object.
struct ScopedRecordingReports
{
    // Shared between this guard and the services, so the test keeps its own handle to the recorder
    // and can read its calls after printing.
    std::shared_ptr<RecordingReports> reports = std::make_shared<RecordingReports>();
    TdmAllData &data;
    // Replaces whatever documentReports held before; the earlier value is not restored on
    // destruction.
    explicit ScopedRecordingReports(TdmAllData &data) : data(data) { data.services().documentReports = reports; }
    // Clears the service when the guard goes out of scope, so a later test does not print through
    // this recorder.
    ~ScopedRecordingReports() { data.services().documentReports = nullptr; }
};

// The message expected when a typed number finds nothing; callers pass the trimmed input, because
// the session names the number without its surrounding blanks.
QString notFound(const QString &typed)
{
    return QStringLiteral("Die BEB-Position mit der Nummer %1 existiert nicht.\r\rBitte wiederholen Sie die Eingabe.")
        .arg(typed);
}

// Starts from the session's own header, so its number and other fields stay, and sets customer,
// statutory price list and patient; a header built here passes the customer and price-list check
// when saving.
TBelegHeader headerFor(const DocumentSession &session, const QString &patient = QStringLiteral("Müller"))
{
    TBelegHeader h = session.header();
    h.kundenNr = kKunde;
    h.preislistenNr = kKasse;
    h.patientenName = patient;
    return h;
}

}

// Each private slot is a Qt Test function; a slot ending in _data supplies the rows for the slot
// of the same name, which reads them with QFETCH.
class TestDocumentSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void aLeadingSignChoosesTheSeparatorGroup_data();
    void aLeadingSignChoosesTheSeparatorGroup();
    void aTypedNumberIsPricedFromTheDocumentsList_data();
    void aTypedNumberIsPricedFromTheDocumentsList();
    void severalMatchingNumbersAreChosenInTheSearch_data();
    void severalMatchingNumbersAreChosenInTheSearch();
    void reenteringANumberKeepsTheQuantityAndTheTechnicianFollowsTheRowAbove();
    void theMostPerDocumentIsAskedBeforeAnEntry_data();
    void theMostPerDocumentIsAskedBeforeAnEntry();
    void aPriceBelowTheListIsKeptOnlyWhenConfirmed_data();
    void aPriceBelowTheListIsKeptOnlyWhenConfirmed();
    void theTechnicianIsTakenByShortName_data();
    void theTechnicianIsTakenByShortName();
    void theHeaderNeedsCustomerAndPriceList_data();
    void theHeaderNeedsCustomerAndPriceList();
    void repricingNamesThePositionsThatKeepTheirPrice();

    void anItemBringsItsChosenMaterialsAsCombinationRows();
    void costStatementRowsOnlyForStatutoryPatients_data();
    void costStatementRowsOnlyForStatutoryPatients();
    void aBundleIsInsertedPricedFromTheDocumentsList();
    void theDeleteKeyAsksWhatToDelete_data();
    void theDeleteKeyAsksWhatToDelete();
    void searchesFillTheNumberAndTechnicianCells();
    void positionsMoveByDragging();
    void aMaterialBelowItsStockIsReported_data();
    void aMaterialBelowItsStockIsReported();

    void theTotalsOnScreenAreTheStoredTotals_data();
    void theTotalsOnScreenAreTheStoredTotals();
    void readOnlyDocuments_data();
    void readOnlyDocuments();
    void leavingAChangedDocumentAsksAndAnEmptyOneIsDiscarded();
    void aPrintedDocumentIsDiscardedOnlyWhenConfirmed_data();
    void aPrintedDocumentIsDiscardedOnlyWhenConfirmed();
    void deletingAPrintedDocumentNamesItAsPrinted_data();
    void deletingAPrintedDocumentNamesItAsPrinted();
    void convertingStoresFirstAndShowsTheCreditNote();
    void printingMarksOnlyWhatReallyLeftTheHouse_data();
    void printingMarksOnlyWhatReallyLeftTheHouse();
    void aListPrintMarksEveryInvoiceOfTheRange();
    void conversionsWriteTheXmlFileOfTheInvoice_data();
    void conversionsWriteTheXmlFileOfTheInvoice();
    void aDocumentStoredElsewhereIsNotOverwritten_data();
    void aDocumentStoredElsewhereIsNotOverwritten();

private:
    // Stores an invoice with one 0010 position of quantity 2 and returns its number, or an empty
    // string when entry or saving fails.
    QString storeInvoice(const QString &patient) { return storeDocument(TBelegType::btRechnung, patient); }
    QString storeDocument(TBelegType type, const QString &patient);
    // Reads the first column of a one-row query as an int; the tests use it for row counts.
    int count(const QString &sql, const QVariantList &params = {})
    {
        return m_data->db().scalar(sql, params).toInt();
    }

    // The installation opened once per run; connect on it gives further database connections,
    // which the concurrency test uses as a second workstation.
    test::TestInstallation m_inst;
    // The main connection every session in this file works on; created in initTestCase and kept
    // for the whole run.
    std::unique_ptr<TdmAllData> m_data;
};

void TestDocumentSession::initTestCase()
{
    // A fresh installation under its own name, so the run never starts from data left by another
    // test program.
    m_inst = test::freshInstallation(QStringLiteral("documents-session"));
    // The global paths now point at this installation's folders, so folders are created there and
    // the XML exports of invoices land inside it.
    paths() = m_inst.paths;
    QVERIFY(paths().createMissingFolders());
    m_data = m_inst.connect();
    fb::Database &db = m_data->db();
    // Adds the priced catalogue from the fixtures; the tests below expect "0010" at 12.345 and
    // "M1" at 40 in the kKasse list and "0010" at 15 in the kPrivat list.
    test::documents::insertPricedCatalogue(db);
    test::insertCatalogueItem(db, {kSteg, QStringLiteral("0030"), 2, QStringLiteral("Steg"), QStringLiteral("F"), {}, 19, 0});
    test::insertCatalogueItem(db, {kSteg1, QStringLiteral("00301"), 2, QStringLiteral("Steg 1"), QStringLiteral("F"), {}, 19, 0});
    test::insertCatalogueItem(db, {kSteg2, QStringLiteral("00302"), 2, QStringLiteral("Steg 2"), QStringLiteral("F"), {}, 19, 0});
    // One price row per list and catalogue record; the number is stored with it as well as the
    // record number.
    const QString price = "INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, BEBNR, PREIS) VALUES (?, ?, ?, ?)";
    db.execute(price, {kKasse, kSteg, "0030", 1.0});
    db.execute(price, {kKasse, kSteg1, "00301", 2.0});
    db.execute(price, {kKasse, kSteg2, "00302", 3.0});
    // User 7 with short name CH: init sets run().userNr to 7, so printing marks GEDRUCKTVON 7 and
    // the print and concurrency messages name "CH".
    db.execute("INSERT INTO BENUTZER (NR, KRZ, NAME) VALUES (7, 'CH', 'Chefin')");
    // Combination rules and a bundle.
    db.execute("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, MWSTSATZ, KOMBI) VALUES (?, '0040', 2, "
               "'Brücke', 'F', 19, 2)", {kBruecke});
    db.execute("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, MWSTSATZ) VALUES (?, 'M2', 1, 'Gold', 'F', 7)",
               {kGold});
    db.execute("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, MWSTSATZ, KNKOMBI) VALUES (?, '0050', 2, "
               "'Implantat', 'T', 19, 1)", {kImplantat});
    db.execute(price, {kKasse, kBruecke, "0040", 100.0});
    db.execute(price, {kKasse, kGold, "M2", 30.0});
    db.execute(price, {kKasse, kImplantat, "0050", 500.0});
    // The bridge's two material rules: entering "0040" asks the chooser once with ktMatKombi and
    // offers these two records.
    db.execute("INSERT INTO BEBKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (?, ?)", {kBruecke, kLegierung});
    db.execute("INSERT INTO BEBKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (?, ?)", {kBruecke, kGold});
    // The implant's cost-statement rule against the crown, the kind of row the session adds only
    // for statutory patients.
    db.execute("INSERT INTO BEBKNKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (?, ?)", {kImplantat, kKrone});
    // The bundle needs a group; bundlesOf({1}) finds it through this group number.
    db.execute("INSERT INTO JUMBOGRP (NR, BEZEICHNUNG) VALUES (1, 'Kronen')");
    db.execute("INSERT INTO JUMBO (NR, GRPNR, BEZEICHNUNG) VALUES (?, 1, 'Brücke komplett')", {kBundle});
    const QString line = "INSERT INTO JPOSITIONEN (JUMBONR, POSNR, BEBSATZNR, MENGE) VALUES (?, ?, ?, ?)";
    // Bundle lines by POSNR: two bridges, one alloy, record 999, one veneer; insertBundle keeps
    // this order.
    db.execute(line, {kBundle, 1, kBruecke, 2.0});
    db.execute(line, {kBundle, 2, kLegierung, 1.0});
    db.execute(line, {kBundle, 3, 999, 1.0});
    db.execute(line, {kBundle, 4, kVerblendung, 1.0});
    // Committed once, so every test's own transaction sees the catalogue and the later DELETE in
    // init leaves it alone.
    m_data->CommitChanges();
}

void TestDocumentSession::init()
{
    // Sets today and resets the run values, then gives full rights ("11") on every document
    // module; readOnlyDocuments lowers them for its own rows.
    run().reset(QDate::currentDate());
    run().userNr = 7;
    for (const char *module : {"RECHNUNGEN", "ANGEBOTE", "AUFTRAEGE", "KULANZEN"})
        run().rights.setValue(QLatin1String(module), QStringLiteral("11"));
    // Every option switch a test may turn on is off by default here, so a test that needs one
    // writes it itself and the others are not affected by its run.
    for (const char *option : {"UseMaxPosMenge", "AutoFillTechnician", "ConfirmPosDelete", "R2GDuplicateRechnung",
                               "BestandsPruefungBeiPosEingabe"})
        run().writeSwitch(QLatin1String(option), false);
    // Empties the position and document tables so counts, numbers and printed marks start from
    // nothing in each test; the catalogue from initTestCase stays.
    for (const char *table : {"POSITIONEN", "RECHNUNG", "ANGEBOT", "AUFTRAG", "KULANZ"})
        m_data->db().execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    m_data->CommitChanges();
}

QString TestDocumentSession::storeDocument(TBelegType type, const QString &patient)
{
    ScriptedChooser chooser;
    DocumentSession session(*m_data, type, chooser);
    // A new document for the test customer on the statutory list; the session prices from this
    // list.
    session.startNew(kKunde, kKasse);
    // 0010 at 12.345 with quantity 2 gives a line price of 24.69, which the conversion and
    // credit-note tests rely on.
    if (!session.enterCatalogueNumber(0, QStringLiteral("0010")) || !session.enterQuantity(0, 2))
        return {};
    // The number is read from the session header, which the save fills in for a new document.
    return session.save(headerFor(session, patient)) == DocumentSession::SaveResult::Saved ? session.header().nr : QString();
}

// ----- entering positions -----

void TestDocumentSession::aLeadingSignChoosesTheSeparatorGroup_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("status");
    // Each leading sign chooses one bit of the status, 1, 2, 4, 8 or 16; without a sign the status
    // stays 0.
    QTest::newRow("none") << "0010" << 0;
    QTest::newRow("-") << "-0010" << 1;
    QTest::newRow("+") << "+0010" << 2;
    QTest::newRow("*") << "*0010" << 4;
    QTest::newRow("/") << "/0010" << 8;
    QTest::newRow("=") << "=0010" << 16;
}

void TestDocumentSession::aLeadingSignChoosesTheSeparatorGroup()
{
    QFETCH(QString, typed);
    QFETCH(int, status);
    ScriptedChooser chooser;
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    session.startNew(kKunde, kKasse);
    QVERIFY(session.enterCatalogueNumber(0, typed));
    QCOMPARE(session.positions().positions().at(0).status, status);
    // The sign is not part of the stored number: every row stores "0010".
    QCOMPARE(session.positions().positions().at(0).nr, QStringLiteral("0010"));
}

void TestDocumentSession::aTypedNumberIsPricedFromTheDocumentsList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("priceList");
    QTest::addColumn<bool>("found");
    QTest::addColumn<double>("einzelpreis");
    QTest::addColumn<double>("mwstSatz");
    // The blanks around the number show that input is trimmed before the lookup.
    QTest::newRow("service, Kasse") << " 0010 " << kKasse << true << 12.345 << 19.0;
    QTest::newRow("service, Privat") << "0010" << kPrivat << true << 15.0 << 19.0;
    QTest::newRow("material, Kasse") << "M1" << kKasse << true << 40.0 << 7.0;
    // M1 exists in the catalogue but has no price in the private list, so it is treated like an
    // unknown number.
    QTest::newRow("not in the Privat list") << "M1" << kPrivat << false << 0.0 << 0.0;
    QTest::newRow("not in the catalogue") << "9999" << kKasse << false << 0.0 << 0.0;
    // A lone sign leaves an empty number, which finds nothing.
    QTest::newRow("only a sign") << "+" << kKasse << false << 0.0 << 0.0;
}

void TestDocumentSession::aTypedNumberIsPricedFromTheDocumentsList()
{
    QFETCH(QString, typed);
    QFETCH(int, priceList);
    QFETCH(bool, found);
    QFETCH(double, einzelpreis);
    QFETCH(double, mwstSatz);
    // Installed before the entry, so texts() holds every message the lookup shows.
    ScopedScriptedPrompter prompter;
    ScriptedChooser chooser;
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    session.startNew(kKunde, priceList);
    // enterCatalogueNumber answers whether a position was entered.
    QCOMPARE(session.enterCatalogueNumber(0, typed), found);
    if (!found) {
        // Nothing to choose from: the message comes at once, without an empty search.
        QVERIFY(session.isEmpty());
        QCOMPARE(prompter->texts(), QStringList{notFound(typed.trimmed())});
        QVERIFY(chooser.searched.isEmpty());
        return;
    }
    const TPosition &p = session.positions().positions().at(0);
    // A new position has quantity 1, so its line price is linePrice(1, unit price), e.g. 12.345
    // rounded to 12.35.
    QCOMPARE(p.menge, 1.0);
    QCOMPARE(p.einzelpreis, einzelpreis);
    QCOMPARE(p.preis, PositionList::linePrice(1, einzelpreis));
    QCOMPARE(p.mwstSatz, mwstSatz);
    // The first position in the document gets link number 1; later positions count on, as the
    // technician test shows with 3 for the third row.
    QCOMPARE(p.kombiSatzNr, 1);
    QVERIFY(prompter->texts().isEmpty());
}

void TestDocumentSession::severalMatchingNumbersAreChosenInTheSearch_data()
{
    QTest::addColumn<QString>("typed");
    // 0 from the chooser stands for a cancelled search.
    QTest::addColumn<int>("chosen");      // the search's answer
    QTest::addColumn<bool>("searched");
    QTest::addColumn<int>("satzNr");      // 0: nothing entered
    QTest::newRow("an exact number among longer ones") << "0030" << 0 << false << kSteg;
    QTest::newRow("the only one starting so") << "00301" << 0 << false << kSteg1;
    QTest::newRow("several, one chosen") << "003" << kSteg2 << true << kSteg2;
    QTest::newRow("several, search cancelled") << "003" << 0 << true << 0;
}

void TestDocumentSession::severalMatchingNumbersAreChosenInTheSearch()
{
    QFETCH(QString, typed);
    QFETCH(int, chosen);
    QFETCH(bool, searched);
    QFETCH(int, satzNr);
    ScopedScriptedPrompter prompter;
    ScriptedChooser chooser;
    // The chooser answers the search with this record; it is only asked when the typed text
    // matches several numbers.
    chooser.catalogueRecord = chosen;
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    session.startNew(kKunde, kKasse);
    QCOMPARE(session.enterCatalogueNumber(0, typed), satzNr != 0);
    // The search is opened with the typed text only for "003", where 0030, 00301 and 00302 all
    // start so; an exact or single match is taken without it.
    QCOMPARE(chooser.searched, searched ? QStringList{typed} : QStringList());
    if (satzNr == 0) {
        // A cancelled search ends like an unknown number, with the not-found message.
        QCOMPARE(prompter->texts(), QStringList{notFound(typed)});
        return;
    }
    QCOMPARE(session.positions().positions().at(0).bebSatzNr, satzNr);
}

void TestDocumentSession::reenteringANumberKeepsTheQuantityAndTheTechnicianFollowsTheRowAbove()
{
    // With this switch a service takes the technician of the row above.
    run().writeSwitch(QStringLiteral("AutoFillTechnician"), true);
    ScriptedChooser chooser;
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    session.startNew(kKunde, kKasse);
    QVERIFY(session.enterCatalogueNumber(0, "0010"));
    // TK is technician 3, the value the later comparisons expect.
    QVERIFY(session.enterTechnician(0, "TK"));
    QVERIFY(session.enterQuantity(0, 3));
    // Typing a new number into row 0 keeps its quantity 3 and prices it anew: 3 × 20 for 0020
    // gives 60.
    QVERIFY(session.enterCatalogueNumber(0, "0020"));
    const QList<TPosition> &positions = session.positions().positions();
    QCOMPARE(positions.at(0).menge, 3.0);
    QCOMPARE(positions.at(0).preis, 60.0);

    // The new row below the one with TK is a service, so it takes technician 3 with its short
    // name.
    QVERIFY(session.enterCatalogueNumber(1, "0010"));  // a service takes the technician
    QVERIFY(session.enterCatalogueNumber(2, "M1"));    // material does not
    QCOMPARE(positions.at(1).technikerNr, 3);
    QCOMPARE(positions.at(1).technikerKrz, QStringLiteral("TK"));
    QCOMPARE(positions.at(2).technikerNr, 0);
    // The third position's link number is 3, one more per position entered.
    QCOMPARE(positions.at(2).kombiSatzNr, 3);
}

void TestDocumentSession::theMostPerDocumentIsAskedBeforeAnEntry_data()
{
    QTest::addColumn<QString>("typed");
    // Each earlier entry adds a position with quantity 1, so "entered" is also the quantity
    // already in the document.
    QTest::addColumn<int>("entered");   // positions of the same item already in the document, 1 each
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("answer");
    QTest::newRow("first of at most 2") << "0010" << 0 << false << int(Answer::No);
    QTest::newRow("second of at most 2") << "0010" << 1 << false << int(Answer::No);
    QTest::newRow("third of at most 2, declined") << "0010" << 2 << true << int(Answer::No);
    QTest::newRow("third of at most 2, wanted") << "0010" << 2 << true << int(Answer::Yes);
    QTest::newRow("no limit") << "M1" << 3 << false << int(Answer::No);
}

void TestDocumentSession::theMostPerDocumentIsAskedBeforeAnEntry()
{
    QFETCH(QString, typed);
    QFETCH(int, entered);
    QFETCH(bool, asked);
    QFETCH(int, answer);
    // Only with this switch is the maximum checked; init turned it off.
    run().writeSwitch(QStringLiteral("UseMaxPosMenge"), true);
    ScriptedChooser chooser;
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    session.startNew(kKunde, kKasse);
    // An entry of a different item sits first, to show that only positions of the same item count
    // towards its maximum.
    QVERIFY(session.enterCatalogueNumber(0, "0020"));  // another item does not count
    for (int i = 0; i < entered; ++i)
        QVERIFY(session.enterCatalogueNumber(i + 1, typed));
    // Installed after the earlier entries, so its texts hold only what the last entry shows.
    ScopedScriptedPrompter prompter;
    prompter->answerNext(Answer(answer));
    // The entry goes in when no question is asked or when it is answered Yes.
    const bool taken = !asked || Answer(answer) == Answer::Yes;
    QCOMPARE(session.enterCatalogueNumber(entered + 1, typed), taken);
    // The 0020 position, the earlier entries and, when taken, the new one.
    QCOMPARE(session.positions().positions().size(), entered + 1 + (taken ? 1 : 0));
    // The question names item, name and the maximum of 2,00 for 0010; M1 has no maximum and is
    // never asked.
    const QStringList question{QStringLiteral(
        "0010, Krone\r\rDie für diese Leistung angegebene max. Menge von 2,00 ist überschritten.\r\rSoll diese "
        "Leistung trotzdem eingefügt werden?")};
    QCOMPARE(prompter->texts(), asked ? question : QStringList());
}

void TestDocumentSession::aPriceBelowTheListIsKeptOnlyWhenConfirmed_data()
{
    QTest::addColumn<bool>("linePrice");
    QTest::addColumn<double>("typed");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("named");  // the list price the question names; empty: no question
    QTest::addColumn<double>("einzelpreis");
    // Quantity 2 is entered first, so a typed line price is split over 2: 20 gives a unit price of
    // 10, 25 gives 12.5.
    QTest::addColumn<double>("preis");   // for quantity 2
    // 10 is below the list price 12.345, so the question names "12,345"; kept gives 2 × 10 = 20,
    // declined gives back 12.345 and 24.69.
    QTest::newRow("unit price lower, kept") << false << 10.0 << true << "12,345" << 10.0 << 20.0;
    QTest::newRow("unit price lower, list price back") << false << 10.0 << false << "12,345" << 12.345 << 24.69;
    QTest::newRow("unit price higher") << false << 13.0 << false << "" << 13.0 << 26.0;
    // 12.34567 is above the list price, so nothing is asked; it is stored rounded to four decimals
    // as 12.3457, and 2 × 12.3457 = 24.6914 gives 24.69.
    QTest::newRow("unit price with four decimals") << false << 12.34567 << false << "" << 12.3457 << 24.69;
    // The line price 20 is compared with the list line price 24.69, which the question names.
    QTest::newRow("line price lower, kept") << true << 20.0 << true << "24,69" << 10.0 << 20.0;
    QTest::newRow("line price lower, list price back") << true << 20.0 << false << "24,69" << 12.345 << 24.69;
    QTest::newRow("line price higher") << true << 30.0 << false << "" << 15.0 << 30.0;
    QTest::newRow("line price to an odd unit price") << true << 25.0 << false << "" << 12.5 << 25.0;
}

void TestDocumentSession::aPriceBelowTheListIsKeptOnlyWhenConfirmed()
{
    QFETCH(bool, linePrice);
    QFETCH(double, typed);
    QFETCH(bool, keep);
    QFETCH(QString, named);
    QFETCH(double, einzelpreis);
    QFETCH(double, preis);
    ScriptedChooser chooser;
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    session.startNew(kKunde, kKasse);
    QVERIFY(session.enterCatalogueNumber(0, "0010"));
    QVERIFY(session.enterQuantity(0, 2));
    ScopedScriptedPrompter prompter;
    // The scripted answer is only consumed when the price is below the list.
    prompter->answerNext(keep ? Answer::Yes : Answer::No);
    QVERIFY(linePrice ? session.enterLinePrice(0, typed) : session.enterUnitPrice(0, typed));
    const TPosition &p = session.positions().positions().at(0);
    QCOMPARE(p.einzelpreis, einzelpreis);
    QCOMPARE(p.preis, preis);
    // Whatever was typed, the stored line price always equals linePrice of quantity and unit
    // price.
    QCOMPARE(p.preis, PositionList::linePrice(p.menge, p.einzelpreis));
    const QStringList expected = named.isEmpty() ? QStringList() : QStringList{QStringLiteral(
        "Der Preis den Sie eingegeben haben, ist kleiner als der Preis, \rder sich aus BEB-Daten ergibt (€ %1)."
        "\r\rMöchten Sie diesen Preis wirklich beibehalten?").arg(named)};
    QCOMPARE(prompter->texts(), expected);
}

void TestDocumentSession::theTechnicianIsTakenByShortName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("technikerNr");
    QTest::addColumn<QStringList>("messages");
    // An unknown short name is refused and the earlier technician 3 stays; an empty entry clears
    // it to 0.
    QTest::newRow("known") << "TK" << true << 3 << QStringList();
    QTest::newRow("emptied") << "" << true << 0 << QStringList();
    QTest::newRow("unknown") << "XX" << false << 3 << QStringList{QStringLiteral(
        "Der Techniker mit dem Kürzel XX existiert nicht.\r\rBitte wiederholen Sie die Eingabe.")};
}

void TestDocumentSession::theTechnicianIsTakenByShortName()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(int, technikerNr);
    QFETCH(QStringList, messages);
    ScriptedChooser chooser;
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    session.startNew(kKunde, kKasse);
    QVERIFY(session.enterCatalogueNumber(0, "0010"));
    // TK is set first, so the "unknown" row can show that a refused entry leaves it in place.
    QVERIFY(session.enterTechnician(0, "TK"));
    ScopedScriptedPrompter prompter;
    QCOMPARE(session.enterTechnician(0, typed), accepted);
    QCOMPARE(session.positions().positions().at(0).technikerNr, technikerNr);
    QCOMPARE(prompter->texts(), messages);
}

void TestDocumentSession::theHeaderNeedsCustomerAndPriceList_data()
{
    QTest::addColumn<int>("kunde");
    QTest::addColumn<int>("liste");
    QTest::addColumn<int>("missing");
    QTest::addColumn<QStringList>("messages");
    // Each missing field has its own message; only one field is left out per row.
    QTest::newRow("both") << kKunde << kKasse << int(DocumentSession::MissingHeader::None) << QStringList();
    QTest::newRow("no customer") << 0 << kKasse << int(DocumentSession::MissingHeader::Customer)
                                 << QStringList{QStringLiteral("Sie haben keinen Kunden ausgewählt.")};
    QTest::newRow("no price list") << kKunde << 0 << int(DocumentSession::MissingHeader::PriceList)
                                   << QStringList{QStringLiteral("Sie haben keine Preisliste ausgewählt.")};
}

void TestDocumentSession::theHeaderNeedsCustomerAndPriceList()
{
    QFETCH(int, kunde);
    QFETCH(int, liste);
    QFETCH(int, missing);
    QFETCH(QStringList, messages);
    ScopedScriptedPrompter prompter;
    ScriptedChooser chooser;
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    // checkHeader shows the message itself and answers which field is missing.
    QCOMPARE(int(session.checkHeader(kunde, liste)), missing);
    QCOMPARE(prompter->texts(), messages);
    // Storing checks the same.
    session.startNew(kunde, liste);
    // Without a price list no number is entered, so that row only checks the header on saving.
    QVERIFY(liste == 0 || session.enterCatalogueNumber(0, "0010"));
    TBelegHeader header = session.header();
    header.kundenNr = kunde;
    header.preislistenNr = liste;
    QCOMPARE(session.save(header) == DocumentSession::SaveResult::Saved, messages.isEmpty());
}

void TestDocumentSession::repricingNamesThePositionsThatKeepTheirPrice()
{
    ScriptedChooser chooser;
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    session.startNew(kKunde, kKasse);
    QVERIFY(session.enterCatalogueNumber(0, "0010"));
    QVERIFY(session.enterCatalogueNumber(1, "M1"));
    QVERIFY(session.enterQuantity(1, 2));
    ScopedScriptedPrompter prompter;
    // Yes to the first question, which asks whether prices should follow the new list.
    prompter->answerNext(Answer::Yes);
    QVERIFY(session.changePriceList(kPrivat));
    QCOMPARE(session.positions().positions().at(0).einzelpreis, 15.0);
    // M1 has no price in the private list and keeps 40, so its line price stays 2 × 40 = 80; 0010
    // takes 15 from the new list.
    QCOMPARE(session.positions().positions().at(1).preis, 80.0);
    // The second message lists each position that keeps its price, with number, name and old unit
    // price.
    QCOMPARE(prompter->texts(),
             (QStringList{QStringLiteral("Sie haben die Preisliste geändert.\r\rSollen die Preise der Positionen an die "
                                         "neue Preisliste angepasst werden ?"),
                          QStringLiteral("Die neue Preisliste hat für diese Positionen keinen Preis; sie behalten ihren "
                                         "bisherigen Preis:\r\rM1 Legierung (40,00 €)")}));
    // Choosing the same list again asks nothing.
    prompter->clear();
    // Choosing the list already in use changes nothing and answers false.
    QVERIFY(!session.changePriceList(kPrivat));
    QVERIFY(prompter->texts().isEmpty());
}

void TestDocumentSession::anItemBringsItsChosenMaterialsAsCombinationRows()
{
    ScriptedChooser chooser;
    // The chooser accepts the combination and answers gold and alloy in this order, with quantity
    // 0.
    chooser.combinations = {{true, {kGold, kLegierung}, 0}};
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    session.startNew(kKunde, kKasse);
    QVERIFY(session.enterCatalogueNumber(0, "0040"));
    // The bridge asks once, for material combinations only.
    QCOMPARE(chooser.combinationsAsked, QList<TKombiType>{TKombiType::ktMatKombi});
    // The combination rows are tied to the bridge through its link number.
    const int link = session.positions().positions().at(0).kombiSatzNr;
    const auto rowsOf = [](const PositionList &list) {
        QList<QList<int>> rows;
        // Combination rows are held apart from positions, in kombis(), each with its own record,
        // type, link and quantity.
        for (const TKombiPosition &k : list.kombis())
            rows << QList<int>{k.bebSatzNr, k.typ, k.kombiSatzNr, int(k.menge)};
        return rows;
    };
    // Rows come in the order the chooser returned the records, each with type 90 and the bridge's
    // link.
    const QList<QList<int>> expected{{kGold, 90, link, 0}, {kLegierung, 90, link, 0}};
    QCOMPARE(rowsOf(session.positions()), expected);
    // ownerNumberOf resolves a link number to the number of the position it belongs to.
    QCOMPARE(session.positions().ownerNumberOf(link), QStringLiteral("0040"));
    // Stored after the position and read back in that order.
    QCOMPARE(session.save(headerFor(session)), DocumentSession::SaveResult::Saved);
    const QString nr = session.header().nr;
    // All three rows go to POSITIONEN: by POSNR the position comes first with status 0, then its
    // two combination rows with 90.
    QCOMPARE(m_data->db().scalar("SELECT LIST(STATUS, ',') FROM (SELECT STATUS FROM POSITIONEN WHERE BELEGNR = ? "
                                 "ORDER BY POSNR)", {nr}).toString(), QStringLiteral("0,90,90"));
    // Reopening splits the stored rows again into one position and two combination rows.
    QVERIFY(session.open(nr));
    QCOMPARE(rowsOf(session.positions()), expected);
    QCOMPARE(session.positions().positions().size(), 1);
}

void TestDocumentSession::costStatementRowsOnlyForStatutoryPatients_data()
{
    QTest::addColumn<bool>("privately");
    QTest::addColumn<double>("chosenQuantity");
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("menge");   // of the position
    // A chosen quantity of 3 becomes the position's quantity; 0 leaves the default of 1.
    QTest::newRow("statutory, quantity 3") << false << 3.0 << 1 << 3.0;
    QTest::newRow("statutory, quantity left at 0") << false << 0.0 << 1 << 1.0;
    // For a privately insured patient the chooser is not asked and no row is added.
    QTest::newRow("privately insured") << true << 3.0 << 0 << 1.0;
}

void TestDocumentSession::costStatementRowsOnlyForStatutoryPatients()
{
    QFETCH(bool, privately);
    QFETCH(double, chosenQuantity);
    QFETCH(int, rows);
    QFETCH(double, menge);
    ScriptedChooser chooser;
    // The third value is the quantity the chooser answers for the cost statement.
    chooser.combinations = {{true, {kKrone}, chosenQuantity}};
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    session.startNew(kKunde, kKasse);
    // Set before the entry, since the entry decides whether rows are added.
    session.changePatientInsurance(privately);
    QVERIFY(session.enterCatalogueNumber(0, "0050"));
    QCOMPARE(chooser.combinationsAsked.size(), rows);
    QCOMPARE(session.positions().kombis().size(), rows);
    const TPosition &position = session.positions().positions().at(0);
    QCOMPARE(position.menge, menge);
    // The position is priced at 500 with its final quantity, e.g. 3 × 500 = 1500.
    QCOMPARE(position.preis, PositionList::linePrice(menge, 500));
    if (rows > 0) {
        QCOMPARE(session.positions().kombis().at(0).typ, 91);
        QCOMPARE(session.positions().kombis().at(0).menge, chosenQuantity);
    }
}

void TestDocumentSession::aBundleIsInsertedPricedFromTheDocumentsList()
{
    ScriptedChooser chooser;
    // The bundle's bridge asks for materials when inserted; here it takes gold only.
    chooser.combinations = {{true, {kGold}, 0}};  // the bridge of the bundle takes its gold
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    session.startNew(kKunde, kKasse);
    // The crown is entered first, so the bundle dropped at row 0 must land before it.
    QVERIFY(session.enterCatalogueNumber(0, "0010"));
    // bundlesOf takes a list of group numbers; an empty list finds no bundle.
    QCOMPARE(session.bundlesOf({1}).size(), 1);
    QVERIFY(session.bundlesOf({}).isEmpty());
    // No progress display is shown while the bundle's lines are inserted.
    NoProgress progress;
    // Dropped before the crown: the bundle's items come first, in the bundle's order.
    QVERIFY(session.insertBundle(kBundle, 0, progress));
    QList<QList<double>> rows;
    for (const TPosition &p : session.positions().positions())
        rows << QList<double>{double(p.bebSatzNr), p.menge, p.einzelpreis, p.preis};
    // Bridge 2 × 100 = 200, alloy 40, veneer 20, and the crown stays last with 12.345 rounded to
    // 12.35; the line for record 999 adds nothing.
    const QList<QList<double>> expected{{double(kBruecke), 2, 100, 200}, {double(kLegierung), 1, 40, 40},
                                        {double(kVerblendung), 1, 20, 20}, {double(kKrone), 1, 12.345, 12.35}};
    QCOMPARE(rows, expected);
    // The one combination row is the bridge's gold, linked back to "0040".
    QCOMPARE(session.positions().kombis().size(), 1);
    QCOMPARE(session.positions().ownerNumberOf(session.positions().kombis().at(0).kombiSatzNr), QStringLiteral("0040"));
}

void TestDocumentSession::theDeleteKeyAsksWhatToDelete_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("positions");
    QTest::addColumn<int>("kombis");
    using D = DocumentChooser::Deletion;
    // Cancelled keeps the two positions and the bridge's two rows; each other answer drops the
    // position, the rows or both.
    QTest::newRow("cancelled") << int(D::Cancelled) << 2 << 2;
    QTest::newRow("position only") << int(D::PositionOnly) << 1 << 2;
    QTest::newRow("combinations only") << int(D::CombinationsOnly) << 2 << 0;
    QTest::newRow("both") << int(D::Both) << 1 << 0;
}

void TestDocumentSession::theDeleteKeyAsksWhatToDelete()
{
    QFETCH(int, answer);
    QFETCH(int, positions);
    QFETCH(int, kombis);
    ScriptedChooser chooser;
    chooser.combinations = {{true, {kGold, kLegierung}, 0}};
    // The chooser's answer when the session asks what to delete.
    chooser.deletion = DocumentChooser::Deletion(answer);
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    session.startNew(kKunde, kKasse);
    QVERIFY(session.enterCatalogueNumber(0, "0010"));
    QVERIFY(session.enterCatalogueNumber(1, "0040"));
    const int link = session.positions().positions().at(1).kombiSatzNr;
    // deleteAskingWhat takes the bridge's link number and answers false only for a cancelled
    // question.
    QCOMPARE(session.deleteAskingWhat(link), answer != int(DocumentChooser::Deletion::Cancelled));
    QCOMPARE(chooser.deletionsAsked, 1);
    QCOMPARE(session.positions().positions().size(), positions);
    QCOMPARE(session.positions().kombis().size(), kombis);
    // Stored and read back, nothing else is left of what was deleted.
    QCOMPARE(session.save(headerFor(session)), DocumentSession::SaveResult::Saved);
    // Each combination row is stored as a POSITIONEN row of its own, so the stored count is
    // positions plus combination rows.
    QCOMPARE(count("SELECT COUNT(*) FROM POSITIONEN WHERE BELEGNR = ?", {session.header().nr}), positions + kombis);
}

void TestDocumentSession::searchesFillTheNumberAndTechnicianCells()
{
    ScriptedChooser chooser;
    // Searches are answered by the chooser: record kVerblendung, number 0020, and technician 3,
    // short name TK.
    chooser.catalogueRecord = kVerblendung;
    chooser.technician = 3;
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    session.startNew(kKunde, kKasse);
    // The typed text is passed to the search as it stands.
    QVERIFY(session.chooseCatalogueItem(0, "00"));
    QCOMPARE(chooser.searched, QStringList{"00"});
    QCOMPARE(session.positions().positions().at(0).nr, QStringLiteral("0020"));
    QVERIFY(session.chooseTechnician(0, "T"));
    QCOMPARE(chooser.technicianSearches, QStringList{"T"});
    QCOMPARE(session.positions().positions().at(0).technikerKrz, QStringLiteral("TK"));
    // A catalogue answer of 0 is a cancelled search; the call answers false and row 0 keeps 0020.
    chooser.catalogueRecord = 0;  // cancelled: nothing changes
    QVERIFY(!session.chooseCatalogueItem(0, QString()));
    QCOMPARE(session.positions().positions().at(0).nr, QStringLiteral("0020"));
}

void TestDocumentSession::positionsMoveByDragging()
{
    ScriptedChooser chooser;
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    session.startNew(kKunde, kKasse);
    for (const char *nr : {"0010", "0020", "M1"})
        QVERIFY(session.enterCatalogueNumber(int(session.positions().positions().size()), nr));
    const auto order = [&] {
        QStringList numbers;
        for (const TPosition &p : session.positions().positions())
            numbers << p.nr;
        return numbers;
    };
    // The target is the row the position is dropped on, taken before the move: 3, past the last
    // row, puts the first one at the end.
    QVERIFY(session.movePositionTo(0, 3));   // the first dropped at the end
    QCOMPARE(order(), (QStringList{"0020", "M1", "0010"}));
    // Dropped on row 0, the last position becomes the first again.
    QVERIFY(session.movePositionTo(2, 0));   // the last dropped on the first
    QCOMPARE(order(), (QStringList{"0010", "0020", "M1"}));
    // Dropping onto its own row or the one just below leaves the order as it was, so both calls
    // answer false.
    QVERIFY(!session.movePositionTo(1, 1));  // onto itself
    QVERIFY(!session.movePositionTo(1, 2));  // just below itself
}

void TestDocumentSession::aMaterialBelowItsStockIsReported_data()
{
    QTest::addColumn<bool>("checking");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("menge");
    QTest::addColumn<QStringList>("messages");
    // The fixtures give M1 no stock, so the message names 0,00.
    const QString low = QStringLiteral("Der Bestand dieses Materials ist zu niedrig.\r\rSie haben nur noch 0,00.");
    // One message for the entry and one for the changed quantity.
    QTest::newRow("a material without stock") << true << "M1" << 1.0 << QStringList{low, low};
    QTest::newRow("the option off") << false << "M1" << 1.0 << QStringList();
    // Services are not checked, even with the option on.
    QTest::newRow("a service") << true << "0010" << 1.0 << QStringList();
}

// The entry and a changed quantity are checked; the position stays either way.
void TestDocumentSession::aMaterialBelowItsStockIsReported()
{
    QFETCH(bool, checking);
    QFETCH(QString, typed);
    QFETCH(double, menge);
    QFETCH(QStringList, messages);
    run().writeSwitch(QStringLiteral("BestandsPruefungBeiPosEingabe"), checking);
    ScriptedChooser chooser;
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    session.startNew(kKunde, kKasse);
    ScopedScriptedPrompter prompter;
    QVERIFY(session.enterCatalogueNumber(0, typed));
    // Raises the quantity to 2, the second point where the stock is checked.
    QVERIFY(session.enterQuantity(0, menge + 1));
    QCOMPARE(prompter->texts(), messages);
    QCOMPARE(session.positions().positions().size(), 1);
    // Turns the option off again; init also resets it for the next test.
    run().writeSwitch(QStringLiteral("BestandsPruefungBeiPosEingabe"), false);
}

// ----- storing -----

void TestDocumentSession::theTotalsOnScreenAreTheStoredTotals_data()
{
    // Each line: quantity, unit price, VAT rate.
    QTest::addColumn<QList<QList<double>>>("lines");
    // The gross total shown by totals() and stored with the document.
    QTest::addColumn<double>("brutto");
    // The VAT per rate on the net sum: 30.06 × 19 % = 5.71 (the lines' own VAT would be 3 × 1.90).
    QTest::newRow("3 x 10.02 at 19 %, VAT on the sum") << QList<QList<double>>{{1, 10.02, 19}, {1, 10.02, 19}, {1, 10.02, 19}}
                                                       << 35.77;
    QTest::newRow("mixed rates") << QList<QList<double>>{{2, 12.345, 19}, {1.5, 40, 7}, {1, 0.05, 7}, {3, 0.335, 19}}
                                 << 94.83;
    // 5.00 at 19 % gives 0.95 and 0.15 at 7 % gives 0.0105, rounded to 0.01; net 5.15 plus 0.96
    // VAT is 6.11.
    QTest::newRow("half cents of VAT") << QList<QList<double>>{{1, 2.5, 19}, {1, 2.5, 19}, {1, 0.15, 7}} << 6.11;
    // -10.02 + 20.04 = 10.02 net; its 19 % is 1.90, gross 11.92.
    QTest::newRow("a credit-note line") << QList<QList<double>>{{-1, 10.02, 19}, {2, 10.02, 19}} << 11.92;
}

void TestDocumentSession::theTotalsOnScreenAreTheStoredTotals()
{
    QFETCH(QList<QList<double>>, lines);
    QFETCH(double, brutto);
    ScriptedChooser chooser;
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    session.startNew(kKunde, kKasse);
    for (const QList<double> &line : lines) {
        // Positions are appended to the list directly, past every entry check, so only the totals
        // are under test; the line price is built with linePrice as an entry would.
        TPosition p;
        p.nr = QStringLiteral("0010");
        p.bebSatzNr = kKrone;
        p.bebGrpNr = 2;
        p.menge = line.at(0);
        p.einzelpreis = line.at(1);
        p.preis = PositionList::linePrice(p.menge, p.einzelpreis);
        p.mwstSatz = line.at(2);
        session.positions().positions() << p;
    }
    // The totals shown before saving must equal the stored sums exactly.
    const PositionTotals shown = session.totals();
    QCOMPARE(shown.brutto, brutto);
    QCOMPARE(session.save(headerFor(session)), DocumentSession::SaveResult::Saved);
    const fb::Row stored = m_data->db()
                               .query("SELECT NETTOSUMME, MWSTSUMME, BRUTTOSUMME FROM RECHNUNG WHERE NR = ?",
                                      {session.header().nr})
                               .first();
    // The stored net sum is services plus material.
    QCOMPARE(stored[0].toDouble(), shown.leistungen + shown.material);
    QCOMPARE(stored[1].toDouble(), shown.mwst);
    QCOMPARE(stored[2].toDouble(), shown.brutto);
}

void TestDocumentSession::readOnlyDocuments_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QString>("nr");          // empty: an invoice stored today
    QTest::addColumn<QString>("mark");        // a column set on the stored invoice
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("state");
    // Only right "11" allows changes; "10" and "01" both leave the document read-only.
    QTest::newRow("right 11") << "11" << "" << "" << false << "Rechnung";
    QTest::newRow("right 10") << "10" << "" << "" << true << "Rechnung";
    QTest::newRow("right 01") << "01" << "" << "" << true << "Rechnung";
    // These rows set the column named in "mark" on the stored invoice; either one makes it
    // read-only with the same state text.
    QTest::newRow("credit note") << "11" << "" << "CONVERTIERTAM" << true << "GUTSCHRIFT / SR";
    QTest::newRow("in a collective invoice") << "11" << "" << "SRGEDRUCKTAMUM" << true << "GUTSCHRIFT / SR";
    // An invoice number the row names as from before 2002, inserted directly with only number,
    // GUID, customer and list.
    QTest::newRow("before 2002") << "11" << "R20011231001" << "" << true << "Rechnung in DM";
}

void TestDocumentSession::readOnlyDocuments()
{
    QFETCH(QString, rights);
    QFETCH(QString, nr);
    QFETCH(QString, mark);
    QFETCH(bool, readOnly);
    QFETCH(QString, state);
    if (nr.isEmpty())
        nr = storeInvoice(QStringLiteral("Müller"));
    else
        m_data->db().execute("INSERT INTO RECHNUNG (NR, GUID, KUNDENNR, PREISLISTENNR) VALUES (?, ?, ?, ?)",
                             {nr, m_data->GetBelegGUID(), kKunde, kKasse});
    if (!mark.isEmpty())
        m_data->db().execute(QStringLiteral("UPDATE RECHNUNG SET %1 = CURRENT_TIMESTAMP WHERE NR = ?").arg(mark), {nr});
    m_data->CommitChanges();
    // Rights are lowered only now, after storing, since storing itself needs them.
    run().rights.setValue(QStringLiteral("RECHNUNGEN"), rights);

    ScriptedChooser chooser;
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    QVERIFY(session.open(nr));
    QCOMPARE(session.isReadOnly(), readOnly);
    QCOMPARE(session.stateText(), state);
    ScopedScriptedPrompter prompter;
    // A read-only document can neither be saved nor deleted; a writable one saves with the new
    // patient name.
    QCOMPARE(session.save(headerFor(session, QStringLiteral("Anders"))) == DocumentSession::SaveResult::Saved, !readOnly);
    QCOMPARE(session.deleteDocument() == DocumentSession::Deletion::Cancelled, readOnly);
}

void TestDocumentSession::leavingAChangedDocumentAsksAndAnEmptyOneIsDiscarded()
{
    ScriptedChooser chooser;
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    session.startNew(kKunde, kKasse);
    // A new document counts as changed for "Neu"; an empty one is simply dropped ...
    QCOMPARE(session.prepareToLeave(false, true), DocumentSession::Leaving::Free);
    // ... but not one whose header was typed (Escape asks as for any change).
    QCOMPARE(session.prepareToLeave(true, false), DocumentSession::Leaving::AskToSave);
    // A new document whose header was typed asks even when its owner calls it with the second flag
    // set.
    QCOMPARE(session.prepareToLeave(true, true), DocumentSession::Leaving::AskToSave);
    QVERIFY(session.enterCatalogueNumber(0, "0010"));
    // With a position entered it asks as well.
    QCOMPARE(session.prepareToLeave(true, false), DocumentSession::Leaving::AskToSave);
    QCOMPARE(session.save(headerFor(session)), DocumentSession::SaveResult::Saved);
    const QString nr = session.header().nr;
    // Right after saving nothing has changed, so the session can be left freely.
    QCOMPARE(session.prepareToLeave(false, true), DocumentSession::Leaving::Free);

    // Every position removed from the stored document: it is deleted without a question.
    ScopedScriptedPrompter prompter;
    // Removes the only position of the stored invoice.
    QVERIFY(session.deletePosition(0));
    // Leaving deletes the stored document and its positions without a question, then counts as
    // free.
    QCOMPARE(session.prepareToLeave(true, true), DocumentSession::Leaving::Free);
    QVERIFY(prompter->texts().isEmpty());
    QCOMPARE(count("SELECT COUNT(*) FROM RECHNUNG WHERE NR = ?", {nr}), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM POSITIONEN WHERE BELEGNR = ?", {nr}), 0);
    // After that deletion the session holds nothing stored.
    QVERIFY(!session.isStored());
}

void TestDocumentSession::aPrintedDocumentIsDiscardedOnlyWhenConfirmed_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("left");  // documents left
    QTest::newRow("Nein keeps it") << int(Answer::No) << 1;
    QTest::newRow("Ja deletes it") << int(Answer::Yes) << 0;
}

void TestDocumentSession::aPrintedDocumentIsDiscardedOnlyWhenConfirmed()
{
    QFETCH(int, answer);
    QFETCH(int, left);
    const QString nr = storeInvoice(QStringLiteral("Müller"));
    // Marked as printed directly in the database, by user 7.
    m_data->db().execute("UPDATE RECHNUNG SET GEDRUCKTAM = ?, GEDRUCKTVON = 7 WHERE NR = ?", {QDate(2026, 3, 4), nr});
    m_data->CommitChanges();
    ScriptedChooser chooser;
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    QVERIFY(session.open(nr));
    // Every position is removed, the case where leaving deletes the document.
    QVERIFY(session.deleteAllPositions());

    ScopedScriptedPrompter prompter;
    prompter->answerNext(Answer(answer));
    // Whatever the answer, leaving is free; the answer only decides whether the document is
    // deleted.
    QCOMPARE(session.prepareToLeave(true, true), DocumentSession::Leaving::Free);
    QCOMPARE(prompter->shown().size(), 1);
    // The question names document type, number and print date and says all positions were removed.
    QCOMPARE(prompter->shown().first().text,
             QStringLiteral("Rechnung %1 wurde am 04.03.2026 gedruckt.\r\rSind Sie sicher, daß Sie diesen gedruckten "
                            "Beleg löschen wollen?\r\rAlle seine Positionen wurden entfernt.").arg(nr));
    // For a printed document No is the default button.
    QCOMPARE(prompter->shown().first().defaultButton, MessageButtons(BtnNo));
    // No keeps the invoice and its one position; Yes deletes both.
    QCOMPARE(count("SELECT COUNT(*) FROM RECHNUNG WHERE NR = ?", {nr}), left);
    QCOMPARE(count("SELECT COUNT(*) FROM POSITIONEN WHERE BELEGNR = ?", {nr}), left);
}

void TestDocumentSession::deletingAPrintedDocumentNamesItAsPrinted_data()
{
    QTest::addColumn<bool>("printed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("left");
    QTest::newRow("not printed, Ja") << false << int(Answer::Yes) << 0;
    QTest::newRow("printed, Nein") << true << int(Answer::No) << 1;
    QTest::newRow("printed, Ja") << true << int(Answer::Yes) << 0;
}

void TestDocumentSession::deletingAPrintedDocumentNamesItAsPrinted()
{
    QFETCH(bool, printed);
    QFETCH(int, answer);
    QFETCH(int, left);
    const QString nr = storeInvoice(QStringLiteral("Müller"));
    // Only printed rows carry the mark; the unprinted one gets the plain question.
    if (printed)
        m_data->db().execute("UPDATE RECHNUNG SET GEDRUCKTAM = ?, GEDRUCKTVON = 7 WHERE NR = ?", {QDate(2026, 3, 4), nr});
    m_data->CommitChanges();
    ScriptedChooser chooser;
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    QVERIFY(session.open(nr));
    ScopedScriptedPrompter prompter;
    prompter->answerNext(Answer(answer));
    // Yes deletes, No cancels.
    QCOMPARE(session.deleteDocument(),
             Answer(answer) == Answer::Yes ? DocumentSession::Deletion::Deleted : DocumentSession::Deletion::Cancelled);
    const QString question = printed ? QStringLiteral("Rechnung %1 wurde am 04.03.2026 gedruckt.\r\rSind Sie sicher, daß "
                                                      "Sie diesen gedruckten Beleg löschen wollen?").arg(nr)
                                     : QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?");
    QCOMPARE(prompter->texts(), QStringList{question});
    // Only the printed question makes No the default; the plain one sets no default button.
    QCOMPARE(prompter->shown().first().defaultButton, printed ? MessageButtons(BtnNo) : MessageButtons(0));
    QCOMPARE(count("SELECT COUNT(*) FROM RECHNUNG WHERE NR = ?", {nr}), left);
}

void TestDocumentSession::convertingStoresFirstAndShowsTheCreditNote()
{
    const QString nr = storeInvoice(QStringLiteral("Müller"));
    ScopedScriptedPrompter prompter;
    ScriptedChooser chooser;
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    QVERIFY(session.open(nr));
    // The header with patient Schulze is stored first, then the invoice becomes a credit note.
    QVERIFY(session.convertToCreditNote(headerFor(session, QStringLiteral("Schulze")), true));
    const fb::Row r = m_data->db().query("SELECT CONVERTIERTAM, PATIENTENNAME, NETTOSUMME FROM RECHNUNG WHERE NR = ?",
                                          {nr}).first();
    QVERIFY(!r[0].isNull());
    QCOMPARE(r[1].toString(), QStringLiteral("Schulze"));
    // The stored net sum is negated: the invoice's 2 × 12.345 = 24.69 becomes -24.69.
    QCOMPARE(r[2].toDouble(), -24.69);
    // A credit note is read-only, as readOnlyDocuments also expects.
    QVERIFY(session.isReadOnly());
    QCOMPARE(session.stateText(), QStringLiteral("GUTSCHRIFT / SR"));
    QCOMPARE(session.positions().positions().at(0).preis, -24.69);
    // No question or message is shown on the way.
    QVERIFY2(prompter->texts().isEmpty(), qPrintable(prompter->texts().join('\n')));
}

void TestDocumentSession::printingMarksOnlyWhatReallyLeftTheHouse_data()
{
    QTest::addColumn<bool>("printedBefore");
    QTest::addColumn<bool>("ownReport");   // the invoice itself, not one of its papers
    QTest::addColumn<int>("answer");       // to the question before printing again
    QTest::addColumn<bool>("printed");     // the report form's answer
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("reportRuns");
    QTest::addColumn<bool>("marked");

    // Each row: printed before, own report, answer, form's result, then whether the question is
    // asked, the form runs and the invoice is marked.
    QTest::newRow("first print") << false << true << int(Answer::Yes) << true << false << true << true;
    // A closed preview runs the form but leaves the invoice unmarked.
    QTest::newRow("preview closed without printing") << false << true << int(Answer::Yes) << false << false << true << false;
    // A paper of the invoice, here the cost statement, runs without marking the invoice.
    QTest::newRow("a paper marks nothing") << false << false << int(Answer::Yes) << true << false << true << false;
    QTest::newRow("again, Ja") << true << true << int(Answer::Yes) << true << true << true << true;
    // No to printing again keeps the form from running; the invoice stays marked from its first
    // print.
    QTest::newRow("again, Nein") << true << true << int(Answer::No) << true << true << false << true;
    // A paper of an already printed invoice asks nothing and runs.
    QTest::newRow("a paper of a printed invoice asks nothing") << true << false << int(Answer::No) << true << false << true << true;
}

void TestDocumentSession::printingMarksOnlyWhatReallyLeftTheHouse()
{
    QFETCH(bool, printedBefore);
    QFETCH(bool, ownReport);
    QFETCH(int, answer);
    QFETCH(bool, printed);
    QFETCH(bool, asked);
    QFETCH(bool, reportRuns);
    QFETCH(bool, marked);

    const QString nr = storeInvoice(QStringLiteral("Müller"));
    const QDate firstPrint(2020, 5, 4);
    if (printedBefore) {
        m_data->db().execute("UPDATE RECHNUNG SET GEDRUCKTAM = ?, GEDRUCKTVON = 7 WHERE NR = ?", {firstPrint, nr});
        m_data->CommitChanges();
    }
    ScopedRecordingReports recording(*m_data);
    // What the form answers for this row.
    recording.reports->printed = printed;
    ScopedScriptedPrompter prompter;
    // Consumed only when the session asks before printing again.
    prompter->answerNext(Answer(answer));
    ScriptedChooser chooser;
    DocumentSession session(*m_data, TBelegType::btRechnung, chooser);
    QVERIFY(session.open(nr));

    // The print button's own report, or the cost statement report from reportFor.
    const ReportChoice report = ownReport ? printButtonReport(TBelegType::btRechnung, PrintPlace::Editor)
                                          : *reportFor(TBelegType::btRechnung, PrintItem::OnlyCostStatement, PrintPlace::Editor);
    // print uses the session's header; true only when the form ran and reported printing.
    const bool done = session.print(report, session.header(), false);

    QCOMPARE(done, reportRuns && printed);
    QCOMPARE(prompter->texts(),
             // The message's wording is the laboratory's own, run-together caption included.
             asked ? QStringList{QStringLiteral("DieseRechnung wurde schon am 04.05.2020 von CH gedruckt.\r\rSind Sie sicher, "
                                                "daß Sie nochmal drucken wollen?")}
                   : QStringList());
    QCOMPARE(recording.reports->calls.size(), reportRuns ? 1 : 0);
    if (reportRuns) {
        // The form gets one number, the invoice's, with the kind of the chosen report.
        QCOMPARE(recording.reports->calls.first().second.numbers, QStringList{nr});
        QCOMPARE(recording.reports->calls.first().first.kind, report.kind);
    }
    // The first print's date stays; a new mark is today's, in the database, on screen and in the XML file.
    const QDate expected = printedBefore ? firstPrint : (marked ? run().today : QDate());
    QCOMPARE(m_data->db().scalar("SELECT GEDRUCKTAM FROM RECHNUNG WHERE NR = ?", {nr}).toDate(), expected);
    // The session's header shows the same date as the database.
    QCOMPARE(session.header().gedrucktAm, expected);
    if (marked && !printedBefore) {
        XmlInvoiceExport xml(*m_data);
        const QString krz = m_data->db().scalar("SELECT KRZ FROM KUNDEN WHERE NR = ?", {kKunde}).toString();
        // The customer's folder under its short name, with the file named for this invoice.
        QFile file(QDir(xml.customerFolder(krz)).filePath(xml.GetXMLFileName4Rechnung(nr)));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QVERIFY(file.readAll().contains(
            QStringLiteral("Laborrechnungsdatum=\"%1\"").arg(run().today.toString(QStringLiteral("dd.MM.yyyy"))).toUtf8()));
        // The mark is this session's own change: storing again is no conflict with another workstation.
        QCOMPARE(session.save(headerFor(session, QStringLiteral("Schulze"))), DocumentSession::SaveResult::Saved);
    }
}

// The lists' month and day prints name a number range; every invoice in it is marked.
void TestDocumentSession::aListPrintMarksEveryInvoiceOfTheRange()
{
    // Two invoices stored one after the other; the range runs from the first number to the last.
    const QStringList numbers{storeInvoice(QStringLiteral("Müller")), storeInvoice(QStringLiteral("Schulze"))};
    ScopedRecordingReports recording(*m_data);
    ScopedScriptedPrompter prompter;
    const NumberRange range{numbers.first(), numbers.last()};
    // A list print goes through DocumentPrinting directly, without a session.
    QVERIFY(DocumentPrinting(*m_data).print(printButtonReport(TBelegType::btRechnung, PrintPlace::List),
                                            DocumentSelection::inRange(TBelegType::btRechnung, range)));
    // Both invoices carry today's date and user 7.
    QCOMPARE(count("SELECT COUNT(*) FROM RECHNUNG WHERE GEDRUCKTAM = ? AND GEDRUCKTVON = 7", {run().today}), 2);
    QVERIFY2(prompter->texts().isEmpty(), qPrintable(prompter->texts().join('\n')));
}

void TestDocumentSession::conversionsWriteTheXmlFileOfTheInvoice_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("conversion");
    QTest::newRow("quote to invoice") << int(TBelegType::btAngebot) << "Angebot2Rechnung";
    QTest::newRow("order to invoice") << int(TBelegType::btAuftrag) << "Auftrag2Rechnung";
    QTest::newRow("invoice to credit note") << int(TBelegType::btRechnung) << "Rechnung2Gutschrift";
    QTest::newRow("credit note to invoice") << int(TBelegType::btRechnung) << "Gutschrift2Rechnung";
    QTest::newRow("invoice copied") << int(TBelegType::btRechnung) << "Rechnung2Rechnung";
}

// Every conversion that makes or changes an invoice writes the invoice's XML file, wherever it is started.
void TestDocumentSession::conversionsWriteTheXmlFileOfTheInvoice()
{
    QFETCH(int, from);
    QFETCH(QString, conversion);
    // The document the conversion starts from, of the row's type.
    QString source = storeDocument(TBelegType(from), QStringLiteral("Müller"));
    QVERIFY(!source.isEmpty());
    DocumentConversions conversions(*m_data);
    // For Gutschrift2Rechnung the invoice is made a credit note first; Rechnung2Gutschrift keeps
    // its number.
    if (conversion == "Gutschrift2Rechnung")
        QCOMPARE(conversions.Rechnung2Gutschrift(source), source);
    XmlInvoiceExport xml(*m_data);
    const QString folder = xml.customerFolder(m_data->db().scalar("SELECT KRZ FROM KUNDEN WHERE NR = ?", {kKunde}).toString());
    // The customer's folder is removed, so any file found afterwards must come from the conversion
    // itself.
    QVERIFY(QDir(folder).removeRecursively());

    const QMap<QString, std::function<QString(const QString &)>> convert{
        {"Angebot2Rechnung", [&](const QString &nr) { return conversions.Angebot2Rechnung(nr); }},
        {"Auftrag2Rechnung", [&](const QString &nr) { return conversions.Auftrag2Rechnung(nr); }},
        {"Rechnung2Gutschrift", [&](const QString &nr) { return conversions.Rechnung2Gutschrift(nr); }},
        {"Gutschrift2Rechnung", [&](const QString &nr) { return conversions.Gutschrift2Rechnung(nr); }},
        {"Rechnung2Rechnung", [&](const QString &nr) { return conversions.Rechnung2Rechnung(nr); }},
    };
    // Each conversion takes the source number and answers the resulting number.
    const QString invoice = convert.value(conversion)(source);
    // Every result is an invoice number, starting with R.
    QVERIFY(invoice.startsWith(QLatin1Char('R')));
    QFile file(QDir(folder).filePath(xml.GetXMLFileName4Rechnung(invoice)));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    // The file must name the resulting invoice's number.
    QVERIFY(file.readAll().contains(invoice.toUtf8()));
}

void TestDocumentSession::aDocumentStoredElsewhereIsNotOverwritten_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("Nein keeps the screen") << int(Answer::No);
    QTest::newRow("Ja loads the stored state") << int(Answer::Yes);
}

void TestDocumentSession::aDocumentStoredElsewhereIsNotOverwritten()
{
    QFETCH(int, answer);
    const QString nr = storeInvoice(QStringLiteral("Müller"));
    // Workstation B: a connection of its own.
    std::unique_ptr<TdmAllData> other = m_inst.connect();
    ScriptedChooser chooser;
    DocumentSession mine(*m_data, TBelegType::btRechnung, chooser);
    // Both sessions share the chooser; neither asks it anything in this test.
    DocumentSession theirs(*other, TBelegType::btRechnung, chooser);
    QVERIFY(mine.open(nr));
    QVERIFY(theirs.open(nr));

    // The other workstation adds M1 below the stored position and saves, so the stored invoice now
    // has two positions.
    QVERIFY(theirs.enterCatalogueNumber(1, "M1"));
    QCOMPARE(theirs.save(headerFor(theirs)), DocumentSession::SaveResult::Saved);

    ScopedScriptedPrompter prompter;
    prompter->answerNext(Answer(answer));
    // Changes the quantity on the copy read before the other save.
    QVERIFY(mine.enterQuantity(0, 5));
    const DocumentSession::SaveResult result = mine.save(headerFor(mine, QStringLiteral("Schulze")));
    // Yes loads the stored state and answers Reloaded; No answers Failed and keeps the screen.
    QCOMPARE(result, Answer(answer) == Answer::Yes ? DocumentSession::SaveResult::Reloaded
                                                   : DocumentSession::SaveResult::Failed);
    // The day the database server stamped the other workstation's change with.
    const QString today = m_data->db()
                              .scalar("SELECT GEAENDERTAM FROM RECHNUNG WHERE NR = ?", {nr})
                              .toDate()
                              .toString(run().shortDateFormat);
    QCOMPARE(prompter->texts(),
             QStringList{QStringLiteral("Rechnung %1 wurde inzwischen an einem anderen Arbeitsplatz von CH am %2 "
                                        "gespeichert.\r\rIhre Änderungen wurden nicht gespeichert, damit nichts "
                                        "überschrieben wird.\r\rMöchten Sie den gespeicherten Stand laden? Ihre "
                                        "Änderungen gehen dabei verloren.").arg(nr, today)});
    // The other workstation's position and patient stay; nothing of mine was written.
    QCOMPARE(count("SELECT COUNT(*) FROM POSITIONEN WHERE BELEGNR = ?", {nr}), 2);
    QCOMPARE(m_data->db().scalar("SELECT MENGE FROM POSITIONEN WHERE BELEGNR = ? AND POSNR = 1", {nr}).toDouble(), 2.0);
    QCOMPARE(m_data->db().scalar("SELECT PATIENTENNAME FROM RECHNUNG WHERE NR = ?", {nr}).toString(),
             QStringLiteral("Müller"));
    // Reloading brings in the other workstation's second position; without it the screen keeps its
    // one position.
    QCOMPARE(mine.positions().positions().size(), Answer(answer) == Answer::Yes ? 2 : 1);
    if (Answer(answer) == Answer::Yes) {
        // After loading, storing works again.
        QVERIFY(mine.enterQuantity(0, 5));
        QCOMPARE(mine.save(headerFor(mine, QStringLiteral("Schulze"))), DocumentSession::SaveResult::Saved);
        QCOMPARE(count("SELECT COUNT(*) FROM POSITIONEN WHERE BELEGNR = ?", {nr}), 2);
    }
}

// Runs the tests without a graphical application, since every question goes through scripted
// prompters.
QTEST_GUILESS_MAIN(TestDocumentSession)
#include "tst_documentsession.moc"
