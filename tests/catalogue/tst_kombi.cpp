#include "catalogue/kombirules.h"
#include "catalogue/ui/kombideletequestion.h"
#include "catalogue/ui/kombiruleeditor.h"
#include "catalogue/ui/kombiselection.h"
#include "data/fb/error.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "support/testdatabase.h"

#include <QAbstractItemView>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

using namespace velmo;

Q_DECLARE_METATYPE(velmo::TKombiType)

namespace {

const QString kAlreadyInList = QStringLiteral("Dieses Material ist schon in der Kombiliste vorhanden.");

// Two private services, one BEL service, three materials.
enum Item { kCrown = 1, kVeneer = 2, kBelCrown = 3, kGold = 11, kSolder = 12, kTooth = 13 };

QList<int> satzNrs(const QList<KombiPartner> &partners)
{
    QList<int> numbers;
    for (const KombiPartner &p : partners)
        numbers << p.satzNr;
    return numbers;
}

// Partners a rule of the kind may have: materials for material rules, BEL items for cost statements.
QList<int> partnerItems(TKombiType kind)
{
    return kind == TKombiType::ktMatKombi ? QList<int>{kGold, kSolder, kTooth}
                                           : QList<int>{kBelCrown, kGold, kSolder};
}

}

class TestKombi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Rules
    void editingReplacesTheRulesAndRecounts_data();
    void editingReplacesTheRulesAndRecounts();
    void candidatesOfEachKind_data();
    void candidatesOfEachKind();
    void partnerIsAddedOnlyOnce();
    void scratchRowsCarrySessionGuidAndAreGoneAfterwards();
    void twoSessionsDoNotSeeEachOthersScratchRows();
    void storingIsAllOrNothing();

    // Window
    void windowAddsRemovesAndStores();
    void cancelLeavesTheRulesUnchanged_data();
    void cancelLeavesTheRulesUnchanged();
    void selectionReturnsMarkedOrCurrentPartners_data();
    void selectionReturnsMarkedOrCurrentPartners();
    void selectionWithQuantity();
    void deletionQuestion_data();
    void deletionQuestion();
    void screenshot();

private:
    fb::Database &db() { return m_data->db(); }
    int count(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params).toInt(); }
    void addItem(int satzNr, const QString &nr, int grpNr, const QString &bezeichnung, const QString &privat);
    void addRule(TKombiType kind, int owner, int partner);
    QList<int> storedPartners(TKombiType kind, int owner) { return satzNrs(combinationPartners(*m_data, kind, owner)); }
    int counter(TKombiType kind, int owner);
    int scratchRows(qint64 guid) { return count(QStringLiteral("SELECT COUNT(*) FROM DUMMYKOMBI WHERE GUID = ?"), {guid}); }
    KombiPartner candidate(KombiRuleEdit &edit, int satzNr);
    ScriptedPrompter &prompts() { return **m_prompter; }

    test::TestInstallation m_inst;
    std::unique_ptr<TdmAllData> m_data;
    std::unique_ptr<ScopedScriptedPrompter> m_prompter;
};

void TestKombi::initTestCase()
{
    m_inst = test::freshInstallation(QStringLiteral("catalogue-kombi"));
    m_data = m_inst.connect();
}

void TestKombi::init()
{
    for (const char *sql : {"DELETE FROM BEBKOMBI", "DELETE FROM BEBKNKOMBI", "DELETE FROM DUMMYKOMBI", "DELETE FROM BEB"})
        db().execute(QLatin1String(sql));
    addItem(kCrown, QStringLiteral("0101"), 2, QStringLiteral("Krone privat"), QStringLiteral("T"));
    addItem(kVeneer, QStringLiteral("0102"), 2, QStringLiteral("Verblendung privat"), QStringLiteral("T"));
    addItem(kBelCrown, QStringLiteral("0120"), 3, QStringLiteral("Vollkrone BEL"), QStringLiteral("F"));
    addItem(kGold, QStringLiteral("M10"), 1, QStringLiteral("Goldlegierung"), QStringLiteral("F"));
    addItem(kSolder, QStringLiteral("M20"), 1, QStringLiteral("Lot"), QStringLiteral("F"));
    addItem(kTooth, QStringLiteral("M30"), 1, QStringLiteral("Zahn"), QStringLiteral("T"));
    m_data->CommitChanges();
    run().reset(QDate::currentDate());
    m_prompter = std::make_unique<ScopedScriptedPrompter>();
}

