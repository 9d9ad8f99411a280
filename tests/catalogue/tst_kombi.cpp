/*
 * Checks KombiRuleEdit, which edits the combination rules of one owner item for one kind, material
 * or cost statement, through scratch rows in DUMMYKOMBI tagged with the connection's session GUID.
 * Each case seeds stored rules with the fixture and calls begin() to copy them into scratch rows.
 * It then changes partners with addPartner and removePartner and ends with save() or discard().
 * The checks read back the stored partners, the owner's counter and the scratch table. A second
 * connection from the same installation shows that sessions stay apart, and that a lock it holds
 * makes save() fail without touching the stored rules.
 */
#include "catalogue/kombirules.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "data/fb/error.h"
#include "support/fixtures.h"
#include "support/testdatabase.h"
#include "support/subsystemfixtures.h"

#include <QtTest>

using namespace velmo;
using namespace velmo::test::combinations;

// Lets TKombiType be a column type for QTest::addColumn and QFETCH in the data-driven cases.
Q_DECLARE_METATYPE(velmo::TKombiType)

namespace {

// Partners a rule of the kind may have: materials for material rules, BEL items for cost statements.
QList<int> partnerItems(TKombiType kind)
{
    // The first entry is the partner the seeded rules use, and index 2 is what the other kind's
    // rule points to. Gold and solder appear in both lists because they are candidates of either
    // kind.
    return kind == TKombiType::ktMatKombi ? QList<int>{kGold, kSolder, kTooth}
                                           : QList<int>{kBelCrown, kGold, kSolder};
}

}

// The fixture supplies the database, the rule seeding (addRule) and the read-back helpers
// (storedPartners, counter, scratchRows, count) used below.
class TestKombi : public QObject, private test::CombinationFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void editingReplacesTheRulesAndRecounts_data();
    void editingReplacesTheRulesAndRecounts();
    void candidatesOfEachKind_data();
    void candidatesOfEachKind();
    void partnerIsAddedOnlyOnce();
    void scratchRowsCarrySessionGuidAndAreGoneAfterwards();
    void twoSessionsDoNotSeeEachOthersScratchRows();
    void storingIsAllOrNothing();

private:
    KombiPartner candidate(KombiRuleEdit &edit, int satzNr);
};

// The installation is made once per run; each case starts and ends its own fixture case, so rules
// seeded in one case do not reach the next.
void TestKombi::initTestCase() { install(QStringLiteral("catalogue-kombi")); }
void TestKombi::init() { startCombinationCase(); }
void TestKombi::cleanup() { endCase(); }

// Takes the partner from candidates() rather than building one, so addPartner gets the number and
// name the edit itself offers. An item that is not offered stops the whole run with qFatal,
// because the function has no partner it could return.
KombiPartner TestKombi::candidate(KombiRuleEdit &edit, int satzNr)
{
    for (const KombiPartner &p : edit.candidates())
        if (p.satzNr == satzNr)
            return p;
    qFatal("item %d is no candidate", satzNr);
}

void TestKombi::editingReplacesTheRulesAndRecounts_data()
{
    QTest::addColumn<TKombiType>("kind");
    QTest::newRow("material") << TKombiType::ktMatKombi;
    QTest::newRow("cost statement") << TKombiType::ktKNKombi;
}

