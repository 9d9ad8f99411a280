/*
 * Drives the material editor window, its goods dialog, its batch list and its cost-statement
 * partner editor through named controls, against one fresh installation connected for the whole
 * class. Before each case init empties the documents, stock movements, partner links, prices,
 * catalogue rows and units. It then inserts two units, the alloy M10 and the crown 0120 (both not
 * private), sets full MATERIAL rights and a VAT option of 7, and installs a new scripted prompter
 * that cleanup drops, so prompts and queued answers never carry into the next case. Modal dialogs
 * are answered by AnswerWhenShown callbacks that act on the dialog once it is shown and count how
 * often it appeared; openMaterial uses one to pick a record in the search. Data-driven cases take
 * their rows from the matching _data functions.
 */
#include "books/ui/materialwindow.h"
#include "books/ui/numberfield.h"
#include "catalogue/ui/bebitemdeletion.h"
#include "catalogue/ui/kombiruleeditor.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "support/dialoganswer.h"
#include "support/testdatabase.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace velmo;

namespace {

// Record numbers that init gives the two catalogue rows and the gram unit, used to address them in
// SQL and in checks.
constexpr int kGold = 11;
constexpr int kCrownBel = 20;  // a statutory service a private material may stand for
constexpr int kGramm = 1;

// Expected prompt texts; prompts are compared as whole strings, so these must match character for
// character, including the carriage returns in the delete question.
const QString kVatWarning = QStringLiteral("MwSt wird auf den Standardwert gesetzt.");
const QString kPrivateOnly =
    QStringLiteral("Kostennachweiskombis können nur für private Leistungen oder Materialien angelegt werden.");
const QString kDeleteQuestion = QStringLiteral(
    "Wennn Sie diese BEB-Position löschen, werden alle Vorkommnisse in \rAngeboten, Auftraegen, Rechnungen, "
    "Kulanzen \rund Kundenpreisen auch gelöscht.\r\rSind Sie sicher, daß Sie diese BEB-Position löschen wollen?");

// Looks a control up by object name and stops the run with qFatal naming it, instead of handing
// null to a later call.
template <typename T>
T *child(QWidget *window, const QString &name)
{
    T *found = window->findChild<T *>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

// Enters text as key events after giving the field focus and selecting its old text, so the field
// reacts as it does to typing and the window notices the edit. Empty text clears the selection
// with Delete, since keyClicks with no characters sends nothing.
void retype(QLineEdit *field, const QString &text)
{
    field->setFocus();
    field->selectAll();
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, text);
}

}

class TestMaterialWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aNewMaterialIsTypedAndStored();
    void aRefusedSaveShowsTheFieldToFill_data();
    void aRefusedSaveShowsTheFieldToFill();
    void aChosenMaterialShowsItsStockAndWarning();
    void theGoodsDialogBooksReceiptsAndWithdrawals_data();
    void theGoodsDialogBooksReceiptsAndWithdrawals();
    void theGoodsDialogListsWholeMaterialNames();
    void theGoodsDialogRecordsTheBatchAndThePageListsIt();
    void deletionIsRefusedWhileDocumentsUseTheMaterial_data();
    void deletionIsRefusedWhileDocumentsUseTheMaterial();
    void costStatementPartnersOnlyForPrivateMaterial();
    void readOnlyBelowTheWriteRight();

private:
    fb::Database &db() { return m_data->db(); }
    // Chooses the material in the record search that "Öffnen" shows.
    void openMaterial(TfrmMaterial &window, const QString &nr);
    // Valid only between init and cleanup, while the scoped prompter exists.
    ScriptedPrompter &prompts() { return **m_prompter; }

    // The installation and its connection live for the whole class; the prompter lives for one
    // case.
    test::TestInstallation m_inst;
    std::unique_ptr<TdmAllData> m_data;
    std::unique_ptr<ScopedScriptedPrompter> m_prompter;
};

