#include "catalogue/pricelistgenerator.h"
#include "catalogue/priceliststore.h"
#include "catalogue/pricelookup.h"
#include "catalogue/pricetablemodels.h"
#include "catalogue/ui/pricelistdialog.h"
#include "catalogue/ui/pricelistwindow.h"
#include "catalogue/ui/pricewindows.h"
#include "common/messages.h"
#include "common/progress.h"
#include "common/runvalues.h"
#include "support/testdatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

Q_DECLARE_METATYPE(velmo::Answer)
Q_DECLARE_METATYPE(velmo::TEntryStatus)

using namespace velmo;

namespace {

const QString kSaveQuestion = QStringLiteral("Möchten Sie die Änderungen speichern?");
const QString kDeleteQuestion = QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?");
const QString kListInUse = QStringLiteral("Die Preisliste wird von Kunden benutzt.\rSie kann nicht gelöscht werden.");

// Counts what the generation reports.
struct RecordingProgress : Progress
{
    int maximum = -1;
    int steps = 0;
    void setMaximum(int value) override { maximum = value; }
    void setPosition(int position) override { steps = position; }
    void step(int by) override { steps += by; }
};

// What a list holds for an item, as text: "-" no row, "leer" a row without price, else the price.
const QString kNoRow = QStringLiteral("-");
const QString kNoPrice = QStringLiteral("leer");

TPreislisteData settingsOf(const QString &name, int belSource, double belPercent, int privatSource,
                           double privatPercent, int materialSource, double materialPercent)
{
    TPreislisteData s;
    s.Bez = name;
    s.iBELPLNr = belSource;
    s.dBELFaktor = belPercent;
    s.iPrivatPLNr = privatSource;
    s.dPrivatFaktor = privatPercent;
    s.iMaterialPLNr = materialSource;
    s.dMaterialFaktor = materialPercent;
    return s;
}

TPreislisteData fromBasePrices(const QString &name, double bel, double privat, double material)
{
    return settingsOf(name, kSourceBasePrices, bel, kSourceBasePrices, privat, kSourceBasePrices, material);
}

// A "source" column of the tables: the base prices, or the list the test made as source.
int sourceNr(const QString &source, int sourceList)
{
    if (source == QLatin1String("Basis"))
        return kSourceBasePrices;
    if (source == QLatin1String("Download"))
        return kSourceDownload;
    return sourceList;
}

}

class TestPrices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sectionsFromBasePrices_data();
    void sectionsFromBasePrices();
    void sectionsFromAnotherList_data();
    void sectionsFromAnotherList();
    void downloadedFileGivesTheBelPrices();
    void refreshPricesListsInNumberOrder();
    void sourceWithoutAPriceKeepsTheOldPrice_data();
    void sourceWithoutAPriceKeepsTheOldPrice();
    void failureInTheMiddleLeavesEveryListAsItWas();

    void repricingOneItemInEveryList_data();
    void repricingOneItemInEveryList();
    void generalFactorCountsOnlyForSingleItems();
    void repricingByNumber();

    void lookup_data();
    void lookup();

    void deletingAList_data();
    void deletingAList();

    void windowShowsTheListsAndThePricesOfTheCurrentOne();
    void windowIsReadOnlyBelowWriteRight_data();
    void windowIsReadOnlyBelowWriteRight();
    void editedPriceIsWrittenWhenLeavingTheRow();
    void closingWithAnUnwrittenPriceAsks_data();
    void closingWithAnUnwrittenPriceAsks();
    void newListThroughTheInputDialog();
    void inputDialogModes_data();
    void inputDialogModes();
    void inputDialogTellsWhatChanged();

private:
    int addItem(const QString &nr, int group, const QVariant &istPrivat, double price);
    void setBasePrice(const QString &nr, double price);
    int satzNrOf(const QString &nr);
    QString stored(int listNr, const QString &bebNr);
    int count(const QString &sql, const QVariantList &params = {});
    int addList(const QString &name, int belSource, double belPercent, double faktor = 0);
    int createList(const TPreislisteData &settings, const QStringList &download = {});
    void standardItems();
    void saveScreenshot(QWidget &widget, const QString &name);
    ScriptedPrompter &prompts() { return **m_prompter; }

    test::TestInstallation m_inst;
    std::unique_ptr<TdmAllData> m_data;
    std::unique_ptr<ScopedScriptedPrompter> m_prompter;
    int m_nextSatzNr = 1;
};

void TestPrices::initTestCase()
{
    m_inst = test::freshInstallation(QStringLiteral("catalogue-prices"));
    m_data = m_inst.connect();
}

void TestPrices::init()
{
    for (const char *sql : {"DELETE FROM PREISE", "DELETE FROM BEB", "DELETE FROM KUNDEN",
                            "DELETE FROM PREISLST WHERE NR <> 1"})
        m_data->db().execute(QLatin1String(sql));
    m_data->CommitChanges();
    run().reset(QDate::currentDate());
    run().rights.setValue(QStringLiteral("PREISLISTEN"), QStringLiteral("11"));
    m_prompter = std::make_unique<ScopedScriptedPrompter>();
}

void TestPrices::cleanup() { m_prompter.reset(); }

int TestPrices::addItem(const QString &nr, int group, const QVariant &istPrivat, double price)
{
    const int satzNr = m_nextSatzNr++;
    m_data->db().execute(QStringLiteral("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, PREIS, "
                                        "MWSTSATZ, KOMBI, KNKOMBI, ANZAHLINPOS) VALUES (?, ?, ?, ?, ?, ?, 7, 0, 0, 0)"),
                         {satzNr, nr, group, QStringLiteral("Leistung ") + nr, istPrivat, price});
    m_data->CommitChanges();
    return satzNr;
}

void TestPrices::setBasePrice(const QString &nr, double price)
{
    m_data->db().execute(QStringLiteral("UPDATE BEB SET PREIS = ? WHERE NR = ?"), {price, nr});
    m_data->CommitChanges();
}

int TestPrices::satzNrOf(const QString &nr)
{
    return count(QStringLiteral("SELECT SATZNR FROM BEB WHERE NR = CAST(? AS VARCHAR(50))"), {nr});
}

QString TestPrices::stored(int listNr, const QString &bebNr)
{
    const QList<fb::Row> rows = m_data->db().query(
        QStringLiteral("SELECT P.PREIS FROM PREISE P JOIN BEB B ON B.SATZNR = P.BEBSATZNR "
                       "WHERE P.PREISLISTENNR = ? AND B.NR = ?"),
        {listNr, bebNr});
    if (rows.isEmpty())
        return kNoRow;
    // Fifteen digits: a price that was not rounded to cents shows as such.
    return rows.first()[0].isValid() ? QString::number(rows.first()[0].toDouble(), 'g', 15) : kNoPrice;
}

