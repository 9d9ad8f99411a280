/*
 * Tests JumboStore, which keeps bundles (JUMBO headers with JPOSITIONEN lines) in named groups,
 * against a database installed by BundleFixture. The cases cover listing, adding and renaming
 * groups, saving and loading with line renumbering, refusals before any write, all-or-nothing
 * changes while another connection holds a row lock, building a bundle from a document's
 * positions, and naming a document's kind. State is compared as text: describe() renders lines as
 * "item x quantity" and tableState() lists headers and lines, so a before/after equality shows
 * that nothing changed.
 */
#include "catalogue/jumbostore.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "data/fb/error.h"
#include "support/fixtures.h"
#include "support/testdatabase.h"
#include "support/subsystemfixtures.h"

#include <QtTest>

using namespace velmo;
using namespace velmo::test::bundles;

namespace {

// The refusal for a bundle without non-empty lines; as the data rows show, it is checked before
// name and group.
const QString kNoLines = QStringLiteral("Sie haben keine Jumbo-Positionen eingegeben.");
const QString kMissingFields = QStringLiteral("Die Felder Gruppe und Bezeichnung müssen einen Wert haben.");

}

class TestJumbo : public QObject, private test::BundleFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bundleRoundTrip();
    void reorderedLinesAreStoredInTheNewOrder();
    void refusedBundlesWriteNothing_data();
    void refusedBundlesWriteNothing();
    void changesAreAllOrNothing_data();
    void changesAreAllOrNothing();
    void bundleFromDocument();
    void documentKindName_data();
    void documentKindName();
};

void TestJumbo::initTestCase() { install(QStringLiteral("catalogue-jumbo")); }
void TestJumbo::init() { startBundleCase(); }
void TestJumbo::cleanup() { endCase(); }

void TestJumbo::bundleRoundTrip()
{
    JumboStore store(*m_data);
    const int zirkon = store.addGroup(QStringLiteral("Zirkon"));
    const int kronen = store.addGroup(QStringLiteral("Kronen"));
    store.renameGroup(zirkon, QStringLiteral("Vollkeramik"));
    const QList<JumboGroup> groups = store.groups();
    QCOMPARE(groups.size(), 2);
    // Groups come back ordered by name, so Kronen precedes the renamed Vollkeramik.
    QCOMPARE(groups[0].nr, kronen);  // by name
    QCOMPARE(groups[1].bezeichnung, QStringLiteral("Vollkeramik"));

    JumboRecord jumbo;
    jumbo.bezeichnung = QStringLiteral("Krone 'komplett' äöü");
    jumbo.grpNr = kronen;
    // line(0, 0) is an empty line. Save drops it, leaving three lines numbered 1 to 3, as the
    // MAX(POSNR) check confirms.
    jumbo.lines = {line(kCrown, 1), line(0, 0), line(kGold, 2.35), line(kModel, 0.5)};  // an empty line in between
    store.save(jumbo);
    QVERIFY(jumbo.nr > 0);
    // save rewrites jumbo.lines in place without the empty line; kCrown renders as 2, kGold as 11
    // and kModel as 1.
    QCOMPARE(describe(jumbo.lines), (QStringList{"2 x 1", "11 x 2.35", "1 x 0.5"}));

    const std::optional<JumboRecord> loaded = store.load(jumbo.nr);
    QVERIFY(loaded);
    QCOMPARE(loaded->bezeichnung, jumbo.bezeichnung);
    QCOMPARE(loaded->grpNr, std::optional<int>(kronen));
    QCOMPARE(describe(loaded->lines), describe(jumbo.lines));
    // Loaded lines carry the item's number, name, group and private mark from BEB, not just its
    // SATZNR.
    const JumboLine &gold = loaded->lines[1];
    QCOMPARE(gold.bebNr, QStringLiteral("M10"));
    QCOMPARE(gold.bezeichnung, QStringLiteral("Goldlegierung"));
    QCOMPARE(gold.bebGrpNr, 1);
    QCOMPARE(loaded->lines[0].istPrivat, QStringLiteral("T"));
    QCOMPARE(describe(jumboLines(*m_data, jumbo.nr)), describe(jumbo.lines));
    QCOMPARE(count(QStringLiteral("SELECT MAX(POSNR) FROM JPOSITIONEN WHERE JUMBONR = ?"), {jumbo.nr}), 3);

    // A second bundle of the same name is a bundle of its own.
    JumboRecord twin = jumbo;
    // nr -1 marks a new bundle, so save inserts a second bundle with its own three lines instead
    // of overwriting the first.
    twin.nr = -1;
    store.save(twin);
    QVERIFY(twin.nr != jumbo.nr);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JPOSITIONEN")), 6);
    QVERIFY(!store.load(987654));
}

