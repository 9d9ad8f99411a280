/*
 * Tests the lookup-table editor window (TfrmLookupTable) against a test database held by
 * LookupTableFixture. The areas covered are opening a table by command number, adding, renaming
 * and storing rows, dropping untouched new rows, Enter-key navigation, access rights and the
 * per-table delete rules, including the cascade when a department is deleted. Each test first
 * writes rows with direct SQL through m_data->db() and commits them. It then drives the window by
 * key clicks or runCommand and checks the grid model, the status text, the recorded prompts and
 * table counts. Prompt answers are queued beforehand with answerNext. Tests that change rows other
 * cases rely on put them back before they end.
 */
#include "common/messages.h"
#include "common/runvalues.h"
#include "masterdata/lookuptablemodel.h"
#include "masterdata/lookuptables.h"
#include "masterdata/ui/lookuptablewindow.h"
#include "masterdata/ui/masterdatawindows.h"
#include "support/dialoganswer.h"
#include "support/testdatabase.h"
#include "support/subsystemfixtures.h"
#include "support/widgets.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace velmo;

namespace {

// The command numbers that open the lookup tables. The numbers 10004 and 10005, which fall between
// them, are among those otherCommandsOpenNothing expects to open nothing.
enum Command { Abteilungen = 10001, Anreden = 10002, Arbeitsarten = 10003, Kassen = 10006, Zahnfarben = 10007,
               Mengeneinheiten = 10008, Titel = 10009 };

}

// The fixture base supplies m_data and m_inst, the database access and installation data that
// every case works on.
class TestLookupTableWindow : public QObject, private test::LookupTableFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // A data-driven pair: QtTest runs commandOpensItsTable once for each row that
    // commandOpensItsTable_data adds.
    void commandOpensItsTable_data();
    void commandOpensItsTable();
    void otherCommandsOpenNothing();
    void newRowGetsTheGeneratorNumberAndKeepsItWhenRenamed();
    void untouchedNewRowsAreNeverStored();
    void enterMovesOnAndAppendsAtTheEnd();
    void leavingAChangedRowStoresIt();
    void refusedCharacterKeepsTheRowOnScreen();
    void onlyWritersMaintainTheTables();

    void deleteCommandOnlyWhereTheTableHasARule_data();
    void deleteCommandOnlyWhereTheTableHasARule();
    void fundIsDeletedEvenWhenDocumentsUseIt();
    void kindOfWorkInUseIsNotDeleted();
    void departmentGoesWithItsCatalogueItemsAndPrices();
    void departmentDeletionIsTheCatalogueDeletion_data();
    void departmentDeletionIsTheCatalogueDeletion();

private:
    int rowOf(const LookupTableModel &model, int nr);
    // QVERIFY in a void helper only returns from the helper. A failed typing attempt is recorded
    // as a test failure, but the calling test keeps running its next steps.
    void typeIntoCell(TfrmLookupTable &window, int row, int column, const QString &text)
    {
        QVERIFY(test::typeIntoCell(window.grid(), row, column, text));
    }
};

// install runs once for the whole class. startLookupTableCase and endCase bracket every single
// test function.
void TestLookupTableWindow::initTestCase() { install(QStringLiteral("masterdata-lookuptables-windows")); }
void TestLookupTableWindow::init() { startLookupTableCase(); }
void TestLookupTableWindow::cleanup() { endCase(); }

// A linear search for the grid row whose record number, as nrOf reports it, equals nr. It returns
// -1 when no row has that number, and the delete tests use this to show that a removed row has
// left the model.
int TestLookupTableWindow::rowOf(const LookupTableModel &model, int nr)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.nrOf(row) == nr)
            return row;
    }
    return -1;
}

