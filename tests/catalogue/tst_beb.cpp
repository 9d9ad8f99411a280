#include "catalogue/bebcatalogue.h"
#include "catalogue/bebdeletion.h"
#include "catalogue/bebsortorder.h"
#include "catalogue/bebstore.h"
#include "catalogue/bebtablemodel.h"
#include "catalogue/pricelistgenerator.h"
#include "catalogue/ui/bebwindow.h"
#include "catalogue/ui/bebwindows.h"
#include "common/messages.h"
#include "common/progress.h"
#include "common/runvalues.h"
#include "data/fb/error.h"
#include "support/testdatabase.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace velmo;

namespace {

const QString kSaveQuestion = QStringLiteral("Möchten Sie die Änderungen speichern?");
const QString kNumberTaken = QStringLiteral("Die BEB-Nr ist schon vergeben.");
const QString kUsed = QStringLiteral("Diese(s) Material/Leistung wird in den Belegen benutzt und kann nicht gelöscht werden!");
const QString kDeleteQuestion = QStringLiteral(
    "Wennn Sie diese BEB-Position löschen, werden alle Vorkommnisse in \rAngeboten, Auftraegen, Rechnungen, Kulanzen "
    "\rund Kundenpreisen auch gelöscht.\r\rSind Sie sicher, daß Sie diese BEB-Position löschen wollen?");
const QString kDeleteAllQuestion = QStringLiteral(
    "Wennn Sie alle BEB-Positionen löschen, werden alle Daten in \rAngeboten, Auftraegen, Rechnungen, Kulanzen \rund "
    "Kundenpreisen auch gelöscht.\r\rSind Sie sicher, daß Sie alles löschen wollen?");
const QString kGridDeleteQuestion = QStringLiteral(
    "Wenn Sie diese BEB-Position löschen,\rwird sie auch von Jumbos und Kundenpreisen gelöscht.\r\rSind sie sicher, "
    "daß Sie weitermachen möchten?");

// The catalogue and documents the deletions work on.
enum Item { kCrown = 101, kBridge = 102, kOrphanGroup = 103, kGold = 201, kVanished = 999 };
const QString kInvoiceUsed = QStringLiteral("R20240105001");
const QString kInvoiceEmpty = QStringLiteral("R20240105002");
const QString kOrderMaterial = QStringLiteral("A20240105001");
const QString kQuoteEmpty = QStringLiteral("K20240105001");
const QString kGoodwillEmpty = QStringLiteral("U20240105001");

// Reports progress until the given step, then fails as a database error would.
class FailingProgress : public NoProgress
{
public:
    explicit FailingProgress(int failAt) : m_failAt(failAt) {}
    void step(int by) override
    {
        m_steps += by;
        if (m_steps >= m_failAt)
            throw std::runtime_error("injected failure");
    }

private:
    int m_failAt;
    int m_steps = 0;
};

class CountingProgress : public NoProgress
{
public:
    void setMaximum(int maximum) override { this->maximum = maximum; }
    void step(int by) override { steps += by; }
    int maximum = 0;
    int steps = 0;
};

BebRecord service(const QString &nr, const QString &bezeichnung, double preis)
{
    BebRecord r;
    r.nr = nr;
    r.bezeichnung = bezeichnung;
    r.preis = preis;
    return r;
}

}

class TestBeb : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Storing
    void storeRoundTripsEveryField();
    void updateWritesOnlyChangedColumns();
    void newServiceGetsGeneratorNumberAndDefaults();
    void refusedRowsStoreNothing_data();
    void refusedRowsStoreNothing();

    // Look-ups and maintenance
    void itemKind_data();
    void itemKind();
    void lookUps();
    void openingTidiesCombinationsAndRecounts();
    void ellipsisOpensTheCombinationRules();

    // Deletions
    void deletingAServiceTakesEverythingAlong();
    void deletingAllServicesSparesMaterialsAndFixesDocuments();
    void deletionsAreAllOrNothing_data();
    void deletionsAreAllOrNothing();

    // Sorting
    void sortCodes_data();
    void sortCodes();

    // Window
    void windowShowsTheServices();
    void readOnlyBelowWriteRight_data();
    void readOnlyBelowWriteRight();
    void typingANewServiceIntoTheGrid();
    void leavingARefusedRowKeepsItOnScreen();
    void closing_data();
    void closing();
    void refusedSaveOnClosingKeepsTheWindowOpen();
    void deleteButton();
    void deletingARowWithUnsavedChangesKeepsThem_data();
    void deletingARowWithUnsavedChangesKeepsThem();
    void unitPricesKeepFourDecimals_data();
    void unitPricesKeepFourDecimals();
    void refreshingThePriceLists_data();
    void refreshingThePriceLists();
    void deleteAllButtonAndGridDeletion();
    void titleClicksSort();
    void screenshot();

private:
    fb::Database &db() { return m_data->db(); }
    int count(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params).toInt(); }
    int generatorValue() { return count(QStringLiteral("SELECT GEN_ID(GEN_BEBSATZNR, 0) FROM RDB$DATABASE")); }
    void addItem(int satzNr, const QString &nr, int grpNr, const QString &bezeichnung, const QString &privat, double preis);
    void addPosition(const QString &belegNr, int posNr, int satzNr, double preis);
    void buildDeletionFixture();
    QStringList tableCounts();
    QStringList gridColumn(const BebTableModel &model, int column);
    void typeIntoCell(TfrmBEBTabelle &window, int row, int column, const QString &text);
    ScriptedPrompter &prompts() { return **m_prompter; }

    test::TestInstallation m_inst;
    std::unique_ptr<TdmAllData> m_data;
    std::unique_ptr<ScopedScriptedPrompter> m_prompter;
};

void TestBeb::initTestCase()
{
    m_inst = test::freshInstallation(QStringLiteral("catalogue-beb"));
    m_data = m_inst.connect();
    // The items the tests write themselves have numbers below 1000.
    db().execute(QStringLiteral("ALTER SEQUENCE GEN_BEBSATZNR RESTART WITH 1000"));
    m_data->CommitChanges();
}

void TestBeb::init()
{
    for (const char *sql : {"DELETE FROM POSITIONEN", "DELETE FROM RECHNUNG", "DELETE FROM AUFTRAG", "DELETE FROM ANGEBOT",
                            "DELETE FROM KULANZ", "DELETE FROM PREISE", "DELETE FROM JPOSITIONEN", "DELETE FROM JUMBO",
                            "DELETE FROM BEBKOMBI", "DELETE FROM BEBKNKOMBI", "DELETE FROM BEB"})
        db().execute(QLatin1String(sql));
    m_data->CommitChanges();
    run().reset(QDate::currentDate());
    run().rights.setValue(QStringLiteral("LEISTUNGEN"), QStringLiteral("11"));
    m_prompter = std::make_unique<ScopedScriptedPrompter>();
}

void TestBeb::cleanup() { m_prompter.reset(); }

void TestBeb::addItem(int satzNr, const QString &nr, int grpNr, const QString &bezeichnung, const QString &privat,
                      double preis)
{
    db().execute(QStringLiteral("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, PREIS, MWSTSATZ, KOMBI, "
                                "KNKOMBI) VALUES (?, ?, ?, ?, ?, ?, 19, 0, 0)"),
                 {satzNr, nr, grpNr, bezeichnung, privat, preis});
}

void TestBeb::addPosition(const QString &belegNr, int posNr, int satzNr, double preis)
{
    db().execute(QStringLiteral("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, PREIS, MWSTSATZ, STATUS) "
                                "VALUES (?, ?, ?, 1, ?, 19, 0)"),
                 {belegNr, posNr, satzNr, preis});
}

