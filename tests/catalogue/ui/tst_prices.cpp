/*
 * Tests the price list windows: the editor that shows all price lists with the prices of the
 * current one, the input dialog for a list's settings, and refreshing every list behind a progress
 * window. The PriceFixture base supplies the database and helpers: installPrices runs once,
 * startPriceCase and endCase bracket each test function and each data row. A test builds items and
 * lists, then either drives a window it constructs or opens one modally and acts inside an
 * AnswerWhenShown callback that runs once the window is shown. Prompts are scripted: an answer is
 * queued with answerNext before the action that asks, and the shown texts are compared afterwards.
 */
#include "catalogue/pricelistgenerator.h"
#include "catalogue/priceliststore.h"
#include "catalogue/ui/pricelistdialog.h"
#include "catalogue/ui/pricelistwindow.h"
#include "catalogue/ui/pricewindows.h"
#include "common/messages.h"
#include "common/progress.h"
#include "common/runvalues.h"
#include "data/fb/error.h"
#include "support/dialoganswer.h"
#include "support/pricelists.h"
#include "support/testdatabase.h"
#include "support/subsystemfixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

// Declared as metatypes so QTest::addColumn can carry Answer and TEntryStatus values in the data
// tables.
Q_DECLARE_METATYPE(velmo::Answer)
Q_DECLARE_METATYPE(velmo::TEntryStatus)

using namespace velmo;

namespace {

// Compared verbatim with prompts().texts(). The list-in-use text uses a bare \r as its line break,
// and deletingAList_data repeats that second line for the source-list messages.
const QString kDeleteQuestion = QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?");
const QString kListInUse = QStringLiteral("Die Preisliste wird von Kunden benutzt.\rSie kann nicht gelöscht werden.");

// The aliases keep the helpers' argument order: settingsOf takes the name, then source and
// percentage for BEL, private and material prices, as the list grid columns in
// windowShowsTheListsAndThePricesOfTheCurrentOne show; fromBasePrices takes the name and the three
// percentages.
const auto settingsOf = velmo::test::priceListSettings;
const auto fromBasePrices = velmo::test::priceListFromBasePrices;
const auto sourceNr = velmo::test::priceSource;

}

// The fixture is inherited privately, so its helpers (standardItems, createList, stored, count,
// prompts, m_data) are used unqualified but are not slots Qt Test would run.
class TestPriceWindows : public QObject, private test::PriceFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void progressWindowReportsARefusalAfterItHasClosed();
    void deletingAList_data();
    void deletingAList();
    void windowShowsTheListsAndThePricesOfTheCurrentOne();
    void windowIsReadOnlyBelowWriteRight_data();
    void windowIsReadOnlyBelowWriteRight();
    void editedPriceIsWrittenWhenLeavingTheRow();
    void newListThroughTheInputDialog();
    void inputDialogModes_data();
    void inputDialogModes();
    void inputDialogTellsWhatChanged();

private:
    void saveScreenshot(QWidget &widget, const QString &name);
};

void TestPriceWindows::initTestCase() { installPrices(QStringLiteral("catalogue-prices-windows")); }
void TestPriceWindows::init() { startPriceCase(); }
void TestPriceWindows::cleanup() { endCase(); }