int TestPrices::count(const QString &sql, const QVariantList &params)
{
    return m_data->db().scalar(sql, params).toInt();
}

// A list row without prices, for the re-pricing of single items.
int TestPrices::addList(const QString &name, int belSource, double belPercent, double faktor)
{
    const int nr = int(m_data->GetGenID(QStringLiteral("GEN_PREISLSTNR")));
    m_data->db().execute(QStringLiteral("INSERT INTO PREISLST (NR, BEZEICHNUNG, FAKTOR, BEL2PL, BEL2FAKTOR, PRIVATPL, "
                                        "PRIVATFAKTOR, MATERIALPL, MATERIALFAKTOR) VALUES (?, ?, ?, ?, ?, 99999, 0, 99999, 0)"),
                         {nr, name, faktor, belSource, belPercent});
    m_data->CommitChanges();
    return nr;
}

int TestPrices::createList(const TPreislisteData &settings, const QStringList &download)
{
    NoProgress progress;
    return PriceListGenerator(*m_data).createList(settings, download, progress);
}

// One item of each kind; private materials count as materials, an item without the private mark as BEL.
void TestPrices::standardItems()
{
    addItem(QStringLiteral("B1"), 2, QStringLiteral("F"), 100.00);
    addItem(QStringLiteral("P1"), 3, QStringLiteral("T"), 200.00);
    addItem(QStringLiteral("M1"), 1, QStringLiteral("F"), 50.00);
    addItem(QStringLiteral("MP1"), 1, QStringLiteral("T"), 8.00);
    addItem(QStringLiteral("BN"), 4, QVariant(), 30.00);
}

// Pictures to look at: VELMO_SCREENSHOTS=<folder>.
void TestPrices::saveScreenshot(QWidget &widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("VELMO_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QVERIFY(widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// --- Generation ---

void TestPrices::sectionsFromBasePrices_data()
{
    QTest::addColumn<double>("basePrice");
    QTest::addColumn<double>("belPercent");
    QTest::addColumn<double>("privatPercent");
    QTest::addColumn<double>("materialPercent");
    QTest::addColumn<QString>("bel");
    QTest::addColumn<QString>("privat");
    QTest::addColumn<QString>("material");
    QTest::newRow("each section its own percentage") << 100.0 << 10.0 << 20.0 << -5.0 << "110" << "120" << "95";
    // Unit prices keep four decimals, never rounded to cents: 10 units of 11.723 bill 117.23.
    QTest::newRow("minus five percent of 12.34") << 12.34 << -5.0 << 0.0 << 0.0 << "11.723" << "12.34" << "12.34";
    QTest::newRow("half cents stay") << 2.25 << 10.0 << 0.0 << -10.0 << "2.475" << "2.25" << "2.025";
    QTest::newRow("a fifth decimal is rounded") << 12.34565 << 0.0 << 0.0 << 0.0 << "12.3457" << "12.3457" << "12.3457";
    QTest::newRow("halved and doubled") << 0.505 << -50.0 << 100.0 << 0.0 << "0.2525" << "1.01" << "0.505";
    QTest::newRow("a material at 0.004") << 0.004 << 0.0 << 0.0 << 0.0 << "0.004" << "0.004" << "0.004";
    QTest::newRow("credit item away from zero") << -0.12345 << 0.0 << 0.0 << 0.0 << "-0.1235" << "-0.1235" << "-0.1235";
    QTest::newRow("minus hundred percent") << 40.0 << -100.0 << 0.0 << 0.0 << "0" << "40" << "40";
}

void TestPrices::sectionsFromBasePrices()
{
    QFETCH(double, basePrice);
    QFETCH(double, belPercent);
    QFETCH(double, privatPercent);
    QFETCH(double, materialPercent);
    QFETCH(QString, bel);
    QFETCH(QString, privat);
    QFETCH(QString, material);
    for (const char *nr : {"B1", "P1", "M1", "MP1", "BN"})
        addItem(QLatin1String(nr), QByteArray(nr).startsWith('M') ? 1 : 2,
                QByteArray(nr).endsWith("P1") ? QVariant(QStringLiteral("T")) : QVariant(), basePrice);

    RecordingProgress progress;
    const int nr = PriceListGenerator(*m_data).createList(
        fromBasePrices(QStringLiteral("Zahnärzte Süd"), belPercent, privatPercent, materialPercent), {}, progress);
    QCOMPARE(progress.maximum, 4);
    QCOMPARE(progress.steps, 4);

    const fb::Row list = m_data->db().query(QStringLiteral("SELECT * FROM PREISLST WHERE NR = ?"), {nr}).first();
    QCOMPARE(list[QStringLiteral("BEZEICHNUNG")].toString(), QStringLiteral("Zahnärzte Süd"));
    QCOMPARE(list[QStringLiteral("BEL2PL")].toInt(), kSourceBasePrices);
    QCOMPARE(list[QStringLiteral("BEL2FAKTOR")].toDouble(), belPercent);
    QCOMPARE(list[QStringLiteral("PRIVATFAKTOR")].toDouble(), privatPercent);
    QCOMPARE(list[QStringLiteral("MATERIALFAKTOR")].toDouble(), materialPercent);
    QCOMPARE(stored(nr, QStringLiteral("B1")), bel);
    QCOMPARE(stored(nr, QStringLiteral("BN")), bel);
    QCOMPARE(stored(nr, QStringLiteral("P1")), privat);
    QCOMPARE(stored(nr, QStringLiteral("M1")), material);
    QCOMPARE(stored(nr, QStringLiteral("MP1")), material);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE WHERE PREISLISTENNR = ? AND PLANZEIT IS NULL "
                                  "AND BEBNR IS NOT NULL"), {nr}), 5);
    // Committed: a second connection sees the list.
    TdmAllData other(m_inst.paths, m_inst.cipherKey);
    other.connect();
    QCOMPARE(other.db().scalar(QStringLiteral("SELECT COUNT(*) FROM PREISE WHERE PREISLISTENNR = ?"), {nr}).toInt(), 5);
}