// Two services of groups 2 and 3, one of a group that does not exist, one material; prices, bundles,
// combinations; an invoice using the bridge and the gold, an order with gold only, and three documents
// without positions.
void TestBeb::buildDeletionFixture()
{
    addItem(kCrown, QStringLiteral("0101"), 2, QStringLiteral("Krone"), QStringLiteral("T"), 100);
    addItem(kBridge, QStringLiteral("0102"), 3, QStringLiteral("Brücke"), QStringLiteral("F"), 200);
    addItem(kOrphanGroup, QStringLiteral("0103"), 9, QStringLiteral("Ohne Gruppe"), QStringLiteral("F"), 30);
    addItem(kGold, QStringLiteral("M1"), 1, QStringLiteral("Gold"), QStringLiteral("F"), 5);
    for (int item : {int(kCrown), int(kBridge), int(kGold), int(kVanished)})
        db().execute(QStringLiteral("INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, PREIS) VALUES (1, ?, 1)"), {item});
    for (int jumbo : {1, 2, 3})
        db().execute(QStringLiteral("INSERT INTO JUMBO (NR, BEZEICHNUNG) VALUES (?, 'J')"), {jumbo});
    const QVariantList lines[] = {{1, 1, int(kCrown)}, {2, 1, int(kCrown)}, {2, 2, int(kBridge)}};  // jumbo 3: empty
    for (const QVariantList &line : lines)
        db().execute(QStringLiteral("INSERT INTO JPOSITIONEN (JUMBONR, POSNR, BEBSATZNR) VALUES (?, ?, ?)"), line);
    db().execute(QStringLiteral("INSERT INTO BEBKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (?, ?)"), {int(kCrown), int(kGold)});
    db().execute(QStringLiteral("INSERT INTO BEBKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (?, ?)"), {int(kBridge), int(kCrown)});
    db().execute(QStringLiteral("INSERT INTO BEBKNKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (?, ?)"), {int(kCrown), int(kGold)});
    for (const QString &nr : {kInvoiceUsed, kInvoiceEmpty})
        db().execute(QStringLiteral("INSERT INTO RECHNUNG (NR) VALUES (?)"), {nr});
    db().execute(QStringLiteral("INSERT INTO AUFTRAG (NR) VALUES (?)"), {kOrderMaterial});
    db().execute(QStringLiteral("INSERT INTO ANGEBOT (NR) VALUES (?)"), {kQuoteEmpty});
    db().execute(QStringLiteral("INSERT INTO KULANZ (NR) VALUES (?)"), {kGoodwillEmpty});
    addPosition(kInvoiceUsed, 1, kBridge, 200);
    addPosition(kInvoiceUsed, 2, kGold, 5);
    addPosition(kOrderMaterial, 1, kGold, 5);
    m_data->CommitChanges();
}

QStringList TestBeb::tableCounts()
{
    QStringList counts;
    for (const char *table : {"BEB", "PREISE", "JUMBO", "JPOSITIONEN", "BEBKOMBI", "BEBKNKOMBI", "POSITIONEN", "RECHNUNG",
                              "AUFTRAG", "ANGEBOT", "KULANZ"})
        counts << QStringLiteral("%1=%2").arg(QLatin1String(table)).arg(count(QStringLiteral("SELECT COUNT(*) FROM ")
                                                                               + QLatin1String(table)));
    counts << QStringLiteral("totals=") + db().scalar(QStringLiteral("SELECT SUM(COALESCE(NETTOSUMME, -1)) FROM RECHNUNG")).toString();
    return counts;
}

QStringList TestBeb::gridColumn(const BebTableModel &model, int column)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.index(row, column).data().toString();
    return values;
}

// Opens the cell editor and types as a user would (ASCII only; QTest cannot type other characters).
void TestBeb::typeIntoCell(TfrmBEBTabelle &window, int row, int column, const QString &text)
{
    QTableView *grid = window.grid();
    grid->setCurrentIndex(grid->model()->index(row, column));
    grid->edit(grid->currentIndex());
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, text);
}

// ---- storing ----

void TestBeb::storeRoundTripsEveryField()
{
    BebRecord r;
    r.nr = QStringLiteral("O'1-Ä");
    r.grpNr = 3;
    r.bezeichnung = QStringLiteral("Verblendkrone 'Keramik' für Zähne - äöüß");
    r.istPrivat = QStringLiteral("T");
    r.planzeit = 1.75;
    r.preis = 12.34565;
    r.ekPreis = 0.004;
    r.empfVkPreis = -2.67505;
    r.richtwert = 3.33333;
    r.kassenzuschuss = 10.00005;
    r.mwstSatz = 7;
    r.meNr = 2;
    r.matTyp = 4;
    r.bestand = 12.5;
    r.mindestbestand = 2.25;
    r.anzahlInPos = 3;
    r.chargenNr = QStringLiteral("CH 'A' 1");
    r.ceKennzeichen = QStringLiteral("CE0123");
    r.hersteller = QStringLiteral("Müller & Söhne");
    r.herstellerArtNr = QStringLiteral("MS-99");
    r.lieferant = QStringLiteral("Dental-Depot Köln");
    r.inhaltsstoffe = QStringLiteral("Au 75 %, Pt 10 %");
    r.zusatztext = QStringLiteral("Zeile 1\r\nZeile 2 mit 'Apostroph' und ß");

    BebStore store(*m_data, 2);
    store.save(r);
    QVERIFY(r.satzNr > 0);
    // Prices per unit keep four decimals, rounded half away from zero, never to cents; other numbers stay
    // as typed.
    QCOMPARE(*r.preis, 12.3457);
    QCOMPARE(*r.ekPreis, 0.004);
    QCOMPARE(*r.empfVkPreis, -2.6751);
    QCOMPARE(*r.kassenzuschuss, 10.0001);
    QCOMPARE(*r.richtwert, 3.33333);

    const std::optional<BebRecord> loaded = store.load(r.satzNr);
    QVERIFY(loaded);
    QCOMPARE(bebStoredValues(*loaded), bebStoredValues(r));
    QCOMPARE(loaded->grpBezeichnung, QStringLiteral("Prothetik"));
    QCOMPARE(loaded->kombi, 0);
    QCOMPARE(loaded->knKombi, 0);

    // Emptied texts and numbers are stored as NULL.
    BebRecord emptied = *loaded;
    emptied.zusatztext.clear();
    emptied.bestand.reset();
    store.save(emptied, &*loaded);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEB WHERE SATZNR = ? AND ZUSATZTEXT IS NULL AND BESTAND IS NULL"),
                   {r.satzNr}),
             1);
}

void TestBeb::updateWritesOnlyChangedColumns()
{
    BebStore store(*m_data, 2);
    BebRecord r = service(QStringLiteral("0120"), QStringLiteral("Krone"), 50);
    r.mwstSatz = 19;
    store.save(r);
    const BebRecord before = *store.load(r.satzNr);

    // Another workstation changes the VAT rate and the price while this one renames the item.
    db().execute(QStringLiteral("UPDATE BEB SET MWSTSATZ = 7, PREIS = 55 WHERE SATZNR = ?"), {r.satzNr});
    m_data->CommitChanges();
    BebRecord renamed = before;
    renamed.bezeichnung = QStringLiteral("Vollkrone");
    store.save(renamed, &before);

    const std::optional<BebRecord> now = store.load(r.satzNr);
    QCOMPARE(now->bezeichnung, QStringLiteral("Vollkrone"));
    QCOMPARE(*now->mwstSatz, 7.0);
    QCOMPARE(*now->preis, 55.0);

    // Deleted meanwhile: the change is refused, not lost silently.
    db().execute(QStringLiteral("DELETE FROM BEB WHERE SATZNR = ?"), {r.satzNr});
    m_data->CommitChanges();
    BebRecord again = *now;
    again.bezeichnung = QStringLiteral("Weg");
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, store.save(again, &*now));
}