// Each row gives the command, the expected window objectName, its title, the grid's objectName, a
// query whose rows are the expected cell texts in order, and the header titles.
void TestLookupTableWindow::commandOpensItsTable_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("gridName");
    QTest::addColumn<QString>("rowsQuery");
    QTest::addColumn<QStringList>("titles");
    // Departments are expected to list every BEBGRP row except NR 1, ordered by number like all
    // the other tables.
    QTest::newRow("10001") << 10001 << "frmAbteilungen" << "Abteilungen" << "gridAbteilungen"
                           << "SELECT BEZEICHNUNG FROM BEBGRP WHERE NR <> 1 ORDER BY NR" << QStringList{"Bezeichnung"};
    QTest::newRow("10002") << 10002 << "frmAnreden" << "Anreden" << "gridAnreden"
                           << "SELECT BEZEICHNUNG FROM ANREDEN ORDER BY NR" << QStringList{"Bezeichnung"};
    QTest::newRow("10003") << 10003 << "frmArbeitsarten" << "Arbeitsarten" << "gridArbeitsarten"
                           << "SELECT BEZEICHNUNG FROM ARBEITSART ORDER BY NR" << QStringList{"Bezeichnung"};
    QTest::newRow("10006") << 10006 << "frmKassen" << "Kassen" << "gridKassen"
                           << "SELECT NAME FROM KASSEN ORDER BY NR" << QStringList{"Name"};
    QTest::newRow("10007") << 10007 << "frmZahnfarben" << "Zahnfarben" << "gridZahnfarben"
                           << "SELECT BEZEICHNUNG FROM ZAHNFARBEN ORDER BY NR" << QStringList{"Bezeichnung"};
    // Units have two columns, so the query joins KRZ and BEZEICHNUNG with '|', the same way the
    // test joins the grid cells of one row.
    QTest::newRow("10008") << 10008 << "frmMengeneinheiten" << "Mengeneinheiten" << "gridMengeneinheiten"
                           << "SELECT KRZ || '|' || BEZEICHNUNG FROM MENGENEINHEITEN ORDER BY NR"
                           << QStringList{"Kürzel", "Bezeichnung"};
    QTest::newRow("10009") << 10009 << "frmTitel" << "Titel" << "gridTitel"
                           << "SELECT BEZEICHNUNG FROM TITEL ORDER BY NR" << QStringList{"Bezeichnung"};
}

void TestLookupTableWindow::commandOpensItsTable()
{
    QFETCH(int, command);
    QFETCH(QString, windowName);
    QFETCH(QString, caption);
    QFETCH(QString, gridName);
    QFETCH(QString, rowsQuery);
    QFETCH(QStringList, titles);
    // Adds a fund so the KASSEN grid is not empty. The later check that shownRows is non-empty
    // then depends on the other tables already holding rows in the test database.
    m_data->db().execute(QStringLiteral("INSERT INTO KASSEN (NR, NAME) VALUES (1, 'AOK')"));
    m_data->CommitChanges();
    // Expected texts are read after the commit so that they include the inserted fund.
    QStringList expected;
    for (const fb::Row &row : m_data->db().query(rowsQuery))
        expected << row[0].toString();

    QVERIFY(isLookupTableCommand(command));
    QString shownName, shownCaption, shownHelp;
    QStringList shownRows, shownTitles;
    // The callback fires when a TfrmLookupTable is shown. It captures name, title, headers and
    // every row (cells joined by '|') while the window is up, then closes the window with its Exit
    // command.
    const auto answer = test::AnswerWhenShown::of<TfrmLookupTable>([&](TfrmLookupTable *window) {
        shownName = window->objectName();
        shownCaption = window->windowTitle();
        auto *grid = window->findChild<QTableView *>(gridName);
        QVERIFY(grid);
        const QAbstractItemModel *model = grid->model();
        for (int column = 0; column < model->columnCount(); ++column)
            shownTitles << model->headerData(column, Qt::Horizontal).toString();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            shownRows << cells.join(QLatin1Char('|'));
        }
        window->runCommand(EditorWindow::Exit);
    });
    openLookupTable(nullptr, *m_data, command);
    // Exactly one window must appear, and no message may be shown while opening and exiting it.
    QCOMPARE(answer->shown(), 1);
    QCOMPARE(shownName, windowName);
    QCOMPARE(shownCaption, caption);
    QCOMPARE(shownTitles, titles);
    QCOMPARE(shownRows, expected);
    QVERIFY(!shownRows.isEmpty());
    QCOMPARE(prompts().texts(), QStringList());
}

void TestLookupTableWindow::otherCommandsOpenNothing()
{
    // Any dialog this answer catches is closed at once. A shown count of 0 afterwards proves that
    // none of the commands below opened anything.
    test::AnswerWhenShown anyDialog(QString(), [](QDialog *dialog) { dialog->close(); });
    // Numbers next to and between the table commands, plus two others. Each must be rejected by
    // isLookupTableCommand and must open no window.
    for (int command : {10000, 10004, 10005, 10010, 10014, 2001}) {
        QVERIFY2(!isLookupTableCommand(command), qPrintable(QString::number(command)));
        openLookupTable(nullptr, *m_data, command);
    }
    QCOMPARE(anyDialog.shown(), 0);
}

