/*
 * Qt Test cases drive the combination editor, both selection dialogs and the position-deletion
 * question, and check titles, grid contents, dialog results and what ends up stored. Cases run
 * between startCombinationCase in init and endCase in cleanup. The fixture's addRule,
 * storedPartners, counter and scratchRows set up the rules and read them back. Whether the editor
 * is closed with OK or Cancel, it is expected to leave no scratch rows for the session and to
 * leave counters that match the stored rules. Only OK changes which partners are stored.
 */
#include "catalogue/kombirules.h"
#include "catalogue/ui/kombideletequestion.h"
#include "catalogue/ui/kombiruleeditor.h"
#include "catalogue/ui/kombiselection.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "support/fixtures.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"
#include "support/subsystemfixtures.h"

#include <QAbstractItemView>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

using namespace velmo;
using namespace velmo::test::combinations;

// Registered so the enum can be used as a data column in cancelLeavesTheRulesUnchanged_data.
Q_DECLARE_METATYPE(velmo::TKombiType)

namespace {

// Expected when a candidate already in the rule list is added again.
const QString kAlreadyInList = QStringLiteral("Dieses Material ist schon in der Kombiliste vorhanden.");

}

// Private inheritance gives the cases the combination fixture's helpers and m_data directly.
class TestKombiWindows : public QObject, private test::CombinationFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowAddsRemovesAndStores();
    void cancelLeavesTheRulesUnchanged_data();
    void cancelLeavesTheRulesUnchanged();
    void selectionReturnsMarkedOrCurrentPartners_data();
    void selectionReturnsMarkedOrCurrentPartners();
    void selectionWithQuantity();
    void deletionQuestion_data();
    void deletionQuestion();
    void screenshot();
};

void TestKombiWindows::initTestCase() { install(QStringLiteral("catalogue-kombi-windows")); }
void TestKombiWindows::init() { startCombinationCase(); }
void TestKombiWindows::cleanup() { endCase(); }

void TestKombiWindows::windowAddsRemovesAndStores()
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
    // Another column of the same row is still the same material: one message, and the list keeps
    // two rules.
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
    // OK stores only the remaining partner, sets the counter to 1 and leaves no scratch rows for
    // the session.
    QCOMPARE(storedPartners(TKombiType::ktMatKombi, kCrown), QList<int>{kGold});
    QCOMPARE(counter(TKombiType::ktMatKombi, kCrown), 1);
    QCOMPARE(scratchRows(m_data->sessionGuid()), 0);
}

void TestKombiWindows::cancelLeavesTheRulesUnchanged_data()
{
    QTest::addColumn<TKombiType>("kind");
    QTest::addColumn<QString>("caption");
    QTest::newRow("material") << TKombiType::ktMatKombi << QStringLiteral("Matrial-Kombis für 0101 Krone privat");
    QTest::newRow("cost statement") << TKombiType::ktKNKombi
                                    << QStringLiteral("Kostennachweis-Kombis für 0101 Krone privat");
}

void TestKombiWindows::cancelLeavesTheRulesUnchanged()
{
    QFETCH(TKombiType, kind);
    QFETCH(QString, caption);
    addRule(kind, kCrown, kGold);
    // Every counter is forced to 7 so the test can show that they are recomputed from the stored
    // rules even on Cancel.
    db().execute(QStringLiteral("UPDATE BEB SET KOMBI = 7, KNKOMBI = 7"));  // stale counters
    m_data->CommitChanges();

    TfrmBEBKombi window(*m_data, kind, kCrown);
    QCOMPARE(window.windowTitle(), caption);
    QTableView *candidates = window.candidatesGrid();
    // After every candidate has been added the list holds three rows, but none of them may be
    // stored.
    for (int row = 0; row < candidates->model()->rowCount(); ++row)
        window.addCandidate(row);
    QCOMPARE(window.rulesGrid()->model()->rowCount(), 3);
    window.findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();

    QCOMPARE(window.result(), int(QDialog::Rejected));
    QCOMPARE(storedPartners(kind, kCrown), QList<int>{kGold});
    QCOMPARE(counter(kind, kCrown), 1);  // recounted on closing all the same
    // kVeneer drops from 7 to 0, so the recount reaches items other than the one edited.
    QCOMPARE(counter(kind, kVeneer), 0);
    QCOMPARE(scratchRows(m_data->sessionGuid()), 0);
}