void TestPrices::sectionsFromAnotherList_data()
{
    QTest::addColumn<QString>("belSource");
    QTest::addColumn<double>("belPercent");
    QTest::addColumn<QString>("privatSource");
    QTest::addColumn<double>("privatPercent");
    QTest::addColumn<QString>("materialSource");
    QTest::addColumn<double>("materialPercent");
    QTest::addColumn<QStringList>("expected");  // B1, P1, M1, MP1, and B2 that the source list lacks
    // The source list: BEL +10 %, private +20 %, materials +30 % on base prices 100, 200, 50, 8 (B2: 70).
    QTest::newRow("only the private section from the list")
        << "Basis" << 0.0 << "Liste" << 0.0 << "Basis" << 0.0 << QStringList{"100", "240", "50", "8", "70"};
    QTest::newRow("every section from the list, each its percentage")
        << "Liste" << 5.0 << "Liste" << -10.0 << "Liste" << 2.5
        << QStringList{"115.5", "216", "66.625", "10.66", "leer"};
    QTest::newRow("half a cent on a list price") << "Liste" << 0.5 << "Basis" << 0.0 << "Basis" << 0.0
                                                 << QStringList{"110.55", "200", "50", "8", "leer"};
}

void TestPrices::sectionsFromAnotherList()
{
    QFETCH(QString, belSource);
    QFETCH(double, belPercent);
    QFETCH(QString, privatSource);
    QFETCH(double, privatPercent);
    QFETCH(QString, materialSource);
    QFETCH(double, materialPercent);
    QFETCH(QStringList, expected);
    addItem(QStringLiteral("B1"), 2, QStringLiteral("F"), 100.00);
    addItem(QStringLiteral("P1"), 3, QStringLiteral("T"), 200.00);
    addItem(QStringLiteral("M1"), 1, QStringLiteral("F"), 50.00);
    addItem(QStringLiteral("MP1"), 1, QStringLiteral("T"), 8.00);
    const int source = createList(fromBasePrices(QStringLiteral("Quelle"), 10, 20, 30));
    addItem(QStringLiteral("B2"), 2, QStringLiteral("F"), 70.00);

    const int nr = createList(settingsOf(QStringLiteral("Ziel"), sourceNr(belSource, source), belPercent,
                                         sourceNr(privatSource, source), privatPercent,
                                         sourceNr(materialSource, source), materialPercent));
    QStringList prices;
    for (const char *item : {"B1", "P1", "M1", "MP1", "B2"})
        prices << stored(nr, QLatin1String(item));
    QCOMPARE(prices, expected);
    QCOMPARE(stored(source, QStringLiteral("B1")), QStringLiteral("110"));  // the source stays as it was
}

void TestPrices::downloadedFileGivesTheBelPrices()
{
    standardItems();
    addItem(QStringLiteral("B2"), 2, QStringLiteral("F"), 70.00);
    addItem(QStringLiteral("B3"), 2, QStringLiteral("F"), 80.00);
    const QStringList file{QStringLiteral("B1=123,456"), QStringLiteral("B2=abc"), QStringLiteral("XX=5"),
                           QStringLiteral(" BN = 7.5\r"), QStringLiteral("ohne Gleichheitszeichen"),
                           QStringLiteral("ZUVIELEZEICHEN=3"), QString()};
    const int nr = createList(settingsOf(QStringLiteral("Bayern"), kSourceDownload, 10, kSourceBasePrices, 0,
                                         kSourceBasePrices, 0),
                              file);
    // The file's prices as they are (four decimals), no percentage; an unreadable price is 0; items without
    // a line get none; the other sections as usual.
    QCOMPARE(stored(nr, QStringLiteral("B1")), QStringLiteral("123.456"));
    QCOMPARE(stored(nr, QStringLiteral("B2")), QStringLiteral("0"));
    QCOMPARE(stored(nr, QStringLiteral("BN")), QStringLiteral("7.5"));
    QCOMPARE(stored(nr, QStringLiteral("B3")), kNoPrice);
    QCOMPARE(stored(nr, QStringLiteral("P1")), QStringLiteral("200"));
    QCOMPARE(stored(nr, QStringLiteral("M1")), QStringLiteral("50"));

    // Without a file the section takes the base prices and its percentage.
    NoProgress progress;
    PriceListGenerator(*m_data).refreshLists(nr, progress);
    QCOMPARE(stored(nr, QStringLiteral("B1")), QStringLiteral("110"));
    QCOMPARE(stored(nr, QStringLiteral("B3")), QStringLiteral("88"));
}

void TestPrices::refreshPricesListsInNumberOrder()
{
    standardItems();
    const int first = createList(fromBasePrices(QStringLiteral("Erste"), 10, 0, 0));
    const int second = createList(settingsOf(QStringLiteral("Zweite"), first, 0, kSourceBasePrices, 0,
                                             kSourceBasePrices, 0));
    PriceListStore(*m_data).setPrice(first, satzNrOf(QStringLiteral("P1")), 999.99);  // by hand
    QCOMPARE(stored(first, QStringLiteral("P1")), QStringLiteral("999.99"));
    setBasePrice(QStringLiteral("B1"), 200.00);

    // One list: only that one.
    RecordingProgress one;
    PriceListGenerator(*m_data).refreshLists(second, one);
    QCOMPARE(one.maximum, 3);
    QCOMPARE(one.steps, 3);
    QCOMPARE(stored(second, QStringLiteral("B1")), QStringLiteral("110"));
    QCOMPARE(stored(first, QStringLiteral("P1")), QStringLiteral("999.99"));

    // Every list (the basic list too), in number order: the second reads the first's new prices.
    RecordingProgress all;
    PriceListGenerator(*m_data).refreshLists(PriceListGenerator::kAllLists, all);
    QCOMPARE(all.maximum, 9);
    QCOMPARE(all.steps, 9);
    QCOMPARE(stored(first, QStringLiteral("B1")), QStringLiteral("220"));
    QCOMPARE(stored(first, QStringLiteral("P1")), QStringLiteral("200"));
    QCOMPARE(stored(second, QStringLiteral("B1")), QStringLiteral("220"));
    // Refreshing gives no list rows it did not have.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE WHERE PREISLISTENNR = 1")), 0);
}

void TestPrices::sourceWithoutAPriceKeepsTheOldPrice_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("sourceChange");  // SQL on the source list's row of the item, or empty
    QTest::addColumn<QString>("expected");
    // The target takes its BEL prices from the source list plus 10 %, its materials from the base prices;
    // every price of the target was set to 5 by hand.
    QTest::newRow("source has a price") << "B2" << "" << "44";
    QTest::newRow("source row without price")
        << "B1" << "UPDATE PREISE SET PREIS = NULL WHERE PREISLISTENNR = ? AND BEBSATZNR = ?" << "5";
    QTest::newRow("source lacks the item")
        << "B1" << "DELETE FROM PREISE WHERE PREISLISTENNR = ? AND BEBSATZNR = ?" << "5";
    QTest::newRow("item without base price") << "M2" << "" << "5";
    QTest::newRow("material with base price") << "M1" << "" << "50";
}

