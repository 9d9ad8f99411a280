/*
 * GUI tests of the document editor TfrmBelege for invoices, run against a fresh installation's
 * database. initTestCase creates the installation, points the global paths at it, and seeds a
 * priced catalogue plus one bundle group holding one bundle of two positions. init resets the run
 * values, sets the invoice rights to "11", turns three options off, and empties the invoice and
 * position tables, so each test starts without stored documents. Tests drive the window through
 * child widgets found by object name, through its grid model, or by real key clicks.
 * ScopedScriptedPrompter records the message texts and supplies scripted answers. Results are
 * checked on the window and in the database rows.
 */
#include "common/messages.h"
#include "common/paths.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "documents/belegstore.h"
#include "documents/position.h"
#include "documents/positionstore.h"
#include "documents/documentprinting.h"
#include "documents/ui/belegwindow.h"
#include "documents/ui/textdialogs.h"
#include "documents/ui/positiontablemodel.h"
#include "documents/ui/workdescriptionpanel.h"
#include "documents/ui/workdescriptionviews.h"
#include "widgets/recordfields.h"
#include "common/gridsettings.h"
#include "support/dialoganswer.h"
#include "support/fixtures.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QPushButton>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace velmo;

namespace {

using test::documents::kKunde;
// Price list the window is expected to preselect when the customer kKunde is chosen.
constexpr int kListe = test::documents::kKasse;

// An editor of the grid has the keyboard.
bool isEditing(QTableView *grid)
{
    // An open cell editor shows up as a focused QLineEdit inside the grid. The grid itself holding
    // focus does not count.
    QWidget *focus = QApplication::focusWidget();
    return qobject_cast<QLineEdit *>(focus) && grid->isAncestorOf(focus);
}

QString statusText(QWidget &window)
{
    // Joins the texts of all labels in the status bar "sbBeleg" with '|'. Tests can then match
    // neighbouring panels, e.g. "Leistungen: 37,04 €|Material: 61,50 €", or a state prefix such as
    // "Rechnung|".
    QStringList panels;
    for (QLabel *label : window.findChild<QStatusBar *>(QStringLiteral("sbBeleg"))->findChildren<QLabel *>())
        panels << label->text();
    return panels.join(QLatin1Char('|'));
}

// Pictures of the editor to look at, in the test's own work folder.
void saveShot(QWidget &window, const QString &name)
{
    // Static, so the folder is made fresh once per run and shared by all pictures.
    static const QString folder = test::freshWorkFolder(QStringLiteral("editor-shots"));
    // A fixed size makes the pictures of different tests comparable.
    window.resize(1100, 700);
    window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}

class TestBelegWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void aNewInvoiceIsEnteredPricedAndStored();
    void anUnknownNumberIsRefusedWithItsMessage();
    void theBatchColumnOffersTheOpenBatchesOfAMaterial();
    void aDocumentIsTypedFromTheKeyboard();
    void enterOnAnEmptyTechnicianMovesToTheQuantity();
    void aBundleIsInsertedFromThePanel();
    void aWorkDescriptionGoesIntoTheShortText();
    void aLongPatientNameIsStoredAsFarAsItsColumnHolds();
    void deletingAllPositionsAsksWhenConfigured();
    void aStoredInvoiceOpensAndSavesUnderItsNumber();
    void aVoucherNumberIsTakenOnlyWhenTheInvoiceIsStored();
    void theHeaderPageNeedsCustomerAndPriceList();
    void readOnlyDocuments_data();
    void readOnlyDocuments();
    void closingAStoredDocumentWithoutPositionsDeletesIt();
    void convertingStoresFirstAndShowsTheCreditNote();
    void columnWidthsAreKeptWhenConfigured();
    void aStoredPictureIsShownAndCanBeRemoved();
    void mailingAnInvoiceSavesItFirst();

private:
    // Stores an invoice for the given patient through the shared fixture and returns its number.
    QString storeInvoice(const QString &patient);

    // One connection for the whole run; initTestCase opens it and init empties its document tables
    // before each test.
    std::unique_ptr<TdmAllData> m_data;
};

void TestBelegWindow::initTestCase()
{
    const test::TestInstallation inst = test::freshInstallation(QStringLiteral("documents-belegwindow"));
    // Points the global paths at the installation; later code such as the grid settings file
    // relies on them.
    paths() = inst.paths;
    QVERIFY(paths().createMissingFolders());
    m_data = inst.connect();
    test::documents::insertPricedCatalogue(m_data->db());
    fb::Database &db = m_data->db();
    db.execute("INSERT INTO JUMBOGRP (NR, BEZEICHNUNG) VALUES (1, 'Kronen')");
    db.execute("INSERT INTO JUMBO (NR, GRPNR, BEZEICHNUNG) VALUES (1, 1, 'Krone mit Legierung')");
    // Bundle 1 in group 1 holds kKrone with quantity 2 and kLegierung with quantity 1.
    // aBundleIsInsertedFromThePanel inserts exactly these two positions.
    db.execute("INSERT INTO JPOSITIONEN (JUMBONR, POSNR, BEBSATZNR, MENGE) VALUES (1, 1, ?, 2)", {test::documents::kKrone});
    db.execute("INSERT INTO JPOSITIONEN (JUMBONR, POSNR, BEBSATZNR, MENGE) VALUES (1, 2, ?, 1)", {test::documents::kLegierung});
    // Committed so that windows reading through their own queries see the catalogue.
    m_data->CommitChanges();
}