void TestBeb::newServiceGetsGeneratorNumberAndDefaults()
{
    db().execute(QStringLiteral("DELETE FROM BEBGRP WHERE NR = 2"));
    m_data->CommitChanges();
    const std::optional<int> group = BebCatalogue(*m_data).defaultServiceGroup();
    QCOMPARE(group, std::optional<int>(3));  // the smallest group other than the material group

    const int next = generatorValue() + 1;
    BebRecord r = service(QStringLiteral("0120"), QStringLiteral("Krone"), 0.30);
    BebStore(*m_data, group).save(r);
    QCOMPARE(r.satzNr, next);
    QCOMPARE(generatorValue(), next);
    const QList<fb::Row> rows = db().query(
        QStringLiteral("SELECT GRPNR, ISTPRIVAT, ANZAHLINPOS, PREIS, KOMBI, KNKOMBI FROM BEB WHERE SATZNR = ?"), {next});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().values(), (QVariantList{3, QStringLiteral("F"), 0.0, 0.30, 0, 0}));

    // A row that already has the generator's next number is not mistaken for a taken BEB-Nr.
    addItem(next + 1, QStringLiteral("0999"), 2, QStringLiteral("Eingespielt"), QStringLiteral("F"), 1);
    m_data->CommitChanges();
    BebRecord clash = service(QStringLiteral("0121"), QStringLiteral("Krone"), 1);
    try {
        BebStore(*m_data, group).save(clash);
        QFAIL("stored");
    } catch (const BebRefusal &) {
        QFAIL("reported as a taken number");
    } catch (const fb::Error &error) {
        QVERIFY(error.isUniqueViolation());
    }
    QCOMPARE(clash.satzNr, 0);
    db().execute(QStringLiteral("INSERT INTO BEBGRP (NR, BEZEICHNUNG) VALUES (2, 'Kronen und Brücken')"));
    m_data->CommitChanges();
}

void TestBeb::refusedRowsStoreNothing_data()
{
    QTest::addColumn<QString>("nr");
    QTest::addColumn<QString>("bezeichnung");
    QTest::addColumn<bool>("withGroup");
    QTest::addColumn<QVariant>("preis");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("column");
    // Required values in the order of the grid: number, name, group, a price other than zero.
    QTest::newRow("nothing") << "" << "" << true << QVariant() << "Das Feld BEB-Nr muß einen Wert haben." << "NR";
    QTest::newRow("blank number") << "  " << "Krone" << true << QVariant(10.0)
                                  << "Das Feld BEB-Nr muß einen Wert haben." << "NR";
    QTest::newRow("no name") << "0120" << "" << true << QVariant(10.0)
                             << "Das Feld Bezeichnung muß einen Wert haben." << "BEZEICHNUNG";
    QTest::newRow("no group to default to") << "0120" << "Krone" << false << QVariant(10.0)
                                            << "Das Feld Gruppe muß einen Wert haben." << "GRPNR";
    QTest::newRow("no price") << "0120" << "Krone" << true << QVariant() << "Das Feld VK-Preis muß einen Wert haben."
                              << "PREIS";
    QTest::newRow("zero price") << "0120" << "Krone" << true << QVariant(0.0)
                                << "Das Feld VK-Preis muß einen Wert haben." << "PREIS";
    QTest::newRow("price rounding to zero") << "0120" << "Krone" << true << QVariant(0.00004)
                                            << "Das Feld VK-Preis muß einen Wert haben." << "PREIS";
    QTest::newRow("number taken") << "0110" << "Krone" << true << QVariant(10.0) << kNumberTaken << "NR";
}

void TestBeb::refusedRowsStoreNothing()
{
    QFETCH(QString, nr);
    QFETCH(QString, bezeichnung);
    QFETCH(bool, withGroup);
    QFETCH(QVariant, preis);
    QFETCH(QString, message);
    QFETCH(QString, column);
    addItem(500, QStringLiteral("0110"), 2, QStringLiteral("Vorhanden"), QStringLiteral("F"), 1);
    m_data->CommitChanges();

    BebRecord r = service(nr, bezeichnung, 0);
    r.preis = preis.isValid() ? std::optional<double>(preis.toDouble()) : std::nullopt;
    BebStore store(*m_data, withGroup ? std::optional<int>(2) : std::nullopt);
    const int generator = generatorValue();
    try {
        store.save(r);
        QFAIL("stored");
    } catch (const BebRefusal &refusal) {
        QCOMPARE(refusal.message(), message);
        QCOMPARE(refusal.column(), column);
    }
    QCOMPARE(r.satzNr, 0);
    QVERIFY(!r.grpNr || withGroup);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEB")), 1);
    if (message != kNumberTaken)
        QCOMPARE(generatorValue(), generator);  // refused before a number is drawn

    // The same number under another item is refused as well; the stored item keeps its values.
    if (message == kNumberTaken) {
        BebRecord other = service(QStringLiteral("0111"), QStringLiteral("Andere"), 5);
        store.save(other);
        BebRecord renumbered = other;
        renumbered.nr = QStringLiteral("0110");
        QVERIFY_THROWS_EXCEPTION(BebRefusal, store.save(renumbered, &other));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEB WHERE NR = '0111'")), 1);
    }
}

// ---- look-ups and maintenance ----

void TestBeb::itemKind_data()
{
    QTest::addColumn<int>("grpNr");
    QTest::addColumn<QVariant>("istPrivat");
    QTest::addColumn<int>("kind");
    QTest::newRow("BEL service") << 2 << QVariant("F") << int(TBEBType::btBEL);
    QTest::newRow("private service") << 3 << QVariant("T") << int(TBEBType::btPrivat);
    QTest::newRow("no mark") << 2 << QVariant() << int(TBEBType::btBEL);
    QTest::newRow("material") << 1 << QVariant("F") << int(TBEBType::btMaterial);
    QTest::newRow("private material") << 1 << QVariant("T") << int(TBEBType::btMaterial);
}

void TestBeb::itemKind()
{
    QFETCH(int, grpNr);
    QFETCH(QVariant, istPrivat);
    QFETCH(int, kind);
    db().execute(QStringLiteral("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT) VALUES (7, 'X', ?, 'x', ?)"),
                 {grpNr, istPrivat});
    QCOMPARE(int(BebCatalogue(*m_data).GetBEBType(7)), kind);
    QCOMPARE(int(BebCatalogue(*m_data).GetBEBType(8)), int(TBEBType::btBEL));  // no such item
}

void TestBeb::lookUps()
{
    addItem(11, QStringLiteral("0120"), 2, QStringLiteral("Krone"), QStringLiteral("F"), 1);
    addItem(12, QStringLiteral("0110"), 2, QStringLiteral("Teilkrone"), QStringLiteral("F"), 1);
    addItem(13, QStringLiteral("01%5"), 2, QStringLiteral("Prozent"), QStringLiteral("F"), 1);
    addItem(14, QStringLiteral("M_1"), 1, QStringLiteral("Gold"), QStringLiteral("F"), 1);
    db().execute(QStringLiteral("UPDATE BEB SET MENR = 2 WHERE SATZNR = 14"));
    addPosition(kInvoiceUsed, 1, 11, 1);
    addPosition(kInvoiceUsed, 2, 11, 1);
    BebCatalogue catalogue(*m_data);

    QCOMPARE(catalogue.GetBEBSatzNrFromNr(QStringLiteral("01")), 13);  // "01%5" sorts before "0110"
    QCOMPARE(catalogue.GetBEBSatzNrFromNr(QStringLiteral("011")), 12);
    QCOMPARE(catalogue.GetBEBSatzNrFromNr(QStringLiteral("0120")), 11);
    QCOMPARE(catalogue.GetBEBSatzNrFromNr(QStringLiteral("01%")), 13);  // "%" and "_" are plain characters
    QCOMPARE(catalogue.GetBEBSatzNrFromNr(QStringLiteral("0%")), 0);
    QCOMPARE(catalogue.GetBEBSatzNrFromNr(QStringLiteral("M_")), 14);
    QCOMPARE(catalogue.GetBEBSatzNrFromNr(QStringLiteral("MX")), 0);
    QCOMPARE(catalogue.GetBEBSatzNrFromNr(QStringLiteral("9' OR '1'='1")), 0);

    QCOMPARE(catalogue.GetBEBNrFromSatzNr(12), QStringLiteral("0110"));
    QCOMPARE(catalogue.GetBEBNrFromSatzNr(99), QString());
    QCOMPARE(catalogue.GetBEBMEKrz(14), QStringLiteral("Gramm"));
    QCOMPARE(catalogue.GetBEBMEKrz(11), QString());
    QCOMPARE(catalogue.GetBEBCountInPos(11), 2);
    QCOMPARE(catalogue.GetBEBCountInPos(12), 0);
    m_data->CommitChanges();
}

