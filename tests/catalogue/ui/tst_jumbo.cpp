/*
 * Qt Test cases drive the bundle editor window, the group editor and the dialog that turns a
 * document into a bundle, and check widgets, prompts and stored rows. Each case runs between
 * startBundleCase in init and endCase in cleanup. initTestCase installs the fixture once under its
 * own name. Cases type into widgets or set model data directly, trigger editor commands through
 * runCommand, and then compare the window's state with what tableState, count, jumboLines or the
 * store read back. Prompts are scripted beforehand with answerNext and inspected afterwards
 * through texts and shown.
 */
#include "catalogue/jumbolinemodel.h"
#include "catalogue/jumbostore.h"
#include "catalogue/ui/jumboeditor.h"
#include "catalogue/ui/jumbofromdocument.h"
#include "catalogue/ui/jumbogroupeditor.h"
#include "data/listreports.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "support/dialoganswer.h"
#include "support/fixtures.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"
#include "support/subsystemfixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace velmo;
using namespace velmo::test::bundles;

namespace {

// Message expected whenever a bundle with no line is saved or printed; both the save refusal and
// the print refusal compare against it.
const QString kNoLines = QStringLiteral("Sie haben keine Jumbo-Positionen eingegeben.");

// Records each list print with what the database holds at that moment.
struct RecordingLists : ListReports {
    // One captured call: the list kind, the number taken from the arguments, and the snapshot of
    // stored rows made during the call.
    struct Print {
        int kind = 0;
        int number = 0;
        QStringList stored;
    };
    // The snapshot is taken inside the call, so a test can tell whether the bundle was written
    // before the list was printed. Every call answers {true, true}.
    ListOutcome print(int kind, const ListArguments &arguments, ListOutput) override
    {
        prints << Print{kind, arguments.number, stored()};
        return {true, true};
    }
    // Must be set before the first print, because print calls it unconditionally; an empty
    // std::function would throw std::bad_function_call.
    std::function<QStringList()> stored;
    QList<Print> prints;
};

}

// Private inheritance gives every case direct use of the fixture's run, prompts, tableState, count
// and m_data.
class TestJumboWindows : public QObject, private test::BundleFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readOnlyBelowWriteRight_data();
    void readOnlyBelowWriteRight();
    void editorTypesSavesAndReloads();
    void unknownNumberEmptiesTheLine();
    void gridCellEditorsAndItemSearch();
    void editorRefusesABundleWithoutLines();
    void deleteStartsANewBundle();
    void groupEditorAddsAndDeletes();
    void enterInTheGroupEditorMovesOnAndAppends();
    void printingSavesTheBundleFirst_data();
    void printingSavesTheBundleFirst();
    void bundleFromDocumentDialogNeedsBothFields();
    void screenshot();
};

void TestJumboWindows::initTestCase() { install(QStringLiteral("catalogue-jumbo-windows")); }
void TestJumboWindows::init() { startBundleCase(); }
void TestJumboWindows::cleanup() { endCase(); }

// Rights strings for JUMBOS: only "11" is expected to make the window writable, while "10" and
// "01" both leave it read-only.
void TestJumboWindows::readOnlyBelowWriteRight_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<bool>("writable");
    QTest::newRow("11") << "11" << true;
    QTest::newRow("10") << "10" << false;
    QTest::newRow("01") << "01" << false;
}

void TestJumboWindows::readOnlyBelowWriteRight()
{
    QFETCH(QString, rights);
    QFETCH(bool, writable);
    // Rights are set before the window is built, because the enabled states are read right after
    // construction.
    run().rights.setValue(QStringLiteral("JUMBOS"), rights);
    TfrmJumbos window(*m_data);
    for (const char *name : {"tbtnNew", "tbtnDelete"})
        QCOMPARE(window.findChild<QToolButton *>(QLatin1String(name))->isEnabled(), writable);
    for (const char *name : {"JumboBezeichnung", "JumboGrp", "btnJumboGruppen", "btnUp", "btnDelAllPos"})
        QCOMPARE(window.findChild<QWidget *>(QLatin1String(name))->isEnabled(), writable);
    // Opening stays enabled whatever the rights, and delete-all stays hidden in every row.
    QVERIFY(window.findChild<QToolButton *>(QStringLiteral("tbtnOpen"))->isEnabled());
    QVERIFY(window.findChild<QToolButton *>(QStringLiteral("tbtnDeleteAll"))->isHidden());
    auto *grid = window.findChild<QTableView *>(QStringLiteral("gridPos"));
    // Read-only means no edit triggers and whole-row selection, and writable means the opposite on
    // both counts.
    QCOMPARE(grid->editTriggers() == QAbstractItemView::NoEditTriggers, !writable);
    QCOMPARE(grid->selectionBehavior() == QAbstractItemView::SelectRows, !writable);
    // The editable flag is checked on the model as well, not only on the view's triggers.
    QCOMPARE(bool(grid->model()->flags(grid->model()->index(0, JumboLineModel::ColNr)) & Qt::ItemIsEditable), writable);
}