void TestBelegWindow::init()
{
    // Each test starts from today's run values; switches written by one test do not carry over.
    run().reset(QDate::currentDate());
    run().rights.setValue(QStringLiteral("RECHNUNGEN"), QStringLiteral("11"));
    // Enter visits every field of a position, and a position goes without a question, unless a test says so.
    for (const char *option : {"NewAfterSave", "JumpLookUpFields", "ConfirmPosDelete"})
        run().writeSwitch(QLatin1String(option), false);
    // Positions are removed before invoices, and both tables are cleared. Fresh invoices then
    // start as the only rows, so the COUNT(*) checks can expect 1.
    m_data->db().execute("DELETE FROM POSITIONEN");
    m_data->db().execute("DELETE FROM RECHNUNG");
    m_data->CommitChanges();
}

QString TestBelegWindow::storeInvoice(const QString &patient)
{
    return test::documents::insertInvoice(*m_data, patient);
}

void TestBelegWindow::aNewInvoiceIsEnteredPricedAndStored()
{
    ScopedScriptedPrompter prompter;
    // The window is never shown here. Setting the customer code fills the customer's name and
    // price list.
    TfrmBelege window(*m_data, TBelegType::btRechnung);
    window.findChild<ChoiceBox *>(QStringLiteral("KundenKrz"))->setValue(kKunde);
    QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("KundenName"))->text(), QStringLiteral("Dr. X"));
    QCOMPARE(window.findChild<ChoiceBox *>(QStringLiteral("Preisliste"))->value().toInt(), kListe);

    auto *grid = window.findChild<QTableView *>(QStringLiteral("gridPos"));
    QAbstractItemModel *model = grid->model();
    // Typing a number into the Nr cell of the empty entry row fills the position from the
    // catalogue and appends a new empty entry row.
    QVERIFY(model->setData(model->index(0, PositionTableModel::Nr), QStringLiteral("0010")));
    QVERIFY(model->setData(model->index(0, PositionTableModel::Menge), 3.0));
    QCOMPARE(model->index(0, PositionTableModel::Bezeichnung).data().toString(), QStringLiteral("Krone"));
    QCOMPARE(model->rowCount(), 2);  // the position and the row to type the next number into
    QVERIFY(statusText(window).contains(QStringLiteral("Leistungen: 37,04")));
    QVERIFY(window.isModified());
    saveShot(window, QStringLiteral("invoice-new"));
    window.findChild<QTabWidget *>(QStringLiteral("pcBeleg"))->setCurrentIndex(TfrmBelege::PagePositionen);
    saveShot(window, QStringLiteral("invoice-positions"));

    // The creation date must be one of the days this object covers, so a save that runs across
    // midnight still passes.
    const test::StepDays saving;
    window.runCommand(EditorWindow::Save);
    QVERIFY2(prompter->texts().isEmpty(), qPrintable(prompter->texts().join(QLatin1Char('\n'))));
    // The database server numbers the invoice after the day it creates it on.
    const QString nr = window.findChild<QLineEdit *>(QStringLiteral("BelegNr"))->text();
    const QDate created = m_data->db().scalar("SELECT ANGELEGTAM FROM RECHNUNG WHERE NR = ?", {nr}).toDate();
    QVERIFY(saving.contains(created));
    // For example, created on 2026-03-02 gives "R20260302001", the first number of that day.
    const QString expected = QStringLiteral("R") + created.toString(QStringLiteral("yyyyMMdd")) + "001";
    QCOMPARE(nr, expected);
    QVERIFY(!window.isModified());
    const fb::Row r = m_data->db().query("SELECT NETTOSUMME, KUNDENNR FROM RECHNUNG WHERE NR = ?", {expected}).first();
    QCOMPARE(r[0].toDouble(), 37.04);
    QCOMPARE(r[1].toInt(), kKunde);
}

void TestBelegWindow::anUnknownNumberIsRefusedWithItsMessage()
{
    ScopedScriptedPrompter prompter;
    TfrmBelege window(*m_data, TBelegType::btRechnung);
    // Real key clicks go to the focused widget, so the window must be shown and active.
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.findChild<ChoiceBox *>(QStringLiteral("KundenKrz"))->setValue(kKunde);
    window.findChild<QTabWidget *>(QStringLiteral("pcBeleg"))->setCurrentIndex(TfrmBelege::PagePositionen);
    auto *grid = window.findChild<QTableView *>(QStringLiteral("gridPos"));
    // Switching to the positions page puts focus in the grid at the Nr cell of the entry row.
    QTRY_COMPARE(QApplication::focusWidget(), grid);
    QCOMPARE(grid->currentIndex(), grid->model()->index(0, PositionTableModel::Nr));
    // No catalogue number starts with it: the message comes at once, no search opens, and the cursor
    // stays in the number's field to type again.
    for (const char c : {'9', '9', '9', '9'})
        QTest::keyClick(QApplication::focusWidget(), c);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(prompter->texts(), QStringList{QStringLiteral(
        "Die BEB-Position mit der Nummer 9999 existiert nicht.\r\rBitte wiederholen Sie die Eingabe.")});
    // Nothing was added: the unknown number leaves the list empty.
    QVERIFY(window.positions().isEmpty());
    QTRY_VERIFY(isEditing(grid));
    QCOMPARE(grid->currentIndex().column(), int(PositionTableModel::Nr));
    // Either no modal dialog is open or only the window itself counts as modal, so no search
    // dialog stayed open.
    QVERIFY(QApplication::activeModalWidget() == nullptr || QApplication::activeModalWidget() == &window);
}

