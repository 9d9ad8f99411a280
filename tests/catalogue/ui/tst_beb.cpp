/*
 * Qt Test cases that drive the services grid window TfrmBEBTabelle against a test database
 * supplied by CatalogueFixture. Each case seeds BEB rows with addItem or insert and commits them.
 * It then builds or opens the window and works it through keys, mouse clicks, runCommand or direct
 * setData calls on its model. Finally it checks three things: the grid's display strings, the
 * messages that prompts() recorded, and the stored rows through db() and count(). Dialog answers
 * must be queued with prompts().answerNext before the command that asks, and prompts().clear()
 * separates the steps of one case.
 */
#include "catalogue/bebtablemodel.h"
#include "catalogue/pricelistgenerator.h"
#include "catalogue/ui/bebwindow.h"
#include "catalogue/ui/bebwindows.h"
#include "common/messages.h"
#include "common/progress.h"
#include "common/runvalues.h"
#include "support/dialoganswer.h"
#include "support/fixtures.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"
#include "support/widgets.h"
#include "support/subsystemfixtures.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace velmo;
using namespace velmo::test::catalogueInUse;

namespace {

// Error text expected when a row's number is already used by another row; like every text below it
// is compared character for character with recorded prompts, so the wording and the \r breaks must
// match the window's exactly.
const QString kNumberTaken = QStringLiteral("Die BEB-Nr ist schon vergeben.");
const QString kUsed = QStringLiteral("Diese(s) Material/Leistung wird in den Belegen benutzt und kann nicht gelöscht werden!");
// Confirmation asked by the Delete command before a service that no document uses is removed; the
// delete tests expect it with Yes, No and Cancel buttons.
const QString kDeleteQuestion = QStringLiteral(
    "Wennn Sie diese BEB-Position löschen, werden alle Vorkommnisse in \rAngeboten, Auftraegen, Rechnungen, Kulanzen "
    "\rund Kundenpreisen auch gelöscht.\r\rSind Sie sicher, daß Sie diese BEB-Position löschen wollen?");
// Question asked by the Delete-all tool button; with No the grid keeps every row.
const QString kDeleteAllQuestion = QStringLiteral(
    "Wennn Sie alle BEB-Positionen löschen, werden alle Daten in \rAngeboten, Auftraegen, Rechnungen, Kulanzen \rund "
    "Kundenpreisen auch gelöscht.\r\rSind Sie sicher, daß Sie alles löschen wollen?");
// Warning raised by the grid's own Ctrl+Delete, which is a separate path from the Delete command
// and also removes bundle lines and prices.
const QString kGridDeleteQuestion = QStringLiteral(
    "Wenn Sie diese BEB-Position löschen,\rwird sie auch von Jumbos und Kundenpreisen gelöscht.\r\rSind sie sicher, "
    "daß Sie weitermachen möchten?");

}

// Private inheritance from CatalogueFixture supplies the unqualified helpers used throughout:
// addItem, insert, db, count, prompts, run, m_data and the case set-up calls.
class TestBebWindow : public QObject, private test::CatalogueFixture
{
    Q_OBJECT

private slots:
    // Runs once before all cases and installs the named catalogue the cases work in.
    void initTestCase();
    // Runs before every case, and again for every data row of a data-driven case.
    void init();
    // Runs after every case, so each case begins from its own seeded rows.
    void cleanup();

    void openingTidiesCombinationsAndRecounts();
    void ellipsisOpensTheCombinationRules();
    void windowShowsTheServices();
    void readOnlyBelowWriteRight_data();
    void readOnlyBelowWriteRight();
    void typingANewServiceIntoTheGrid();
    void leavingARefusedRowKeepsItOnScreen();
    void refusedSaveOnClosingKeepsTheWindowOpen();
    void aRowTheDatabaseRefusesShowsTheUpdateErrorWindow_data();
    void aRowTheDatabaseRefusesShowsTheUpdateErrorWindow();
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
    // Display strings of one column from top to bottom; comparing them checks sort order and
    // formatting in one step.
    QStringList gridColumn(const BebTableModel &model, int column);
    // Types text into a grid cell through the shared test helper; on failure QVERIFY returns from
    // this void helper only, while the failure is recorded against the running case.
    void typeIntoCell(TfrmBEBTabelle &window, int row, int column, const QString &text)
    {
        QVERIFY(test::typeIntoCell(window.grid(), row, column, text));
    }
};

// The catalogue name is passed once per test run; the per-case work is left to init.
void TestBebWindow::initTestCase() { installCatalogue(QStringLiteral("catalogue-beb-windows")); }
void TestBebWindow::init() { startCatalogueCase(); }
void TestBebWindow::cleanup() { endCase(); }

// Reads through the model, not the view, so hidden columns and rows outside the visible area are
// included.
QStringList TestBebWindow::gridColumn(const BebTableModel &model, int column)
{
    // Stays empty when the model has no rows, which lets the delete-all case compare against an
    // empty list.
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.index(row, column).data().toString();
    return values;
}