// Pictures to look at: VELMO_SCREENSHOTS=<folder>.
void TestPriceWindows::saveScreenshot(QWidget &widget, const QString &name)
{
    // An empty or unset variable turns the helper into a no-op, so screenshots never affect a
    // normal run.
    const QString folder = qEnvironmentVariable("VELMO_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // QVERIFY records a failure for the calling test if the PNG cannot be written.
    QVERIFY(widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// Refreshing every list through the progress window: the database refuses a price after the window's work
// has begun; the error arrives once the window has closed, and the lists stay as they were.
void TestPriceWindows::progressWindowReportsARefusalAfterItHasClosed()
{
    // List "Alt" takes its BEL prices from the base prices +10 % before the base prices change.
    // With base B1 at 100 it stores 110; the refresh would make it 330 and M1 60.
    standardItems();
    const int nr = createList(fromBasePrices(QStringLiteral("Alt"), 10, 0, 0));
    setBasePrice(QStringLiteral("B1"), 300.00);
    setBasePrice(QStringLiteral("M1"), 60.00);
    // Kept alive to the end of the function, so the refusal is in force throughout the refresh
    // below.
    const test::RefusedPriceOfM1 refused(*m_data);

    // The refusal escapes as fb::Error. The checks after it show the progress window already
    // closed and both stored prices unchanged, so the refresh writes nothing when one price fails.
    QVERIFY_THROWS_EXCEPTION(fb::Error, refreshAllPriceListsWithProgress(nullptr, *m_data));
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(stored(nr, QStringLiteral("B1")), QStringLiteral("110"));
    QCOMPARE(stored(nr, QStringLiteral("M1")), QStringLiteral("50"));
}

void TestPriceWindows::deletingAList_data()
{
    // Each row sets how the list is used, the answer to the delete question, the expected prompt
    // texts in order, and whether the list row is gone afterwards.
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
    // The lists are created as "Zahnärzte Süd" then "Privat", but the message names them
    // alphabetically and switches to the plural wording.
    QTest::newRow("source of two lists, named in order")
        << false << QStringList{"Zahnärzte Süd", "Privat"} << Answer::Yes
        << QStringList{kDeleteQuestion, "Die Preisliste wird von den Preislisten \"Privat\", \"Zahnärzte Süd\" als "
                                        "Quelle benutzt." + notDeleted}
        << false;
}

void TestPriceWindows::deletingAList()
{
    QFETCH(bool, usedByCustomer);
    QFETCH(QStringList, takenBy);
    QFETCH(Answer, answer);
    QFETCH(QStringList, messages);
    QFETCH(bool, deleted);
    standardItems();
    // "Bleibt" is never deleted; its five prices show that deleting one list leaves the others'
    // prices alone.
    const int nr = createList(fromBasePrices(QStringLiteral("Weg damit"), 0, 0, 0));
    const int kept = createList(fromBasePrices(QStringLiteral("Bleibt"), 0, 0, 0));
    // settingsOf order: BEL source, BEL %, private source, private %, material source, material %.
    // So the first dependent list points its BEL source at nr and the second points its material
    // source at it.
    for (int i = 0; i < takenBy.size(); ++i) {  // the first takes its BEL prices, the next its materials
        createList(settingsOf(takenBy.at(i), i == 0 ? nr : kSourceBasePrices, 0, kSourceBasePrices, 0,
                              i == 0 ? kSourceBasePrices : nr, 0));
    }
    if (usedByCustomer) {
        // A customer whose PLGESETZLICH names the list makes it "used by customers". It is
        // committed before the window opens.
        m_data->db().execute(QStringLiteral("INSERT INTO KUNDEN (NR, KRZ, NAME, PLGESETZLICH) VALUES (1, 'A', 'A', ?)"),
                             {nr});
        m_data->CommitChanges();
    }

    TfrmPreislisten window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Row 0 holds the basic list with nr 1, so row 1 is "Weg damit".
    window.listGrid()->setCurrentIndex(window.listGrid()->model()->index(1, 0));
    QCOMPARE(window.currentListNr(), nr);
    // Queued before Delete so the confirmation question consumes it. When the list is in use, the
    // refusal message follows without needing an answer.
    prompts().answerNext(answer);
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(prompts().texts(), messages);
    QCOMPARE(prompts().shown().first().kind, MessageKind::Warning);

    // Each list created here has five prices, one per standard item. When the list is kept, its
    // row and prices remain. The grid then holds the basic list, "Bleibt", the dependent lists
    // and, unless deleted, the target. For "source of two lists": 2 + 2 + 1 = 5 rows.
    const int remaining = deleted ? 0 : 1;
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISLST WHERE NR = ?"), {nr}), remaining);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE WHERE PREISLISTENNR = ?"), {nr}), 5 * remaining);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE WHERE PREISLISTENNR = ?"), {kept}), 5);
    QCOMPARE(window.listGrid()->model()->rowCount(), 2 + int(takenBy.size()) + remaining);
    // After a deletion the cursor falls back to the basic list, nr 1.
    QCOMPARE(window.currentListNr(), deleted ? 1 : nr);
}