void TestMaterialWindow::initTestCase()
{
    m_inst = test::freshInstallation(QStringLiteral("books-materialwindow"));
    m_data = m_inst.connect();
}

void TestMaterialWindow::init()
{
    // Rows that refer to others go first: positions before invoices, partner links and prices
    // before catalogue rows, catalogue rows before units.
    for (const char *sql : {"DELETE FROM POSITIONEN", "DELETE FROM RECHNUNG", "DELETE FROM WARENEINAUSGANG",
                            "DELETE FROM BEBKNKOMBI", "DELETE FROM PREISE", "DELETE FROM BEB",
                            "DELETE FROM MENGENEINHEITEN"})
        db().execute(QLatin1String(sql));
    // The gram unit gets kGramm so M10 can point at it; Stk gets 2, the MENR that a new material
    // set to Stk is expected to store.
    db().execute(QStringLiteral("INSERT INTO MENGENEINHEITEN (NR, KRZ, BEZEICHNUNG) VALUES (?, 'g', 'Gramm')"), {kGramm});
    db().execute(QStringLiteral("INSERT INTO MENGENEINHEITEN (NR, KRZ, BEZEICHNUNG) VALUES (2, 'Stk', 'Stück')"));
    // M10 is an alloy (MATTYP 0) in group 1, not private, priced 10 with VAT 7 and measured in
    // grams.
    db().execute(QStringLiteral("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, PREIS, MWSTSATZ, MENR, "
                                "MATTYP, KOMBI, KNKOMBI) VALUES (?, 'M10', 1, 'Goldlegierung', 'F', 10, 7, ?, 0, 0, 0)"),
                 {kGold, kGramm});
    // The crown has group 3 and no unit; it is the partner candidate picked later by its number
    // 0120.
    db().execute(QStringLiteral("INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, PREIS, MWSTSATZ, KOMBI, "
                                "KNKOMBI) VALUES (?, '0120', 3, 'Vollkrone', 'F', 100, 7, 0, 0)"),
                 {kCrownBel});
    m_data->CommitChanges();
    // Run values are reset to today before rights and options are set, so each case starts from
    // the same values.
    run().reset(QDate::currentDate());
    run().rights.setValue(QStringLiteral("MATERIAL"), QStringLiteral("11"));
    // The VAT option 7 is the default that the saved material is expected to get.
    run().options.setValue(QStringLiteral("MwSt"), QStringLiteral("7"));
    m_prompter = std::make_unique<ScopedScriptedPrompter>();
}

void TestMaterialWindow::cleanup() { m_prompter.reset(); }

// The callback selects the row whose column 1 equals nr and accepts; if no row matches, the search
// still closes with whichever row was current. Checking that shown() is 1 proves the search
// appeared exactly once.
void TestMaterialWindow::openMaterial(TfrmMaterial &window, const QString &nr)
{
    test::AnswerWhenShown choose(QStringLiteral("frmSimpleSuche"), [nr](QDialog *dialog) {
        auto *grid = dialog->findChild<QTableView *>(QStringLiteral("gridSuche"));
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->model()->index(row, 1).data().toString() == nr)
                grid->setCurrentIndex(grid->model()->index(row, 1));
        dialog->accept();
    });
    window.runCommand(EditorWindow::Open);
    QCOMPARE(choose.shown(), 1);
}