void TestBelegWindow::theBatchColumnOffersTheOpenBatchesOfAMaterial()
{
    fb::Database &db = m_data->db();
    db.execute("DELETE FROM WARENEINAUSGANG");
    // Two receipts of the same material, 5 each: batch ALT dated January and batch NEU dated June.
    // The older one should be proposed first.
    db.execute("INSERT INTO WARENEINAUSGANG (ARTIKELSATZNR, DATUM, MENGE, CHARGE) VALUES (?, ?, 5, 'ALT')",
               {test::documents::kLegierung, QDateTime(QDate(2025, 1, 2), QTime(8, 0))});
    db.execute("INSERT INTO WARENEINAUSGANG (ARTIKELSATZNR, DATUM, MENGE, CHARGE) VALUES (?, ?, 5, 'NEU')",
               {test::documents::kLegierung, QDateTime(QDate(2025, 6, 2), QTime(8, 0))});
    m_data->CommitChanges();
    ScopedScriptedPrompter prompter;
    TfrmBelege window(*m_data, TBelegType::btRechnung);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.findChild<ChoiceBox *>(QStringLiteral("KundenKrz"))->setValue(kKunde);
    window.findChild<QTabWidget *>(QStringLiteral("pcBeleg"))->setCurrentIndex(TfrmBelege::PagePositionen);
    auto *grid = window.findChild<QTableView *>(QStringLiteral("gridPos"));
    QAbstractItemModel *model = grid->model();
    QVERIFY(!grid->isColumnHidden(PositionTableModel::Charge));
    QCOMPARE(model->headerData(PositionTableModel::Charge, Qt::Horizontal).toString(), QStringLiteral("Charge"));
    QVERIFY(model->setData(model->index(0, PositionTableModel::Nr), QStringLiteral("0010")));
    // The entry row moved to index 1 after the service was typed into row 0.
    QVERIFY(model->setData(model->index(1, PositionTableModel::Nr), QStringLiteral("M1")));
    QVERIFY(!(model->flags(model->index(0, PositionTableModel::Charge)) & Qt::ItemIsEditable));  // a service has none
    const QModelIndex batch = model->index(1, PositionTableModel::Charge);
    QCOMPARE(batch.data().toString(), QStringLiteral("ALT"));  // first in, first out

    // Its editor offers the open batches.
    grid->setCurrentIndex(batch);
    // Opening the editor creates the delegate's combo box "cbCharge" as a child of the grid.
    grid->edit(batch);
    auto *choice = grid->findChild<QComboBox *>(QStringLiteral("cbCharge"));
    QVERIFY(choice);
    QCOMPARE(choice->count(), 2);
    QCOMPARE(choice->itemText(0), QStringLiteral("ALT"));
    QCOMPARE(choice->itemText(1), QStringLiteral("NEU"));
    QCOMPARE(choice->currentText(), QStringLiteral("ALT"));
    choice->setCurrentIndex(1);
    // Writes the chosen entry through the delegate as the grid would on commit, without needing
    // key or focus handling.
    grid->itemDelegate()->setModelData(choice, model, batch);
    QCOMPARE(batch.data().toString(), QStringLiteral("NEU"));
    QVERIFY(window.isModified());

    window.runCommand(EditorWindow::Save);
    QVERIFY2(prompter->texts().isEmpty(), qPrintable(prompter->texts().join(QLatin1Char('\n'))));
    // The batch chosen in the editor, not the proposed one, reaches the stored position.
    QCOMPARE(db.scalar("SELECT CHARGE FROM POSITIONEN WHERE BEBSATZNR = ?", {test::documents::kLegierung}).toString(),
             QStringLiteral("NEU"));
}