void TestJumboWindows::editorTypesSavesAndReloads()
{
    JumboStore store(*m_data);
    store.addGroup(QStringLiteral("Brücken"));
    // The group number is kept so it can be selected by data rather than by position, and so it
    // can be matched against G%2 in the stored header.
    const int kronen = store.addGroup(QStringLiteral("Kronen"));
    // Turned off so that saving leaves the window open for the deletion and reload steps that
    // follow.
    run().writeSwitch(QStringLiteral("CloseOnSave"), false);
    TfrmJumbos window(*m_data);
    QCOMPARE(window.state(), TfrmJumbos::State::New);
    auto *group = window.findChild<QComboBox *>(QStringLiteral("JumboGrp"));
    auto *name = window.findChild<QLineEdit *>(QStringLiteral("JumboBezeichnung"));
    QCOMPARE(group->count(), 2);
    // A new bundle starts with both groups listed and none chosen.
    QCOMPARE(group->currentIndex(), -1);
    group->setCurrentIndex(group->findData(kronen));
    QTest::keyClicks(name, QStringLiteral("Krone"));
    QVERIFY(window.isModified());

    JumboLineModel *lines = window.lineModel();
    QTableView *grid = window.grid();
    QVERIFY(lines->setData(lines->index(0, JumboLineModel::ColNr), QStringLiteral("00")));  // the first number from "00"
    // A valid number moves the cursor on to the quantity, which defaults to 1,00 and is written
    // with a decimal comma.
    QCOMPARE(grid->currentIndex(), lines->index(0, JumboLineModel::ColMenge));
    QCOMPARE(lines->index(0, JumboLineModel::ColBezeichnung).data().toString(), QStringLiteral("Modell"));
    QCOMPARE(lines->index(0, JumboLineModel::ColMenge).data().toString(), QStringLiteral("1,00"));
    QVERIFY(lines->setData(lines->index(0, JumboLineModel::ColMenge), QStringLiteral("2,5")));
    QTest::keyClick(grid, Qt::Key_Down);  // on the last line: a new one
    QCOMPARE(lines->rowCount(), 2);
    QCOMPARE(grid->currentIndex(), lines->index(1, JumboLineModel::ColNr));
    // The second line gets M10. The Return below then leaves it and appends row 2.
    lines->setData(lines->index(1, JumboLineModel::ColNr), QStringLiteral("M10"));
    QTest::keyClick(grid, Qt::Key_Return);  // leaving "Menge": the next line
    lines->setData(lines->index(2, JumboLineModel::ColNr), QStringLiteral("0101"));
    window.findChild<QPushButton *>(QStringLiteral("btnUp"))->click();  // Krone before the gold
    QCOMPARE(lines->index(1, JumboLineModel::ColNr).data().toString(), QStringLiteral("0101"));
    // Pos is renumbered after the move, so the line now in row 1 reads 2.
    QCOMPARE(lines->index(1, JumboLineModel::ColPos).data().toInt(), 2);
    QCOMPARE(lines->index(1, JumboLineModel::ColPrivat).data().toString(), QStringLiteral("T"));

    window.runCommand(EditorWindow::Save);
    QCOMPARE(window.state(), TfrmJumbos::State::Saved);
    QVERIFY(!window.isModified());
    QVERIFY(window.jumboNr() > 0);
    // From the third entry on, tableState holds the header and then one entry per line. The last
    // number of each line entry is the quantity, written with a decimal point: 2.5 where the grid
    // showed 2,5.
    QCOMPARE(tableState().mid(2), (QStringList{QStringLiteral("J%1 Krone in G%2").arg(window.jumboNr()).arg(kronen),
                                               QStringLiteral("J%1/1: 1 x 2.5").arg(window.jumboNr()),
                                               QStringLiteral("J%1/2: 2 x 1").arg(window.jumboNr()),
                                               QStringLiteral("J%1/3: 11 x 1").arg(window.jumboNr())}));

    // Ctrl+Delete removes the current line after the question; the change is stored in place.
    grid->setCurrentIndex(lines->index(0, JumboLineModel::ColNr));
    // The answer is queued before the key press, because the question comes up while the key is
    // handled.
    prompts().answerNext(Answer::Yes);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(prompts().texts(), QStringList{QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?")});
    // After a second save, the bundle holds only the two lines left once the first was removed.
    window.runCommand(EditorWindow::Save);
    QCOMPARE(describe(jumboLines(*m_data, window.jumboNr())), (QStringList{"2 x 1", "11 x 1"}));

    // A separate window loads the saved number, so name, group and line count come from the
    // database and not from the first window's model.
    TfrmJumbos other(*m_data);
    other.loadJumbo(window.jumboNr());
    QCOMPARE(other.state(), TfrmJumbos::State::Loaded);
    QCOMPARE(other.findChild<QLineEdit *>(QStringLiteral("JumboBezeichnung"))->text(), QStringLiteral("Krone"));
    QCOMPARE(other.findChild<QComboBox *>(QStringLiteral("JumboGrp"))->currentText(), QStringLiteral("Kronen"));
    QCOMPARE(other.lineModel()->rowCount(), 2);
    QVERIFY(!other.isModified());
}

void TestJumboWindows::unknownNumberEmptiesTheLine()
{
    TfrmJumbos window(*m_data);
    JumboLineModel *lines = window.lineModel();
    // A valid item is set first, so the refusal has to clear an existing item rather than merely
    // leave an empty row.
    lines->setData(lines->index(0, JumboLineModel::ColNr), QStringLiteral("0101"));
    lines->setData(lines->index(0, JumboLineModel::ColNr), QStringLiteral("9"));
    QCOMPARE(prompts().texts(),
             QStringList{QStringLiteral("Die BEB-Position mit der Nummer 9 existiert nicht.\r\rBitte wiederholen Sie die Eingabe.")});
    // The item and its quantity both go: the quantity becomes a null QVariant, not 0.
    QVERIFY(!lines->hasItem(0));
    QCOMPARE(lines->index(0, JumboLineModel::ColNr).data().toString(), QString());
    QCOMPARE(lines->index(0, JumboLineModel::ColMenge).data(), QVariant());
}

// Typed as a user would: the number into the cell editor of "Nr", the quantity with a decimal comma; the
// ellipsis opens the item search and takes the chosen item.
void TestJumboWindows::gridCellEditorsAndItemSearch()
{
    TfrmJumbos window(*m_data);
    // Shown and exposed, because cell editors, focus and the search dialog need a real window.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableView *grid = window.grid();
    JumboLineModel *lines = window.lineModel();
    grid->setCurrentIndex(lines->index(0, JumboLineModel::ColNr));
    grid->edit(grid->currentIndex());
    auto *nr = grid->findChild<QLineEdit *>(QStringLiteral("efNr"));
    QVERIFY(nr);
    // Typing M1 and pressing Return is expected to store M10.
    QTest::keyClicks(nr, QStringLiteral("M1"));
    QTest::keyClick(nr, Qt::Key_Return);
    // The QTRY_ macros spin the event loop, because the editor commits its text and closes only
    // after the key event has been processed.
    QTRY_COMPARE(lines->index(0, JumboLineModel::ColNr).data().toString(), QStringLiteral("M10"));
    QTRY_COMPARE(grid->currentIndex(), lines->index(0, JumboLineModel::ColMenge));
    QTRY_VERIFY(!grid->findChild<QLineEdit *>(QStringLiteral("efNr")));  // the editor is gone
    grid->edit(grid->currentIndex());
    QLineEdit *menge = nullptr;
    // The quantity editor is found as the focused line edit rather than by an object name.
    QTRY_VERIFY((menge = qobject_cast<QLineEdit *>(QApplication::focusWidget())));
    // Selecting everything first replaces the default 1,00 instead of appending to it.
    menge->selectAll();
    QTest::keyClicks(menge, QStringLiteral("2,75"));
    QTest::keyClick(menge, Qt::Key_Return);
    // 2,75 with a decimal comma is stored as the double 2.75.
    QTRY_COMPARE(lines->lines().first().menge, 2.75);
    QVERIFY(window.isModified());

    // Focus has to be back on the grid before Key_Down, or the key would go to an editor.
    QTRY_VERIFY(QApplication::focusWidget() == grid);
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(grid->currentIndex(), lines->index(1, JumboLineModel::ColNr));
    grid->edit(grid->currentIndex());
    auto *ellipsis = grid->findChild<QToolButton *>(QStringLiteral("btnNrSuche"));
    QVERIFY(ellipsis);
    bool searched = false;
    // The callback acts on the search dialog once it is shown and accepts it with the chosen row.
    test::AnswerWhenShown answer(QStringLiteral("TfrmSimpleSuche"), [&](QDialog *search) {
        auto *found = search->findChild<QTableView *>(QStringLiteral("gridSuche"));
        if (found)
            found->setCurrentIndex(found->model()->index(1, 1));  // by number: 0010, 0101, M10
        // Set only when the grid was found, so a missing grid fails QTRY_VERIFY instead of passing
        // silently.
        searched = found != nullptr;
        search->accept();
    });
    ellipsis->click();
    QTRY_VERIFY(searched);
    QTRY_COMPARE(lines->index(1, JumboLineModel::ColNr).data().toString(), QStringLiteral("0101"));
    // An item taken through the search gets the default quantity 1 as well.
    QCOMPARE(lines->lines().at(1).menge, 1.0);

    // A line left without an item goes.
    grid->setFocus();
    grid->setCurrentIndex(lines->index(1, JumboLineModel::ColNr));
    // Key_Down on the last line appends an empty third row.
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(lines->rowCount(), 3);
    // Moving away from that empty row removes it again, which brings the count back to two.
    grid->setCurrentIndex(lines->index(0, JumboLineModel::ColNr));
    QTRY_COMPARE(lines->rowCount(), 2);
    window.hide();
}

void TestJumboWindows::editorRefusesABundleWithoutLines()
{
    const int group = JumboStore(*m_data).addGroup(QStringLiteral("G"));
    TfrmJumbos window(*m_data);
    auto *groupBox = window.findChild<QComboBox *>(QStringLiteral("JumboGrp"));
    groupBox->setCurrentIndex(groupBox->findData(group));
    QTest::keyClicks(window.findChild<QLineEdit *>(QStringLiteral("JumboBezeichnung")), QStringLiteral("Leer"));
    // Name and group are set, but only the initial empty line exists. Save is refused with an
    // information message, nothing reaches JUMBO, and the window stays New and modified.
    window.runCommand(EditorWindow::Save);
    QCOMPARE(prompts().texts(), QStringList{kNoLines});
    QCOMPARE(prompts().shown().first().kind, MessageKind::Information);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JUMBO")), 0);
    QVERIFY(window.isModified());
    QCOMPARE(window.state(), TfrmJumbos::State::New);
}

void TestJumboWindows::deleteStartsANewBundle()
{
    JumboStore store(*m_data);
    JumboRecord jumbo;
    jumbo.bezeichnung = QStringLiteral("Weg");
    jumbo.grpNr = store.addGroup(QStringLiteral("G"));
    jumbo.lines = {line(kModel, 1), line(kGold, 2)};
    // jumbo.nr is read after save to load the same bundle.
    store.save(jumbo);
    TfrmJumbos window(*m_data);
    window.loadJumbo(jumbo.nr);
    // Deleting a loaded bundle asks nothing, removes the header and every line in JPOSITIONEN, and
    // resets the window to a new bundle with one empty line.
    window.runCommand(EditorWindow::Delete);
    QVERIFY(prompts().texts().isEmpty());  // no question
    QVERIFY(!store.load(jumbo.nr));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JPOSITIONEN")), 0);
    QCOMPARE(window.state(), TfrmJumbos::State::New);
    QCOMPARE(window.lineModel()->rowCount(), 1);
    QVERIFY(!window.lineModel()->hasItem(0));
}

void TestJumboWindows::groupEditorAddsAndDeletes()
{
    JumboStore store(*m_data);
    JumboRecord jumbo;
    jumbo.bezeichnung = QStringLiteral("In Gruppe");
    jumbo.grpNr = store.addGroup(QStringLiteral("Alt"));
    jumbo.lines = {line(kModel, 1)};
    store.save(jumbo);

    TfrmJumbogruppen window(*m_data);
    QTableView *grid = window.findChild<QTableView *>(QStringLiteral("gridJumboGrp"));
    QVERIFY(grid);
    // The grid starts with the one group already stored.
    QCOMPARE(grid->model()->rowCount(), 1);
    // New appends an empty row, and naming that row marks the window modified.
    window.runCommand(EditorWindow::New);
    QCOMPARE(grid->model()->rowCount(), 2);
    grid->model()->setData(grid->model()->index(1, 0), QStringLiteral("Neu"));
    QVERIFY(window.isModified());
    window.runCommand(EditorWindow::Save);
    QCOMPARE(window.statusText(), QStringLiteral("Daten gespeichert."));
    QCOMPARE(store.groups().size(), 2);
    // Print leaves the status text empty, clearing the save message.
    window.runCommand(EditorWindow::Print);
    QCOMPARE(window.statusText(), QString());

    grid->setCurrentIndex(grid->model()->index(0, 0));  // "Alt" with its bundle
    // The first deletion is answered No and changes nothing. The second is answered Yes; it ends
    // with a warning and removes the group together with its bundle and all bundle lines.
    prompts().answerNext(Answer::No);
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(store.groups().size(), 2);
    prompts().answerNext(Answer::Yes);
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(prompts().shown().last().kind, MessageKind::Warning);
    QCOMPARE(store.groups().size(), 1);
    QCOMPARE(store.groups().first().bezeichnung, QStringLiteral("Neu"));
    QVERIFY(!store.load(jumbo.nr));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM JPOSITIONEN")), 0);
}

void TestJumboWindows::enterInTheGroupEditorMovesOnAndAppends()
{
    JumboStore store(*m_data);
    store.addGroup(QStringLiteral("Alt"));
    TfrmJumbogruppen window(*m_data);
    window.show();
    QTableView *grid = window.grid();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Return);  // the last group: a new row, its editor open
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->currentIndex().row(), 1);
    // Returns the visible line edit in the viewport. A closed editor can linger until deferred
    // deletion runs, and visibility tells the open one apart from it.
    const auto openEditor = [grid]() -> QLineEdit * {
        for (QLineEdit *edit : grid->viewport()->findChildren<QLineEdit *>())
            if (edit->isVisible())
                return edit;
        return nullptr;
    };
    QLineEdit *editor = openEditor();
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("Kronen"));
    QTest::keyClick(editor, Qt::Key_Return);  // ends the editor and moves on: another new row
    QCoreApplication::processEvents();         // the editor hands its text over after the key
    QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("Kronen"));
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(grid->currentIndex().row(), 2);
    // Deferred deletes are flushed so the editor closed by Return is really destroyed before the
    // test checks that a new one is open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(openEditor());
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);  // on the empty last row no further row
    QCOMPARE(grid->model()->rowCount(), 3);

    window.runCommand(EditorWindow::Save);  // the empty row is no group
    QStringList names;
    for (const JumboGroup &g : store.groups())
        names << g.bezeichnung;
    // Only the two named groups are stored; the blank third row is dropped.
    QCOMPARE(names, (QStringList{"Alt", "Kronen"}));
}