void TestKombi::cleanup() { m_prompter.reset(); }

void TestKombi::addItem(int satzNr, const QString &nr, int grpNr, const QString &bezeichnung, const QString &privat)
{
    db().execute(QStringLiteral("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, PREIS, KOMBI, KNKOMBI) "
                                "VALUES (?, ?, ?, ?, ?, 10, 0, 0)"),
                 {satzNr, nr, grpNr, bezeichnung, privat});
}

void TestKombi::addRule(TKombiType kind, int owner, int partner)
{
    db().execute(kind == TKombiType::ktMatKombi
                     ? QStringLiteral("INSERT INTO BEBKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (?, ?)")
                     : QStringLiteral("INSERT INTO BEBKNKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (?, ?)"),
                 {owner, partner});
    m_data->CommitChanges();
}

int TestKombi::counter(TKombiType kind, int owner)
{
    return count(kind == TKombiType::ktMatKombi ? QStringLiteral("SELECT KOMBI FROM BEB WHERE SATZNR = ?")
                                                : QStringLiteral("SELECT KNKOMBI FROM BEB WHERE SATZNR = ?"),
                 {owner});
}

KombiPartner TestKombi::candidate(KombiRuleEdit &edit, int satzNr)
{
    for (const KombiPartner &p : edit.candidates())
        if (p.satzNr == satzNr)
            return p;
    qFatal("item %d is no candidate", satzNr);
}

// ---- rules ----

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

    KombiRuleEdit edit(*m_data, kind, kCrown);
    edit.begin();
    QCOMPARE(satzNrs(edit.rules()), QList<int>{items[0]});
    QVERIFY(edit.addPartner(candidate(edit, items[2])));
    QVERIFY(edit.addPartner(candidate(edit, items[1])));
    edit.removePartner(items[0]);
    QCOMPARE(satzNrs(edit.rules()), (QList<int>{items[1], items[2]}));  // by number
    QCOMPARE(storedPartners(kind, kCrown), QList<int>{items[0]});       // nothing stored before save
    edit.save();
    edit.finish();

    QCOMPARE(storedPartners(kind, kCrown), (QList<int>{items[1], items[2]}));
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
    db().execute(QStringLiteral("UPDATE BEB SET ISTPRIVAT = NULL WHERE SATZNR = ?"), {int(kSolder)});  // counts as BEL
    KombiRuleEdit edit(*m_data, kind, kCrown);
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
    m_data->CommitChanges();

    for (bool keep : {true, false}) {
        const int stored = int(storedPartners(TKombiType::ktMatKombi, kCrown).size());
        KombiRuleEdit edit(*m_data, TKombiType::ktMatKombi, kCrown);
        edit.begin();
        QCOMPARE(scratchRows(guid), stored);  // the leftover is gone, the rules copied
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM DUMMYKOMBI")), stored);
        QVERIFY(edit.addPartner(candidate(edit, keep ? kSolder : kTooth)));
        QCOMPARE(scratchRows(guid), stored + 1);
        keep ? edit.save() : edit.discard();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM DUMMYKOMBI")), 0);
    }
    QCOMPARE(storedPartners(TKombiType::ktMatKombi, kCrown), (QList<int>{kGold, kSolder}));
}

void TestKombi::twoSessionsDoNotSeeEachOthersScratchRows()
{
    addRule(TKombiType::ktMatKombi, kCrown, kGold);
    addRule(TKombiType::ktMatKombi, kVeneer, kTooth);
    std::unique_ptr<TdmAllData> other = m_inst.connect();
    QVERIFY(other->sessionGuid() != m_data->sessionGuid());

    KombiRuleEdit mine(*m_data, TKombiType::ktMatKombi, kCrown);
    KombiRuleEdit theirs(*other, TKombiType::ktMatKombi, kVeneer);
    mine.begin();
    theirs.begin();  // does not empty my scratch rows
    QVERIFY(mine.addPartner(candidate(mine, kSolder)));
    QVERIFY(theirs.addPartner(candidate(theirs, kGold)));
    QCOMPARE(satzNrs(mine.rules()), (QList<int>{kGold, kSolder}));
    QCOMPARE(satzNrs(theirs.rules()), (QList<int>{kGold, kTooth}));

    theirs.save();  // stores only their owner and drops only their rows
    QCOMPARE(scratchRows(m_data->sessionGuid()), 2);
    QCOMPARE(satzNrs(mine.rules()), (QList<int>{kGold, kSolder}));
    mine.save();
    QCOMPARE(storedPartners(TKombiType::ktMatKombi, kCrown), (QList<int>{kGold, kSolder}));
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
    QCOMPARE(other->db().execute(QStringLiteral("UPDATE DUMMYKOMBI SET KOMBINR = KOMBINR WHERE GUID = ?"),
                                 {m_data->sessionGuid()}),
             1);
    QVERIFY_THROWS_EXCEPTION(fb::Error, edit.save());
    QCOMPARE(storedPartners(TKombiType::ktMatKombi, kCrown), QList<int>{kGold});
    other->db().rollbackRetaining();
    edit.save();
    QCOMPARE(storedPartners(TKombiType::ktMatKombi, kCrown), QList<int>{kSolder});
}