void TestJumbo::reorderedLinesAreStoredInTheNewOrder()
{
    JumboStore store(*m_data);
    JumboRecord jumbo;
    jumbo.bezeichnung = QStringLiteral("Brücke");
    jumbo.grpNr = store.addGroup(QStringLiteral("Brücken"));
    jumbo.lines = {line(kModel, 1), line(kCrown, 3), line(kGold, 4.5)};
    store.save(jumbo);

    JumboRecord changed = *store.load(jumbo.nr);
    // Moving index 2 to 0 gives gold, model, crown, and removing index 2 drops the crown. The
    // lines are stored as POSNR 1 for gold 4.5 and 2 for model 1.
    changed.lines.move(2, 0);  // "Nach oben verschieben" twice
    changed.lines.removeAt(2);
    changed.bezeichnung = QStringLiteral("Brücke neu");
    store.save(changed);
    // changed kept the loaded nr, so save updated the bundle in place.
    QCOMPARE(changed.nr, jumbo.nr);
    QCOMPARE(tableState().mid(1), (QStringList{QStringLiteral("J%1 Brücke neu in G%2").arg(jumbo.nr).arg(*jumbo.grpNr),
                                               QStringLiteral("J%1/1: 11 x 4.5").arg(jumbo.nr),
                                               QStringLiteral("J%1/2: 1 x 1").arg(jumbo.nr)}));
}

void TestJumbo::refusedBundlesWriteNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withGroup");
    QTest::addColumn<QList<int>>("items");
    QTest::addColumn<QString>("message");
    QTest::newRow("no line") << "Name" << true << QList<int>{} << kNoLines;
    QTest::newRow("only empty lines") << "Name" << true << QList<int>{0, 0} << kNoLines;
    // With no usable line, the missing name and group are not reported.
    QTest::newRow("no lines wins over no name") << "" << false << QList<int>{0} << kNoLines;
    QTest::newRow("blank name") << "   " << true << QList<int>{kModel} << kMissingFields;
    QTest::newRow("no group") << "Name" << false << QList<int>{kModel} << kMissingFields;
}

void TestJumbo::refusedBundlesWriteNothing()
{
    QFETCH(QString, name);
    QFETCH(bool, withGroup);
    QFETCH(QList<int>, items);
    QFETCH(QString, message);
    JumboStore store(*m_data);
    const int group = store.addGroup(QStringLiteral("G"));
    JumboRecord jumbo;
    jumbo.bezeichnung = name;
    if (withGroup)
        jumbo.grpNr = group;
    for (int item : items)
        jumbo.lines << line(item, 1);
    // refusal() gives the message without touching the database; save then throws invalid_argument
    // for the same record.
    QCOMPARE(JumboStore::refusal(jumbo), message);
    const QStringList before = tableState();
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, store.save(jumbo));
    QCOMPARE(tableState(), before);
    // A refused new bundle keeps nr -1, so no number was drawn for it.
    QCOMPARE(jumbo.nr, -1);
}

void TestJumbo::changesAreAllOrNothing_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("lockedRow");  // what the other workstation holds: a row the change needs late
    const QString line2 = QStringLiteral("UPDATE JPOSITIONEN SET MENGE = MENGE WHERE JUMBONR = ? AND POSNR = 2");
    QTest::newRow("save") << "save" << line2;
    QTest::newRow("delete bundle") << "remove" << line2;
    QTest::newRow("delete group") << "deleteGroup"
                                  << "UPDATE JUMBO SET BEZEICHNUNG = BEZEICHNUNG WHERE BEZEICHNUNG = 'Krone 2' AND NR <> ?";
}