void TestMaterialWindow::aNewMaterialIsTypedAndStored()
{
    TfrmMaterial window(*m_data);
    // A new material: "Legierung", "Kasse", prices 0, no stock.
    QVERIFY(child<QAbstractButton>(&window, QStringLiteral("rgTyp0"))->isChecked());
    QVERIFY(child<QAbstractButton>(&window, QStringLiteral("rgArt0"))->isChecked());
    QCOMPARE(child<NumberField>(&window, QStringLiteral("PREIS"))->text(), QStringLiteral("0,00"));
    // The stock label is the number, a space and the unit; a new material has no unit yet, hence
    // the trailing space.
    QCOMPARE(child<QLabel>(&window, QStringLiteral("Bestand"))->text(), QStringLiteral("0,00 "));
    QVERIFY(!window.isModified());

    retype(child<QLineEdit>(&window, QStringLiteral("NR")), QStringLiteral("M50"));
    retype(child<QLineEdit>(&window, QStringLiteral("BEZEICHNUNG")), QStringLiteral("Zahn A2"));
    retype(child<NumberField>(&window, QStringLiteral("PREIS")), QStringLiteral("3,75"));
    // The second type and kind buttons are stored as MATTYP 1 and ISTPRIVAT 'T', as the row read
    // below shows.
    child<QAbstractButton>(&window, QStringLiteral("rgTyp1"))->click();
    child<QAbstractButton>(&window, QStringLiteral("rgArt1"))->click();
    auto *unit = child<QComboBox>(&window, QStringLiteral("MENR"));
    unit->setCurrentIndex(unit->findText(QStringLiteral("Stk")));
    QVERIFY(window.isModified());
    window.runCommand(EditorWindow::Save);

    // The only message is the notice that VAT is set to the default, which is 7 from the options.
    QCOMPARE(prompts().texts(), QStringList{kVatWarning});
    QVERIFY(!window.isModified());
    const fb::Row row = db().query(QStringLiteral("SELECT GRPNR, BEZEICHNUNG, PREIS, MATTYP, ISTPRIVAT, MENR, MWSTSATZ "
                                                  "FROM BEB WHERE NR = 'M50'")).first();
    // GRPNR comes out as 1 even though no group was entered.
    QCOMPARE(row[0].toInt(), 1);
    QCOMPARE(row[1].toString(), QStringLiteral("Zahn A2"));
    QCOMPARE(row[2].toDouble(), 3.75);
    QCOMPARE(row[3].toInt(), 1);
    QCOMPARE(row[4].toString(), QStringLiteral("T"));
    QCOMPARE(row[5].toInt(), 2);
    QCOMPARE(row[6].toDouble(), 7.0);
    // The window shows the stored material, with the rate it got.
    QCOMPARE(child<NumberField>(&window, QStringLiteral("MWSTSATZ"))->text(), QStringLiteral("7"));
    // After saving, the stock label carries the chosen unit Stk.
    QCOMPARE(child<QLabel>(&window, QStringLiteral("Bestand"))->text(), QStringLiteral("0,00 Stk"));
}

void TestMaterialWindow::aRefusedSaveShowsTheFieldToFill_data()
{
    QTest::addColumn<QString>("emptied");
    QTest::addColumn<QString>("message");
    // Each row empties one required field; the expected message names that field's label.
    QTest::newRow("number") << "NR" << "Das Feld Nr muß einen Wert haben.";
    QTest::newRow("price") << "PREIS" << "Das Feld VK-Preis muß einen Wert haben.";
}

void TestMaterialWindow::aRefusedSaveShowsTheFieldToFill()
{
    QFETCH(QString, emptied);
    QFETCH(QString, message);
    TfrmMaterial window(*m_data);
    // Shown and active, so that keyboard focus is real for retype and for the focus check below.
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    openMaterial(window, QStringLiteral("M10"));
    // Starting on the second tab lets the check below prove that the refused save switches back to
    // the first tab, where the field lies.
    child<QTabWidget>(&window, QStringLiteral("pcMaterial"))->setCurrentIndex(1);
    retype(child<QLineEdit>(&window, emptied), QString());
    window.runCommand(EditorWindow::Save);
    QCOMPARE(prompts().texts(), QStringList{message});
    QCOMPARE(prompts().shown().first().kind, MessageKind::Error);
    QVERIFY(window.isModified());
    QCOMPARE(child<QTabWidget>(&window, QStringLiteral("pcMaterial"))->currentIndex(), 0);
    QVERIFY(window.focusWidget());
    QCOMPARE(window.focusWidget()->objectName(), emptied);
    // The stored price is still 10, so nothing was written.
    QCOMPARE(db().scalar(QStringLiteral("SELECT PREIS FROM BEB WHERE SATZNR = ?"), {kGold}).toDouble(), 10.0);
    window.setModified(false);
}