void TestBelegWindow::aDocumentIsTypedFromTheKeyboard()
{
    ScopedScriptedPrompter prompter;
    // Turned on only for this test; init turns it off again through the switch list in the next
    // test's setup only if listed, so enterOnAnEmptyTechnicianMovesToTheQuantity sets it
    // explicitly.
    run().writeSwitch(QStringLiteral("AutoFillTechnician"), true);
    TfrmBelege window(*m_data, TBelegType::btRechnung);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *customer = window.findChild<ChoiceBox *>(QStringLiteral("KundenKrz"));
    customer->setFocus();
    // Typing the short code selects the customer by that code.
    QTest::keyClicks(customer, QStringLiteral("DRX"));
    QCOMPARE(customer->value().toInt(), kKunde);
    QTest::keyClick(customer, Qt::Key_PageDown);  // to the positions page
    auto *grid = window.findChild<QTableView *>(QStringLiteral("gridPos"));
    QTRY_COMPARE(QApplication::focusWidget(), grid);

    // Sends each character to the current focus widget, because an editor can open or change
    // between keys. Return moves to the next field, and processEvents lets queued focus moves
    // happen before the next call.
    const auto type = [](const QString &text) {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    type(QStringLiteral("0010"));  // number, then to the quantity
    QTRY_COMPARE(grid->currentIndex().column(), int(PositionTableModel::Menge));
    type(QStringLiteral("3"));     // quantity, then unit price and line price as they are
    // Two empty Returns pass the unit price and line price unchanged and land on the next row's
    // Nr.
    type(QString());
    type(QString());
    QTRY_COMPARE(grid->currentIndex(), grid->model()->index(1, PositionTableModel::Nr));
    type(QStringLiteral("M1"));    // material: its technician first
    QTRY_COMPARE(grid->currentIndex().column(), int(PositionTableModel::Techniker));
    type(QStringLiteral("TK"));
    // Quantity with a comma decimal, then unit price 41. The line comes to 1.5 × 41 = 61.50, so
    // the document totals 37.04 + 61.50 = 98.54.
    type(QStringLiteral("1,5"));
    type(QStringLiteral("41"));    // a higher unit price needs no question
    type(QString());
    QTRY_COMPARE(grid->currentIndex(), grid->model()->index(2, PositionTableModel::Nr));
    QVERIFY(isEditing(grid));

    const QList<TPosition> &positions = window.positions().positions();
    QCOMPARE(positions.size(), 2);
    QCOMPARE(positions.at(0).menge, 3.0);
    QCOMPARE(positions.at(0).preis, 37.04);
    QCOMPARE(positions.at(1).technikerNr, 3);
    QCOMPARE(positions.at(1).preis, 61.5);
    QCOMPARE(grid->model()->rowCount(), 3);
    QVERIFY(statusText(window).contains(QStringLiteral("Leistungen: 37,04 €|Material: 61,50 €")));
    saveShot(window, QStringLiteral("invoice-typed"));

    // Escape closes the editor of the empty entry row, so Ctrl+S saves only the two positions.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);  // leave the empty entry row
    QTest::keyClick(grid, Qt::Key_S, Qt::ControlModifier);
    QVERIFY2(prompter->texts().isEmpty(), qPrintable(prompter->texts().join(QLatin1Char('\n'))));
    QVERIFY(window.isStored());
    QCOMPARE(m_data->db().scalar("SELECT NETTOSUMME FROM RECHNUNG WHERE NR = ?", {window.currentNr()}).toDouble(), 98.54);
}

void TestBelegWindow::enterOnAnEmptyTechnicianMovesToTheQuantity()
{
    ScopedScriptedPrompter prompter;
    // With the option off the technician cell stays empty. An empty Return there must still move
    // on to the quantity.
    run().writeSwitch(QStringLiteral("AutoFillTechnician"), false);
    TfrmBelege window(*m_data, TBelegType::btRechnung);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *customer = window.findChild<ChoiceBox *>(QStringLiteral("KundenKrz"));
    customer->setFocus();
    QTest::keyClicks(customer, QStringLiteral("DRX"));
    QTest::keyClick(customer, Qt::Key_PageDown);
    auto *grid = window.findChild<QTableView *>(QStringLiteral("gridPos"));
    QTRY_COMPARE(QApplication::focusWidget(), grid);
    const auto type = [](const QString &text) {
        for (const QChar c : text)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    type(QStringLiteral("M1"));
    QTRY_COMPARE(grid->currentIndex().column(), int(PositionTableModel::Techniker));
    type(QString());  // no technician
    QTRY_COMPARE(grid->currentIndex().column(), int(PositionTableModel::Menge));
    type(QStringLiteral("2"));
    QVERIFY2(prompter->texts().isEmpty(), qPrintable(prompter->texts().join(QLatin1Char('\n'))));
    const QList<TPosition> &positions = window.positions().positions();
    QCOMPARE(positions.size(), 1);
    QCOMPARE(positions.at(0).menge, 2.0);
    // Zero stands for "no technician" on the stored position.
    QCOMPARE(positions.at(0).technikerNr, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

void TestBelegWindow::aStoredInvoiceOpensAndSavesUnderItsNumber()
{
    const QString nr = storeInvoice(QStringLiteral("Müller"));
    ScopedScriptedPrompter prompter;
    TfrmBelege window(*m_data, TBelegType::btRechnung);
    // openDocument returns false when the number cannot be opened, as checked at the end of this
    // test.
    QVERIFY(window.openDocument(nr));
    QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("BelegNr"))->text(), nr);
    QCOMPARE(window.findChild<QComboBox *>(QStringLiteral("PatientenName"))->currentText(), QStringLiteral("Müller"));
    QCOMPARE(window.findChild<QTableView *>(QStringLiteral("gridPos"))->model()->rowCount(), 2);
    QVERIFY(!window.isReadOnly());
    QVERIFY(!window.isModified());
    saveShot(window, QStringLiteral("invoice-open"));

    window.findChild<QComboBox *>(QStringLiteral("PatientenName"))->setEditText(QStringLiteral("Schulze"));
    QVERIFY(window.isModified());
    window.runCommand(EditorWindow::Save);
    // Saving an opened document keeps its number and updates the row; it does not add a second
    // invoice.
    QCOMPARE(window.currentNr(), nr);
    QCOMPARE(m_data->db().query("SELECT COUNT(*) FROM RECHNUNG").first()[0].toInt(), 1);
    QCOMPARE(m_data->db().query("SELECT PATIENTENNAME FROM RECHNUNG").first()[0].toString(), QStringLiteral("Schulze"));

    // The date of supply: empty is the invoice's date; a typed one is stored, one that is no date is refused.
    auto *delivery = window.findChild<QLineEdit *>(QStringLiteral("Lieferdatum"));
    QVERIFY(m_data->db().scalar("SELECT LIEFERDATUM FROM RECHNUNG").isNull());
    // 31 February does not exist. The save is refused with a message, the window stays modified,
    // and the column stays NULL.
    QTest::keyClicks(delivery, QStringLiteral("31.02.2026"));
    window.runCommand(EditorWindow::Save);
    QCOMPARE(prompter->texts().last(), QStringLiteral("Das Lieferdatum \"31.02.2026\" ist kein gültiges Datum (TT.MM.JJJJ)."));
    QVERIFY(window.isModified());
    QVERIFY(m_data->db().scalar("SELECT LIEFERDATUM FROM RECHNUNG").isNull());
    delivery->clear();
    // A short date with a two-digit year is read as 2 March 2026 and shown again in full as
    // 02.03.2026 after reopening.
    QTest::keyClicks(delivery, QStringLiteral("2.3.26"));
    window.runCommand(EditorWindow::Save);
    QVERIFY(!window.isModified());
    QCOMPARE(m_data->db().scalar("SELECT LIEFERDATUM FROM RECHNUNG").toDate(), QDate(2026, 3, 2));
    QVERIFY(window.openDocument(nr));
    QCOMPARE(delivery->text(), QStringLiteral("02.03.2026"));

    // No invoice has this number, so opening fails with a message and returns false.
    QVERIFY(!window.openDocument(QStringLiteral("R20990101001")));
    QCOMPARE(prompter->texts().last(), QStringLiteral("Rechnung R20990101001 konnte nicht geöffnet werden."));
}

void TestBelegWindow::aVoucherNumberIsTakenOnlyWhenTheInvoiceIsStored()
{
    ScopedScriptedPrompter prompter;
    // Highest counter used for prefix R on 2011-03-07, or 0 when there is none. It shows whether a
    // voucher number was taken.
    const auto counter = [this] {
        return m_data->db().scalar("SELECT COALESCE(MAX(ZAEHLER), 0) FROM BELEGZAEHLER WHERE PRAEFIX = 'R' "
                                   "AND TAG = '2011-03-07'").toInt();
    };
    const int before = counter();
    // Held in a unique_ptr so the window can be destroyed mid-test and replaced by a fresh one.
    auto window = std::make_unique<TfrmBelege>(*m_data, TBelegType::btRechnung);
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // A new document starts in "Kürzel", never on the "…" that Enter would press.
    QCOMPARE(QApplication::focusWidget(), window->findChild<ChoiceBox *>(QStringLiteral("KundenKrz")));

    // Answers the voucher number dialog: picks 2011-03-07 and presses OK.
    const std::function<void(TfrmRechScheinNrEingabe *)> chooseDate = [](TfrmRechScheinNrEingabe *dialog) {
        dialog->findChild<QDateEdit *>(QStringLiteral("Datum"))->setDate(QDate(2011, 3, 7));
        dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    };
    // The returned object must stay alive until the dialog appears. It is assigned again before
    // the second button press.
    auto answer = test::AnswerWhenShown::of<TfrmRechScheinNrEingabe>(chooseDate);
    window->findChild<QPushButton *>(QStringLiteral("btnScheindatum"))->click();
    QVERIFY(window->isModified());
    QVERIFY(window->findChild<QLineEdit *>(QStringLiteral("ScheinNr"))->text().isEmpty());
    // Closed without saving: no number of the counter is gone.
    window->findChild<ChoiceBox *>(QStringLiteral("KundenKrz"))->setValue(kKunde);
    // Answers the closing question with No, so the unsaved document is discarded. reset() then
    // destroys the window.
    prompter->answerNext(Answer::No);
    window->close();
    window.reset();
    QCOMPARE(counter(), before);

    // Stored: the number is taken then.
    window = std::make_unique<TfrmBelege>(*m_data, TBelegType::btRechnung);
    window->findChild<ChoiceBox *>(QStringLiteral("KundenKrz"))->setValue(kKunde);
    QAbstractItemModel *model = window->findChild<QTableView *>(QStringLiteral("gridPos"))->model();
    QVERIFY(model->setData(model->index(0, PositionTableModel::Nr), QStringLiteral("0010")));
    answer = test::AnswerWhenShown::of<TfrmRechScheinNrEingabe>(chooseDate);
    window->findChild<QPushButton *>(QStringLiteral("btnScheindatum"))->click();
    window->runCommand(EditorWindow::Save);
    // First number of that day: "R" + "20110307" + "001".
    QCOMPARE(window->findChild<QLineEdit *>(QStringLiteral("ScheinNr"))->text(), QStringLiteral("R20110307001"));
    QCOMPARE(m_data->db().scalar("SELECT SCHEINNR FROM RECHNUNG").toString(), QStringLiteral("R20110307001"));
    QCOMPARE(m_data->db().scalar("SELECT SCHEINDATUM FROM RECHNUNG").toDate(), QDate(2011, 3, 7));
}

void TestBelegWindow::theHeaderPageNeedsCustomerAndPriceList()
{
    ScopedScriptedPrompter prompter;
    TfrmBelege window(*m_data, TBelegType::btRechnung);
    auto *pages = window.findChild<QTabWidget *>(QStringLiteral("pcBeleg"));
    // Without a customer the page does not change, and the first message is recorded.
    pages->setCurrentIndex(TfrmBelege::PagePositionen);
    QCOMPARE(pages->currentIndex(), int(TfrmBelege::PageKopfdaten));
    window.findChild<ChoiceBox *>(QStringLiteral("KundenKrz"))->setValue(kKunde);
    // A customer with its price list cleared is still refused, with the second message.
    window.findChild<ChoiceBox *>(QStringLiteral("Preisliste"))->setValue(QVariant());
    pages->setCurrentIndex(TfrmBelege::PagePositionen);
    QCOMPARE(pages->currentIndex(), int(TfrmBelege::PageKopfdaten));
    // One message per refused attempt, in order.
    QCOMPARE(prompter->texts(), (QStringList{QStringLiteral("Sie haben keinen Kunden ausgewählt."),
                                             QStringLiteral("Sie haben keine Preisliste ausgewählt.")}));
    window.findChild<ChoiceBox *>(QStringLiteral("Preisliste"))->setValue(kListe);
    pages->setCurrentIndex(TfrmBelege::PagePositionen);
    QCOMPARE(pages->currentIndex(), int(TfrmBelege::PagePositionen));
}

void TestBelegWindow::readOnlyDocuments_data()
{
    // Each row opens one invoice with the given rights. Only "11" leaves an ordinary invoice
    // editable; a credit note and an invoice numbered before 2002 are read-only even with "11".
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QString>("nr");          // empty: an invoice stored today
    QTest::addColumn<bool>("creditNote");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("state");
    QTest::newRow("right 11") << "11" << "" << false << false << "Rechnung";
    QTest::newRow("right 10") << "10" << "" << false << true << "Rechnung";
    QTest::newRow("right 01") << "01" << "" << false << true << "Rechnung";
    QTest::newRow("credit note") << "11" << "" << true << true << "GUTSCHRIFT / SR";
    QTest::newRow("before 2002") << "11" << "R20011231001" << false << true << "Rechnung in DM";
}

void TestBelegWindow::readOnlyDocuments()
{
    QFETCH(QString, rights);
    QFETCH(QString, nr);
    QFETCH(bool, creditNote);
    QFETCH(bool, readOnly);
    QFETCH(QString, state);
    if (nr.isEmpty())
        nr = storeInvoice(QStringLiteral("Müller"));
    else
        m_data->db().execute("INSERT INTO RECHNUNG (NR, GUID, KUNDENNR, PREISLISTENNR) VALUES (?, ?, ?, ?)",
                             {nr, m_data->GetBelegGUID(), kKunde, kListe});
    if (creditNote)
        m_data->db().execute("UPDATE RECHNUNG SET CONVERTIERTAM = CURRENT_DATE WHERE NR = ?", {nr});
    m_data->CommitChanges();
    // Rights are changed only after the invoice is stored, just before the window opens it.
    run().rights.setValue(QStringLiteral("RECHNUNGEN"), rights);

    TfrmBelege window(*m_data, TBelegType::btRechnung);
    QVERIFY(window.openDocument(nr));
    QCOMPARE(window.isReadOnly(), readOnly);
    QVERIFY(statusText(window).startsWith(state + QLatin1Char('|')));
    QCOMPARE(window.findChild<QToolButton *>(QStringLiteral("tbtnNew"))->isEnabled(), !readOnly);
    QCOMPARE(window.findChild<QWidget *>(QStringLiteral("tsKopfdaten"))->isEnabled(), !readOnly);
    QAbstractItemModel *model = window.findChild<QTableView *>(QStringLiteral("gridPos"))->model();
    // In read-only documents the grid refuses edits, checked here on the Nr cell of the first row.
    QCOMPARE(bool(model->flags(model->index(0, PositionTableModel::Nr)) & Qt::ItemIsEditable), !readOnly);
    if (readOnly && creditNote)
        saveShot(window, QStringLiteral("invoice-readonly"));
}

void TestBelegWindow::closingAStoredDocumentWithoutPositionsDeletesIt()
{
    const QString nr = storeInvoice(QStringLiteral("Müller"));
    ScopedScriptedPrompter prompter;
    TfrmBelege window(*m_data, TBelegType::btRechnung);
    QVERIFY(window.openDocument(nr));
    window.findChild<QTabWidget *>(QStringLiteral("pcBeleg"))->setCurrentIndex(TfrmBelege::PagePositionen);
    auto *grid = window.findChild<QTableView *>(QStringLiteral("gridPos"));
    // Delete removes the position under the grid's current cell. After that the list is empty.
    grid->setCurrentIndex(grid->model()->index(0, PositionTableModel::Nr));
    window.runCommand(EditorWindow::Delete);
    QVERIFY(window.positions().isEmpty());
    QVERIFY(window.isModified());

    // Exit from a stored document left without positions removes the invoice and its positions
    // without a question.
    window.runCommand(EditorWindow::Exit);
    QVERIFY2(prompter->texts().isEmpty(), qPrintable(prompter->texts().join(QLatin1Char('\n'))));
    QCOMPARE(m_data->db().query("SELECT COUNT(*) FROM RECHNUNG WHERE NR = ?", {nr}).first()[0].toInt(), 0);
    QCOMPARE(m_data->db().query("SELECT COUNT(*) FROM POSITIONEN WHERE BELEGNR = ?", {nr}).first()[0].toInt(), 0);
}

void TestBelegWindow::convertingStoresFirstAndShowsTheCreditNote()
{
    const QString nr = storeInvoice(QStringLiteral("Müller"));
    ScopedScriptedPrompter prompter;
    TfrmBelege window(*m_data, TBelegType::btRechnung);
    QVERIFY(window.openDocument(nr));
    window.findChild<QComboBox *>(QStringLiteral("PatientenName"))->setEditText(QStringLiteral("Schulze"));
    auto *convert = window.findChild<QToolButton *>(QStringLiteral("tbtnConvert"));
    QVERIFY(convert->isEnabled());
    // Converting stores the pending patient change first and then turns the invoice into a credit
    // note, which the window shows read-only.
    convert->click();

    const fb::Row r = m_data->db().query("SELECT CONVERTIERTAM, PATIENTENNAME, NETTOSUMME FROM RECHNUNG WHERE NR = ?",
                                          {nr}).first();
    QVERIFY(!r[0].isNull());
    QCOMPARE(r[1].toString(), QStringLiteral("Schulze"));
    // After conversion the stored net sum and the first position's price are negative.
    QCOMPARE(r[2].toDouble(), -24.69);
    QVERIFY(window.isReadOnly());
    QVERIFY(!window.isModified());
    QVERIFY(statusText(window).startsWith(QStringLiteral("GUTSCHRIFT / SR|")));
    QVERIFY(!convert->isEnabled());
    QCOMPARE(window.positions().positions().at(0).preis, -24.69);
}

void TestBelegWindow::deletingAllPositionsAsksWhenConfigured()
{
    run().writeSwitch(QStringLiteral("ConfirmPosDelete"), true);
    const QString nr = storeInvoice(QStringLiteral("Müller"));
    ScopedScriptedPrompter prompter;
    // The first "delete all" is answered No and keeps the positions; the second is answered Yes.
    prompter->answerNext(Answer::No);
    prompter->answerNext(Answer::Yes);
    TfrmBelege window(*m_data, TBelegType::btRechnung);
    QVERIFY(window.openDocument(nr));
    auto *deleteButton = window.findChild<QToolButton *>(QStringLiteral("tbtnDelete"));
    // Second entry of the delete button's menu.
    QAction *deleteAll = deleteButton->menu()->actions().at(1);
    QCOMPARE(deleteAll->text(), QStringLiteral("&Alles löschen"));
    QVERIFY(!deleteAll->isEnabled());  // only on the positions page

    window.findChild<QTabWidget *>(QStringLiteral("pcBeleg"))->setCurrentIndex(TfrmBelege::PagePositionen);
    deleteAll->trigger();
    QVERIFY(!window.positions().isEmpty());
    deleteAll->trigger();
    QVERIFY(window.positions().isEmpty());
    QCOMPARE(prompter->texts(), QStringList(2, QStringLiteral("Sind Sie sicher, daß Sie alle Positionen löschen wollen?")));
    QVERIFY(window.isModified());
}

void TestBelegWindow::columnWidthsAreKeptWhenConfigured()
{
    run().writeSwitch(QStringLiteral("SaveColumnSize"), true);
    // Stored widths for the first four columns. The Pos column keeps 40, not the stored 90, while
    // Nr, Bezeichnung and Techniker take theirs.
    GridSettings(paths().gridSettingsFile()).setColumnWidths(GridSettings::kDocumentEditorSection, {90, 111, 222, 77});
    {
        TfrmBelege window(*m_data, TBelegType::btRechnung);
        auto *grid = window.findChild<QTableView *>(QStringLiteral("gridPos"));
        QCOMPARE(grid->columnWidth(PositionTableModel::Pos), 40);
        QCOMPARE(grid->columnWidth(PositionTableModel::Nr), 111);
        QCOMPARE(grid->columnWidth(PositionTableModel::Bezeichnung), 222);
        QCOMPARE(grid->columnWidth(PositionTableModel::Techniker), 77);
        grid->setColumnWidth(PositionTableModel::Nr, 133);
        // Exit writes the grid's current widths back because SaveColumnSize is on.
        window.runCommand(EditorWindow::Exit);
    }
    const QList<int> stored = GridSettings(paths().gridSettingsFile()).columnWidths(GridSettings::kDocumentEditorSection);
    // One width for every column before BEBSatzNr.
    QCOMPARE(stored.size(), int(PositionTableModel::BEBSatzNr));
    QCOMPARE(stored.at(PositionTableModel::Nr), 133);
}

void TestBelegWindow::aStoredPictureIsShownAndCanBeRemoved()
{
    const QString nr = storeInvoice(QStringLiteral("Müller"));
    // A 4×3 red image stored as BMP bytes in the invoice's BILD column.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bitmap;
    QBuffer buffer(&bitmap);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    m_data->db().execute("UPDATE RECHNUNG SET BILD = ? WHERE NR = ?", {bitmap, nr});
    m_data->CommitChanges();

    ScopedScriptedPrompter prompter;
    TfrmBelege window(*m_data, TBelegType::btRechnung);
    QVERIFY(window.openDocument(nr));
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Bild"))->pixmap().size(), QSize(4, 3));
    window.findChild<QPushButton *>(QStringLiteral("btnBildLoeschen"))->click();
    QVERIFY(window.isModified());
    // Removing the picture clears the label at once. Saving then writes NULL into the column.
    QVERIFY(window.findChild<QLabel *>(QStringLiteral("Bild"))->pixmap().isNull());
    window.runCommand(EditorWindow::Save);
    QVERIFY(m_data->db().query("SELECT BILD FROM RECHNUNG WHERE NR = ?", {nr}).first()[0].isNull());
}

void TestBelegWindow::aBundleIsInsertedFromThePanel()
{
    ScopedScriptedPrompter prompter;
    TfrmBelege window(*m_data, TBelegType::btRechnung);
    window.findChild<ChoiceBox *>(QStringLiteral("KundenKrz"))->setValue(kKunde);
    auto *groups = window.findChild<QListWidget *>(QStringLiteral("gridJumbogruppen"));
    auto *bundles = window.findChild<QListWidget *>(QStringLiteral("gridJumbos"));
    QCOMPARE(groups->count(), 1);
    // The bundle list fills only after a group is ticked.
    QCOMPARE(bundles->count(), 0);  // no group ticked yet
    groups->item(0)->setCheckState(Qt::Checked);
    QCOMPARE(bundles->count(), 1);
    // Double-clicking a bundle inserts its two catalogue positions into the document.
    emit bundles->itemDoubleClicked(bundles->item(0));
    QCOMPARE(window.positions().positions().size(), 2);
    QCOMPARE(window.positions().positions().at(0).preis, 24.69);
    QVERIFY(window.isModified());
    QVERIFY(statusText(window).contains(QStringLiteral("Leistungen: 24,69 €|Material: 40,00 €")));
    QVERIFY(prompter->texts().isEmpty());
}

void TestBelegWindow::aWorkDescriptionGoesIntoTheShortText()
{
    fb::Database &db = m_data->db();
    // Main group "Kronen" (record 1, MID 1, SID 0) and its sub group "Vollkeramik" (record 2, SID
    // 1). The text row is linked to the sub group by ABSATZNR 2.
    db.execute("INSERT INTO ARBEITSBESCHR (SATZNR, MID, SID, BEZEICHNUNG) VALUES (1, 1, 0, 'Kronen')");
    db.execute("INSERT INTO ARBEITSBESCHR (SATZNR, MID, SID, BEZEICHNUNG) VALUES (2, 1, 1, 'Vollkeramik')");
    db.execute("INSERT INTO ABTEXTE (SATZNR, ABSATZNR, TEXT) VALUES (1, 2, 'Zirkonkrone, monolithisch, Farbe nach Muster')");
    m_data->CommitChanges();
    ScopedScriptedPrompter prompter;
    TfrmBelege window(*m_data, TBelegType::btRechnung);
    window.findChild<ChoiceBox *>(QStringLiteral("KundenKrz"))->setValue(kKunde);
    window.findChild<QTabWidget *>(QStringLiteral("pcBeleg"))->setCurrentIndex(TfrmBelege::PageKurztext);
    auto *panel = window.findChild<WorkDescriptionPanel *>();
    QVERIFY(panel);
    // The sub group with its text, chosen as the user would.
    panel->tree()->setCurrentItem(panel->tree()->findItems(QStringLiteral("Vollkeramik"), Qt::MatchExactly | Qt::MatchRecursive).value(0));
    QVERIFY(panel->tree()->currentItem());
    // Replace puts the sub group's text in place of the short text instead of adding to it.
    panel->chooseText(ShortTextInsertion::Replace);
    QCOMPARE(window.findChild<QPlainTextEdit *>(QStringLiteral("KurzText"))->toPlainText(),
             QStringLiteral("Zirkonkrone, monolithisch, Farbe nach Muster"));
    QVERIFY(window.isModified());
    saveShot(window, QStringLiteral("invoice-shorttext"));
    // init does not empty these tables, so the test removes its own rows.
    db.execute("DELETE FROM ABTEXTE");
    db.execute("DELETE FROM ARBEITSBESCHR");
    m_data->CommitChanges();
}

void TestBelegWindow::aLongPatientNameIsStoredAsFarAsItsColumnHolds()
{
    const QString nr = storeInvoice(QStringLiteral("Müller"));
    ScopedScriptedPrompter prompter;
    TfrmBelege window(*m_data, TBelegType::btRechnung);
    QVERIFY(window.openDocument(nr));
    auto *patient = window.findChild<QComboBox *>(QStringLiteral("PatientenName"));
    patient->setFocus();
    patient->lineEdit()->selectAll();
    // 300 characters replace the selected name. Saving must cut them to the column's length
    // instead of failing.
    QTest::keyClicks(patient->lineEdit(), QString(300, QLatin1Char('x')));
    window.runCommand(EditorWindow::Save);
    QVERIFY2(prompter->texts().isEmpty(), qPrintable(prompter->texts().join(QLatin1Char('\n'))));
    // The column's length is read from Firebird's system tables, so the test follows the schema.
    const int length = m_data->db()
                           .scalar("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON "
                                   "F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE WHERE RF.RDB$RELATION_NAME = 'RECHNUNG' "
                                   "AND RF.RDB$FIELD_NAME = 'PATIENTENNAME'")
                           .toInt();
    QCOMPARE(m_data->db().scalar("SELECT PATIENTENNAME FROM RECHNUNG WHERE NR = ?", {nr}).toString(),
             QString(length, QLatin1Char('x')));
}

// "Per E-Mail senden" is offered once the program installed a mailer; it stores pending edits first, so the
// customer gets the invoice as it is on screen.
void TestBelegWindow::mailingAnInvoiceSavesItFirst()
{
    const QString nr = storeInvoice(QStringLiteral("Müller"));
    ScopedScriptedPrompter prompter;
    const auto findMailAction = [](const TfrmBelege &window) {
        return window.findChild<QAction *>(QStringLiteral("actPerEmailSenden"));
    };
    {
        TfrmBelege window(*m_data, TBelegType::btRechnung);
        // Without an installed mailer the window has no mail action.
        QVERIFY(!findMailAction(window));
    }

    QStringList mailed;
    QString patientWhenMailed;
    // Reads the patient from the database when the mail is sent. "Schulze" there proves the edit
    // was saved before mailing.
    m_data->services().invoiceMailer = [&](const QStringList &numbers, QWidget *) {
        mailed = numbers;
        patientWhenMailed = m_data->db().query("SELECT PATIENTENNAME FROM RECHNUNG WHERE NR = ?", {nr}).first()[0].toString();
    };
    // Removes the mailer when the test ends, even after a failed check, so later windows are built
    // without the mail action.
    const auto noMailer = qScopeGuard([this] { m_data->services().invoiceMailer = nullptr; });
    TfrmBelege window(*m_data, TBelegType::btRechnung);
    QVERIFY(window.openDocument(nr));
    window.findChild<QComboBox *>(QStringLiteral("PatientenName"))->setEditText(QStringLiteral("Schulze"));
    QAction *mail = findMailAction(window);
    QVERIFY(mail);
    mail->trigger();
    QCOMPARE(mailed, QStringList{nr});
    QCOMPARE(patientWhenMailed, QStringLiteral("Schulze"));
    QVERIFY(!window.isModified());
}

QTEST_MAIN(TestBelegWindow)
#include "tst_belegwindow.moc"