void TestJumboWindows::printingSavesTheBundleFirst_data()
{
    QTest::addColumn<bool>("workSheet");  // "Laufzettel", else "Drucken"
    QTest::addColumn<bool>("withLine");
    QTest::newRow("Laufzettel") << true << true;
    QTest::newRow("Drucken") << false << true;
    // In the refused rows the line stays empty, so printing must stop at the no-lines message.
    QTest::newRow("Laufzettel, refused") << true << false;
    QTest::newRow("Drucken, refused") << false << false;
}

void TestJumboWindows::printingSavesTheBundleFirst()
{
    QFETCH(bool, workSheet);
    QFETCH(bool, withLine);
    auto lists = std::make_shared<RecordingLists>();
    // Captures this to read the database as it stands when print is called.
    lists->stored = [this] { return tableState(); };
    m_data->services().listReports = lists;
    const int group = JumboStore(*m_data).addGroup(QStringLiteral("G"));
    run().writeSwitch(QStringLiteral("CloseOnSave"), true);  // a print never closes the window
    TfrmJumbos window(*m_data);
    auto *groupBox = window.findChild<QComboBox *>(QStringLiteral("JumboGrp"));
    groupBox->setCurrentIndex(groupBox->findData(group));
    QTest::keyClicks(window.findChild<QLineEdit *>(QStringLiteral("JumboBezeichnung")), QStringLiteral("Neu"));
    // Without this step the bundle keeps only its one empty line.
    if (withLine)
        window.lineModel()->setData(window.lineModel()->index(0, JumboLineModel::ColNr), QStringLiteral("M10"));

    if (workSheet)
        window.findChild<QToolButton *>(QStringLiteral("tbtnLaufzettel"))->click();
    else
        window.runCommand(EditorWindow::Print);
    // Cleared right after printing, so the recorder is not left in the services past this case.
    m_data->services().listReports = nullptr;

    if (!withLine) {
        QCOMPARE(prompts().texts(), QStringList{kNoLines});
        QVERIFY(lists->prints.isEmpty());
        QVERIFY(window.isModified());
        return;
    }
    QVERIFY(!window.isModified());
    QVERIFY(window.jumboNr() > 0);
    QCOMPARE(lists->prints.size(), 1);
    // Laufzettel prints the worksheet kind with this bundle's number. Drucken prints the bundle
    // list with number 0.
    QCOMPARE(lists->prints.first().kind, workSheet ? listkind::LaufzettelJumbo : listkind::Jumbos);
    QCOMPARE(lists->prints.first().number, workSheet ? window.jumboNr() : 0);
    // The snapshot taken during print must already contain the new header, which shows the bundle
    // was saved before printing. On failure the message lists the whole snapshot.
    QVERIFY2(lists->prints.first().stored.contains(QStringLiteral("J%1 Neu in G%2").arg(window.jumboNr()).arg(group)),
             qPrintable(lists->prints.first().stored.join('|')));
    QCOMPARE(window.result(), 0);  // still open
}