void TestBeb::ellipsisOpensTheCombinationRules()
{
    addItem(1, QStringLiteral("P1"), 2, QStringLiteral("Privat"), QStringLiteral("T"), 1);
    addItem(2, QStringLiteral("B1"), 2, QStringLiteral("BEL"), QStringLiteral("F"), 1);
    m_data->CommitChanges();
    TfrmBEBTabelle window(*m_data);
    const int privateRow = window.model()->rowOfSatzNr(1);
    const int belRow = window.model()->rowOfSatzNr(2);

    QString opened;
    QTimer::singleShot(300, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = QString::fromLatin1(modal->metaObject()->className()).section(QStringLiteral("::"), -1);
            modal->close();
        }
    });
    window.openCombinations(privateRow, TKombiType::ktKNKombi);
    QCOMPARE(opened, QStringLiteral("TfrmBEBKombi"));

    // Cost-statement rules exist only for private items.
    prompts().clear();
    window.openCombinations(belRow, TKombiType::ktKNKombi);
    QCOMPARE(prompts().texts(),
             QStringList{QStringLiteral("Kostennachweiskombis können nur für private Leistungen oder Materialien angelegt werden.")});
}

void TestBeb::openingTidiesCombinationsAndRecounts()
{
    addItem(1, QStringLiteral("P1"), 2, QStringLiteral("Privat"), QStringLiteral("T"), 1);
    addItem(2, QStringLiteral("B1"), 2, QStringLiteral("BEL"), QStringLiteral("F"), 1);
    addItem(3, QStringLiteral("M1"), 1, QStringLiteral("Material"), QStringLiteral("F"), 1);
    const QVariantList kombi[] = {{1, 3}, {1, 2}, {2, 3}, {1, 77}, {77, 3}};  // last two: item 77 is gone
    for (const QVariantList &rule : kombi)
        db().execute(QStringLiteral("INSERT INTO BEBKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (?, ?)"), rule);
    const QVariantList knKombi[] = {{1, 3}, {2, 3}, {1, 78}, {78, 1}};  // BEL item 2 may have none
    for (const QVariantList &rule : knKombi)
        db().execute(QStringLiteral("INSERT INTO BEBKNKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (?, ?)"), rule);
    db().execute(QStringLiteral("UPDATE BEB SET KOMBI = 9, KNKOMBI = 9"));
    m_data->CommitChanges();

    TfrmBEBTabelle window(*m_data);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEBKOMBI")), 3);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEBKNKOMBI")), 1);
    const auto counters = [&](int satzNr) {
        return db().query(QStringLiteral("SELECT KOMBI, KNKOMBI FROM BEB WHERE SATZNR = ?"), {satzNr}).first().values();
    };
    QCOMPARE(counters(1), (QVariantList{2, 1}));
    QCOMPARE(counters(2), (QVariantList{1, 0}));
    QCOMPARE(counters(3), (QVariantList{0, 0}));

    // Closing counts again what other windows changed meanwhile.
    db().execute(QStringLiteral("INSERT INTO BEBKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (2, 1)"));
    m_data->CommitChanges();
    window.runCommand(EditorWindow::Exit);
    QCOMPARE(counters(2), (QVariantList{2, 0}));
}

// ---- deletions ----

void TestBeb::deletingAServiceTakesEverythingAlong()
{
    buildDeletionFixture();
    BebDeletion deletion(*m_data);
    QVERIFY(!deletion.isUsedInDocuments(kCrown));
    QVERIFY(deletion.isUsedInDocuments(kBridge));

    CountingProgress progress;
    deletion.deleteService(kCrown, progress);
    QCOMPARE(progress.steps, BebDeletion::kServiceSteps);
    QCOMPARE(progress.maximum, BebDeletion::kServiceSteps);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEB WHERE SATZNR = ?"), {int(kCrown)}), 0);
    // Its prices and the prices of vanished items; its bundle lines, the bundle it alone filled and the
    // bundle that was empty already.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE")), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE WHERE BEBSATZNR IN (?, ?)"), {int(kBridge), int(kGold)}), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JPOSITIONEN")), 1);
    QCOMPARE(count(QStringLiteral("SELECT NR FROM JUMBO")), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JUMBO")), 1);
    // The rules it owns; the rule in which it is the partner waits for the next opening of the window.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEBKOMBI")), 1);
    QCOMPARE(count(QStringLiteral("SELECT BEBSATZNR FROM BEBKOMBI")), int(kBridge));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEBKNKOMBI")), 0);
    // Documents without positions go; documents with positions stay.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RECHNUNG")), 1);
    QCOMPARE(db().scalar(QStringLiteral("SELECT NR FROM RECHNUNG")).toString(), kInvoiceUsed);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AUFTRAG")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ANGEBOT")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KULANZ")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM POSITIONEN")), 3);

    // Committed: another connection sees it.
    std::unique_ptr<TdmAllData> other = m_inst.connect();
    QCOMPARE(other->db().scalar(QStringLiteral("SELECT COUNT(*) FROM BEB WHERE SATZNR = ?"), {int(kCrown)}).toInt(), 0);
}

void TestBeb::deletingAllServicesSparesMaterialsAndFixesDocuments()
{
    buildDeletionFixture();
    CountingProgress progress;
    BebDeletion(*m_data).deleteAllServices(progress);
    QCOMPARE(progress.steps, BebDeletion::kAllServicesSteps);
    QCOMPARE(progress.maximum, BebDeletion::kAllServicesSteps);

    // The material and the service whose group row is missing stay.
    QList<int> left;
    for (const fb::Row &row : db().query(QStringLiteral("SELECT SATZNR FROM BEB ORDER BY SATZNR")))
        left << row[0].toInt();
    QCOMPARE(left, (QList<int>{kOrphanGroup, kGold}));
    // The positions of services go; the invoice keeps its gold and its totals say so.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM POSITIONEN WHERE BEBSATZNR = ?"), {int(kBridge)}), 0);
    const QList<fb::Row> invoice = db().query(
        QStringLiteral("SELECT NETTOSUMME, LEINETTOSUMME, MATNETTOSUMME FROM RECHNUNG WHERE NR = ?"), {kInvoiceUsed});
    QCOMPARE(invoice.size(), 1);
    QCOMPARE(invoice.first().values(), (QVariantList{5.0, 0.0, 5.0}));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RECHNUNG")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AUFTRAG")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ANGEBOT")) + count(QStringLiteral("SELECT COUNT(*) FROM KULANZ")), 0);
    // Prices and bundle lines of the vanished services, and the bundles left empty.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JPOSITIONEN")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JUMBO")), 0);

    // Nothing left to delete: nothing happens.
    db().execute(QStringLiteral("DELETE FROM BEB WHERE SATZNR = ?"), {int(kOrphanGroup)});
    const QStringList before = tableCounts();
    BebDeletion(*m_data).deleteAllServices(progress);
    QCOMPARE(tableCounts(), before);
}