// Checks that building the window tidies both rule tables and recounts each item's KOMBI and
// KNKOMBI fields, and that closing it counts again.
void TestBebWindow::openingTidiesCombinationsAndRecounts()
{
    // Arguments appear to be record number, number, group, name, private flag and price. Item 1 is
    // private, item 2 is not, and item 3 is in group 1.
    addItem(1, QStringLiteral("P1"), 2, QStringLiteral("Privat"), QStringLiteral("T"), 1);
    addItem(2, QStringLiteral("B1"), 2, QStringLiteral("BEL"), QStringLiteral("F"), 1);
    addItem(3, QStringLiteral("M1"), 1, QStringLiteral("Material"), QStringLiteral("F"), 1);
    // Five rules go in; after opening only (1,3), (1,2) and (2,3) should remain, which is the
    // count of 3 checked below.
    const QVariantList kombi[] = {{1, 3}, {1, 2}, {2, 3}, {1, 77}, {77, 3}};  // last two: item 77 is gone
    for (const QVariantList &rule : kombi)
        db().execute(QStringLiteral("INSERT INTO BEBKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (?, ?)"), rule);
    // After opening only (1,3) should remain. The rules naming 78 point at no item, and (2,3)
    // belongs to the non-private item 2.
    const QVariantList knKombi[] = {{1, 3}, {2, 3}, {1, 78}, {78, 1}};  // BEL item 2 may have none
    for (const QVariantList &rule : knKombi)
        db().execute(QStringLiteral("INSERT INTO BEBKNKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (?, ?)"), rule);
    // Both counters are set to 9 so that any value seen after opening can only come from the
    // recount.
    db().execute(QStringLiteral("UPDATE BEB SET KOMBI = 9, KNKOMBI = 9"));
    m_data->CommitChanges();

    // Constructing the window alone triggers the tidy-up; it is never shown in this case.
    TfrmBEBTabelle window(*m_data);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEBKOMBI")), 3);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEBKNKOMBI")), 1);
    // Fetches KOMBI and KNKOMBI of one item. The counts shown below equal the number of surviving
    // rules that have the item as BEBSATZNR.
    const auto counters = [&](int satzNr) {
        return db().query(QStringLiteral("SELECT KOMBI, KNKOMBI FROM BEB WHERE SATZNR = ?"), {satzNr}).first().values();
    };
    // Item 1 keeps the KOMBI rules (1,3) and (1,2), giving 2, and the KNKOMBI rule (1,3), giving
    // 1.
    QCOMPARE(counters(1), (QVariantList{2, 1}));
    // Item 2 keeps the KOMBI rule (2,3) but loses its only KNKOMBI rule, giving {1, 0}.
    QCOMPARE(counters(2), (QVariantList{1, 0}));
    // Item 3 appears only as KOMBISATZNR, so both of its counters are 0.
    QCOMPARE(counters(3), (QVariantList{0, 0}));

    // Closing counts again what other windows changed meanwhile.
    db().execute(QStringLiteral("INSERT INTO BEBKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (2, 1)"));
    // The rule is committed while the window is open, standing in for another window's change.
    m_data->CommitChanges();
    window.runCommand(EditorWindow::Exit);
    // Item 2 now owns (2,3) and (2,1), so the recount done on Exit gives 2.
    QCOMPARE(counters(2), (QVariantList{2, 0}));
}

// The ellipsis action opens the rules dialog only for a private row; for a non-private row it
// shows an explanation instead.
void TestBebWindow::ellipsisOpensTheCombinationRules()
{
    addItem(1, QStringLiteral("P1"), 2, QStringLiteral("Privat"), QStringLiteral("T"), 1);
    addItem(2, QStringLiteral("B1"), 2, QStringLiteral("BEL"), QStringLiteral("F"), 1);
    m_data->CommitChanges();
    TfrmBEBTabelle window(*m_data);
    // Rows are looked up by record number because the grid sorts by item number, not by insertion
    // order.
    const int privateRow = window.model()->rowOfSatzNr(1);
    const int belRow = window.model()->rowOfSatzNr(2);

    {
        // Closes the TfrmBEBKombi dialog as soon as it appears. The inner block ends this watcher
        // before the second call, so that call cannot reach it.
        test::AnswerWhenShown rules(QStringLiteral("TfrmBEBKombi"), [](QDialog *dialog) { dialog->close(); });
        window.openCombinations(privateRow, TKombiType::ktKNKombi);
        QCOMPARE(rules.shown(), 1);
    }

    // Cost-statement rules exist only for private items.
    prompts().clear();
    // The same request on the non-private row opens no dialog and records only the message below.
    window.openCombinations(belRow, TKombiType::ktKNKombi);
    QCOMPARE(prompts().texts(),
             QStringList{QStringLiteral("Kostennachweiskombis können nur für private Leistungen oder Materialien angelegt werden.")});
}