void TestJumboWindows::bundleFromDocumentDialogNeedsBothFields()
{
    // The kind name is derived from the document number. The group list pairs the numbers 4 and 7
    // with their names.
    TfrmRechnung2Jumbo dialog(JumboStore::documentKindName(QStringLiteral("R20240105001")),
                              {{4, QStringLiteral("Kronen")}, {7, QStringLiteral("Brücken")}},
                              ColumnLengths::of(*m_data));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Rechnung als Jumbo übernehmen"));
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("btnOk"));
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("efJumboBezeichnung"));
    auto *group = dialog.findChild<QComboBox *>(QStringLiteral("cbJumboGruppe"));
    QVERIFY(ok && name && group);
    const QString missing = QStringLiteral("Die Felder Jumbobezeichnung und  Jumbogruppe müssen einen Wert haben.");
    // A name made only of spaces counts as empty, and so does having no group chosen. Each refusal
    // shows the same message and leaves the dialog open.
    QTest::keyClicks(name, QStringLiteral("  "));
    group->setCurrentIndex(1);
    ok->click();
    name->setText(QStringLiteral("Brücke 3"));
    group->setCurrentIndex(-1);
    ok->click();
    QCOMPARE(prompts().texts(), (QStringList{missing, missing}));
    QCOMPARE(dialog.result(), 0);
    group->setCurrentIndex(1);
    ok->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.bezeichnung(), QStringLiteral("Brücke 3"));
    // grpNr gives the number paired with the chosen entry, 7 for index 1, not the index itself.
    QCOMPARE(dialog.grpNr(), 7);
}