// An invoice is written first that points at before + 1, the number the generator will hand out
// next. For example, if the generator stands at 7, the invoice refers to shade 8, and the new row
// stored below must receive NR 8.
void TestLookupTableWindow::newRowGetsTheGeneratorNumberAndKeepsItWhenRenamed()
{
    const LookupTableDefinition &shades = test::lookupTableOf(Zahnfarben);
    const int before = generatorValue(shades.generator);
    m_data->db().execute(QStringLiteral("INSERT INTO RECHNUNG (NR, PATIENTENZAHNFARBE1) VALUES ('R20240105001', ?)"),
                         {before + 1});
    m_data->CommitChanges();

    TfrmLookupTable window(*m_data, shades);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int rows = window.model()->rowCount();
    // Ctrl+N adds exactly one row. Typing into it enables Save, and Ctrl+S stores the row, sets
    // the status text and disables Save again.
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(window.model()->rowCount(), rows + 1);
    typeIntoCell(window, rows, 0, QStringLiteral("BL1"));
    QVERIFY(window.commandButton(EditorWindow::Save)->isEnabled());
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(window.statusText(), QStringLiteral("Daten gespeichert."));
    QCOMPARE(window.model()->nrOf(rows), before + 1);
    QVERIFY(!window.commandButton(EditorWindow::Save)->isEnabled());

    // Renamed with a quote and umlauts: same number, and the invoice that chose it shows the new name.
    window.model()->setData(window.model()->index(rows, 0), QStringLiteral("Bleach 'Süß'"));
    window.runCommand(EditorWindow::Save);
    QCOMPARE(m_data->db()
                 .scalar(QStringLiteral("SELECT Z.BEZEICHNUNG FROM RECHNUNG R JOIN ZAHNFARBEN Z "
                                        "ON Z.NR = R.PATIENTENZAHNFARBE1 WHERE R.NR = 'R20240105001'"))
                 .toString(),
             QStringLiteral("Bleach 'Süß'"));
    // The generator still stands at before + 1, so the rename was an update and not an insert that
    // drew a fresh number.
    QCOMPARE(generatorValue(shades.generator), before + 1);
    // Removes the added shade so that ZAHNFARBEN holds the same rows as before this case.
    m_data->db().execute(QStringLiteral("DELETE FROM ZAHNFARBEN WHERE NR = ?"), {before + 1});
    m_data->CommitChanges();
}

void TestLookupTableWindow::untouchedNewRowsAreNeverStored()
{
    TfrmLookupTable window(*m_data, test::lookupTableOf(Titel));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int rows = window.model()->rowCount();
    // A second New on a new row that is still untouched adds nothing. Two commands therefore give
    // only one extra row, and Save stays disabled.
    window.runCommand(EditorWindow::New);
    window.runCommand(EditorWindow::New);
    QCOMPARE(window.model()->rowCount(), rows + 1);
    QVERIFY(!window.commandButton(EditorWindow::Save)->isEnabled());

    // Typed and emptied again counts as untouched as well.
    typeIntoCell(window, rows, 0, QStringLiteral("x"));
    QVERIFY(window.isModified());
    window.model()->setData(window.model()->index(rows, 0), QString());
    QVERIFY(!window.isModified());
    // Moving the current cell to row 0 leaves the blank new row, which is dropped from the model
    // rather than stored.
    window.grid()->setCurrentIndex(window.model()->index(0, 0));
    QCOMPARE(window.model()->rowCount(), rows);

    // Exit with a fresh untouched row must close the window without any save question and without
    // writing a row to TITEL.
    window.runCommand(EditorWindow::New);
    window.runCommand(EditorWindow::Exit);
    QVERIFY(!window.isVisible());
    QCOMPARE(prompts().texts(), QStringList());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TITEL")), rows);
}