void TestMaterialWindow::aChosenMaterialShowsItsStockAndWarning()
{
    // Stock is receipts minus invoice quantities: 2 received and 5 on R1 give 2 − 5 = −3,00 g, and
    // below zero the warning shows.
    db().execute(QStringLiteral("INSERT INTO WARENEINAUSGANG (ARTIKELSATZNR, DATUM, MENGE) VALUES (?, ?, 2)"),
                 {kGold, QDateTime(QDate(2024, 3, 1), QTime(8, 0))});
    db().execute(QStringLiteral("INSERT INTO RECHNUNG (NR, KUNDENNR, ANGELEGTAM) VALUES ('R1', 1, ?)"), {QDate(2024, 3, 2)});
    db().execute(QStringLiteral("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, STATUS) VALUES ('R1', 1, ?, 5, 0)"),
                 {kGold});
    m_data->CommitChanges();
    TfrmMaterial window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *warning = child<QLabel>(&window, QStringLiteral("imgBestandWarnung"));
    // Before a material is chosen the warning is hidden.
    QVERIFY(!warning->isVisible());
    openMaterial(window, QStringLiteral("M10"));
    QCOMPARE(child<QLineEdit>(&window, QStringLiteral("BEZEICHNUNG"))->text(), QStringLiteral("Goldlegierung"));
    QCOMPARE(child<QLabel>(&window, QStringLiteral("Bestand"))->text(), QStringLiteral("-3,00 g"));
    QVERIFY(warning->isVisible());
    QVERIFY(!window.isModified());
}

void TestMaterialWindow::theGoodsDialogBooksReceiptsAndWithdrawals_data()
{
    QTest::addColumn<double>("menge");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("stock");
    QTest::newRow("receipt") << 5.5 << QStringList{} << "5,50 g";
    QTest::newRow("negative: a withdrawal") << -2.0 << QStringList{} << "-2,00 g";
    // A quantity of zero is refused with a message; the dialog stays open and nothing is booked.
    QTest::newRow("zero: the dialog stays") << 0.0 << QStringList{"Die Menge darf nicht 0.0 sein."} << "0,00 g";
}

void TestMaterialWindow::theGoodsDialogBooksReceiptsAndWithdrawals()
{
    QFETCH(double, menge);
    QFETCH(QStringList, messages);
    QFETCH(QString, stock);
    TfrmMaterial window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    openMaterial(window, QStringLiteral("M10"));

    QString preselected;
    bool stayedOpen = false;
    // If the dialog is still visible after accept, it refused the input; reject then closes it so
    // the click can return, and stayedOpen records this.
    test::AnswerWhenShown answer(QStringLiteral("frmWarenEinAus"), [&](QDialog *dialog) {
        preselected = dialog->findChild<QComboBox *>(QStringLiteral("cbMaterial"))->currentText();
        dialog->findChild<QDoubleSpinBox *>(QStringLiteral("Menge"))->setValue(menge);
        dialog->findChild<QLineEdit *>(QStringLiteral("Text"))->setText(QStringLiteral("Lieferung 4711"));
        dialog->accept();
        stayedOpen = dialog->isVisible();
        if (stayedOpen)
            dialog->reject();
    });
    child<QToolButton>(&window, QStringLiteral("tbtnBestand"))->click();
    QCOMPARE(answer.shown(), 1);
    // The dialog opens with the window's material, M10, already chosen.
    QCOMPARE(preselected, QStringLiteral("M10"));
    QCOMPARE(stayedOpen, menge == 0.0);
    QCOMPARE(prompts().texts(), messages);
    QCOMPARE(child<QLabel>(&window, QStringLiteral("Bestand"))->text(), stock);
    // A movement row exists only when the quantity was not zero.
    QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM WARENEINAUSGANG WHERE TEXT = 'Lieferung 4711'")).toInt(),
             menge != 0 ? 1 : 0);
}