void TestPrices::sourceWithoutAPriceKeepsTheOldPrice()
{
    QFETCH(QString, item);
    QFETCH(QString, sourceChange);
    QFETCH(QString, expected);
    addItem(QStringLiteral("B1"), 2, QStringLiteral("F"), 100.00);
    addItem(QStringLiteral("B2"), 2, QStringLiteral("F"), 40.00);
    addItem(QStringLiteral("M1"), 1, QStringLiteral("F"), 50.00);
    addItem(QStringLiteral("M2"), 1, QStringLiteral("F"), 1.00);
    m_data->db().execute(QStringLiteral("UPDATE BEB SET PREIS = NULL WHERE NR = 'M2'"));
    const int source = createList(fromBasePrices(QStringLiteral("Quelle"), 0, 0, 0));
    const int target = createList(settingsOf(QStringLiteral("Ziel"), source, 10, kSourceBasePrices, 0,
                                             kSourceBasePrices, 0));
    m_data->db().execute(QStringLiteral("UPDATE PREISE SET PREIS = 5 WHERE PREISLISTENNR = ?"), {target});
    if (!sourceChange.isEmpty())
        m_data->db().execute(sourceChange, {source, satzNrOf(item)});
    m_data->CommitChanges();

    NoProgress progress;
    PriceListGenerator(*m_data).refreshLists(target, progress);
    QCOMPARE(stored(target, item), expected);
}

void TestPrices::failureInTheMiddleLeavesEveryListAsItWas()
{
    standardItems();
    const int nr = createList(fromBasePrices(QStringLiteral("Alt"), 10, 0, 0));
    const int listsBefore = count(QStringLiteral("SELECT COUNT(*) FROM PREISLST"));
    setBasePrice(QStringLiteral("B1"), 300.00);
    setBasePrice(QStringLiteral("M1"), 60.00);

    // The database refuses a price for the material item, which comes last: after the BEL and private
    // sections were written.
    fb::Database &db = m_data->db();
    db.execute(QStringLiteral("CREATE EXCEPTION E_TEST_PREIS 'Preis abgelehnt'"));
    db.execute(QStringLiteral("CREATE TRIGGER PREISE_TEST_FAIL FOR PREISE BEFORE INSERT OR UPDATE AS BEGIN "
                              "IF (NEW.BEBNR = 'M1' AND NEW.PREIS IS NOT NULL) THEN EXCEPTION E_TEST_PREIS; END"));
    m_data->CommitChanges();
    auto dropTrigger = qScopeGuard([this] {
        m_data->db().execute(QStringLiteral("DROP TRIGGER PREISE_TEST_FAIL"));
        m_data->db().execute(QStringLiteral("DROP EXCEPTION E_TEST_PREIS"));
        m_data->CommitChanges();
    });

    NoProgress progress;
    QVERIFY_THROWS_EXCEPTION(fb::Error, PriceListGenerator(*m_data).refreshLists(nr, progress));
    QCOMPARE(stored(nr, QStringLiteral("B1")), QStringLiteral("110"));
    QCOMPARE(stored(nr, QStringLiteral("M1")), QStringLiteral("50"));

    QVERIFY_THROWS_EXCEPTION(fb::Error, createList(fromBasePrices(QStringLiteral("Neu"), 0, 0, 0)));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISLST")), listsBefore);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE WHERE PREISLISTENNR <> ?"), {nr}), 0);

    // Re-pricing the item stops after its rows were removed: they are back.
    QVERIFY_THROWS_EXCEPTION(fb::Error, PriceListGenerator(*m_data).repriceItem(QStringLiteral("M1")));
    QCOMPARE(stored(nr, QStringLiteral("M1")), QStringLiteral("50"));

    // Through the progress window the error arrives after the window has closed.
    QVERIFY_THROWS_EXCEPTION(fb::Error, refreshAllPriceListsWithProgress(nullptr, *m_data));
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(stored(nr, QStringLiteral("B1")), QStringLiteral("110"));

    // Nothing of it reached the database: what another workstation sees after a commit.
    m_data->CommitChanges();
    TdmAllData other(m_inst.paths, m_inst.cipherKey);
    other.connect();
    QCOMPARE(other.db().scalar(QStringLiteral("SELECT PREIS FROM PREISE WHERE PREISLISTENNR = ? AND BEBNR = 'B1'"),
                               {nr}).toDouble(), 110.0);
}

// --- Re-pricing one item ---

void TestPrices::repricingOneItemInEveryList_data()
{
    QTest::addColumn<QString>("targetName");  // before or after the source list "K-Quelle" by name
    QTest::addColumn<QString>("source");
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("faktor");
    QTest::addColumn<QString>("expected");
    // Base price 100; the source list adds 10 %.
    QTest::newRow("base prices with percentage") << "Z-Ziel" << "Basis" << 10.0 << 0.0 << "110";
    QTest::newRow("no percentage: general factor") << "Z-Ziel" << "Basis" << 0.0 << 1.2 << "120";
    QTest::newRow("no percentage, no factor") << "Z-Ziel" << "Basis" << 0.0 << 0.0 << "100";
    QTest::newRow("percentage wins over factor") << "Z-Ziel" << "Basis" << -10.0 << 1.2 << "90";
    QTest::newRow("source list earlier by name") << "Z-Ziel" << "Liste" << 5.0 << 0.0 << "115.5";
    QTest::newRow("source list and factor") << "Z-Ziel" << "Liste" << 0.0 << 1.2 << "132";
    QTest::newRow("source list later by name: base") << "A-Ziel" << "Liste" << 5.0 << 0.0 << "105";
    QTest::newRow("download source: base") << "Z-Ziel" << "Download" << 10.0 << 0.0 << "110";
    QTest::newRow("half a cent stays") << "Z-Ziel" << "Basis" << 0.0 << 1.00005 << "100.005";
}

void TestPrices::repricingOneItemInEveryList()
{
    QFETCH(QString, targetName);
    QFETCH(QString, source);
    QFETCH(double, percent);
    QFETCH(double, faktor);
    QFETCH(QString, expected);
    const int item = addItem(QStringLiteral("B1"), 2, QStringLiteral("F"), 100.00);
    addItem(QStringLiteral("B2"), 2, QStringLiteral("F"), 40.00);
    const int sourceList = addList(QStringLiteral("K-Quelle"), kSourceBasePrices, 10);
    const int target = addList(targetName, sourceNr(source, sourceList), percent, faktor);
    m_data->db().execute(QStringLiteral("INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, BEBNR, PREIS) "
                                        "SELECT NR, ?, 'B1', 1 FROM PREISLST"), {item});
    m_data->db().execute(QStringLiteral("INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, BEBNR, PREIS) "
                                        "SELECT NR, ?, 'B2', 2 FROM PREISLST"), {satzNrOf(QStringLiteral("B2"))});
    m_data->CommitChanges();

    PriceListGenerator(*m_data).repriceItem(item);
    QCOMPARE(stored(target, QStringLiteral("B1")), expected);
    QCOMPARE(stored(sourceList, QStringLiteral("B1")), QStringLiteral("110"));
    QCOMPARE(stored(1, QStringLiteral("B1")), QStringLiteral("100"));  // the basic list: factor 1
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE WHERE BEBSATZNR = ? AND PLANZEIT = 0 AND BEBNR = 'B1'"),
                   {item}), 3);
    QCOMPARE(stored(target, QStringLiteral("B2")), QStringLiteral("2"));  // other items untouched
}