// ---- window ----

void TestKombi::windowAddsRemovesAndStores()
{
    TfrmBEBKombi window(*m_data, TKombiType::ktMatKombi, kCrown);
    QCOMPARE(window.windowTitle(), QStringLiteral("Matrial-Kombis für 0101 Krone privat"));
    auto *rules = window.findChild<QTableView *>(QStringLiteral("gridBEBKombis"));
    auto *candidates = window.findChild<QTableView *>(QStringLiteral("gridMaterials"));
    auto *remove = window.findChild<QPushButton *>(QStringLiteral("btnKombiLoeschen"));
    auto *ok = window.findChild<QPushButton *>(QStringLiteral("btnOk"));
    QVERIFY(rules && candidates && remove && ok);
    QCOMPARE(candidates->model()->rowCount(), 3);

    // Candidates in number order: M10, M20, M30.
    emit candidates->doubleClicked(candidates->model()->index(0, 1));
    emit candidates->doubleClicked(candidates->model()->index(2, 1));
    emit candidates->doubleClicked(candidates->model()->index(0, 0));  // again: refused
    QCOMPARE(prompts().texts(), QStringList{kAlreadyInList});
    QCOMPARE(rules->model()->rowCount(), 2);
    QCOMPARE(rules->model()->index(1, 0).data().toString(), QStringLiteral("M30"));

    remove->click();  // nothing selected yet: the new row is
    QCOMPARE(rules->model()->rowCount(), 1);
    rules->clearSelection();
    remove->click();  // no selection: nothing happens
    QCOMPARE(rules->model()->rowCount(), 1);

    ok->click();
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(storedPartners(TKombiType::ktMatKombi, kCrown), QList<int>{kGold});
    QCOMPARE(counter(TKombiType::ktMatKombi, kCrown), 1);
    QCOMPARE(scratchRows(m_data->sessionGuid()), 0);
}

void TestKombi::cancelLeavesTheRulesUnchanged_data()
{
    QTest::addColumn<TKombiType>("kind");
    QTest::addColumn<QString>("caption");
    QTest::newRow("material") << TKombiType::ktMatKombi << QStringLiteral("Matrial-Kombis für 0101 Krone privat");
    QTest::newRow("cost statement") << TKombiType::ktKNKombi
                                    << QStringLiteral("Kostennachweis-Kombis für 0101 Krone privat");
}

void TestKombi::cancelLeavesTheRulesUnchanged()
{
    QFETCH(TKombiType, kind);
    QFETCH(QString, caption);
    addRule(kind, kCrown, kGold);
    db().execute(QStringLiteral("UPDATE BEB SET KOMBI = 7, KNKOMBI = 7"));  // stale counters
    m_data->CommitChanges();

    TfrmBEBKombi window(*m_data, kind, kCrown);
    QCOMPARE(window.windowTitle(), caption);
    QTableView *candidates = window.candidatesGrid();
    for (int row = 0; row < candidates->model()->rowCount(); ++row)
        window.addCandidate(row);
    QCOMPARE(window.rulesGrid()->model()->rowCount(), 3);
    window.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();

    QCOMPARE(window.result(), int(QDialog::Rejected));
    QCOMPARE(storedPartners(kind, kCrown), QList<int>{kGold});
    QCOMPARE(counter(kind, kCrown), 1);  // recounted on closing all the same
    QCOMPARE(counter(kind, kVeneer), 0);
    QCOMPARE(scratchRows(m_data->sessionGuid()), 0);
}