void TestMaterialWindow::theGoodsDialogListsWholeMaterialNames()
{
    // A long name with spaces, commas and a percent sign tests the width of the drop-down list.
    const QString longName = QStringLiteral("Goldlegierung Bio-Hochgold 86 % Au, Pt, Pd für Keramikverblendung");
    db().execute(QStringLiteral("UPDATE BEB SET BEZEICHNUNG = ? WHERE NR = 'M10'"), {longName});
    TfrmMaterial window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    openMaterial(window, QStringLiteral("M10"));
    int listWidth = 0, needed = 0;
    test::AnswerWhenShown answer(QStringLiteral("frmWarenEinAus"), [&](QDialog *dialog) {
        auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("cbMaterial"));
        const QFontMetrics metrics(combo->view()->font());
        listWidth = combo->view()->minimumWidth();
        // The list must be wider than the number and the name side by side, so that neither is
        // cut.
        needed = metrics.horizontalAdvance(QStringLiteral("M10")) + metrics.horizontalAdvance(longName);
        dialog->reject();
    });
    child<QToolButton>(&window, QStringLiteral("tbtnBestand"))->click();
    QCOMPARE(answer.shown(), 1);
    QVERIFY2(listWidth > needed, qPrintable(QStringLiteral("%1 <= %2").arg(listWidth).arg(needed)));
}