void TestPriceWindows::windowShowsTheListsAndThePricesOfTheCurrentOne()
{
    standardItems();
    const int first = createList(fromBasePrices(QStringLiteral("Kasse"), 10, 0, 0));
    // "Privat plus" takes its private prices from "Kasse" +12.5 % and its material prices from the
    // base prices -2.5 %.
    const int second = createList(settingsOf(QStringLiteral("Privat plus"), kSourceBasePrices, 0, first, 12.5,
                                             kSourceBasePrices, -2.5));

    QStringList titles, lists, prices, afterMove;
    QString name, caption, help;
    QList<bool> enabled;
    // The callback runs once the window is shown by openPriceLists below; everything is read there
    // because the window is gone when openPriceLists returns.
    auto answer = test::AnswerWhenShown::of<TfrmPreislisten>([&](TfrmPreislisten *window) {
        name = window->objectName();
        caption = window->windowTitle();
        help = window->helpTopic();
        auto *listGrid = window->findChild<QTableView *>(QStringLiteral("gridPreislisten"));
        auto *priceGrid = window->findChild<QTableView *>(QStringLiteral("gridPreise"));
        QVERIFY(listGrid && priceGrid);
        // Turns each row into its display texts joined with '|', so a whole grid compares as one
        // string list.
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
        // Header titles of both grids are gathered in one list: eight for the list grid, then
        // three for the price grid.
        for (const QTableView *grid : {listGrid, priceGrid}) {
            for (int column = 0; column < grid->model()->columnCount(); ++column)
                titles << grid->model()->headerData(column, Qt::Horizontal).toString();
        }
        lists = rowsOf(listGrid->model());
        prices = rowsOf(priceGrid->model());
        // Clicking row 2 makes "Privat plus" current. Its prices are derived, e.g. P1 = 200 (base,
        // unchanged in "Kasse" with 0 % private) × 1.125 = 225, and M1 = 50 × 0.975 = 48.75.
        QTest::mouseClick(listGrid->viewport(), Qt::LeftButton, {},
                          listGrid->visualRect(listGrid->model()->index(2, 1)).center());
        afterMove = rowsOf(priceGrid->model());
        // Entering a cell left of the price puts the cursor on the price.
        priceGrid->setCurrentIndex(priceGrid->model()->index(1, 0));
        // Column 2 is the price column.
        QCOMPARE(priceGrid->currentIndex().column(), 2);
        // Order matches the expected flags at the end: New, Delete, Download, Help and Exit are
        // enabled; Open, Save, Find and Print are not.
        for (const char *button : {"tbtnNew", "tbtnOpen", "tbtnSave", "tbtnFind", "tbtnPrint", "tbtnDelete",
                                   "tbtnDownload", "tbtnHelp", "tbtnExit"})
            enabled << window->findChild<QToolButton *>(QLatin1String(button))->isEnabled();
        saveScreenshot(*window, QStringLiteral("preislisten"));
        window->runCommand(EditorWindow::Exit);
    });
    openPriceLists(nullptr, *m_data);

    QCOMPARE(answer->shown(), 1);
    QCOMPARE(name, QStringLiteral("frmPreislisten"));
    QCOMPARE(caption, QStringLiteral("Preislisten"));
    QCOMPARE(help, QStringLiteral("velmodental.chm::/html/stamm_preisliste.html"));
    // The "\n" splits the grid headers over two lines.
    QCOMPARE(titles, (QStringList{"Nr", "Bezeichnung", "BEL\nPL", "BEL\n%", "Privat\nPL", "Privat\n%", "Material\nPL",
                                  "Material\n%", "Nr", "Bezeichnung", "Preis"}));
    // Percentages show one decimal with a comma; the private column of "Privat plus" holds the
    // source list's number.
    QCOMPARE(lists, (QStringList{"1|Grundpreisliste|99999|0,0|99999|0,0|99999|0,0",
                                 QStringLiteral("%1|Kasse|99999|10,0|99999|0,0|99999|0,0").arg(first),
                                 QStringLiteral("%1|Privat plus|99999|0,0|%2|12,5|99999|-2,5").arg(second).arg(first)}));
    QCOMPARE(prices, QStringList());  // the basic list has no prices yet
    const QString euro = QStringLiteral(" €");  // de_DE: unit prices with two to four decimals and the currency
    QCOMPARE(afterMove, (QStringList{"B1|Leistung B1|100,00" + euro, "BN|Leistung BN|30,00" + euro,
                                     "M1|Leistung M1|48,75" + euro, "MP1|Leistung MP1|7,80" + euro,
                                     "P1|Leistung P1|225,00" + euro}));
    QCOMPARE(enabled, (QList<bool>{true, false, false, false, false, true, true, true, true}));
    QCOMPARE(prompts().texts(), QStringList());
}