void TestPrices::generalFactorCountsOnlyForSingleItems()
{
    const int item = addItem(QStringLiteral("B1"), 2, QStringLiteral("F"), 100.00);
    const int nr = createList(fromBasePrices(QStringLiteral("Mit Faktor"), 0, 0, 0));
    m_data->db().execute(QStringLiteral("UPDATE PREISLST SET FAKTOR = 1.2 WHERE NR = ?"), {nr});
    m_data->CommitChanges();

    PriceListGenerator(*m_data).repriceItem(item);
    QCOMPARE(stored(nr, QStringLiteral("B1")), QStringLiteral("120"));
    NoProgress progress;
    PriceListGenerator(*m_data).refreshLists(nr, progress);
    QCOMPARE(stored(nr, QStringLiteral("B1")), QStringLiteral("100"));
}

void TestPrices::repricingByNumber()
{
    standardItems();
    const int nr = createList(fromBasePrices(QStringLiteral("Liste"), 10, 20, 30));
    setBasePrice(QStringLiteral("P1"), 300.00);
    setBasePrice(QStringLiteral("M1"), 10.00);

    for (const QString &unknown : {QStringLiteral("P"), QStringLiteral("ZUVIELEZEICHEN"), QString()})
        PriceListGenerator(*m_data).repriceItem(unknown);
    PriceListGenerator(*m_data).repriceItem(999);
    QCOMPARE(stored(nr, QStringLiteral("P1")), QStringLiteral("240"));

    PriceListGenerator(*m_data).repriceItem(QStringLiteral("P1"));
    QCOMPARE(stored(nr, QStringLiteral("P1")), QStringLiteral("360"));
    QCOMPARE(stored(nr, QStringLiteral("M1")), QStringLiteral("65"));
    // An item the list did not have gets its row.
    addItem(QStringLiteral("B9"), 2, QStringLiteral("F"), 9.99);
    PriceListGenerator(*m_data).repriceItem(QStringLiteral("B9"));
    QCOMPARE(stored(nr, QStringLiteral("B9")), QStringLiteral("10.989"));
}

// --- Lookup ---

void TestPrices::lookup_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("byNumber");
    QTest::addColumn<bool>("inOtherList");
    QTest::addColumn<QString>("expected");  // the price, or "-" when nothing is found
    QTest::newRow("by number") << "B1" << true << false << "110";
    QTest::newRow("by record number") << "B1" << false << false << "110";
    QTest::newRow("private item") << "P1" << true << false << "200";
    QTest::newRow("item the list lacks") << "B2" << true << false << "-";
    QTest::newRow("row without price") << "B3" << false << false << "-";
    QTest::newRow("other list") << "B1" << true << true << "99.5";
    QTest::newRow("unknown number") << "B" << true << false << "-";
    QTest::newRow("number longer than any") << "ZUVIELEZEICHEN" << true << false << "-";
    QTest::newRow("unknown record number") << "999" << false << false << "-";
}

void TestPrices::lookup()
{
    QFETCH(QString, item);
    QFETCH(bool, byNumber);
    QFETCH(bool, inOtherList);
    QFETCH(QString, expected);
    const int b1 = addItem(QStringLiteral("B1"), 2, QStringLiteral("F"), 100.00);
    addItem(QStringLiteral("P1"), 3, QStringLiteral("T"), 200.00);
    addItem(QStringLiteral("B3"), 2, QStringLiteral("F"), 30.00);
    m_data->db().execute(QStringLiteral("UPDATE BEB SET KOMBI = 2, KNKOMBI = 1, ANZAHLINPOS = 4, MWSTSATZ = 19 "
                                        "WHERE SATZNR = ?"), {b1});
    const int source = createList(fromBasePrices(QStringLiteral("Quelle"), 0, 0, 0));
    m_data->db().execute(QStringLiteral("UPDATE PREISE SET PREIS = NULL WHERE PREISLISTENNR = ? AND BEBNR = 'B3'"),
                         {source});
    const int list = createList(settingsOf(QStringLiteral("Kasse Nord"), source, 10, kSourceBasePrices, 0,
                                           kSourceBasePrices, 0));
    const int other = createList(fromBasePrices(QStringLiteral("Andere"), -0.5, 0, 0));
    addItem(QStringLiteral("B2"), 2, QStringLiteral("F"), 20.00);

    const int listNr = inOtherList ? other : list;
    PriceLookup lookup(*m_data);
    const int satzNr = item.toInt() > 0 ? item.toInt() : satzNrOf(item);
    const std::optional<PricedItem> found =
        byNumber ? lookup.findByNumber(item, listNr) : lookup.find(satzNr, listNr);
    QCOMPARE(found ? QString::number(found->preisePreis, 'g', 15) : kNoRow, expected);
    QCOMPARE(lookup.storedPrice(listNr, satzNr), found ? found->preisePreis : 0.0);
    if (!found)
        return;
    QCOMPARE(found->bebSatzNr, satzNr);
    QCOMPARE(found->bebNr, item);
    QCOMPARE(found->bebBezeichnung, QStringLiteral("Leistung ") + item);
    QCOMPARE(found->preislstBezeichnung, inOtherList ? QStringLiteral("Andere") : QStringLiteral("Kasse Nord"));
    if (item == QLatin1String("B1")) {
        QCOMPARE(found->bebGrpNr, 2);
        QCOMPARE(found->bebIstPrivat, QStringLiteral("F"));
        QCOMPARE(found->bebKombi, 2);
        QCOMPARE(found->bebKnKombi, 1);
        QCOMPARE(found->bebAnzahlInPos, 4.0);
        QCOMPARE(found->mwstSatz, 19.0);
    }
    // The same lookup serves the next position.
    QCOMPARE(lookup.find(b1, list)->preisePreis, 110.0);
}

// --- Deleting a list ---