void TestMaterialWindow::theGoodsDialogRecordsTheBatchAndThePageListsIt()
{
    // An older batch, half used on an invoice, and one used up.
    db().execute(QStringLiteral("INSERT INTO WARENEINAUSGANG (ARTIKELSATZNR, DATUM, MENGE, CHARGE) VALUES (?, ?, 4, 'ALT-1')"),
                 {kGold, QDateTime(QDate(2025, 5, 2), QTime(8, 0))});
    // LEER gets 1 received and 1 used below, so nothing is left; ALT-1 gets 4 received and 1.5
    // used, so 2.5 is left.
    db().execute(QStringLiteral("INSERT INTO WARENEINAUSGANG (ARTIKELSATZNR, DATUM, MENGE, CHARGE) VALUES (?, ?, 1, 'LEER')"),
                 {kGold, QDateTime(QDate(2025, 5, 3), QTime(8, 0))});
    db().execute(QStringLiteral("INSERT INTO RECHNUNG (NR, KUNDENNR) VALUES ('R1', 1)"));
    int posNr = 0;
    // posNr counts 1 and 2 for the two positions on R1.
    for (const auto &[charge, menge] : {std::pair{"ALT-1", 1.5}, std::pair{"LEER", 1.0}})
        db().execute(QStringLiteral("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, CHARGE) VALUES ('R1', ?, ?, ?, ?)"),
                     {++posNr, kGold, menge, QString::fromLatin1(charge)});
    m_data->CommitChanges();
    TfrmMaterial window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    openMaterial(window, QStringLiteral("M10"));

    test::AnswerWhenShown answer(QStringLiteral("frmWarenEinAus"), [](QDialog *dialog) {
        dialog->findChild<QDoubleSpinBox *>(QStringLiteral("Menge"))->setValue(10);
        // The surrounding spaces are expected to be trimmed before storing.
        dialog->findChild<QLineEdit *>(QStringLiteral("Charge"))->setText(QStringLiteral(" LOT-2026-1 "));
        dialog->findChild<QAbstractButton *>(QStringLiteral("cbVerfall"))->setChecked(true);
        dialog->findChild<QDateEdit *>(QStringLiteral("Verfallsdatum"))->setDate(QDate(2029, 12, 31));
        dialog->accept();
    });
    child<QToolButton>(&window, QStringLiteral("tbtnBestand"))->click();
    QCOMPARE(answer.shown(), 1);
    // The quantity 10 singles out the receipt just booked.
    const QList<fb::Row> rows = db().query(QStringLiteral("SELECT CHARGE, VERFALLSDATUM FROM WARENEINAUSGANG WHERE MENGE = 10"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toString(), QStringLiteral("LOT-2026-1"));
    QCOMPARE(rows[0][1].toDate(), QDate(2029, 12, 31));

    // The page lists the open batches, oldest first, with what is left; on request the used-up ones too.
    auto *grid = child<QTableWidget>(&window, QStringLiteral("gridChargen"));
    // Joins each grid row's cells with '|', giving batch, receipt date, expiry, quantity received
    // and quantity left.
    const auto shown = [grid] {
        QStringList lines;
        for (int row = 0; row < grid->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < grid->columnCount(); ++column)
                cells << grid->item(row, column)->text();
            lines << cells.join(QLatin1Char('|'));
        }
        return lines;
    };
    // The new lot carries today's date in the run's short date format.
    const QString today = QDate::currentDate().toString(run().shortDateFormat);
    // Oldest first: ALT-1 with no expiry and 2,50 g left, then the new lot with all 10,00 g.
    QCOMPARE(shown(), (QStringList{QStringLiteral("ALT-1|02.05.2025||4,00 g|2,50 g"),
                                   QStringLiteral("LOT-2026-1|%1|31.12.2029|10,00 g|10,00 g").arg(today)}));
    // With all batches shown, the used-up LEER appears between the other two by its date.
    child<QAbstractButton>(&window, QStringLiteral("cbAlleChargen"))->setChecked(true);
    QCOMPARE(shown().size(), 3);
    QCOMPARE(shown().at(1), QStringLiteral("LEER|03.05.2025||1,00 g|0,00 g"));

    // The implant mark is stored with the material.
    child<QAbstractButton>(&window, QStringLiteral("IMPLANTIERBAR"))->setChecked(true);
    // Setting the implant mark makes the window modified, and the save then stores it as 'T'.
    QVERIFY(window.isModified());
    window.runCommand(EditorWindow::Save);
    QCOMPARE(db().scalar(QStringLiteral("SELECT IMPLANTIERBAR FROM BEB WHERE SATZNR = ?"), {kGold}).toString(),
             QStringLiteral("T"));
}

void TestMaterialWindow::deletionIsRefusedWhileDocumentsUseTheMaterial_data()
{
    QTest::addColumn<bool>("used");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("remains");
    // When used, only the refusal appears and the row stays; when unused, the delete question
    // appears, is answered Yes, and the row goes.
    QTest::newRow("used on an invoice") << true << QStringList{kBebUsedInDocuments} << true;
    QTest::newRow("unused") << false << QStringList{kDeleteQuestion} << false;
}

void TestMaterialWindow::deletionIsRefusedWhileDocumentsUseTheMaterial()
{
    QFETCH(bool, used);
    QFETCH(QStringList, messages);
    QFETCH(bool, remains);
    if (used) {
        db().execute(QStringLiteral("INSERT INTO RECHNUNG (NR, KUNDENNR) VALUES ('R1', 1)"));
        db().execute(QStringLiteral("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, STATUS) VALUES ('R1', 1, ?, 1, 0)"),
                     {kGold});
        m_data->CommitChanges();
    }
    TfrmMaterial window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    openMaterial(window, QStringLiteral("M10"));
    // The queued Yes answers the delete question; where the refusal comes instead it stays unused
    // and is dropped with the prompter.
    prompts().answerNext(Answer::Yes);
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(prompts().texts(), messages);
    QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM BEB WHERE SATZNR = ?"), {kGold}).toInt(), remains ? 1 : 0);
    // The invoice position stays in both data rows.
    QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM POSITIONEN")).toInt(), used ? 1 : 0);
    // After a deletion the window is on a new material.
    QCOMPARE(child<QLineEdit>(&window, QStringLiteral("NR"))->text(), remains ? QStringLiteral("M10") : QString());
}