// Units have two columns, which lets one table show both Enter moves: to the next column within a
// row, and on to the next row or a new appended row.
void TestLookupTableWindow::enterMovesOnAndAppendsAtTheEnd()
{
    TfrmLookupTable window(*m_data, test::lookupTableOf(Mengeneinheiten));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTableView *grid = window.grid();
    const int rows = window.model()->rowCount();
    grid->setFocus();
    grid->setCurrentIndex(window.model()->index(rows - 1, 0));

    // Starts in the first column of the last existing row. The first Enter moves to column 1; the
    // second, from the last cell of the last row, appends a row and lands in its column 0.
    QTest::keyClick(grid, Qt::Key_Return);  // units: first to the second column
    QCOMPARE(grid->currentIndex(), window.model()->index(rows - 1, 1));
    QTest::keyClick(grid, Qt::Key_Return);  // past the last row: a new row
    QCOMPARE(window.model()->rowCount(), rows + 1);
    QCOMPARE(grid->currentIndex(), window.model()->index(rows, 0));

    typeIntoCell(window, rows, 0, QStringLiteral("kg"));
    // After typing, the cell editor holds the focus, so Enter is sent to the focused widget rather
    // than to the grid.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(grid->currentIndex(), window.model()->index(rows, 1));
    typeIntoCell(window, rows, 1, QStringLiteral("Kilogramm"));
    // Enter on the finished row stores it at once, since the database shows exactly one 'kg' row,
    // and appends the next new row (rows + 2).
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // stores the row, appends the next
    QCOMPARE(window.model()->rowCount(), rows + 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MENGENEINHEITEN WHERE KRZ = 'kg' AND BEZEICHNUNG = 'Kilogramm'")),
             1);
    // Enter on the untouched appended row does not add another, so the row count stays at rows +
    // 2.
    QTest::keyClick(grid, Qt::Key_Return);  // on the untouched new row: still one new row
    QCOMPARE(window.model()->rowCount(), rows + 2);

    // Enter elsewhere in a middle row goes to the next row.
    grid->setCurrentIndex(window.model()->index(0, 1));
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->currentIndex(), window.model()->index(1, 0));
    QCOMPARE(window.model()->rowCount(), rows + 1);  // the untouched row was dropped on leaving it
    // Removes the stored unit so the table matches its state before the case.
    m_data->db().execute(QStringLiteral("DELETE FROM MENGENEINHEITEN WHERE KRZ = 'kg'"));
    m_data->CommitChanges();
}

void TestLookupTableWindow::leavingAChangedRowStoresIt()
{
    TfrmLookupTable window(*m_data, test::lookupTableOf(Anreden));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Number and old text of the first row are kept so the row can be written back at the end.
    const int nr = window.model()->nrOf(0);
    const QString old = window.model()->valuesOf(0).first();
    typeIntoCell(window, 0, 0, QStringLiteral("Hr."));
    // Typing alone enables Save but writes nothing. The database has no 'Hr.' row until the
    // current row changes.
    QVERIFY(window.commandButton(EditorWindow::Save)->isEnabled());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ANREDEN WHERE BEZEICHNUNG = 'Hr.'")), 0);

    // Changing the current row stores the changed row under its own number and disables Save. The
    // status text stays empty, unlike an explicit save.
    window.grid()->setCurrentIndex(window.model()->index(1, 0));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ANREDEN WHERE NR = ? AND BEZEICHNUNG = 'Hr.'"), {nr}), 1);
    QVERIFY(!window.commandButton(EditorWindow::Save)->isEnabled());
    QCOMPARE(window.statusText(), QString());
    m_data->db().execute(QStringLiteral("UPDATE ANREDEN SET BEZEICHNUNG = ? WHERE NR = ?"), {old, nr});
    m_data->CommitChanges();
}

// This case expects KASSEN to start empty, so the new row is row 0 and the final count of stored
// funds is 0.
void TestLookupTableWindow::refusedCharacterKeepsTheRowOnScreen()
{
    TfrmLookupTable window(*m_data, test::lookupTableOf(Kassen));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.runCommand(EditorWindow::New);
    window.model()->setData(window.model()->index(0, 0), QStringLiteral("Kasse Dvořák"));
    window.runCommand(EditorWindow::Save);
    // The NAME column cannot take "ř". Exactly one message names the character and the field, and
    // the window keeps its modified state without any status text.
    QCOMPARE(prompts().texts(),
             QStringList{QStringLiteral("Das Zeichen \"ř\" kann im Feld \"NAME\" nicht gespeichert werden.")});
    QVERIFY(window.isModified());
    QCOMPARE(window.statusText(), QString());
    // The update-error window came first (answered Ignore): the new row with its value as typed.
    QCOMPARE(prompts().updateErrors().size(), 1);
    // The recorded update-error entry is an insert whose first field carries the typed value as
    // its new value and an empty old value.
    QCOMPARE(prompts().updateErrors().first().kind, TUpdateKind::ukInsert);
    QCOMPARE(prompts().updateErrors().first().fields.value(0).newValue, QStringLiteral("Kasse Dvořák"));
    QCOMPARE(prompts().updateErrors().first().fields.value(0).oldValue, QString());
    // Cancel there: no further message, the row stays as typed.
    prompts().answerNext(Answer::Cancel);
    window.runCommand(EditorWindow::Save);
    QCOMPARE(prompts().updateErrors().size(), 2);
    QCOMPARE(prompts().texts().size(), 1);
    QVERIFY(window.isModified());

    // New first tries to store the pending row. Since that save is refused again, no second row is
    // added and KASSEN stays empty.
    window.runCommand(EditorWindow::New);  // stores first: refused again, no second new row
    QCOMPARE(window.model()->rowCount(), 1);
    QCOMPARE(window.model()->valuesOf(0), QStringList{"Kasse Dvořák"});
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KASSEN")), 0);
}