// Opens the window the way the application does, through openCatalogue, and checks its caption,
// columns, cell formatting, check marks, colours and tool-button states.
void TestBebWindow::windowShowsTheServices()
{
    // Item 3 is in group 1 and is expected not to appear in the grid, so the caption counts only
    // two rows.
    addItem(1, QStringLiteral("0120"), 3, QStringLiteral("Krone"), QStringLiteral("F"), 45.5);
    addItem(2, QStringLiteral("0010"), 2, QStringLiteral("Modell"), QStringLiteral("T"), 12);
    addItem(3, QStringLiteral("M1"), 1, QStringLiteral("Gold"), QStringLiteral("F"), 30);
    // A value of 2.5 shows up as "2,5" under "Max. Anzahl"; items without a value show an empty
    // cell.
    db().execute(QStringLiteral("UPDATE BEB SET ANZAHLINPOS = 2.5 WHERE SATZNR = 2"));
    // Gives item 2 exactly one M-Kombi rule, so its KOMBI cell should read "1" after the recount
    // on opening.
    db().execute(QStringLiteral("INSERT INTO BEBKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (2, 3)"));
    m_data->CommitChanges();

    QString caption, name;
    QStringList titles, numbers, groups, prices, limits, kombi;
    QList<Qt::CheckState> marks;
    QList<bool> enabled;
    bool planzeitHidden = false;
    QColor knKombiOfBel, knKombiOfPrivate;
    // The callback runs when the window appears, copies everything into the captured locals while
    // the window is open, and exits it. The checks then run after openCatalogue returns.
    auto answer = test::AnswerWhenShown::of<TfrmBEBTabelle>([&](TfrmBEBTabelle *window) {
        caption = window->windowTitle();
        name = window->objectName();
        auto *grid = window->findChild<QTableView *>(QStringLiteral("gridBEB"));
        // A QVERIFY inside the lambda returns from the lambda only; the shown() count checked
        // afterwards still records that the window appeared.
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
        // Row 0 is 0010 (private) and row 1 is 0120 (not private), because the grid is sorted by
        // number.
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

    QCOMPARE(answer->shown(), 1);
    QCOMPARE(name, QStringLiteral("frmBEBTabelle"));
    QCOMPARE(caption, QStringLiteral("Leistungen (2)"));
    QCOMPARE(titles, (QStringList{"Nr", "Bezeichnung", "Gruppe", "Privat", "Ust-Satz", "Preis", "Max. Anzahl", "M-Kombi",
                                  "KN-Kombi", "Planzeit"}));
    QVERIFY(planzeitHidden);
    // Prices are formatted with a decimal comma and a euro sign. In the same order, the group
    // column shows the group names, not their numbers: 2 is "Kronen und Brücken" and 3 is
    // "Prothetik".
    QCOMPARE(numbers, (QStringList{"0010", "0120"}));  // by number, without the material
    QCOMPARE(groups, (QStringList{"Kronen und Brücken", "Prothetik"}));
    QCOMPARE(prices, (QStringList{QStringLiteral("12,00 €"), QStringLiteral("45,50 €")}));
    QCOMPARE(limits, (QStringList{"2,5", ""}));
    QCOMPARE(kombi, (QStringList{"1", "0"}));
    QCOMPARE(marks, (QList<Qt::CheckState>{Qt::Checked, Qt::Unchecked}));
    QVERIFY(knKombiOfBel.isValid());
    QVERIFY(knKombiOfPrivate != knKombiOfBel);  // the private row shows its colour there
    // Same order as the list above: New is enabled; Open, Save and Find are disabled; Print,
    // Delete, Delete all, price update, USt, Help and Exit are enabled.
    QCOMPARE(enabled, (QList<bool>{true, false, false, false, true, true, true, true, true, true, true}));
    QCOMPARE(prompts().texts(), QStringList());
}

// Only the rights value "11" on LEISTUNGEN permits writing; both other values must leave the
// window read-only.
void TestBebWindow::readOnlyBelowWriteRight_data()
{
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("writes");
    QTest::newRow("11") << "11" << true;
    QTest::newRow("10") << "10" << false;
    QTest::newRow("01") << "01" << false;
}

// Sets the right before the window is built and then tries every way of changing data, checking
// that each change gets through only when writing is allowed.
void TestBebWindow::readOnlyBelowWriteRight()
{
    QFETCH(QString, right);
    QFETCH(bool, writes);
    addItem(1, QStringLiteral("0120"), 2, QStringLiteral("Krone"), QStringLiteral("F"), 45);
    m_data->CommitChanges();
    // Set before construction so that the new window reads this value.
    run().rights.setValue(QStringLiteral("LEISTUNGEN"), right);

    TfrmBEBTabelle window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    for (const char *button : {"tbtnNew", "tbtnDelete", "tbtnDeleteAll", "tbtnPriceUpdate"})
        QCOMPARE(window.findChild<QToolButton *>(QLatin1String(button))->isEnabled(), writes);
    QTableView *grid = window.grid();
    // With writing allowed, single cells are selected for editing; read-only mode selects whole
    // rows.
    QCOMPARE(grid->selectionBehavior(),
             writes ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    QCOMPARE(bool(window.model()->flags(window.model()->index(0, BebTableModel::ColBezeichnung)) & Qt::ItemIsEditable),
             writes);

    // Neither keys nor direct changes get through without the right.
    grid->setFocus();
    grid->setCurrentIndex(window.model()->index(0, BebTableModel::ColPrivat));
    // Space toggles the private flag from "F" to "T" only when writing is allowed.
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(window.model()->record(0).istPrivat, writes ? QStringLiteral("T") : QStringLiteral("F"));
    // Calls setData directly, bypassing the view, to check that the model refuses the change
    // itself.
    window.model()->setData(window.model()->index(0, BebTableModel::ColBezeichnung), QStringLiteral("Anders"));
    QCOMPARE(window.model()->record(0).bezeichnung == QLatin1String("Anders"), writes);
    QCOMPARE(window.commandButton(EditorWindow::Save)->isEnabled(), writes);
    // Drops the edit so that the following Ctrl+N starts from a clean row state.
    window.model()->cancelEdit();
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(window.model()->rowCount(), writes ? 2 : 1);
    window.model()->cancelEdit();
    grid->setCurrentIndex(window.model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    // With the right, the grid deletion asks its warning; no answer is queued, and the case exits
    // right after.
    QCOMPARE(prompts().texts(), writes ? QStringList{kGridDeleteQuestion} : QStringList());
    window.runCommand(EditorWindow::Exit);
}

// Walks a new service through every column by keyboard and mouse, checks that leaving the row
// stores it, and checks that an untouched trailing new row is dropped on close.
void TestBebWindow::typingANewServiceIntoTheGrid()
{
    addItem(1, QStringLiteral("0120"), 3, QStringLiteral("Krone"), QStringLiteral("F"), 45);
    m_data->CommitChanges();
    TfrmBEBTabelle window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTableView *grid = window.grid();
    BebTableModel *model = window.model();
    // Save starts disabled because nothing has been edited yet.
    QVERIFY(!window.commandButton(EditorWindow::Save)->isEnabled());

    // Ctrl+N appends the new row at the end, enables Save, raises the caption count and puts the
    // cursor on its first column.
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(window.windowTitle(), QStringLiteral("Leistungen (2)"));
    QVERIFY(window.commandButton(EditorWindow::Save)->isEnabled());
    QCOMPARE(grid->currentIndex(), model->index(1, 0));

    typeIntoCell(window, 1, BebTableModel::ColNr, QStringLiteral("0130"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // Enter: next column
    QCOMPARE(grid->currentIndex(), model->index(1, BebTableModel::ColBezeichnung));
    // The apostrophe is kept so the stored-value check below confirms it reaches the database
    // unaltered.
    typeIntoCell(window, 1, BebTableModel::ColBezeichnung, QStringLiteral("Bruecke O'Neil"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // A click into "Gruppe" opens its drop-down at once; it offers the service groups.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(model->index(1, BebTableModel::ColGruppe)).center());
    auto *groups = grid->viewport()->findChild<QComboBox *>(QStringLiteral("cbGruppe"));
    QVERIFY(groups);
    QTRY_VERIFY(groups->view()->isVisible());
    // This catalogue offers three service groups; the wanted one is picked by its data value 3,
    // not by its position.
    QCOMPARE(groups->count(), 3);
    groups->view()->setCurrentIndex(groups->model()->index(groups->findData(3), 0));
    QTest::keyClick(groups->view(), Qt::Key_Return);
    QCOMPARE(model->record(1).grpNr, std::optional<int>(3));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    // From the group column, Return moves on to the private flag.
    QCOMPARE(grid->currentIndex().column(), int(BebTableModel::ColPrivat));
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(model->record(1).istPrivat, QStringLiteral("T"));
    // F and T set the flag directly, while Space toggles it.
    QTest::keyClick(grid, Qt::Key_F);
    QCOMPARE(model->record(1).istPrivat, QStringLiteral("F"));
    QTest::keyClick(grid, Qt::Key_T);
    QCOMPARE(model->record(1).istPrivat, QStringLiteral("T"));
    typeIntoCell(window, 1, BebTableModel::ColMwstSatz, QStringLiteral("7"));
    typeIntoCell(window, 1, BebTableModel::ColPreis, QStringLiteral("12,5"));
    // The value is stored and compared as the number 12.5; its display is checked further down as
    // "12,50 €".
    QCOMPARE(*model->record(1).preis, 12.5);  // typed with the decimal comma, held as a number
    typeIntoCell(window, 1, BebTableModel::ColAnzahlInPos, QStringLiteral("2"));
    for (int i = 0; i < 3; ++i)  // Max. Anzahl → M-Kombi → KN-Kombi → a new row, stores this one
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(prompts().texts(), QStringList());

    // Leaving the row created a third, empty row and moved the cursor to it.
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(grid->currentIndex(), model->index(2, 0));
    const QList<fb::Row> stored = db().query(QStringLiteral(
        "SELECT NR, BEZEICHNUNG, GRPNR, ISTPRIVAT, MWSTSATZ, PREIS, ANZAHLINPOS FROM BEB WHERE NR = '0130'"));
    QCOMPARE(stored.size(), 1);
    // MWSTSATZ and ANZAHLINPOS come back as doubles, so the typed 7 and 2 are compared as 7.0 and
    // 2.0.
    QCOMPARE(stored.first().values(),
             (QVariantList{"0130", "Bruecke O'Neil", 3, "T", 7.0, 12.5, 2.0}));
    QCOMPARE(model->index(1, BebTableModel::ColGruppe).data().toString(), QStringLiteral("Prothetik"));
    QCOMPARE(model->index(1, BebTableModel::ColPreis).data().toString(), QStringLiteral("12,50 €"));

    // The untouched new row is dropped when the window closes; nothing is asked.
    window.runCommand(EditorWindow::Exit);
    QVERIFY(!window.isVisible());
    QCOMPARE(prompts().texts(), QStringList());
    // Two rows remain: the seeded 0120 and the stored 0130.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEB")), 2);
}

// A new row without a price is refused by the window's own check when the cursor leaves it; the
// row stays in editing until a price is given.
void TestBebWindow::leavingARefusedRowKeepsItOnScreen()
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

    // Moving the current index to another row is what triggers the store attempt.
    window.grid()->setCurrentIndex(model->index(0, 0));  // leaving the row stores it: refused
    QCOMPARE(prompts().texts(), QStringList{"Das Feld VK-Preis muß einen Wert haben."});
    QCOMPARE(prompts().shown().first().kind, MessageKind::Error);
    QVERIFY(prompts().updateErrors().isEmpty());  // our own check, not a refusal of the database
    // The cursor is sent back to the missing field, the price of row 1.
    QCOMPARE(window.grid()->currentIndex(), model->index(1, BebTableModel::ColPreis));
    QCOMPARE(model->editRow(), 1);

    // With a price set, Save stores the row and Save is disabled again.
    model->setData(model->index(1, BebTableModel::ColPreis), 0.30);
    window.runCommand(EditorWindow::Save);
    QCOMPARE(db().scalar(QStringLiteral("SELECT PREIS FROM BEB WHERE NR = '0140'")).toDouble(), 0.30);
    QVERIFY(!window.commandButton(EditorWindow::Save)->isEnabled());

    // Escape drops the changes of an edited row.
    model->setData(model->index(0, BebTableModel::ColBezeichnung), QStringLiteral("Anders"));
    window.grid()->setCurrentIndex(model->index(0, BebTableModel::ColBezeichnung));
    window.grid()->setFocus();
    // Escape restores the stored name and leaves the window open.
    QTest::keyClick(window.grid(), Qt::Key_Escape);
    QCOMPARE(model->record(0).bezeichnung, QStringLiteral("Krone"));
    QVERIFY(window.isVisible());
    QVERIFY(!window.commandButton(EditorWindow::Save)->isEnabled());
    window.runCommand(EditorWindow::Exit);
}

// Closing with a row whose number duplicates an existing one shows the error, keeps the window
// open, puts the cursor on the number and keeps the typed values.
void TestBebWindow::refusedSaveOnClosingKeepsTheWindowOpen()
{
    addItem(1, QStringLiteral("0120"), 3, QStringLiteral("Krone"), QStringLiteral("F"), 45);
    m_data->CommitChanges();
    TfrmBEBTabelle window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    BebTableModel *model = window.model();
    window.runCommand(EditorWindow::New);
    // 0120 is already used by the seeded item, which causes the refusal on Exit.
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

// The answer given in the update-error window decides whether the refused change ends up stored.
void TestBebWindow::aRowTheDatabaseRefusesShowsTheUpdateErrorWindow_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("stored");
    QTest::newRow("Retry stores") << Answer::Retry << true;
    QTest::newRow("Cancel keeps the row in editing") << Answer::Cancel << false;
}

// Makes the database refuse one UPDATE on BEB and checks that the update-error window lists the
// changed field with its old and new value, and then acts on the answer.
void TestBebWindow::aRowTheDatabaseRefusesShowsTheUpdateErrorWindow()
{
    QFETCH(Answer, answer);
    QFETCH(bool, stored);
    addItem(1, QStringLiteral("0120"), 3, QStringLiteral("Krone"), QStringLiteral("F"), 45);
    m_data->CommitChanges();
    TfrmBEBTabelle window(*m_data);  // opening recounts the items: refused only from here on
    // Installed after construction because the recount on opening updates BEB itself and would
    // otherwise use up the refusal.
    test::RefusedOnce refused(*m_data, QStringLiteral("BEB"), QStringLiteral("UPDATE"));
    BebTableModel *model = window.model();
    model->setData(model->index(0, BebTableModel::ColBezeichnung), QStringLiteral("Vollkrone"));
    // Queued before Save, since the error window appears during the save.
    prompts().answerNext(answer);
    window.runCommand(EditorWindow::Save);

    QCOMPARE(prompts().updateErrors().size(), 1);
    const UpdateError &error = prompts().updateErrors().first();
    QCOMPARE(error.kind, TUpdateKind::ukModify);
    const bool nameShown = std::any_of(error.fields.begin(), error.fields.end(), [](const UpdateError::Field &f) {
        return f.newValue == QStringLiteral("Vollkrone") && f.oldValue == QStringLiteral("Krone");
    });
    QVERIFY(nameShown);
    // The update-error window is recorded separately from texts(), and no ordinary message follows
    // it.
    QVERIFY(prompts().texts().isEmpty());  // no further message either way
    QCOMPARE(db().scalar(QStringLiteral("SELECT BEZEICHNUNG FROM BEB WHERE NR = '0120'")).toString(),
             stored ? QStringLiteral("Vollkrone") : QStringLiteral("Krone"));
    // -1 means no row is in editing after Retry stored it; after Cancel, row 0 stays in editing.
    QCOMPARE(model->editRow(), stored ? -1 : 0);
    // Either way the screen keeps the new name, so Cancel does not throw away the edit.
    QCOMPARE(model->record(0).bezeichnung, QStringLiteral("Vollkrone"));
}

// Covers the Delete command: refusal for a used service, No, Yes, and a never-stored new row.
void TestBebWindow::deleteButton()
{
    // Seeds three services and the related document, price and bundle rows named by the kCrown,
    // kBridge and similar constants.
    insert(*m_data);
    TfrmBEBTabelle window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    BebTableModel *model = window.model();
    QCOMPARE(gridColumn(*model, BebTableModel::ColNr), (QStringList{"0101", "0102", "0103"}));

    // Used on a document: refused, but the clean-ups run all the same.
    window.grid()->setCurrentIndex(model->index(1, 0));
    // Row 1, 0102, is used on a document, so the command refuses without asking. Even so, the
    // empty invoice and the prices of the vanished item are removed.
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
    // The question offers Yes, No and Cancel; No leaves the crown in BEB.
    QCOMPARE(prompts().shown().first().buttons, MessageButtons(BtnYes | BtnNo | BtnCancel));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEB WHERE SATZNR = ?"), {int(kCrown)}), 1);

    prompts().clear();
    prompts().answerNext(Answer::Yes);
    // Row 0 is still current after No, so this second Delete targets the crown again.
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(prompts().texts(), QStringList{kDeleteQuestion});
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEB WHERE SATZNR = ?"), {int(kCrown)}), 0);
    // After deleting the crown one JUMBO row remains, and the grid moves the cursor to the new
    // first row.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JUMBO")), 1);
    QCOMPARE(gridColumn(*model, BebTableModel::ColNr), (QStringList{"0102", "0103"}));
    QCOMPARE(window.windowTitle(), QStringLiteral("Leistungen (2)"));
    QCOMPARE(window.grid()->currentIndex(), model->index(0, 0));

    // A new row that was never stored just goes.
    prompts().clear();
    window.runCommand(EditorWindow::New);
    // Deleting an unstored new row removes it from the model with no question and no database
    // work.
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(prompts().texts(), QStringList());
    window.runCommand(EditorWindow::Exit);
}

void TestBebWindow::deletingARowWithUnsavedChangesKeepsThem_data()
{
    // Answer::None marks the used-service row, where the refusal asks nothing, so no answer is
    // queued for it.
    QTest::addColumn<int>("row");  // 0 the crown, 1 the bridge that an invoice uses
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("message");
    QTest::newRow("used on a document") << 1 << Answer::None << kUsed;
    QTest::newRow("Nein") << 0 << Answer::No << kDeleteQuestion;
    QTest::newRow("Abbrechen") << 0 << Answer::Cancel << kDeleteQuestion;
}

// Whether Delete is refused, declined or cancelled, edits made in the row before it must survive
// and be storable afterwards.
void TestBebWindow::deletingARowWithUnsavedChangesKeepsThem()
{
    QFETCH(int, row);
    QFETCH(Answer, answer);
    QFETCH(QString, message);
    insert(*m_data);
    TfrmBEBTabelle window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    BebTableModel *model = window.model();
    const int satzNr = model->record(row).satzNr;
    window.grid()->setCurrentIndex(model->index(row, BebTableModel::ColBezeichnung));
    // Both edits go through setData and leave the row in editing before Delete runs.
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
    // A successful Save clears the modified state and writes both edited values.
    QVERIFY(!window.isModified());
    QCOMPARE(db().scalar(QStringLiteral("SELECT BEZEICHNUNG FROM BEB WHERE SATZNR = ?"), {satzNr}).toString(),
             QStringLiteral("Geändert"));
    QCOMPARE(db().scalar(QStringLiteral("SELECT PREIS FROM BEB WHERE SATZNR = ?"), {satzNr}).toDouble(), 77.5);
    window.runCommand(EditorWindow::Exit);
}

// The base price keeps at most four decimals, cutting off the fifth rather than rounding (1,23456
// becomes 1,2345). It is shown with two to four decimals as needed.
void TestBebWindow::unitPricesKeepFourDecimals_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    // In a list that takes the base prices minus 5 %: a computed price is billed in cents.
    QTest::addColumn<double>("listPrice");
    // List price is the base times 0.95 rounded to cents: 12.5 × 0.95 = 11.875, giving 11.88.
    QTest::newRow("cents") << "12,5" << 12.5 << "12,50 €" << 11.88;
    // 12.34 × 0.95 = 11.723, giving 11.72.
    QTest::newRow("minus five percent of 12.34") << "12,34" << 12.34 << "12,34 €" << 11.72;
    // 0.004 × 0.95 = 0.0038, which rounds to 0.00 in cents, while the base keeps its 0,004.
    QTest::newRow("a material-like 0.004") << "0,004" << 0.004 << "0,004 €" << 0.0;
    // 1.2345 × 0.95 = 1.172775, giving 1.17; the list is computed from the cut base price, not the
    // typed one.
    QTest::newRow("four decimals, no fifth") << "1,23456" << 1.2345 << "1,2345 €" << 1.17;
}

void TestBebWindow::unitPricesKeepFourDecimals()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    QFETCH(double, listPrice);
    NoProgress progress;
    TPreislisteData settings;
    settings.Bez = QStringLiteral("Minus fünf");
    // A negative factor makes the list the base prices minus 5 %.
    settings.dBELFaktor = -5;
    // The list is created before the service exists, so its price in the list must come from
    // saving the new row.
    const int list = PriceListGenerator(*m_data).createList(settings, {}, progress);

    TfrmBEBTabelle window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    BebTableModel *model = window.model();
    window.runCommand(EditorWindow::New);
    // No services were seeded in this case, so the new row is row 0.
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

// The answer to the price-update warning decides whether a price entered by hand in the list is
// overwritten.
void TestBebWindow::refreshingThePriceLists_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<double>("handPrice");  // the price of 0121 that was set by hand, afterwards
    // With Yes, 50 × 1.10 = 55 replaces the hand-set 1.
    QTest::newRow("Ja overwrites every price") << Answer::Yes << 55.0;
    QTest::newRow("Nein changes nothing") << Answer::No << 1.0;
}

// Clicks the price-update button while a base price edit is pending, then checks the warning, the
// stored edit and the resulting list prices for both answers.
void TestBebWindow::refreshingThePriceLists()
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
    // Sets item 2's price in the list to 1 by hand; the list was generated at plus ten percent.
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
    // 0120 sorts first, so row 0 is item 1; its base price goes from 45 to 40 without being saved.
    model->setData(model->index(0, BebTableModel::ColPreis), 40.0);
    prompts().answerNext(answer);
    window.findChild<QToolButton *>(QStringLiteral("tbtnPriceUpdate"))->click();

    QCOMPARE(prompts().texts(),
             QStringList{QStringLiteral("Warnung!\r\rEs werden alle Preise überschrieben, auch die, die von Ihnen "
                                        "individuel angepasst wurden.\r\rSind Sie sicher, daß Sie die Preislisten "
                                        "jetzt aktualisieren wollen ?")});
    QCOMPARE(prompts().shown().first().kind, MessageKind::Warning);
    QCOMPARE(prompts().shown().first().buttons, MessageButtons(BtnYes | BtnNo));
    // The pending edit is stored before the warning's answer matters, so the window is unmodified
    // after both Yes and No.
    QVERIFY(!window.isModified());
    // 44 = 40 × 1.10 for both answers, so storing the base price reprices item 1 in the list even
    // when the update is declined.
    QCOMPARE(listPrice(1), 44.0);
    QCOMPARE(listPrice(2), handPrice);
    QVERIFY(!QApplication::activeModalWidget());  // the progress window has gone
    window.runCommand(EditorWindow::Exit);
}

// Covers the grid's Ctrl+Delete (warning, Cancel, then deletion together with bundle lines) and
// the Delete-all button with No and then without an answer.
void TestBebWindow::deleteAllButtonAndGridDeletion()
{
    insert(*m_data);
    // Adds a bundle line in jumbo 3 that names the row to be deleted, so the deletion can be seen
    // taking it along.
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
    // Cancel on the warning keeps all three rows.
    prompts().answerNext(Answer::Cancel);
    QTest::keyClick(window.grid(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(prompts().texts(), QStringList{kGridDeleteQuestion});
    QCOMPARE(prompts().shown().first().kind, MessageKind::Warning);
    QCOMPARE(model->rowCount(), 3);
    prompts().clear();
    // With no answer queued this time, the second press goes through and the bundle line goes with
    // the row.
    QTest::keyClick(window.grid(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEB WHERE SATZNR = ?"), {int(kOrphanGroup)}), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JPOSITIONEN WHERE JUMBONR = 3")), 0);
    // A service on a document is not deleted this way either.
    prompts().clear();
    window.grid()->setCurrentIndex(model->index(1, 0));
    // The used service is refused with the same text as the Delete command, and no warning is
    // asked first.
    QTest::keyClick(window.grid(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(prompts().texts(), QStringList{kUsed});
    QCOMPARE(model->rowCount(), 2);

    prompts().clear();
    prompts().answerNext(Answer::No);
    deleteAll->click();
    QCOMPARE(prompts().texts(), QStringList{kDeleteAllQuestion});
    QCOMPARE(model->rowCount(), 2);
    prompts().clear();
    // The second click, with no answer queued, empties the grid. Unlike single deletion this also
    // removes the service used on a document; only the material row stays in BEB, and POSITIONEN
    // is left with two rows.
    deleteAll->click();
    QCOMPARE(prompts().texts(), QStringList{kDeleteAllQuestion});
    QCOMPARE(model->rowCount(), 0);
    QCOMPARE(window.windowTitle(), QStringLiteral("Leistungen (0)"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEB")), 1);  // the gold
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM POSITIONEN")), 2);
    window.runCommand(EditorWindow::Exit);
}

// Clicking a column title sorts the grid by that column, a second click on the current column
// reverses the order, and the M-Kombi title does not sort.
void TestBebWindow::titleClicksSort()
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
        // Clicks 5 pixels inside the left edge of the section, half-way down, so the click lands
        // on that column's title.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    QCOMPARE(gridColumn(*window.model(), BebTableModel::ColNr), (QStringList{"0010", "0120", "0200"}));
    clickTitle(BebTableModel::ColNr);
    // Nr was already the sort column, so this click reverses it.
    QCOMPARE(gridColumn(*window.model(), BebTableModel::ColNr), (QStringList{"0200", "0120", "0010"}));
    clickTitle(BebTableModel::ColBezeichnung);
    QCOMPARE(gridColumn(*window.model(), BebTableModel::ColBezeichnung), (QStringList{"Anker", "Bogen", "Zahn"}));
    clickTitle(BebTableModel::ColGruppe);
    // Sorting by group puts 0120 (group 3) ahead of 0010 and 0200 (group 2).
    QCOMPARE(gridColumn(*window.model(), BebTableModel::ColNr), (QStringList{"0120", "0010", "0200"}));
    clickTitle(BebTableModel::ColKombi);  // not a sort button
    // The order is unchanged from the group sort.
    QCOMPARE(gridColumn(*window.model(), BebTableModel::ColNr), (QStringList{"0120", "0010", "0200"}));
    window.runCommand(EditorWindow::Exit);
}

// Saves an image of the window with a few typical rows and one M-Kombi rule into a freshly made
// folder.
void TestBebWindow::screenshot()
{
    addItem(1, QStringLiteral("0120"), 3, QStringLiteral("Vollkrone Metall"), QStringLiteral("F"), 45.5);
    addItem(2, QStringLiteral("0010"), 2, QStringLiteral("Modell aus Superhartgips"), QStringLiteral("T"), 12);
    addItem(3, QStringLiteral("0212"), 2, QStringLiteral("Verblendung Keramik"), QStringLiteral("T"), 88.9);
    addItem(4, QStringLiteral("0301"), 4, QStringLiteral("Aufbissschiene"), QStringLiteral("F"), 120);
    db().execute(QStringLiteral("INSERT INTO BEBKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (2, 1)"));
    m_data->CommitChanges();
    TfrmBEBTabelle window(*m_data);
    window.show();
    // An exposed window is enough for grab(), so the case does not wait for it to become active.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Row 0 is 0010, a private service, so the current cell sits on a private row in the image.
    window.grid()->setCurrentIndex(window.model()->index(0, BebTableModel::ColBezeichnung));  // a private row
    const QString folder = test::freshWorkFolder(QStringLiteral("catalogue-beb-shots"));
    QVERIFY(window.grab().save(folder + QStringLiteral("/leistungen.png")));
    window.runCommand(EditorWindow::Exit);
}

// Generates main() for this single test class; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestBebWindow)
#include "tst_beb.moc"