void TestBeb::deletionsAreAllOrNothing_data()
{
    QTest::addColumn<bool>("all");
    QTest::addColumn<int>("failAt");
    for (int step = 1; step <= BebDeletion::kServiceSteps; ++step)
        QTest::addRow("one service, step %d", step) << false << step;
    for (int step = 1; step <= BebDeletion::kAllServicesSteps; ++step)
        QTest::addRow("all services, step %d", step) << true << step;
}

void TestBeb::deletionsAreAllOrNothing()
{
    QFETCH(bool, all);
    QFETCH(int, failAt);
    buildDeletionFixture();
    const QStringList before = tableCounts();
    FailingProgress failing(failAt);
    BebDeletion deletion(*m_data);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             all ? deletion.deleteAllServices(failing) : deletion.deleteService(kCrown, failing));
    QCOMPARE(tableCounts(), before);
    // The connection goes on: the same deletion succeeds afterwards.
    NoProgress quiet;
    all ? deletion.deleteAllServices(quiet) : deletion.deleteService(kCrown, quiet);
    QVERIFY(tableCounts() != before);
}

// ---- sorting ----

void TestBeb::sortCodes_data()
{
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("orderBy");
    QTest::newRow("first click: descending") << 0 << 0 << 1 << "NR DESC";
    QTest::newRow("then another column: ascending") << 1 << 1 << 10 << "BEZEICHNUNG";
    QTest::newRow("same column again: descending") << 10 << 1 << 11 << "BEZEICHNUNG DESC";
    QTest::newRow("Gruppe descending") << 0 << 2 << 21 << "GRPNR DESC, NR ASC";
    QTest::newRow("Gruppe ascending") << 21 << 2 << 20 << "GRPNR, NR";
    QTest::newRow("Privat ascending") << 1 << 3 << 30 << "ISTPRIVAT, NR";
    QTest::newRow("Privat descending") << 30 << 3 << 31 << "ISTPRIVAT DESC, NR ASC";
    QTest::newRow("Ust-Satz ascending") << 11 << 4 << 40 << "MWSTSATZ, NR";
    QTest::newRow("Ust-Satz descending") << 40 << 4 << 41 << "MWSTSATZ DESC";
    QTest::newRow("Preis ascending") << 41 << 5 << 50 << "PREIS";
    QTest::newRow("Preis descending") << 50 << 5 << 51 << "PREIS DESC, NR ASC";
    QTest::newRow("no sort column") << 0 << 7 << 71 << "NR";
}

void TestBeb::sortCodes()
{
    QFETCH(int, previous);
    QFETCH(int, column);
    QFETCH(int, code);
    QFETCH(QString, orderBy);
    QCOMPARE(nextBebSortCode(previous, column), code);
    QCOMPARE(bebOrderBy(code), orderBy);
}

// ---- window ----

void TestBeb::windowShowsTheServices()
{
    addItem(1, QStringLiteral("0120"), 3, QStringLiteral("Krone"), QStringLiteral("F"), 45.5);
    addItem(2, QStringLiteral("0010"), 2, QStringLiteral("Modell"), QStringLiteral("T"), 12);
    addItem(3, QStringLiteral("M1"), 1, QStringLiteral("Gold"), QStringLiteral("F"), 30);
    db().execute(QStringLiteral("UPDATE BEB SET ANZAHLINPOS = 2.5 WHERE SATZNR = 2"));
    db().execute(QStringLiteral("INSERT INTO BEBKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (2, 3)"));
    m_data->CommitChanges();

    QString caption, name;
    QStringList titles, numbers, groups, prices, limits, kombi;
    QList<Qt::CheckState> marks;
    QList<bool> enabled;
    bool planzeitHidden = false;
    QColor knKombiOfBel, knKombiOfPrivate;
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<TfrmBEBTabelle *>(QApplication::activeModalWidget());
        QVERIFY(window);
        caption = window->windowTitle();
        name = window->objectName();
        auto *grid = window->findChild<QTableView *>(QStringLiteral("gridBEB"));
        QVERIFY(grid);
        const auto *model = qobject_cast<const BebTableModel *>(grid->model());
        for (int column = 0; column < model->columnCount(); ++column)
            titles << model->headerData(column, Qt::Horizontal).toString();
        planzeitHidden = grid->isColumnHidden(BebTableModel::ColPlanzeit);
        numbers = gridColumn(*model, BebTableModel::ColNr);
        groups = gridColumn(*model, BebTableModel::ColGruppe);
        prices = gridColumn(*model, BebTableModel::ColPreis);
        limits = gridColumn(*model, BebTableModel::ColAnzahlInPos);
        kombi = gridColumn(*model, BebTableModel::ColKombi);
        for (int row = 0; row < model->rowCount(); ++row)
            marks << model->index(row, BebTableModel::ColPrivat).data(Qt::CheckStateRole).value<Qt::CheckState>();
        knKombiOfPrivate = model->index(0, BebTableModel::ColKnKombi).data(Qt::BackgroundRole).value<QColor>();
        knKombiOfBel = model->index(1, BebTableModel::ColKnKombi).data(Qt::BackgroundRole).value<QColor>();
        for (const char *button : {"tbtnNew", "tbtnOpen", "tbtnSave", "tbtnFind", "tbtnPrint", "tbtnDelete", "tbtnDeleteAll",
                                   "tbtnPriceUpdate", "tbtnUSt", "tbtnHelp", "tbtnExit"}) {
            auto *b = window->findChild<QToolButton *>(QLatin1String(button));
            QVERIFY2(b, button);
            enabled << b->isEnabled();
        }
        window->runCommand(EditorWindow::Exit);
    });
    openCatalogue(nullptr, *m_data);

    QCOMPARE(name, QStringLiteral("frmBEBTabelle"));
    QCOMPARE(caption, QStringLiteral("Leistungen (2)"));
    QCOMPARE(titles, (QStringList{"Nr", "Bezeichnung", "Gruppe", "Privat", "Ust-Satz", "Preis", "Max. Anzahl", "M-Kombi",
                                  "KN-Kombi", "Planzeit"}));
    QVERIFY(planzeitHidden);
    QCOMPARE(numbers, (QStringList{"0010", "0120"}));  // by number, without the material
    QCOMPARE(groups, (QStringList{"Kronen und Brücken", "Prothetik"}));
    QCOMPARE(prices, (QStringList{QStringLiteral("12,00 €"), QStringLiteral("45,50 €")}));
    QCOMPARE(limits, (QStringList{"2,5", ""}));
    QCOMPARE(kombi, (QStringList{"1", "0"}));
    QCOMPARE(marks, (QList<Qt::CheckState>{Qt::Checked, Qt::Unchecked}));
    QVERIFY(knKombiOfBel.isValid());
    QVERIFY(knKombiOfPrivate != knKombiOfBel);  // the private row shows its colour there
    QCOMPARE(enabled, (QList<bool>{true, false, false, false, false, true, true, true, false, true, true}));
    QCOMPARE(prompts().texts(), QStringList());
}

void TestBeb::readOnlyBelowWriteRight_data()
{
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("writes");
    QTest::newRow("11") << "11" << true;
    QTest::newRow("10") << "10" << false;
    QTest::newRow("01") << "01" << false;
}