void TestLookupTableWindow::onlyWritersMaintainTheTables()
{
    // Reading the master data ("10") shows the tables; changing them needs "11".
    run().rights.setValue(QStringLiteral("STAMMDATEN"), QStringLiteral("10"));
    TfrmLookupTable window(*m_data, test::lookupTableOf(Arbeitsarten));
    for (EditorWindow::Command command : {EditorWindow::New, EditorWindow::Delete})
        QVERIFY(!window.commandButton(command)->isEnabled());
    QVERIFY(!(window.model()->flags(window.model()->index(0, 0)) & Qt::ItemIsEditable));
    run().rights.setValue(QStringLiteral("STAMMDATEN"), QStringLiteral("11"));
    // A second window is built after the right changes, so the check does not depend on the first
    // window reacting to the new value.
    TfrmLookupTable writable(*m_data, test::lookupTableOf(Arbeitsarten));
    for (EditorWindow::Command command : {EditorWindow::New, EditorWindow::Delete})
        QVERIFY(writable.commandButton(command)->isEnabled());
    QVERIFY(writable.model()->flags(writable.model()->index(0, 0)) & Qt::ItemIsEditable);
}

void TestLookupTableWindow::deleteCommandOnlyWhereTheTableHasARule_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("deletes");
    // Delete is enabled only for departments, kinds of work and funds. The other four tables are
    // expected to offer no delete command.
    QTest::newRow("Abteilungen") << int(Abteilungen) << true;
    QTest::newRow("Anreden") << int(Anreden) << false;
    QTest::newRow("Arbeitsarten") << int(Arbeitsarten) << true;
    QTest::newRow("Kassen") << int(Kassen) << true;
    QTest::newRow("Zahnfarben") << int(Zahnfarben) << false;
    QTest::newRow("Mengeneinheiten") << int(Mengeneinheiten) << false;
    QTest::newRow("Titel") << int(Titel) << false;
}

void TestLookupTableWindow::deleteCommandOnlyWhereTheTableHasARule()
{
    QFETCH(int, command);
    QFETCH(bool, deletes);
    TfrmLookupTable window(*m_data, test::lookupTableOf(command));
    QCOMPARE(window.commandButton(EditorWindow::Delete)->isEnabled(), deletes);
    QCOMPARE(window.commandButton(EditorWindow::Delete)->text(), QStringLiteral("&Löschen"));
    // Every table's toolbar also has Open and Find disabled and Print enabled.
    QVERIFY(!window.commandButton(EditorWindow::Open)->isEnabled());
    QVERIFY(!window.commandButton(EditorWindow::Find)->isEnabled());
    QVERIFY(window.commandButton(EditorWindow::Print)->isEnabled());

    // No other way removes a row: the grid's Delete key leaves the table as it is.
    const int rows = window.model()->rowCount();
    window.grid()->setCurrentIndex(window.model()->index(0, 0));
    QTest::keyClick(window.grid(), Qt::Key_Delete);
    window.runCommand(EditorWindow::Exit);
    QCOMPARE(window.model()->rowCount(), rows);
}

void TestLookupTableWindow::fundIsDeletedEvenWhenDocumentsUseIt()
{
    // Two funds are written, and an invoice refers to fund 5.
    m_data->db().execute(QStringLiteral("INSERT INTO KASSEN (NR, NAME) VALUES (5, 'AOK')"));
    m_data->db().execute(QStringLiteral("INSERT INTO KASSEN (NR, NAME) VALUES (6, 'TK')"));
    m_data->db().execute(QStringLiteral("INSERT INTO RECHNUNG (NR, PATIENTENKASSE) VALUES ('R20240105001', 5)"));
    m_data->CommitChanges();
    TfrmLookupTable window(*m_data, test::lookupTableOf(Kassen));
    window.grid()->setCurrentIndex(window.model()->index(rowOf(*window.model(), 5), 0));
    // Fund 5 is deleted without a prompt even though the invoice uses it; only fund 6 is left.
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(prompts().texts(), QStringList());
    QCOMPARE(window.statusText(), QStringLiteral("Kasse gelöscht."));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KASSEN")), 1);
    QCOMPARE(rowOf(*window.model(), 5), -1);
    // count returns the query's first value, here the invoice's PATIENTENKASSE, which must still
    // be 5 after the fund is gone.
    QCOMPARE(count(QStringLiteral("SELECT PATIENTENKASSE FROM RECHNUNG")), 5);

    // Print clears the status text left by the delete.
    window.runCommand(EditorWindow::Print);
    QCOMPARE(window.statusText(), QString());
}