// Row 0 holds gold, row 1 solder and row 2 tooth. Marking rows 2, 0 and 1 still returns the
// partners in row order. With no marks the current row counts, and with any mark the current row
// is ignored.
void TestKombiWindows::selectionReturnsMarkedOrCurrentPartners_data()
{
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<int>("current");
    QTest::addColumn<QList<int>>("chosen");
    QTest::newRow("none marked: the current row") << QList<int>{} << 1 << QList<int>{kSolder};
    QTest::newRow("three marked") << QList<int>{2, 0, 1} << 1 << QList<int>{kGold, kSolder, kTooth};
    QTest::newRow("one marked, another current") << QList<int>{2} << 0 << QList<int>{kTooth};
}

void TestKombiWindows::selectionReturnsMarkedOrCurrentPartners()
{
    QFETCH(QList<int>, marked);
    QFETCH(int, current);
    QFETCH(QList<int>, chosen);
    for (int partner : {kTooth, kGold, kSolder})
        addRule(TKombiType::ktMatKombi, kCrown, partner);
    TfrmBEBKombiSelection dialog(*m_data, kCrown, QStringLiteral("0101"), QStringLiteral("Krone privat"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Material-Kombi-Auswahl"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lblBEB"))->text(), QStringLiteral("Für 0101 / Krone privat"));
    // The material selection has no quantity box; only the KN dialog has one.
    QVERIFY(!dialog.findChild<QDoubleSpinBox *>());
    auto *grid = dialog.findChild<QTableView *>(QStringLiteral("gridKombis"));
    QCOMPARE(grid->model()->rowCount(), 3);
    grid->setCurrentIndex(grid->model()->index(current, 0));
    // Cleared after setCurrentIndex so the current row is not marked as well.
    grid->clearSelection();
    for (int row : marked)
        grid->selectionModel()->select(grid->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Return accepts the dialog.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Lst(), chosen);
}

void TestKombiWindows::selectionWithQuantity()
{
    addRule(TKombiType::ktKNKombi, kCrown, kBelCrown);
    addRule(TKombiType::ktMatKombi, kCrown, kGold);  // not of this kind
    TfrmSelKNKombi dialog(*m_data, kCrown, QStringLiteral("0101"), QStringLiteral("Krone privat"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("KN-Kombi-Auswahl"));
    auto *grid = dialog.findChild<QTableView *>(QStringLiteral("gridKombis"));
    QCOMPARE(grid->model()->rowCount(), 1);
    // Only the KN rule is listed, shown by its number 0120.
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("0120"));
    dialog.findChild<QDoubleSpinBox *>(QStringLiteral("efMenge"))->setValue(2.345);
    dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    QCOMPARE(dialog.Lst(), QList<int>{kBelCrown});
    QCOMPARE(dialog.KombiMenge(), 2.35);  // entered with two decimals (the spin box rounds)
}

// 1000 and 1001 check their own buttons and come back unchanged. Any other value checks the
// both-option, and OK then returns 1002. Cancel returns 2 whatever was preselected.
void TestKombiWindows::deletionQuestion_data()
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

void TestKombiWindows::deletionQuestion()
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

void TestKombiWindows::screenshot()
{
    addRule(TKombiType::ktMatKombi, kCrown, kGold);
    addRule(TKombiType::ktMatKombi, kCrown, kTooth);
    TfrmBEBKombi window(*m_data, TKombiType::ktMatKombi, kCrown);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // One row is selected so the image shows a highlighted rule.
    window.rulesGrid()->selectRow(0);
    const QString folder = test::freshWorkFolder(QStringLiteral("catalogue-kombi-shots"));
    QVERIFY(window.grab().save(folder + QStringLiteral("/kombi-editor.png")));
    // Closed through reject, the same path as Cancel, before the second dialog is built.
    window.reject();

    // A KN rule gives the selection dialog a row to show.
    addRule(TKombiType::ktKNKombi, kCrown, kBelCrown);
    TfrmSelKNKombi selection(*m_data, kCrown, QStringLiteral("0101"), QStringLiteral("Krone privat"));
    selection.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selection));
    QVERIFY(selection.grab().save(folder + QStringLiteral("/kn-kombi-auswahl.png")));
    selection.reject();
}

QTEST_MAIN(TestKombiWindows)
#include "tst_kombi.moc"