void TestBeb::readOnlyBelowWriteRight()
{
    QFETCH(QString, right);
    QFETCH(bool, writes);
    addItem(1, QStringLiteral("0120"), 2, QStringLiteral("Krone"), QStringLiteral("F"), 45);
    m_data->CommitChanges();
    run().rights.setValue(QStringLiteral("LEISTUNGEN"), right);

    TfrmBEBTabelle window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    for (const char *button : {"tbtnNew", "tbtnDelete", "tbtnDeleteAll", "tbtnPriceUpdate"})
        QCOMPARE(window.findChild<QToolButton *>(QLatin1String(button))->isEnabled(), writes);
    QTableView *grid = window.grid();
    QCOMPARE(grid->selectionBehavior(),
             writes ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    QCOMPARE(bool(window.model()->flags(window.model()->index(0, BebTableModel::ColBezeichnung)) & Qt::ItemIsEditable),
             writes);

    // Neither keys nor direct changes get through without the right.
    grid->setFocus();
    grid->setCurrentIndex(window.model()->index(0, BebTableModel::ColPrivat));
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(window.model()->record(0).istPrivat, writes ? QStringLiteral("T") : QStringLiteral("F"));
    window.model()->setData(window.model()->index(0, BebTableModel::ColBezeichnung), QStringLiteral("Anders"));
    QCOMPARE(window.model()->record(0).bezeichnung == QLatin1String("Anders"), writes);
    QCOMPARE(window.commandButton(EditorWindow::Save)->isEnabled(), writes);
    window.model()->cancelEdit();
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(window.model()->rowCount(), writes ? 2 : 1);
    window.model()->cancelEdit();
    grid->setCurrentIndex(window.model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(prompts().texts(), writes ? QStringList{kGridDeleteQuestion} : QStringList());
    window.runCommand(EditorWindow::Exit);
}

void TestBeb::typingANewServiceIntoTheGrid()
{
    addItem(1, QStringLiteral("0120"), 3, QStringLiteral("Krone"), QStringLiteral("F"), 45);
    m_data->CommitChanges();
    TfrmBEBTabelle window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTableView *grid = window.grid();
    BebTableModel *model = window.model();
    QVERIFY(!window.commandButton(EditorWindow::Save)->isEnabled());

    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(window.windowTitle(), QStringLiteral("Leistungen (2)"));
    QVERIFY(window.commandButton(EditorWindow::Save)->isEnabled());
    QCOMPARE(grid->currentIndex(), model->index(1, 0));

    typeIntoCell(window, 1, BebTableModel::ColNr, QStringLiteral("0130"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // Enter: next column
    QCOMPARE(grid->currentIndex(), model->index(1, BebTableModel::ColBezeichnung));
    typeIntoCell(window, 1, BebTableModel::ColBezeichnung, QStringLiteral("Bruecke O'Neil"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // A click into "Gruppe" opens its drop-down at once; it offers the service groups.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(model->index(1, BebTableModel::ColGruppe)).center());
    auto *groups = grid->viewport()->findChild<QComboBox *>(QStringLiteral("cbGruppe"));
    QVERIFY(groups);
    QTRY_VERIFY(groups->view()->isVisible());
    QCOMPARE(groups->count(), 3);
    groups->view()->setCurrentIndex(groups->model()->index(groups->findData(3), 0));
    QTest::keyClick(groups->view(), Qt::Key_Return);
    QCOMPARE(model->record(1).grpNr, std::optional<int>(3));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->currentIndex().column(), int(BebTableModel::ColPrivat));
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(model->record(1).istPrivat, QStringLiteral("T"));
    QTest::keyClick(grid, Qt::Key_F);
    QCOMPARE(model->record(1).istPrivat, QStringLiteral("F"));
    QTest::keyClick(grid, Qt::Key_T);
    QCOMPARE(model->record(1).istPrivat, QStringLiteral("T"));
    typeIntoCell(window, 1, BebTableModel::ColMwstSatz, QStringLiteral("7"));
    typeIntoCell(window, 1, BebTableModel::ColPreis, QStringLiteral("12,5"));
    QCOMPARE(*model->record(1).preis, 12.5);  // typed with the decimal comma, held as a number
    typeIntoCell(window, 1, BebTableModel::ColAnzahlInPos, QStringLiteral("2"));
    for (int i = 0; i < 3; ++i)  // Max. Anzahl → M-Kombi → KN-Kombi → a new row, stores this one
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(prompts().texts(), QStringList());

    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(grid->currentIndex(), model->index(2, 0));
    const QList<fb::Row> stored = db().query(QStringLiteral(
        "SELECT NR, BEZEICHNUNG, GRPNR, ISTPRIVAT, MWSTSATZ, PREIS, ANZAHLINPOS FROM BEB WHERE NR = '0130'"));
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().values(),
             (QVariantList{"0130", "Bruecke O'Neil", 3, "T", 7.0, 12.5, 2.0}));
    QCOMPARE(model->index(1, BebTableModel::ColGruppe).data().toString(), QStringLiteral("Prothetik"));
    QCOMPARE(model->index(1, BebTableModel::ColPreis).data().toString(), QStringLiteral("12,50 €"));

    // The untouched new row is dropped when the window closes; nothing is asked.
    window.runCommand(EditorWindow::Exit);
    QVERIFY(!window.isVisible());
    QCOMPARE(prompts().texts(), QStringList());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEB")), 2);
}

void TestBeb::leavingARefusedRowKeepsItOnScreen()
{
    addItem(1, QStringLiteral("0120"), 3, QStringLiteral("Krone"), QStringLiteral("F"), 45);
    m_data->CommitChanges();
    TfrmBEBTabelle window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    BebTableModel *model = window.model();
    window.runCommand(EditorWindow::New);
    model->setData(model->index(1, BebTableModel::ColNr), QStringLiteral("0140"));
    model->setData(model->index(1, BebTableModel::ColBezeichnung), QStringLiteral("Ohne Preis"));

    window.grid()->setCurrentIndex(model->index(0, 0));  // leaving the row stores it: refused
    QCOMPARE(prompts().texts(), QStringList{"Das Feld VK-Preis muß einen Wert haben."});
    QCOMPARE(prompts().shown().first().kind, MessageKind::Error);
    QCOMPARE(window.grid()->currentIndex(), model->index(1, BebTableModel::ColPreis));
    QCOMPARE(model->editRow(), 1);

    model->setData(model->index(1, BebTableModel::ColPreis), 0.30);
    window.runCommand(EditorWindow::Save);
    QCOMPARE(db().scalar(QStringLiteral("SELECT PREIS FROM BEB WHERE NR = '0140'")).toDouble(), 0.30);
    QVERIFY(!window.commandButton(EditorWindow::Save)->isEnabled());

    // Escape drops the changes of an edited row.
    model->setData(model->index(0, BebTableModel::ColBezeichnung), QStringLiteral("Anders"));
    window.grid()->setCurrentIndex(model->index(0, BebTableModel::ColBezeichnung));
    window.grid()->setFocus();
    QTest::keyClick(window.grid(), Qt::Key_Escape);
    QCOMPARE(model->record(0).bezeichnung, QStringLiteral("Krone"));
    QVERIFY(window.isVisible());
    QVERIFY(!window.commandButton(EditorWindow::Save)->isEnabled());
    window.runCommand(EditorWindow::Exit);
}

void TestBeb::closing_data()
{
    QTest::addColumn<bool>("newRow");
    QTest::addColumn<bool>("ctrlQ");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("closed");
    QTest::newRow("changed row, Ja") << false << false << int(Answer::Yes) << true << true << true;
    QTest::newRow("changed row, Nein") << false << false << int(Answer::No) << true << false << true;
    QTest::newRow("changed row, Abbrechen") << false << false << int(Answer::Cancel) << true << false << false;
    QTest::newRow("changed row, Ctrl+Q asks as well") << false << true << int(Answer::Yes) << true << true << true;
    QTest::newRow("new row is stored") << true << false << int(Answer::None) << false << true << true;
    QTest::newRow("new row, Ctrl+Q drops it") << true << true << int(Answer::None) << false << false << true;
}

void TestBeb::closing()
{
    QFETCH(bool, newRow);
    QFETCH(bool, ctrlQ);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, stored);
    QFETCH(bool, closed);
    addItem(1, QStringLiteral("0120"), 3, QStringLiteral("Krone"), QStringLiteral("F"), 45);
    m_data->CommitChanges();
    TfrmBEBTabelle window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    BebTableModel *model = window.model();
    int row = 0;
    if (newRow) {
        window.runCommand(EditorWindow::New);
        row = 1;
        model->setData(model->index(row, BebTableModel::ColNr), QStringLiteral("0150"));
        model->setData(model->index(row, BebTableModel::ColPreis), 9.99);
    }
    model->setData(model->index(row, BebTableModel::ColBezeichnung), QStringLiteral("Geändert"));

    if (answer != int(Answer::None))
        prompts().answerNext(Answer(answer));
    if (ctrlQ)
        QTest::keyClick(window.grid(), Qt::Key_Q, Qt::ControlModifier);
    else
        window.runCommand(EditorWindow::Exit);
    QCOMPARE(prompts().texts(), asked ? QStringList{kSaveQuestion} : QStringList());
    QCOMPARE(window.isVisible(), !closed);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEB WHERE BEZEICHNUNG = 'Geändert'")), stored ? 1 : 0);
    if (!closed) {
        QVERIFY(window.isModified());
        prompts().answerNext(Answer::No);
        window.runCommand(EditorWindow::Exit);
        QVERIFY(!window.isVisible());
    }
}

void TestBeb::refusedSaveOnClosingKeepsTheWindowOpen()
{
    addItem(1, QStringLiteral("0120"), 3, QStringLiteral("Krone"), QStringLiteral("F"), 45);
    m_data->CommitChanges();
    TfrmBEBTabelle window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    BebTableModel *model = window.model();
    window.runCommand(EditorWindow::New);
    model->setData(model->index(1, BebTableModel::ColNr), QStringLiteral("0120"));
    model->setData(model->index(1, BebTableModel::ColBezeichnung), QStringLiteral("Doppelt"));
    model->setData(model->index(1, BebTableModel::ColPreis), 5.0);
    window.grid()->setCurrentIndex(model->index(1, BebTableModel::ColPreis));

    window.runCommand(EditorWindow::Exit);
    QCOMPARE(prompts().texts(), QStringList{kNumberTaken});
    QCOMPARE(prompts().shown().first().kind, MessageKind::Error);
    QVERIFY(window.isVisible());
    QCOMPARE(window.grid()->currentIndex(), model->index(1, BebTableModel::ColNr));
    QCOMPARE(model->record(1).bezeichnung, QStringLiteral("Doppelt"));

    // Ctrl+Q gives the row up.
    QTest::keyClick(window.grid(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!window.isVisible());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEB")), 1);
}

void TestBeb::deleteButton()
{
    buildDeletionFixture();
    TfrmBEBTabelle window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    BebTableModel *model = window.model();
    QCOMPARE(gridColumn(*model, BebTableModel::ColNr), (QStringList{"0101", "0102", "0103"}));

    // Used on a document: refused, but the clean-ups run all the same.
    window.grid()->setCurrentIndex(model->index(1, 0));
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(prompts().texts(), QStringList{kUsed});
    QCOMPARE(prompts().shown().first().kind, MessageKind::Error);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEB WHERE SATZNR = ?"), {int(kBridge)}), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM RECHNUNG WHERE NR = ?"), {kInvoiceEmpty}), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE WHERE BEBSATZNR = ?"), {int(kVanished)}), 0);

    // "Nein" deletes nothing.
    prompts().clear();
    window.grid()->setCurrentIndex(model->index(0, 0));
    prompts().answerNext(Answer::No);
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(prompts().texts(), QStringList{kDeleteQuestion});
    QCOMPARE(prompts().shown().first().kind, MessageKind::Confirmation);
    QCOMPARE(prompts().shown().first().buttons, MessageButtons(BtnYes | BtnNo | BtnCancel));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEB WHERE SATZNR = ?"), {int(kCrown)}), 1);

    prompts().clear();
    prompts().answerNext(Answer::Yes);
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(prompts().texts(), QStringList{kDeleteQuestion});
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEB WHERE SATZNR = ?"), {int(kCrown)}), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JUMBO")), 1);
    QCOMPARE(gridColumn(*model, BebTableModel::ColNr), (QStringList{"0102", "0103"}));
    QCOMPARE(window.windowTitle(), QStringLiteral("Leistungen (2)"));
    QCOMPARE(window.grid()->currentIndex(), model->index(0, 0));

    // A new row that was never stored just goes.
    prompts().clear();
    window.runCommand(EditorWindow::New);
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(prompts().texts(), QStringList());
    window.runCommand(EditorWindow::Exit);
}