void TestLookupTableWindow::kindOfWorkInUseIsNotDeleted()
{
    // Kind of work 2 is used by two RECHNUNG rows and one ANGEBOT row. The refusal message must
    // count all three documents and come as an Information message.
    m_data->db().execute(QStringLiteral("INSERT INTO RECHNUNG (NR, PATIENTENARBEITSART) VALUES ('R20240105001', 2)"));
    m_data->db().execute(QStringLiteral("INSERT INTO RECHNUNG (NR, PATIENTENARBEITSART) VALUES ('R20240105002', 2)"));
    m_data->db().execute(QStringLiteral("INSERT INTO ANGEBOT (NR, PATIENTENARBEITSART) VALUES ('K20240105001', 2)"));
    m_data->CommitChanges();
    TfrmLookupTable window(*m_data, test::lookupTableOf(Arbeitsarten));
    window.grid()->setCurrentIndex(window.model()->index(rowOf(*window.model(), 2), 0));
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(prompts().texts(), QStringList{"Diese Arbeitsart wird schon in [ 3 ] Beleg(en) benutzt und kann daher "
                                            "nicht gelöscht werden."});
    QCOMPARE(prompts().shown().first().kind, MessageKind::Information);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ARBEITSART WHERE NR = 2")), 1);

    prompts().clear();
    // Saving a row with nr 0 through LookupTableStore assigns its number into free.nr. reload then
    // makes the new row visible in the grid so it can be selected.
    LookupRow free{0, {QStringLiteral("Frei")}};
    LookupTableStore(*m_data, test::lookupTableOf(Arbeitsarten)).save(free);
    const int unused = free.nr;
    window.model()->reload();
    window.grid()->setCurrentIndex(window.model()->index(rowOf(*window.model(), unused), 0));
    // A kind of work no document uses is deleted without any message and disappears from both
    // table and model.
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(prompts().texts(), QStringList());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ARBEITSART WHERE NR = ?"), {unused}), 0);
    QCOMPARE(rowOf(*window.model(), unused), -1);
}

void TestLookupTableWindow::departmentGoesWithItsCatalogueItemsAndPrices()
{
    // Items 101 and 102 belong to department 3 and item 201 to department 2. Each item gets a
    // price in lists 1 and 2, giving 6 PREISE rows.
    m_data->db().execute(QStringLiteral("INSERT INTO PREISLST (NR, BEZEICHNUNG) VALUES (2, 'Privat')"));
    const QVariantList items[] = {{101, "0120", 3}, {102, "0121", 3}, {201, "0201", 2}};
    for (const QVariantList &item : items)
        m_data->db().execute(QStringLiteral("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG) VALUES (?, ?, ?, 'x')"),
                             item);
    for (int list : {1, 2})
        for (int item : {101, 102, 201})
            m_data->db().execute(QStringLiteral("INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, PREIS) VALUES (?, ?, 1)"),
                                 {list, item});
    m_data->CommitChanges();

    TfrmLookupTable window(*m_data, test::lookupTableOf(Abteilungen));
    window.grid()->setCurrentIndex(window.model()->index(rowOf(*window.model(), 3), 0));
    // The first Delete is answered No. The question must be an Information message with Yes and No
    // buttons, and all 3 items stay.
    prompts().answerNext(Answer::No);
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(prompts().shown().first().kind, MessageKind::Information);
    QCOMPARE(prompts().shown().first().buttons, MessageButtons(BtnYes | BtnNo));
    QCOMPARE(prompts().texts().first(),
             QStringLiteral("Wenn Sie diese Abteilung löschen, \rwerden auch alle BEB-Positionen gelöscht,\rdie dieser "
                            "Abteilung zugeordnet sind.\r\rSind Sie sicher, daß Sie diese Abteilung löschen wollen?"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEB")), 3);

    // Answering Yes removes department 3, its items 101 and 102, and their four prices. This
    // leaves the 2 prices of item 201.
    prompts().answerNext(Answer::Yes);
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(window.statusText(), QStringLiteral("Abteilung gelöscht."));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEBGRP WHERE NR = 3")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BEB WHERE GRPNR = 3")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE")), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE WHERE BEBSATZNR = 201")), 2);
    // Department 3 is recreated and price list 2 removed, so later cases find the catalogue groups
    // as before.
    m_data->db().execute(QStringLiteral("INSERT INTO BEBGRP (NR, BEZEICHNUNG) VALUES (3, 'Prothetik')"));
    m_data->db().execute(QStringLiteral("DELETE FROM PREISLST WHERE NR = 2"));
    m_data->CommitChanges();
}