void TestMaterialWindow::costStatementPartnersOnlyForPrivateMaterial()
{
    TfrmMaterial window(*m_data);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    openMaterial(window, QStringLiteral("M10"));
    // The button opens the partner editor, whose callback adds the candidate with 0120 in column 0
    // and accepts.
    auto *edit = child<QPushButton>(&window, QStringLiteral("btnKNKombis"));
    test::AnswerWhenShown addPartner(QStringLiteral("frmBEBKombi"), [](QDialog *dialog) {
        auto *editor = static_cast<TfrmBEBKombi *>(dialog);
        for (int row = 0; row < editor->candidatesGrid()->model()->rowCount(); ++row)
            if (editor->candidatesGrid()->model()->index(row, 0).data().toString() == QLatin1String("0120"))
                editor->addCandidate(row);
        dialog->accept();
    });

    edit->click();  // "Kasse": no rules
    // The only message is the private-only refusal, and the partner editor stays closed.
    QCOMPARE(prompts().texts(), QStringList{kPrivateOnly});
    QCOMPARE(addPartner.shown(), 0);

    prompts().clear();
    // Switching to private makes the window modified.
    child<QAbstractButton>(&window, QStringLiteral("rgArt1"))->click();
    edit->click();  // stores the changed kind first, then edits the rules
    QCOMPARE(prompts().texts(), QStringList{});
    QCOMPARE(addPartner.shown(), 1);
    QCOMPARE(db().scalar(QStringLiteral("SELECT ISTPRIVAT FROM BEB WHERE SATZNR = ?"), {kGold}).toString(), QStringLiteral("T"));
    // The partner link points at the crown's record number.
    QCOMPARE(db().scalar(QStringLiteral("SELECT KOMBISATZNR FROM BEBKNKOMBI WHERE BEBSATZNR = ?"), {kGold}).toInt(), kCrownBel);
    auto *partners = child<QTableWidget>(&window, QStringLiteral("lbKNKombis"));
    QCOMPARE(partners->rowCount(), 1);
    QCOMPARE(partners->item(0, 0)->text(), QStringLiteral("0120"));
    QCOMPARE(partners->item(0, 1)->text(), QStringLiteral("Vollkrone"));
    // After the click the window shows no unsaved change.
    QVERIFY(!window.isModified());
}

void TestMaterialWindow::readOnlyBelowTheWriteRight()
{
    // "10" for MATERIAL opens the editor read-only.
    run().rights.setValue(QStringLiteral("MATERIAL"), QStringLiteral("10"));
    TfrmMaterial window(*m_data);
    // New, Save and Delete are disabled, while Open stays enabled.
    for (EditorWindow::Command command : {EditorWindow::New, EditorWindow::Save, EditorWindow::Delete})
        QVERIFY(!window.commandButton(command)->isEnabled());
    QVERIFY(window.commandButton(EditorWindow::Open)->isEnabled());
    // The stock and journal tool buttons are disabled as well.
    for (const char *name : {"tbtnBestand", "tbtnJournal"})
        QVERIFY(!child<QToolButton>(&window, QLatin1String(name))->isEnabled());
    auto *pages = child<QTabWidget>(&window, QStringLiteral("pcMaterial"));
    // Both pages of the tab widget are disabled.
    QVERIFY(!pages->widget(0)->isEnabled());
    QVERIFY(!pages->widget(1)->isEnabled());
}

QTEST_MAIN(TestMaterialWindow)
#include "tst_materialwindow.moc"