// Add two partners to an owner with one rule, remove the old one: exactly the two new rules remain,
// the counter follows, and the other owner's rules and the other kind's table stay untouched.
void TestKombi::editingReplacesTheRulesAndRecounts()
{
    QFETCH(TKombiType, kind);
    const QList<int> items = partnerItems(kind);
    const TKombiType otherKind = kind == TKombiType::ktMatKombi ? TKombiType::ktKNKombi : TKombiType::ktMatKombi;
    addRule(kind, kCrown, items[0]);
    addRule(kind, kVeneer, items[0]);
    addRule(otherKind, kCrown, partnerItems(otherKind)[2]);

    // begin() has to come first: it fills the scratch rows that rules(), addPartner() and
    // removePartner() work on.
    KombiRuleEdit edit(*m_data, kind, kCrown);
    edit.begin();
    QCOMPARE(satzNrs(edit.rules()), QList<int>{items[0]});
    QVERIFY(edit.addPartner(candidate(edit, items[2])));
    QVERIFY(edit.addPartner(candidate(edit, items[1])));
    // The old partner is removed after both new ones were added in reverse order, so the check
    // below shows that rules() sorts by record number and not by the order of the calls.
    edit.removePartner(items[0]);
    QCOMPARE(satzNrs(edit.rules()), (QList<int>{items[1], items[2]}));  // by number
    // Until save(), the edits live only in the scratch rows and the stored rules still hold the
    // single old partner.
    QCOMPARE(storedPartners(kind, kCrown), QList<int>{items[0]});       // nothing stored before save
    edit.save();
    edit.finish();

    QCOMPARE(storedPartners(kind, kCrown), (QList<int>{items[1], items[2]}));
    // The counter must follow the number of stored partners: 2 after one removal and two
    // additions.
    QCOMPARE(counter(kind, kCrown), 2);
    QCOMPARE(storedPartners(kind, kVeneer), QList<int>{items[0]});
    QCOMPARE(counter(kind, kVeneer), 1);
    QCOMPARE(storedPartners(otherKind, kCrown), QList<int>{partnerItems(otherKind)[2]});
    QCOMPARE(counter(otherKind, kCrown), 1);
}

void TestKombi::candidatesOfEachKind_data()
{
    QTest::addColumn<TKombiType>("kind");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("material: group 1") << TKombiType::ktMatKombi << QList<int>{kGold, kSolder, kTooth};
    QTest::newRow("cost statement: not private") << TKombiType::ktKNKombi << QList<int>{kBelCrown, kGold, kSolder};
}

void TestKombi::candidatesOfEachKind()
{
    QFETCH(TKombiType, kind);
    QFETCH(QList<int>, expected);
    // With ISTPRIVAT set to NULL, solder counts as a non-private item, so it is offered for cost
    // statements as well as for materials.
    db().execute(QStringLiteral("UPDATE BEB SET ISTPRIVAT = NULL WHERE SATZNR = ?"), {int(kSolder)});  // counts as BEL
    KombiRuleEdit edit(*m_data, kind, kCrown);
    // The expected lists are in record number order, one per kind as set in the data rows.
    QCOMPARE(satzNrs(edit.candidates()), expected);
    const KombiPartner gold = candidate(edit, kGold);
    QCOMPARE(gold.nr, QStringLiteral("M10"));
    QCOMPARE(gold.bezeichnung, QStringLiteral("Goldlegierung"));
}

void TestKombi::partnerIsAddedOnlyOnce()
{
    addRule(TKombiType::ktMatKombi, kCrown, kGold);
    KombiRuleEdit edit(*m_data, TKombiType::ktMatKombi, kCrown);
    edit.begin();
    // Gold is refused because begin() already copied the stored gold rule into the scratch rows;
    // the second solder below is refused for the same reason.
    QVERIFY(!edit.addPartner(candidate(edit, kGold)));  // copied from the stored rules
    QVERIFY(edit.addPartner(candidate(edit, kSolder)));
    QVERIFY(!edit.addPartner(candidate(edit, kSolder)));
    edit.save();
    QCOMPARE(storedPartners(TKombiType::ktMatKombi, kCrown), (QList<int>{kGold, kSolder}));
}

void TestKombi::scratchRowsCarrySessionGuidAndAreGoneAfterwards()
{
    const qint64 guid = m_data->sessionGuid();
    addRule(TKombiType::ktMatKombi, kCrown, kGold);
    // A row an earlier edit of this session left behind (the program ended in the middle).
    db().execute(QStringLiteral("INSERT INTO DUMMYKOMBI (GUID, BEBSATZNR, KOMBISATZNR) VALUES (?, ?, ?)"),
                 {guid, int(kVeneer), int(kTooth)});
    // Committing makes the leftover row look like one from an earlier run of this session, which
    // begin() has to clear.
    m_data->CommitChanges();

    // The first pass saves solder and the second discards tooth. stored is 1, then 2, so each
    // begin() must drop the leftover veneer row and copy exactly the stored rules.
    for (bool keep : {true, false}) {
        const int stored = int(storedPartners(TKombiType::ktMatKombi, kCrown).size());
        KombiRuleEdit edit(*m_data, TKombiType::ktMatKombi, kCrown);
        edit.begin();
        QCOMPARE(scratchRows(guid), stored);  // the leftover is gone, the rules copied
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM DUMMYKOMBI")), stored);
        QVERIFY(edit.addPartner(candidate(edit, keep ? kSolder : kTooth)));
        QCOMPARE(scratchRows(guid), stored + 1);
        keep ? edit.save() : edit.discard();
        // Both save() and discard() leave the scratch table empty, not just this session's rows.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM DUMMYKOMBI")), 0);
    }
    // Only the saved solder joined gold; the discarded tooth never reached the stored rules.
    QCOMPARE(storedPartners(TKombiType::ktMatKombi, kCrown), (QList<int>{kGold, kSolder}));
}