void TestLookupTableWindow::departmentDeletionIsTheCatalogueDeletion_data()
{
    QTest::addColumn<QString>("usedOnDocument");  // item number an invoice position uses, or empty
    QTest::addColumn<bool>("failAtTheEnd");       // the database refuses to delete the department row
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("expected");  // table counts afterwards
    const QString question = QStringLiteral(
        "Wenn Sie diese Abteilung löschen, \rwerden auch alle BEB-Positionen gelöscht,\rdie dieser Abteilung "
        "zugeordnet sind.\r\rSind Sie sicher, daß Sie diese Abteilung löschen wollen?");
    // The counts when nothing may change: the rows the test function writes plus the
    // already-present department 3 (BEBGRP3=1).
    const QStringList untouched{"BEB=3", "PREISE=3", "BEBKOMBI=3", "BEBKNKOMBI=1", "JPOSITIONEN=3", "JUMBO=2",
                                "POSITIONEN=1", "RECHNUNG=2", "BEBGRP3=1"};
    // Traced from the setup: items 101 and 102 go (BEB=1), along with their prices (PREISE=1) and
    // the rules 101→102 and 102→201 (BEBKOMBI=1, only 201→201 is left). The cost-statement rule of
    // 101 goes (BEBKNKOMBI=0), as do the bundle lines of 101 and 102 (JPOSITIONEN=1). Bundle 2 is
    // then empty and goes too (JUMBO=1).
    QTest::newRow("unused: items, prices, rules, bundle lines and emptied bundles go")
        << "" << false << QStringList{question}
        << QStringList{"BEB=1", "PREISE=1", "BEBKOMBI=1", "BEBKNKOMBI=0", "JPOSITIONEN=1", "JUMBO=1", "POSITIONEN=1",
                       "RECHNUNG=1", "BEBGRP3=0"};
    // A second invoice position of item 0121 raises POSITIONEN to 2. The refusal names that item
    // and comes before the question, so it is the only message.
    QTest::newRow("an item on a document: refused before the question")
        << "0121" << false
        << QStringList{QStringLiteral("Die Abteilung kann nicht gelöscht werden:\rIhre BEB-Positionen 0121 werden in "
                                      "den Belegen benutzt.")}
        << QStringList(untouched).replaceInStrings("POSITIONEN=1", "POSITIONEN=2");
    // The database refuses the department delete. The question and the database's error text are
    // both shown, and every count stays as in the setup, including the rows removed before the
    // department itself.
    QTest::newRow("failing at the end: nothing is deleted")
        << "" << true << QStringList{question, QStringLiteral("Löschen abgelehnt")} << untouched;
}