void TestPrices::deletingAList_data()
{
    QTest::addColumn<bool>("usedByCustomer");
    QTest::addColumn<QStringList>("takenBy");  // lists that take a section's prices from it
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("deleted");
    const QString notDeleted = QStringLiteral("\rSie kann nicht gelöscht werden.");
    QTest::newRow("unused") << false << QStringList() << Answer::Yes << QStringList{kDeleteQuestion} << true;
    QTest::newRow("unused, not confirmed") << false << QStringList() << Answer::No << QStringList{kDeleteQuestion}
                                           << false;
    QTest::newRow("a customer's list") << true << QStringList() << Answer::Yes
                                       << QStringList{kDeleteQuestion, kListInUse} << false;
    QTest::newRow("source of another list")
        << false << QStringList{"Zahnärzte Nord"} << Answer::Yes
        << QStringList{kDeleteQuestion,
                       "Die Preisliste wird von der Preisliste \"Zahnärzte Nord\" als Quelle benutzt." + notDeleted}
        << false;
    QTest::newRow("source of two lists, named in order")
        << false << QStringList{"Zahnärzte Süd", "Privat"} << Answer::Yes
        << QStringList{kDeleteQuestion, "Die Preisliste wird von den Preislisten \"Privat\", \"Zahnärzte Süd\" als "
                                        "Quelle benutzt." + notDeleted}
        << false;
}

void TestPrices::deletingAList()
{
    QFETCH(bool, usedByCustomer);
    QFETCH(QStringList, takenBy);
    QFETCH(Answer, answer);
    QFETCH(QStringList, messages);
    QFETCH(bool, deleted);
    standardItems();
    const int nr = createList(fromBasePrices(QStringLiteral("Weg damit"), 0, 0, 0));
    const int kept = createList(fromBasePrices(QStringLiteral("Bleibt"), 0, 0, 0));
    for (int i = 0; i < takenBy.size(); ++i) {  // the first takes its BEL prices, the next its materials
        createList(settingsOf(takenBy.at(i), i == 0 ? nr : kSourceBasePrices, 0, kSourceBasePrices, 0,
                              i == 0 ? kSourceBasePrices : nr, 0));
    }
    if (usedByCustomer) {
        m_data->db().execute(QStringLiteral("INSERT INTO KUNDEN (NR, KRZ, NAME, PLGESETZLICH) VALUES (1, 'A', 'A', ?)"),
                             {nr});
        m_data->CommitChanges();
    }

    TfrmPreislisten window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.listGrid()->setCurrentIndex(window.listGrid()->model()->index(1, 0));
    QCOMPARE(window.currentListNr(), nr);
    prompts().answerNext(answer);
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(prompts().texts(), messages);
    QCOMPARE(prompts().shown().first().kind, MessageKind::Warning);

    const int remaining = deleted ? 0 : 1;
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISLST WHERE NR = ?"), {nr}), remaining);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE WHERE PREISLISTENNR = ?"), {nr}), 5 * remaining);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE WHERE PREISLISTENNR = ?"), {kept}), 5);
    QCOMPARE(window.listGrid()->model()->rowCount(), 2 + int(takenBy.size()) + remaining);
    QCOMPARE(window.currentListNr(), deleted ? 1 : nr);
}

// --- The window ---

void TestPrices::windowShowsTheListsAndThePricesOfTheCurrentOne()
{
    standardItems();
    const int first = createList(fromBasePrices(QStringLiteral("Kasse"), 10, 0, 0));
    const int second = createList(settingsOf(QStringLiteral("Privat plus"), kSourceBasePrices, 0, first, 12.5,
                                             kSourceBasePrices, -2.5));

    QStringList titles, lists, prices, afterMove;
    QString name, caption, help;
    QList<bool> enabled;
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<TfrmPreislisten *>(QApplication::activeModalWidget());
        QVERIFY(window);
        name = window->objectName();
        caption = window->windowTitle();
        help = window->helpTopic();
        auto *listGrid = window->findChild<QTableView *>(QStringLiteral("gridPreislisten"));
        auto *priceGrid = window->findChild<QTableView *>(QStringLiteral("gridPreise"));
        QVERIFY(listGrid && priceGrid);
        auto rowsOf = [](const QAbstractItemModel *model) {
            QStringList rows;
            for (int row = 0; row < model->rowCount(); ++row) {
                QStringList cells;
                for (int column = 0; column < model->columnCount(); ++column)
                    cells << model->index(row, column).data().toString();
                rows << cells.join(QLatin1Char('|'));
            }
            return rows;
        };
        for (const QTableView *grid : {listGrid, priceGrid}) {
            for (int column = 0; column < grid->model()->columnCount(); ++column)
                titles << grid->model()->headerData(column, Qt::Horizontal).toString();
        }
        lists = rowsOf(listGrid->model());
        prices = rowsOf(priceGrid->model());
        QTest::mouseClick(listGrid->viewport(), Qt::LeftButton, {},
                          listGrid->visualRect(listGrid->model()->index(2, 1)).center());
        afterMove = rowsOf(priceGrid->model());
        // Entering a cell left of the price puts the cursor on the price.
        priceGrid->setCurrentIndex(priceGrid->model()->index(1, 0));
        QCOMPARE(priceGrid->currentIndex().column(), 2);
        for (const char *button : {"tbtnNew", "tbtnOpen", "tbtnSave", "tbtnFind", "tbtnPrint", "tbtnDelete",
                                   "tbtnDownload", "tbtnHelp", "tbtnExit"})
            enabled << window->findChild<QToolButton *>(QLatin1String(button))->isEnabled();
        saveScreenshot(*window, QStringLiteral("preislisten"));
        window->runCommand(EditorWindow::Exit);
    });
    openPriceLists(nullptr, *m_data);

    QCOMPARE(name, QStringLiteral("frmPreislisten"));
    QCOMPARE(caption, QStringLiteral("Preislisten"));
    QCOMPARE(help, QStringLiteral("velmodental.chm::/html/stamm_preisliste.html"));
    QCOMPARE(titles, (QStringList{"Nr", "Bezeichnung", "BEL\nPL", "BEL\n%", "Privat\nPL", "Privat\n%", "Material\nPL",
                                  "Material\n%", "Nr", "Bezeichnung", "Preis"}));
    QCOMPARE(lists, (QStringList{"1|Grundpreisliste|99999|0,0|99999|0,0|99999|0,0",
                                 QStringLiteral("%1|Kasse|99999|10,0|99999|0,0|99999|0,0").arg(first),
                                 QStringLiteral("%1|Privat plus|99999|0,0|%2|12,5|99999|-2,5").arg(second).arg(first)}));
    QCOMPARE(prices, QStringList());  // the basic list has no prices yet
    const QString euro = QStringLiteral(" €");  // de_DE: unit prices with two to four decimals and the currency
    QCOMPARE(afterMove, (QStringList{"B1|Leistung B1|100,00" + euro, "BN|Leistung BN|30,00" + euro,
                                     "M1|Leistung M1|48,75" + euro, "MP1|Leistung MP1|7,80" + euro,
                                     "P1|Leistung P1|225,00" + euro}));
    QCOMPARE(enabled, (QList<bool>{true, false, false, false, false, true, false, true, true}));
    QCOMPARE(prompts().texts(), QStringList());
}