// Another workstation holds a line of the bundle locked: the change fails part way and leaves everything
// as it was; once the lock is gone it goes through. Deleting a group takes its bundles and lines along
// and nothing of the other group.
void TestJumbo::changesAreAllOrNothing()
{
    QFETCH(QString, change);
    QFETCH(QString, lockedRow);
    JumboStore store(*m_data);
    JumboRecord kept;
    kept.bezeichnung = QStringLiteral("Andere");
    kept.grpNr = store.addGroup(QStringLiteral("Andere Gruppe"));
    kept.lines = {line(kModel, 1)};
    store.save(kept);
    JumboRecord jumbo;
    jumbo.bezeichnung = QStringLiteral("Krone");
    jumbo.grpNr = store.addGroup(QStringLiteral("Kronen"));
    jumbo.lines = {line(kCrown, 1), line(kGold, 2)};
    store.save(jumbo);
    JumboRecord second = jumbo;
    second.nr = -1;
    second.bezeichnung = QStringLiteral("Krone 2");
    store.save(second);
    const QStringList before = tableState();

    auto apply = [&] {
        if (change == QLatin1String("save")) {
            JumboRecord edited = jumbo;
            edited.bezeichnung = QStringLiteral("Geändert");
            edited.lines = {line(kModel, 7)};
            store.save(edited);
        } else if (change == QLatin1String("remove")) {
            store.remove(jumbo.nr);
        } else {
            store.deleteGroup(*jumbo.grpNr);
        }
    };

    std::unique_ptr<TdmAllData> other = m_inst.connect();
    // Exactly one row is locked.
    QCOMPARE(other->db().execute(lockedRow, {jumbo.nr}), 1);
    // The lock conflict surfaces as fb::Error, and the comparison below shows the earlier steps
    // were undone.
    QVERIFY_THROWS_EXCEPTION(fb::Error, apply());
    QCOMPARE(tableState(), before);
    // Rolling back releases the lock, so the same change can go through next.
    other->db().rollbackRetaining();

    apply();
    const QStringList after = tableState();
    const QString keptHead = QStringLiteral("J%1 Andere in G%2").arg(kept.nr).arg(*kept.grpNr);
    QVERIFY(after.contains(keptHead));
    QVERIFY(after.contains(QStringLiteral("J%1/1: 1 x 1").arg(kept.nr)));
    const int linesOf = count(QStringLiteral("SELECT COUNT(*) FROM JPOSITIONEN WHERE JUMBONR = ?"), {jumbo.nr});
    const int bundlesOf = count(QStringLiteral("SELECT COUNT(*) FROM JUMBO WHERE GRPNR = ?"), {*jumbo.grpNr});
    if (change == QLatin1String("save")) {
        QVERIFY(after.contains(QStringLiteral("J%1 Geändert in G%2").arg(jumbo.nr).arg(*jumbo.grpNr)));
        QCOMPARE(linesOf, 1);
    } else if (change == QLatin1String("remove")) {
        QCOMPARE(linesOf, 0);
        // Removing one bundle leaves the other bundle of the same group.
        QCOMPARE(bundlesOf, 1);  // the second bundle of the group
    } else {
        QCOMPARE(linesOf, 0);
        QCOMPARE(bundlesOf, 0);
        // Deleting the group takes both of its bundles and their lines; only the kept bundle's
        // single line remains.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JPOSITIONEN")), 1);
        QCOMPARE(store.groups().size(), 1);
    }
}

void TestJumbo::bundleFromDocument()
{
    const QString invoice = QStringLiteral("R20240105001");
    // Positions with STATUS 90 and 91 are left out and those with 0 or NULL are taken. The
    // position on the other invoice is ignored.
    const QVariantList positions[] = {
        {invoice, 1, int(kModel), 2.0, 0},    {invoice, 2, int(kGold), 1.5, 90}, {invoice, 3, int(kModel), 1.0, 91},
        {invoice, 4, int(kCrown), 3.0, 0},   {invoice, 5, int(kGold), 0.25, QVariant()},
        {QStringLiteral("R20240105002"), 1, int(kCrown), 9.0, 0},
    };
    for (const QVariantList &p : positions)
        db().execute(QStringLiteral("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, STATUS) VALUES (?, ?, ?, ?, ?)"),
                     p);
    m_data->CommitChanges();
    JumboStore store(*m_data);
    const int group = store.addGroup(QStringLiteral("Aus Rechnungen"));

    const int nr = store.createFromDocument(invoice, QStringLiteral("Aus R20240105001"), group);
    const JumboRecord jumbo = *store.load(nr);
    QCOMPARE(jumbo.bezeichnung, QStringLiteral("Aus R20240105001"));
    QCOMPARE(jumbo.grpNr, std::optional<int>(group));
    QCOMPARE(describe(jumbo.lines), (QStringList{"1 x 2", "2 x 3", "11 x 0.25"}));
    // The new lines keep the document's POSNR 1, 4 and 5 rather than being renumbered from 1.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JPOSITIONEN WHERE JUMBONR = ? AND POSNR IN (1, 4, 5)"), {nr}), 3);
}

void TestJumbo::documentKindName_data()
{
    QTest::addColumn<QString>("belegNr");
    QTest::addColumn<QString>("name");
    QTest::newRow("order") << "A20240105001" << "Auftrag";
    QTest::newRow("quote") << "K20240105001" << "Angebot";
    QTest::newRow("invoice") << "R20240105001" << "Rechnung";
    QTest::newRow("goodwill") << "U20240105001" << "Kulanz";
    // Only the first letter decides: any other letter, and an empty number, give an empty name.
    QTest::newRow("other") << "X1" << "";
    QTest::newRow("empty") << "" << "";
}

void TestJumbo::documentKindName()
{
    QFETCH(QString, belegNr);
    QFETCH(QString, name);
    QCOMPARE(JumboStore::documentKindName(belegNr), name);
}

QTEST_GUILESS_MAIN(TestJumbo)
#include "tst_jumbo.moc"