// Department 3 holds the items 0120 and 0121, department 2 the item 0201. Rules: 0120 → 0121, 0121 → 0201,
// 0201 → 0201, and a cost-statement rule of 0120. Bundle 1 has lines of 0120 and 0201, bundle 2 only one of
// 0121. Invoice R…001 has a position of 0201, invoice R…002 none.
void TestLookupTableWindow::departmentDeletionIsTheCatalogueDeletion()
{
    QFETCH(QString, usedOnDocument);
    QFETCH(bool, failAtTheEnd);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, expected);
    fb::Database &db = m_data->db();
    // Each item is stored as private with a price in list 1, so PREISE starts with 3 rows.
    const QVariantList items[] = {{101, "0120", 3}, {102, "0121", 3}, {201, "0201", 2}};
    for (const QVariantList &item : items) {
        db.execute(QStringLiteral("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT) VALUES (?, ?, ?, 'x', 'T')"),
                   item);
        db.execute(QStringLiteral("INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, PREIS) VALUES (1, ?, 1)"), {item.first()});
    }
    // Rules as owner → partner. The last one ties item 201 to itself.
    for (const auto &[owner, partner] : {std::pair{101, 102}, {102, 201}, {201, 201}})
        db.execute(QStringLiteral("INSERT INTO BEBKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (?, ?)"), {owner, partner});
    db.execute(QStringLiteral("INSERT INTO BEBKNKOMBI (BEBSATZNR, KOMBISATZNR) VALUES (101, 201)"));
    db.execute(QStringLiteral("INSERT INTO JUMBO (NR, BEZEICHNUNG) VALUES (1, 'Gemischt')"));
    db.execute(QStringLiteral("INSERT INTO JUMBO (NR, BEZEICHNUNG) VALUES (2, 'Nur Abteilung 3')"));
    // Bundle lines as (bundle, position, item). Bundle 1 mixes departments 3 and 2, and bundle 2
    // holds only item 102.
    for (const auto &[jumbo, posNr, item] : {std::tuple{1, 1, 101}, {1, 2, 201}, {2, 1, 102}})
        db.execute(QStringLiteral("INSERT INTO JPOSITIONEN (JUMBONR, POSNR, BEBSATZNR) VALUES (?, ?, ?)"),
                   {jumbo, posNr, item});
    db.execute(QStringLiteral("INSERT INTO RECHNUNG (NR) VALUES ('R20240105001')"));
    db.execute(QStringLiteral("INSERT INTO RECHNUNG (NR) VALUES ('R20240105002')"));
    db.execute(QStringLiteral("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, PREIS) "
                              "VALUES ('R20240105001', 1, 201, 1, 1)"));
    // Adds position 2 on the first invoice for the item whose number is given, looking up its
    // SATZNR by that number.
    if (!usedOnDocument.isEmpty())
        db.execute(QStringLiteral("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, PREIS) "
                                  "SELECT 'R20240105001', 2, SATZNR, 1, 1 FROM BEB WHERE NR = ?"),
                   {usedOnDocument});
    // A BEFORE DELETE trigger on BEBGRP raises the exception for any department delete. The
    // window's last step therefore fails after the earlier cascade steps have run.
    if (failAtTheEnd) {
        db.execute(QStringLiteral("CREATE EXCEPTION E_TEST_ABTEILUNG 'Löschen abgelehnt'"));
        db.execute(QStringLiteral("CREATE TRIGGER BEBGRP_TEST_FAIL FOR BEBGRP BEFORE DELETE AS BEGIN "
                                  "EXCEPTION E_TEST_ABTEILUNG; END"));
    }
    m_data->CommitChanges();
    // The trigger and exception are dropped even when a failed QCOMPARE returns early, so later
    // cases can delete departments again.
    auto dropTrigger = qScopeGuard([&] {
        if (!failAtTheEnd)
            return;
        m_data->db().execute(QStringLiteral("DROP TRIGGER BEBGRP_TEST_FAIL"));
        m_data->db().execute(QStringLiteral("DROP EXCEPTION E_TEST_ABTEILUNG"));
        m_data->CommitChanges();
    });

    TfrmLookupTable window(*m_data, test::lookupTableOf(Abteilungen));
    const int rows = window.model()->rowCount();
    window.grid()->setCurrentIndex(window.model()->index(rowOf(*window.model(), 3), 0));
    // Yes is queued for the question. In the "used" case the question never comes, because the
    // refusal is shown first.
    prompts().answerNext(Answer::Yes);
    window.runCommand(EditorWindow::Delete);
    // contains rather than equality, since the shown error text may carry more than the exception
    // message.
    QCOMPARE(prompts().texts().size(), messages.size());
    for (int i = 0; i < messages.size(); ++i)
        QVERIFY2(prompts().texts().at(i).contains(messages.at(i)), qPrintable(prompts().texts().at(i)));
    // When the delete is refused or fails, the last message must be an Error.
    if (messages.size() > 1 || !usedOnDocument.isEmpty())
        QCOMPARE(prompts().shown().last().kind, MessageKind::Error);

    // What another workstation sees.
    m_data->CommitChanges();
    TdmAllData other(m_inst.paths, m_inst.cipherKey);
    other.connect();
    QStringList counts;
    for (const char *table : {"BEB", "PREISE", "BEBKOMBI", "BEBKNKOMBI", "JPOSITIONEN", "JUMBO", "POSITIONEN", "RECHNUNG"})
        counts << QStringLiteral("%1=%2").arg(QLatin1String(table),
                                             other.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toString());
    counts << QStringLiteral("BEBGRP3=") + other.db().scalar(QStringLiteral("SELECT COUNT(*) FROM BEBGRP WHERE NR = 3")).toString();
    QCOMPARE(counts, expected);
    // Whether the department was deleted follows from the last expected entry. Only the unused
    // case expects BEBGRP3=0, a model one row shorter and the deletion status text.
    const bool deleted = expected.last() == QLatin1String("BEBGRP3=0");
    QCOMPARE(window.model()->rowCount(), deleted ? rows - 1 : rows);
    QCOMPARE(window.statusText(), deleted ? QStringLiteral("Abteilung gelöscht.") : QString());
    // Recreates department 3 so that following rows and cases find it again.
    if (deleted) {
        m_data->db().execute(QStringLiteral("INSERT INTO BEBGRP (NR, BEZEICHNUNG) VALUES (3, 'Prothetik')"));
        m_data->CommitChanges();
    }
}

// QTEST_MAIN creates the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestLookupTableWindow)
#include "tst_lookuptables.moc"