void TestPriceWindows::windowIsReadOnlyBelowWriteRight_data()
{
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("writable");
    // The right text has two characters: read, then write.
    QTest::newRow("read and write") << "11" << true << true;
    QTest::newRow("read only") << "10" << true << false;
    QTest::newRow("no right") << "00" << false << false;
}

void TestPriceWindows::windowIsReadOnlyBelowWriteRight()
{
    QFETCH(QString, right);
    QFETCH(bool, opens);
    QFETCH(bool, writable);
    standardItems();
    createList(fromBasePrices(QStringLiteral("Liste"), 0, 0, 0));
    // Set before openPriceLists, which reads it when deciding whether to open the window and how
    // writable it is.
    run().rights.setValue(QStringLiteral("PREISLISTEN"), right);

    bool opened = false;
    QList<bool> enabled;
    bool priceEditable = false;
    QAbstractItemView::SelectionBehavior behaviour = QAbstractItemView::SelectItems;
    auto answer = test::AnswerWhenShown::of<TfrmPreislisten>([&](TfrmPreislisten *window) {
        opened = true;
        for (EditorWindow::Command command : {EditorWindow::New, EditorWindow::Delete})
            enabled << window->commandButton(command)->isEnabled();
        QTableView *grid = window->priceGrid();
        // A price cell is made current before and after switching lists, so the check sees the
        // state after the list change.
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

    // With "00" the callback never runs, so nothing else can be checked.
    QCOMPARE(opened, opens);
    if (!opens)
        return;
    QCOMPARE(enabled, (QList<bool>{writable, writable, writable}));
    QCOMPARE(priceEditable, writable);
    // Read-only grids select whole rows; writable ones select single cells.
    QCOMPARE(behaviour, writable ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
}

void TestPriceWindows::editedPriceIsWrittenWhenLeavingTheRow()
{
    standardItems();
    const int nr = createList(fromBasePrices(QStringLiteral("Liste"), 0, 0, 0));
    TfrmPreislisten window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.listGrid()->setCurrentIndex(window.listGrid()->model()->index(1, 0));
    QTableView *grid = window.priceGrid();
    // Choosing a list puts the cursor on the price column of its first row.
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, 2));  // B1's price

    grid->edit(grid->currentIndex());
    auto *editor = qobject_cast<QDoubleSpinBox *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    // Typed with a decimal comma. The value is only in the editor, so the database still holds 100
    // while "Save" is already enabled.
    QTest::keyClicks(editor, QStringLiteral("42,5"));
    QVERIFY(window.commandButton(EditorWindow::Save)->isEnabled());
    QCOMPARE(stored(nr, QStringLiteral("B1")), QStringLiteral("100"));
    saveScreenshot(window, QStringLiteral("preislisten-bearbeiten"));

    // Leaving the row commits the edit: the database text uses a dot ("42.5"), and "Save" turns
    // off again because nothing is pending.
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

void TestPriceWindows::newListThroughTheInputDialog()
{
    standardItems();
    // The source list "Quelle" adds 10 % to the private prices, so its P1 is 220.
    const int source = createList(fromBasePrices(QStringLiteral("Quelle"), 0, 10, 0));
    TfrmPreislisten window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.listGrid()->setCurrentIndex(window.listGrid()->model()->index(1, 0));

    QStringList belEntries;
    // Runs when the input dialog appears during the New command below, then fills the form and
    // confirms with OK.
    auto input = test::AnswerWhenShown::of<TfrmPreislisteneingabe>([&](TfrmPreislisteneingabe *dialog) {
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

    QCOMPARE(input->shown(), 1);
    // The BEL choice lists the "take from services table" entry, then the existing lists by name.
    QCOMPARE(belEntries, (QStringList{"Aus der Tabelle Leistungen übernehmen", "Grundpreisliste", "Quelle"}));
    // count returns the first value of the result, here used to read the new list's NR.
    const int nr = count(QStringLiteral("SELECT NR FROM PREISLST WHERE BEZEICHNUNG = 'Neue Liste'"));
    QVERIFY(nr > source);
    // BEL from base +10 %: B1 100 → 110. Private from "Quelle" -50 %: P1 220 → 110. Material
    // unchanged: M1 stays 50.
    QCOMPARE(stored(nr, QStringLiteral("B1")), QStringLiteral("110"));
    QCOMPARE(stored(nr, QStringLiteral("P1")), QStringLiteral("110"));  // 220 in the source, halved
    QCOMPARE(stored(nr, QStringLiteral("M1")), QStringLiteral("50"));
    QCOMPARE(window.listGrid()->model()->rowCount(), 3);
    // After creating a list, the cursor returns to the basic list.
    QCOMPARE(window.currentListNr(), 1);
    QCOMPARE(prompts().texts(), QStringList());

    // Cancelled: nothing is created.
    input = test::AnswerWhenShown::of<TfrmPreislisteneingabe>([](TfrmPreislisteneingabe *dialog) { dialog->close(); });
    window.runCommand(EditorWindow::New);
    QCOMPARE(input->shown(), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISLST")), 3);
}

void TestPriceWindows::inputDialogModes_data()
{
    QTest::addColumn<TEntryStatus>("mode");
    QTest::addColumn<QString>("belSource");
    QTest::addColumn<int>("privatSource");
    QTest::addColumn<QStringList>("belEntries");
    QTest::addColumn<QString>("belShown");
    QTest::addColumn<bool>("belEnabled");
    QTest::addColumn<bool>("cancelVisible");
    QTest::addColumn<int>("privatRead");
    // "Herunterladen" appears only when opening an existing or downloaded list; new lists get the
    // plain choices.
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
    // A private source not among the offered lists leaves the private combo without a selection
    // and reads back as kSourceBasePrices.
    QTest::newRow("unknown list reads as base prices") << TEntryStatus::estNew << "Basis" << 4711 << withoutDownload
                                                       << "Aus der Tabelle Leistungen übernehmen" << true << true
                                                       << kSourceBasePrices;
}

void TestPriceWindows::inputDialogModes()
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
    // sourceNr turns the row's word into the BEL source number. The "Liste" row expects "Kasse",
    // the only list offered, with nr 7.
    settings.iBELPLNr = sourceNr(belSource, list.nr);
    settings.iPrivatPLNr = privatSource;
    settings.Modus = mode;

    // The dialog gets the settings, the lists it may offer as sources, and the database's column
    // lengths.
    TfrmPreislisteneingabe dialog(settings, {list}, ColumnLengths::of(*m_data));
    dialog.show();
    auto *bel = dialog.findChild<QComboBox *>(QStringLiteral("cbBEL2"));
    QStringList entries;
    for (int i = 0; i < bel->count(); ++i)
        entries << bel->itemText(i);
    QCOMPARE(entries, belEntries);
    QCOMPARE(bel->currentText(), belShown);
    // The BEL box sits in a group box that is disabled for downloaded lists.
    QCOMPARE(qobject_cast<QGroupBox *>(bel->parentWidget())->isEnabled(), belEnabled);
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("btnCancel"))->isVisible(), cancelVisible);
    QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("cbPrivat"))->currentIndex() == -1,
             privatSource != kSourceBasePrices);
    // Reading the settings straight after showing must return the given values unchanged and
    // report no edit.
    const TPreislisteData read = dialog.settings();
    QCOMPARE(read.iPrivatPLNr, privatRead);
    QCOMPARE(read.Bez, QStringLiteral("Bayern"));
    QCOMPARE(read.dBELFaktor, 3.0);
    QCOMPARE(read.Modus, mode);
    QVERIFY(!read.bFieldChanged);
    if (mode == TEntryStatus::estOpen)
        saveScreenshot(dialog, QStringLiteral("preisliste-eingabe-download"));
}

void TestPriceWindows::inputDialogTellsWhatChanged()
{
    // Each entry names a control, how to change it, and the change flags expected afterwards.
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
    // A fresh dialog per change keeps the flags of one change from leaking into the next.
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
    // 150.04 is clamped to 100.0; 12.34 is cut to one decimal, 12.3. Changing only the percentage
    // leaves the private source at base prices.
    percent->setValue(150.04);
    QCOMPARE(dialog.settings().dPrivatFaktor, 100.0);
    percent->setValue(12.34);
    QCOMPARE(dialog.settings().dPrivatFaktor, 12.3);
    QCOMPARE(dialog.settings().iPrivatPLNr, kSourceBasePrices);
}

QTEST_MAIN(TestPriceWindows)
#include "tst_prices.moc"