void TestJumboWindows::screenshot()
{
    JumboStore store(*m_data);
    JumboRecord jumbo;
    jumbo.bezeichnung = QStringLiteral("Krone komplett");
    jumbo.grpNr = store.addGroup(QStringLiteral("Kronen"));
    jumbo.lines = {line(kModel, 1), line(kCrown, 2), line(kGold, 1.25)};
    store.save(jumbo);
    TfrmJumbos window(*m_data);
    window.loadJumbo(jumbo.nr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList headings;  // what the user sees: no keys of the database
    for (int column = 0; column < window.grid()->model()->columnCount(); ++column)
        if (!window.grid()->isColumnHidden(column))
            headings << window.grid()->model()->headerData(column, Qt::Horizontal).toString();
    // Only these four columns are visible, and every other model column is hidden.
    QCOMPARE(headings, (QStringList{"Pos", "Nr", "Bezeichnung", "Menge"}));
    // The image goes to a fresh work folder. The case fails only if saving the image fails.
    const QString folder = test::freshWorkFolder(QStringLiteral("catalogue-jumbo-shots"));
    QVERIFY(window.grab().save(folder + QStringLiteral("/jumbos.png")));
    window.hide();
}

QTEST_MAIN(TestJumboWindows)
#include "tst_jumbo.moc"