void TestKombi::selectionReturnsMarkedOrCurrentPartners_data()
{
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("chosen");
    QTest::newRow("none marked: the current row") << QList<int>{} << 1 << QList<int>{kSolder};
    QTest::newRow("three marked") << QList<int>{2, 0, 1} << 1 << QList<int>{kGold, kSolder, kTooth};
    QTest::newRow("one marked, another current") << QList<int>{2} << 0 << QList<int>{kTooth};
}

void TestKombi::selectionReturnsMarkedOrCurrentPartners()
{
    QFETCH(QList<int>, marked);
    QFETCH(int, current);
    QFETCH(QList<int>, chosen);
    for (int partner : {kTooth, kGold, kSolder})
        addRule(TKombiType::ktMatKombi, kCrown, partner);
    TfrmBEBKombiSelection dialog(*m_data, kCrown, QStringLiteral("0101"), QStringLiteral("Krone privat"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Material-Kombi-Auswahl"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lblBEB"))->text(), QStringLiteral("Für 0101 / Krone privat"));
    QVERIFY(!dialog.findChild<QDoubleSpinBox *>());
    auto *grid = dialog.findChild<QTableView *>(QStringLiteral("gridKombis"));
    QCOMPARE(grid->model()->rowCount(), 3);
    grid->setCurrentIndex(grid->model()->index(current, 0));
    grid->clearSelection();
    for (int row : marked)
        grid->selectionModel()->select(grid->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Lst(), chosen);
}

void TestKombi::selectionWithQuantity()
{
    addRule(TKombiType::ktKNKombi, kCrown, kBelCrown);
    addRule(TKombiType::ktMatKombi, kCrown, kGold);  // not of this kind
    TfrmSelKNKombi dialog(*m_data, kCrown, QStringLiteral("0101"), QStringLiteral("Krone privat"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("KN-Kombi-Auswahl"));
    auto *grid = dialog.findChild<QTableView *>(QStringLiteral("gridKombis"));
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("0120"));
    dialog.findChild<QDoubleSpinBox *>(QStringLiteral("efMenge"))->setValue(2.345);
    dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    QCOMPARE(dialog.Lst(), QList<int>{kBelCrown});
    QCOMPARE(dialog.KombiMenge(), 2.35);  // entered with two decimals (the spin box rounds)
}

void TestKombi::deletionQuestion_data()
{
    QTest::addColumn<int>("preselected");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("selection");
    QTest::newRow("1000") << 1000 << "rbNurBelegPos" << true << 1000;
    QTest::newRow("1001 as the document editor passes") << 1001 << "rbNurKombiPos" << true << 1001;
    QTest::newRow("any other value: both") << 7 << "rbBelegUndKombiPos" << true << 1002;
    QTest::newRow("cancelled") << 1001 << "rbNurKombiPos" << false << 2;
}

void TestKombi::deletionQuestion()
{
    QFETCH(int, preselected);
    QFETCH(QString, checked);
    QFETCH(bool, ok);
    QFETCH(int, selection);
    TfrmDelPosUndKombi dialog(preselected);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Pos. löschen"));
    QVERIFY(dialog.findChild<QRadioButton *>(checked)->isChecked());
    dialog.findChild<QPushButton *>(ok ? QStringLiteral("btnOk") : QStringLiteral("btnCancel"))->click();
    QCOMPARE(dialog.Selection(), selection);
}

void TestKombi::screenshot()
{
    addRule(TKombiType::ktMatKombi, kCrown, kGold);
    addRule(TKombiType::ktMatKombi, kCrown, kTooth);
    TfrmBEBKombi window(*m_data, TKombiType::ktMatKombi, kCrown);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.rulesGrid()->selectRow(0);
    const QString folder = QStringLiteral("/tmp/kombi-shots");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(window.grab().save(folder + QStringLiteral("/kombi-editor.png")));
    window.reject();

    addRule(TKombiType::ktKNKombi, kCrown, kBelCrown);
    TfrmSelKNKombi selection(*m_data, kCrown, QStringLiteral("0101"), QStringLiteral("Krone privat"));
    selection.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selection));
    QVERIFY(selection.grab().save(folder + QStringLiteral("/kn-kombi-auswahl.png")));
    selection.reject();
}

QTEST_MAIN(TestKombi)
#include "tst_kombi.moc"