void TestKombi::twoSessionsDoNotSeeEachOthersScratchRows()
{
    addRule(TKombiType::ktMatKombi, kCrown, kGold);
    addRule(TKombiType::ktMatKombi, kVeneer, kTooth);
    std::unique_ptr<TdmAllData> other = m_inst.connect();
    // The two connections must have different GUIDs, or the separation below would show nothing.
    QVERIFY(other->sessionGuid() != m_data->sessionGuid());

    KombiRuleEdit mine(*m_data, TKombiType::ktMatKombi, kCrown);
    KombiRuleEdit theirs(*other, TKombiType::ktMatKombi, kVeneer);
    mine.begin();
    // theirs.begin() runs after mine.begin(), so clearing leftovers has to be limited to its own
    // GUID.
    theirs.begin();  // does not empty my scratch rows
    QVERIFY(mine.addPartner(candidate(mine, kSolder)));
    QVERIFY(theirs.addPartner(candidate(theirs, kGold)));
    QCOMPARE(satzNrs(mine.rules()), (QList<int>{kGold, kSolder}));
    QCOMPARE(satzNrs(theirs.rules()), (QList<int>{kGold, kTooth}));

    theirs.save();  // stores only their owner and drops only their rows
    // My two scratch rows, gold and solder, survive their save.
    QCOMPARE(scratchRows(m_data->sessionGuid()), 2);
    QCOMPARE(satzNrs(mine.rules()), (QList<int>{kGold, kSolder}));
    mine.save();
    QCOMPARE(storedPartners(TKombiType::ktMatKombi, kCrown), (QList<int>{kGold, kSolder}));
    // Their veneer rules are read through the other connection after both saves.
    QCOMPARE(satzNrs(combinationPartners(*other, TKombiType::ktMatKombi, kVeneer)), (QList<int>{kGold, kTooth}));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM DUMMYKOMBI")), 0);
}

// Another workstation holds this session's scratch rows locked: storing fails after the rules were
// already replaced, and the owner keeps its old rules.
void TestKombi::storingIsAllOrNothing()
{
    addRule(TKombiType::ktMatKombi, kCrown, kGold);
    KombiRuleEdit edit(*m_data, TKombiType::ktMatKombi, kCrown);
    edit.begin();
    edit.removePartner(kGold);
    QVERIFY(edit.addPartner(candidate(edit, kSolder)));
    std::unique_ptr<TdmAllData> other = m_inst.connect();
    // The other connection updates this session's single scratch row without committing, which
    // keeps the row locked. Only one row is left because gold was removed and solder added.
    QCOMPARE(other->db().execute(QStringLiteral("UPDATE DUMMYKOMBI SET KOMBINR = KOMBINR WHERE GUID = ?"),
                                 {m_data->sessionGuid()}),
             1);
    // save() throws the database error and gold is still stored, so the rules it had already
    // replaced were rolled back with the failed step.
    QVERIFY_THROWS_EXCEPTION(fb::Error, edit.save());
    QCOMPARE(storedPartners(TKombiType::ktMatKombi, kCrown), QList<int>{kGold});
    // Once the other connection releases its lock, the same edit can save again from its unchanged
    // scratch rows.
    other->db().rollbackRetaining();
    edit.save();
    QCOMPARE(storedPartners(TKombiType::ktMatKombi, kCrown), QList<int>{kSolder});
}

QTEST_GUILESS_MAIN(TestKombi)
#include "tst_kombi.moc"