void TestBeb::deletingARowWithUnsavedChangesKeepsThem_data()
{
    QTest::addColumn<int>("row");  // 0 the crown, 1 the bridge that an invoice uses
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("used on a document") << 1 << Answer::None << kUsed;
    QTest::newRow("Nein") << 0 << Answer::No << kDeleteQuestion;
    QTest::newRow("Abbrechen") << 0 << Answer::Cancel << kDeleteQuestion;
}

void TestBeb::deletingARowWithUnsavedChangesKeepsThem()
{
    QFETCH(int, row);
    QFETCH(Answer, answer);
    QFETCH(QString, message);
    buildDeletionFixture();
    TfrmBEBTabelle window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    BebTableModel *model = window.model();
    const int satzNr = model->record(row).satzNr;
    window.grid()->setCurrentIndex(model->index(row, BebTableModel::ColBezeichnung));
    QVERIFY(model->setData(model->index(row, BebTableModel::ColBezeichnung), QStringLiteral("Geändert")));
    QVERIFY(model->setData(model->index(row, BebTableModel::ColPreis), 77.5));

    if (answer != Answer::None)
        prompts().answerNext(answer);
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(prompts().texts(), QStringList{message});

    // Nothing was deleted, and the changes are still on screen, to be stored.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEB WHERE SATZNR = ?"), {satzNr}), 1);
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->editRow(), row);
    QCOMPARE(model->record(row).bezeichnung, QStringLiteral("Geändert"));
    QVERIFY(window.isModified());
    window.runCommand(EditorWindow::Save);
    QVERIFY(!window.isModified());
    QCOMPARE(db().scalar(QStringLiteral("SELECT BEZEICHNUNG FROM BEB WHERE SATZNR = ?"), {satzNr}).toString(),
             QStringLiteral("Geändert"));
    QCOMPARE(db().scalar(QStringLiteral("SELECT PREIS FROM BEB WHERE SATZNR = ?"), {satzNr}).toDouble(), 77.5);
    window.runCommand(EditorWindow::Exit);
}

void TestBeb::unitPricesKeepFourDecimals_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("listPrice");  // in a list that takes the base prices minus 5 %
    QTest::newRow("cents") << "12,5" << 12.5 << "12,50 €" << 11.875;
    QTest::newRow("minus five percent of 12.34") << "12,34" << 12.34 << "12,34 €" << 11.723;
    QTest::newRow("a material-like 0.004") << "0,004" << 0.004 << "0,004 €" << 0.0038;
    QTest::newRow("four decimals, no fifth") << "1,23456" << 1.2345 << "1,2345 €" << 1.1728;
}

void TestBeb::unitPricesKeepFourDecimals()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    QFETCH(double, listPrice);
    NoProgress progress;
    TPreislisteData settings;
    settings.Bez = QStringLiteral("Minus fünf");
    settings.dBELFaktor = -5;
    const int list = PriceListGenerator(*m_data).createList(settings, {}, progress);

    TfrmBEBTabelle window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    BebTableModel *model = window.model();
    window.runCommand(EditorWindow::New);
    typeIntoCell(window, 0, BebTableModel::ColNr, QStringLiteral("0150"));
    typeIntoCell(window, 0, BebTableModel::ColBezeichnung, QStringLiteral("Krone"));
    typeIntoCell(window, 0, BebTableModel::ColPreis, typed);
    window.runCommand(EditorWindow::Save);
    QCOMPARE(prompts().texts(), QStringList());

    QCOMPARE(db().scalar(QStringLiteral("SELECT PREIS FROM BEB WHERE NR = '0150'")).toDouble(), stored);
    QCOMPARE(model->index(0, BebTableModel::ColPreis).data().toString(), shown);
    QCOMPARE(db().scalar(QStringLiteral("SELECT P.PREIS FROM PREISE P JOIN BEB B ON B.SATZNR = P.BEBSATZNR "
                                        "WHERE B.NR = '0150' AND P.PREISLISTENNR = ?"),
                         {list})
                 .toDouble(),
             listPrice);
    window.runCommand(EditorWindow::Exit);
}