void TestPrices::windowIsReadOnlyBelowWriteRight_data()
{
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("writable");
    QTest::newRow("read and write") << "11" << true << true;
    QTest::newRow("read only") << "10" << true << false;
    QTest::newRow("no right") << "00" << false << false;
}

void TestPrices::windowIsReadOnlyBelowWriteRight()
{
    QFETCH(QString, right);
    QFETCH(bool, opens);
    QFETCH(bool, writable);
    standardItems();
    createList(fromBasePrices(QStringLiteral("Liste"), 0, 0, 0));
    run().rights.setValue(QStringLiteral("PREISLISTEN"), right);

    bool opened = false;
    QList<bool> enabled;
    bool priceEditable = false;
    QAbstractItemView::SelectionBehavior behaviour = QAbstractItemView::SelectItems;
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<TfrmPreislisten *>(QApplication::activeModalWidget());
        if (!window)
            return;
        opened = true;
        for (EditorWindow::Command command : {EditorWindow::New, EditorWindow::Delete})
            enabled << window->commandButton(command)->isEnabled();
        QTableView *grid = window->priceGrid();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        window->listGrid()->setCurrentIndex(window->listGrid()->model()->index(1, 0));
        grid->setCurrentIndex(grid->model()->index(0, 2));
        priceEditable = grid->model()->flags(grid->currentIndex()).testFlag(Qt::ItemIsEditable)
                        && grid->editTriggers() != QAbstractItemView::NoEditTriggers;
        behaviour = grid->selectionBehavior();
        // A change reaches the model only with the write right; only then "Speichern" follows it.
        grid->model()->setData(grid->currentIndex(), 5.0);
        enabled << window->commandButton(EditorWindow::Save)->isEnabled();
        prompts().answerNext(Answer::No);
        window->runCommand(EditorWindow::Exit);
    });
    openPriceLists(nullptr, *m_data);
    if (!opened && QApplication::activeModalWidget())
        QApplication::activeModalWidget()->close();

    QCOMPARE(opened, opens);
    if (!opens)
        return;
    QCOMPARE(enabled, (QList<bool>{writable, writable, writable}));
    QCOMPARE(priceEditable, writable);
    QCOMPARE(behaviour, writable ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    QCOMPARE(prompts().texts(), writable ? QStringList{kSaveQuestion} : QStringList());
}

void TestPrices::editedPriceIsWrittenWhenLeavingTheRow()
{
    standardItems();
    const int nr = createList(fromBasePrices(QStringLiteral("Liste"), 0, 0, 0));
    TfrmPreislisten window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.listGrid()->setCurrentIndex(window.listGrid()->model()->index(1, 0));
    QTableView *grid = window.priceGrid();
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, 2));  // B1's price

    grid->edit(grid->currentIndex());
    auto *editor = qobject_cast<QDoubleSpinBox *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("42,5"));
    QVERIFY(window.commandButton(EditorWindow::Save)->isEnabled());
    QCOMPARE(stored(nr, QStringLiteral("B1")), QStringLiteral("100"));
    saveScreenshot(window, QStringLiteral("preislisten-bearbeiten"));

    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(grid->currentIndex().row(), 1);
    QCOMPARE(stored(nr, QStringLiteral("B1")), QStringLiteral("42.5"));
    QVERIFY(!window.commandButton(EditorWindow::Save)->isEnabled());
    QCOMPARE(grid->model()->index(0, 2).data(Qt::EditRole).toDouble(), 42.5);

    // "Speichern" writes it too, with four decimals.
    grid->model()->setData(grid->currentIndex(), 12.34567);
    window.runCommand(EditorWindow::Save);
    QCOMPARE(stored(nr, QStringLiteral("BN")), QStringLiteral("12.3457"));
    QCOMPARE(grid->currentIndex().data().toString(), QStringLiteral("12,3457 €"));
    QVERIFY(!window.isModified());
    QCOMPARE(prompts().texts(), QStringList());
}

void TestPrices::closingWithAnUnwrittenPriceAsks_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("price");
    QTest::newRow("Ja writes") << Answer::Yes << true << "77";
    QTest::newRow("Nein drops") << Answer::No << true << "100";
    QTest::newRow("Abbrechen stays") << Answer::Cancel << false << "100";
}

void TestPrices::closingWithAnUnwrittenPriceAsks()
{
    QFETCH(Answer, answer);
    QFETCH(bool, closed);
    QFETCH(QString, price);
    standardItems();
    const int nr = createList(fromBasePrices(QStringLiteral("Liste"), 0, 0, 0));
    TfrmPreislisten window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.listGrid()->setCurrentIndex(window.listGrid()->model()->index(1, 0));
    window.priceGrid()->model()->setData(window.priceGrid()->model()->index(0, 2), 77.0);

    prompts().answerNext(answer);
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(prompts().texts(), QStringList{kSaveQuestion});
    QCOMPARE(!window.isVisible(), closed);
    QCOMPARE(stored(nr, QStringLiteral("B1")), price);
    QCOMPARE(window.isModified(), !closed);
}

void TestPrices::newListThroughTheInputDialog()
{
    standardItems();
    const int source = createList(fromBasePrices(QStringLiteral("Quelle"), 0, 10, 0));
    TfrmPreislisten window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.listGrid()->setCurrentIndex(window.listGrid()->model()->index(1, 0));

    QStringList belEntries;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TfrmPreislisteneingabe *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Preisliste"));
        auto *bel = dialog->findChild<QComboBox *>(QStringLiteral("cbBEL2"));
        for (int i = 0; i < bel->count(); ++i)
            belEntries << bel->itemText(i);
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("Bezeichnung")), QStringLiteral("Neue Liste"));
        dialog->findChild<QDoubleSpinBox *>(QStringLiteral("seBEL2"))->setValue(10);
        auto *privat = dialog->findChild<QComboBox *>(QStringLiteral("cbPrivat"));
        privat->setCurrentIndex(privat->findText(QStringLiteral("Quelle")));
        dialog->findChild<QDoubleSpinBox *>(QStringLiteral("sePrivat"))->setValue(-50);
        saveScreenshot(*dialog, QStringLiteral("preisliste-eingabe"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
    });
    window.runCommand(EditorWindow::New);

    QCOMPARE(belEntries, (QStringList{"Aus der Tabelle Leistungen übernehmen", "Grundpreisliste", "Quelle"}));
    const int nr = count(QStringLiteral("SELECT NR FROM PREISLST WHERE BEZEICHNUNG = 'Neue Liste'"));
    QVERIFY(nr > source);
    QCOMPARE(stored(nr, QStringLiteral("B1")), QStringLiteral("110"));
    QCOMPARE(stored(nr, QStringLiteral("P1")), QStringLiteral("110"));  // 220 in the source, halved
    QCOMPARE(stored(nr, QStringLiteral("M1")), QStringLiteral("50"));
    QCOMPARE(window.listGrid()->model()->rowCount(), 3);
    QCOMPARE(window.currentListNr(), 1);
    QCOMPARE(prompts().texts(), QStringList());

    // Cancelled: nothing is created.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    window.runCommand(EditorWindow::New);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISLST")), 3);
}

void TestPrices::inputDialogModes_data()
{
    QTest::addColumn<TEntryStatus>("mode");
    QTest::addColumn<QString>("belSource");
    QTest::addColumn<int>("privatSource");
    QTest::addColumn<QStringList>("belEntries");
    QTest::addColumn<QString>("belShown");
    QTest::addColumn<bool>("belEnabled");
    QTest::addColumn<bool>("cancelVisible");
    QTest::addColumn<int>("privatRead");
    const QStringList withDownload{"Herunterladen", "Aus der Tabelle Leistungen übernehmen", "Kasse"};
    const QStringList withoutDownload{"Aus der Tabelle Leistungen übernehmen", "Kasse"};
    QTest::newRow("new") << TEntryStatus::estNew << "Basis" << kSourceBasePrices << withoutDownload
                         << "Aus der Tabelle Leistungen übernehmen" << true << true << kSourceBasePrices;
    QTest::newRow("new from a list") << TEntryStatus::estNew << "Liste" << kSourceBasePrices << withoutDownload
                                     << "Kasse" << true << true << kSourceBasePrices;
    QTest::newRow("open, downloaded") << TEntryStatus::estOpen << "Download" << kSourceBasePrices << withDownload
                                      << "Herunterladen" << false << true << kSourceBasePrices;
    QTest::newRow("download") << TEntryStatus::estDownload << "Basis" << kSourceBasePrices << withDownload
                              << "Herunterladen" << false << false << kSourceBasePrices;
    QTest::newRow("unknown list reads as base prices") << TEntryStatus::estNew << "Basis" << 4711 << withoutDownload
                                                       << "Aus der Tabelle Leistungen übernehmen" << true << true
                                                       << kSourceBasePrices;
}

void TestPrices::inputDialogModes()
{
    QFETCH(TEntryStatus, mode);
    QFETCH(QString, belSource);
    QFETCH(int, privatSource);
    QFETCH(QStringList, belEntries);
    QFETCH(QString, belShown);
    QFETCH(bool, belEnabled);
    QFETCH(bool, cancelVisible);
    QFETCH(int, privatRead);
    StoredPriceList list;
    list.nr = 7;
    list.bezeichnung = QStringLiteral("Kasse");
    TPreislisteData settings = fromBasePrices(QStringLiteral("Bayern"), 3, 0, 0);
    settings.iBELPLNr = sourceNr(belSource, list.nr);
    settings.iPrivatPLNr = privatSource;
    settings.Modus = mode;

    TfrmPreislisteneingabe dialog(settings, {list}, ColumnLengths::of(*m_data));
    dialog.show();
    auto *bel = dialog.findChild<QComboBox *>(QStringLiteral("cbBEL2"));
    QStringList entries;
    for (int i = 0; i < bel->count(); ++i)
        entries << bel->itemText(i);
    QCOMPARE(entries, belEntries);
    QCOMPARE(bel->currentText(), belShown);
    QCOMPARE(qobject_cast<QGroupBox *>(bel->parentWidget())->isEnabled(), belEnabled);
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("btnCancel"))->isVisible(), cancelVisible);
    QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("cbPrivat"))->currentIndex() == -1,
             privatSource != kSourceBasePrices);
    const TPreislisteData read = dialog.settings();
    QCOMPARE(read.iPrivatPLNr, privatRead);
    QCOMPARE(read.Bez, QStringLiteral("Bayern"));
    QCOMPARE(read.dBELFaktor, 3.0);
    QCOMPARE(read.Modus, mode);
    QVERIFY(!read.bFieldChanged);
    if (mode == TEntryStatus::estOpen)
        saveScreenshot(dialog, QStringLiteral("preisliste-eingabe-download"));
}

void TestPrices::inputDialogTellsWhatChanged()
{
    struct Change
    {
        const char *control;
        std::function<void(QWidget *)> change;
        QList<bool> flags;  // field, BEL, private, material
    };
    const QList<Change> changes{
        {"Bezeichnung", [](QWidget *w) { static_cast<QLineEdit *>(w)->setText(QStringLiteral("x")); },
         {true, false, false, false}},
        {"seBEL2", [](QWidget *w) { static_cast<QDoubleSpinBox *>(w)->setValue(0.1); }, {true, true, false, false}},
        {"cbPrivat", [](QWidget *w) { static_cast<QComboBox *>(w)->setCurrentIndex(1); }, {true, false, true, false}},
        {"seMaterial", [](QWidget *w) { static_cast<QDoubleSpinBox *>(w)->setValue(-100); }, {true, false, false, true}},
    };
    StoredPriceList list;
    list.nr = 2;
    list.bezeichnung = QStringLiteral("Kasse");
    for (const Change &change : changes) {
        TfrmPreislisteneingabe dialog(TPreislisteData{}, {list}, ColumnLengths::of(*m_data));
        change.change(dialog.findChild<QWidget *>(QLatin1String(change.control)));
        const TPreislisteData read = dialog.settings();
        QCOMPARE((QList<bool>{read.bFieldChanged, read.bBELChanged, read.bPrivatChanged, read.bMaterialChanged}),
                 change.flags);
    }
    // The percentage stays within -100 and 100, with one decimal.
    TfrmPreislisteneingabe dialog(TPreislisteData{}, {list}, ColumnLengths::of(*m_data));
    auto *percent = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("sePrivat"));
    percent->setValue(150.04);
    QCOMPARE(dialog.settings().dPrivatFaktor, 100.0);
    percent->setValue(12.34);
    QCOMPARE(dialog.settings().dPrivatFaktor, 12.3);
    QCOMPARE(dialog.settings().iPrivatPLNr, kSourceBasePrices);
}

QTEST_MAIN(TestPrices)
#include "tst_prices.moc"