void TestBeb::refreshingThePriceLists_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<double>("handPrice");  // the price of 0121 that was set by hand, afterwards
    QTest::newRow("Ja overwrites every price") << Answer::Yes << 55.0;
    QTest::newRow("Nein changes nothing") << Answer::No << 1.0;
}

void TestBeb::refreshingThePriceLists()
{
    QFETCH(Answer, answer);
    QFETCH(double, handPrice);
    addItem(1, QStringLiteral("0120"), 2, QStringLiteral("Krone"), QStringLiteral("F"), 45);
    addItem(2, QStringLiteral("0121"), 2, QStringLiteral("Brücke"), QStringLiteral("F"), 50);
    m_data->CommitChanges();
    NoProgress progress;
    TPreislisteData settings;
    settings.Bez = QStringLiteral("Plus zehn");
    settings.dBELFaktor = 10;
    const int list = PriceListGenerator(*m_data).createList(settings, {}, progress);
    db().execute(QStringLiteral("UPDATE PREISE SET PREIS = 1 WHERE PREISLISTENNR = ? AND BEBSATZNR = 2"), {list});
    m_data->CommitChanges();
    auto listPrice = [&](int satzNr) {
        return db().scalar(QStringLiteral("SELECT PREIS FROM PREISE WHERE PREISLISTENNR = ? AND BEBSATZNR = ?"),
                           {list, satzNr}).toDouble();
    };

    TfrmBEBTabelle window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    BebTableModel *model = window.model();
    // A base price changed on screen is stored first: the lists are priced from what is stored.
    window.grid()->setCurrentIndex(model->index(0, BebTableModel::ColPreis));
    model->setData(model->index(0, BebTableModel::ColPreis), 40.0);
    prompts().answerNext(answer);
    window.findChild<QToolButton *>(QStringLiteral("tbtnPriceUpdate"))->click();

    QCOMPARE(prompts().texts(),
             QStringList{QStringLiteral("Warnung!\r\rEs werden alle Preise überschrieben, auch die, die von Ihnen "
                                        "individuel angepasst wurden.\r\rSind Sie sicher, daß Sie die Preislisten "
                                        "jetzt aktualisieren wollen ?")});
    QCOMPARE(prompts().shown().first().kind, MessageKind::Warning);
    QCOMPARE(prompts().shown().first().buttons, MessageButtons(BtnYes | BtnNo));
    QVERIFY(!window.isModified());
    QCOMPARE(listPrice(1), 44.0);
    QCOMPARE(listPrice(2), handPrice);
    QVERIFY(!QApplication::activeModalWidget());  // the progress window has gone
    window.runCommand(EditorWindow::Exit);
}

void TestBeb::deleteAllButtonAndGridDeletion()
{
    buildDeletionFixture();
    db().execute(QStringLiteral("INSERT INTO JPOSITIONEN (JUMBONR, POSNR, BEBSATZNR, BEBNR) VALUES (3, 1, ?, '0103')"),
                 {int(kOrphanGroup)});
    m_data->CommitChanges();
    TfrmBEBTabelle window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    BebTableModel *model = window.model();
    auto *deleteAll = window.findChild<QToolButton *>(QStringLiteral("tbtnDeleteAll"));

    // The grid's own deletion: a warning; it takes bundle lines named by number and the prices along.
    window.grid()->setFocus();
    window.grid()->setCurrentIndex(model->index(2, 0));
    prompts().answerNext(Answer::Cancel);
    QTest::keyClick(window.grid(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(prompts().texts(), QStringList{kGridDeleteQuestion});
    QCOMPARE(prompts().shown().first().kind, MessageKind::Warning);
    QCOMPARE(model->rowCount(), 3);
    prompts().clear();
    QTest::keyClick(window.grid(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEB WHERE SATZNR = ?"), {int(kOrphanGroup)}), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JPOSITIONEN WHERE JUMBONR = 3")), 0);
    // A service on a document is not deleted this way either.
    prompts().clear();
    window.grid()->setCurrentIndex(model->index(1, 0));
    QTest::keyClick(window.grid(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(prompts().texts(), QStringList{kUsed});
    QCOMPARE(model->rowCount(), 2);

    prompts().clear();
    prompts().answerNext(Answer::No);
    deleteAll->click();
    QCOMPARE(prompts().texts(), QStringList{kDeleteAllQuestion});
    QCOMPARE(model->rowCount(), 2);
    prompts().clear();
    deleteAll->click();
    QCOMPARE(prompts().texts(), QStringList{kDeleteAllQuestion});
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(window.windowTitle(), QStringLiteral("Leistungen (0)"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEB")), 1);  // the gold
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM POSITIONEN")), 2);
    window.runCommand(EditorWindow::Exit);
}

void TestBeb::titleClicksSort()
{
    addItem(1, QStringLiteral("0120"), 3, QStringLiteral("Bogen"), QStringLiteral("F"), 45);
    addItem(2, QStringLiteral("0010"), 2, QStringLiteral("Zahn"), QStringLiteral("T"), 12);
    addItem(3, QStringLiteral("0200"), 2, QStringLiteral("Anker"), QStringLiteral("F"), 80);
    m_data->CommitChanges();
    TfrmBEBTabelle window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QHeaderView *header = window.grid()->horizontalHeader();
    const auto clickTitle = [&](int column) {
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    QCOMPARE(gridColumn(*window.model(), BebTableModel::ColNr), (QStringList{"0010", "0120", "0200"}));
    clickTitle(BebTableModel::ColNr);
    QCOMPARE(gridColumn(*window.model(), BebTableModel::ColNr), (QStringList{"0200", "0120", "0010"}));
    clickTitle(BebTableModel::ColBezeichnung);
    QCOMPARE(gridColumn(*window.model(), BebTableModel::ColBezeichnung), (QStringList{"Anker", "Bogen", "Zahn"}));
    clickTitle(BebTableModel::ColGruppe);
    QCOMPARE(gridColumn(*window.model(), BebTableModel::ColNr), (QStringList{"0120", "0010", "0200"}));
    clickTitle(BebTableModel::ColKombi);  // not a sort button
    QCOMPARE(gridColumn(*window.model(), BebTableModel::ColNr), (QStringList{"0120", "0010", "0200"}));
    window.runCommand(EditorWindow::Exit);
}

void TestBeb::screenshot()
{
    addItem(1, QStringLiteral("0120"), 3, QStringLiteral("Vollkrone Metall"), QStringLiteral("F"), 45.5);
    addItem(2, QStringLiteral("0010"), 2, QStringLiteral("Modell aus Superhartgips"), QStringLiteral("T"), 12);
    addItem(3, QStringLiteral("0212"), 2, QStringLiteral("Verblendung Keramik"), QStringLiteral("T"), 88.9);
    addItem(4, QStringLiteral("0301"), 4, QStringLiteral("Aufbissschiene"), QStringLiteral("F"), 120);
    db().execute(QStringLiteral("INSERT INTO BEBKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (2, 1)"));
    m_data->CommitChanges();
    TfrmBEBTabelle window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.grid()->setCurrentIndex(window.model()->index(0, BebTableModel::ColBezeichnung));  // a private row
    const QString folder = QStringLiteral("/tmp/beb-shots");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(window.grab().save(folder + QStringLiteral("/leistungen.png")));
    window.runCommand(EditorWindow::Exit);
}

QTEST_MAIN(TestBeb)
#include "tst_beb.moc"
