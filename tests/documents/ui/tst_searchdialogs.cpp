/*
 * Exercises the program's search and input dialogs with Qt Test against a freshly installed
 * database that holds the shared search fixture and two text templates. Most tests run a dialog
 * the way the program does, through its Show/Select/Ask/Edit function, while whenShown answers it
 * from inside the modal loop: once the dialog is active, a lambda checks controls found by object
 * name and presses a button, and the test then compares the returned result. Before each test,
 * run().reset fixes today at 15 June 2011, which makes start dates and week numbers predictable; a
 * scripted prompter records every message, and cleanup fails if a modal dialog is left open. Tests
 * of list paging and type-to-find build the dialog directly on their own installation filled with
 * many invoices.
 */
#include "common/dates.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "common/searchdefinitions.h"
#include "widgets/simplesearch.h"
#include "documents/documentsearch.h"
#include "documents/searches.h"
#include "documents/ui/documentlist.h"
#include "documents/ui/enhancedsearch.h"
#include "documents/ui/rangedialogs.h"
#include "documents/ui/textdialogs.h"
#include "masterdata/searches.h"
#include "support/dialoganswer.h"
#include "support/searchfixture.h"
#include "support/testdatabase.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include "data/listmodel.h"
#include <QtTest>

#include <functional>

using namespace velmo;

// Lets TBelegType serve as a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(velmo::TBelegType)

namespace {

// The date that init gives run().reset; the dialogs derive their start values from it, for example
// the range from 1 January to 30 June 2011 and weeks 0 to 26 in the extended search.
const QDate fixtureToday(2011, 6, 15);

// Runs `act` on each modal dialog of class D that is shown while the answer lives, once the dialog is active
// (laid out, taking focus and keys).
template <class D>
[[nodiscard]] std::unique_ptr<test::AnswerWhenShown> whenShown(std::function<void(D *)> act)
{
    // act is captured by value because the answer outlives this call. If the dialog never becomes
    // active, QVERIFY returns from this lambda only, so act is skipped. Discarding the returned
    // answer would destroy it at once, and no dialog would then be answered.
    return test::AnswerWhenShown::of<D>([act](D *dialog) {
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        act(dialog);
    });
}

template <class W>
W *child(QWidget *dialog, const char *name)
{
    // A missing control is reported by name and null is returned, so the test fails at its next
    // use with the name already in the log.
    auto *w = dialog->findChild<W *>(QLatin1String(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

void click(QWidget *dialog, const char *button)
{
    child<QPushButton>(dialog, button)->click();
}

// A press selects the cell, the second press of a double click opens it.
void doubleClickCell(QTableView *grid, const QModelIndex &index)
{
    // Mouse events go to the viewport in the viewport's coordinates, which is where visualRect
    // places the cell.
    const QPoint centre = grid->visualRect(index).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
}

void selectRow(QTableView *grid, int row)
{
    // When column 0 is hidden (a key column), the current index is placed on column 1 so that it
    // lands on a visible cell.
    grid->setCurrentIndex(grid->model()->index(row, grid->isColumnHidden(0) ? 1 : 0));
}

}

class TestSearchDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void simpleSearch_data();
    void simpleSearch();
    void simpleSearchGridFollowsTheDefinition();
    void simpleSearchShowsDatabaseErrors();

    void documentList_data();
    void documentList();
    void invoiceListShowsAmountsRightAligned();
    void emptyListIsNotShown();
    void aLongDocumentListReadsItsRowsAsItScrolls();
    void typingFindsTheRowAmongRowsNotYetRead_data();
    void typingFindsTheRowAmongRowsNotYetRead();

    void extendedSearchStartState_data();
    void extendedSearchStartState();
    void extendedSearchChoosesFromTheList_data();
    void extendedSearchChoosesFromTheList();
    void extendedSearchStaysOpenWhenNothingFound();
    void weekFieldSetsDates_data();
    void weekFieldSetsDates();
    void weekFieldKeys();
    void closeKeys_data();
    void closeKeys();

    void textRangeRefusesOkWhileVonGreaterBis();
    void dateRanges();
    void dateRangeFloatReadsBackEverything_data();
    void dateRangeFloatReadsBackEverything();
    void scheinNr();
    void memoText_data();
    void memoText();

private:
    // Shared by all tests and filled once in initTestCase; tests that need other data connect to
    // an installation of their own.
    std::unique_ptr<TdmAllData> m_data;
    std::unique_ptr<ScopedScriptedPrompter> m_prompter;
};

void TestSearchDialogs::initTestCase()
{
    m_data = test::freshInstallation(QStringLiteral("searchdialogs")).connect();
    test::insertSearchFixture(*m_data);
    // Template numbers 1 and 2 are the two rows that simpleSearchGridFollowsTheDefinition expects,
    // with number 2 in the second row.
    const QVariantList templates[] = {{1, "Gruß", "Mit freundlichen Grüßen"}, {2, "Termin", "Bitte Termin\nvereinbaren"}};
    for (const QVariantList &t : templates)
        m_data->db().execute(QStringLiteral("INSERT INTO TEXTVORLAGEN (NR, BEZEICHNUNG, TEXT) VALUES (?, ?, ?)"), t);
    // Committed so that the dialogs' own queries see the templates.
    m_data->CommitChanges();
}

void TestSearchDialogs::init()
{
    // Reset for each test because weekFieldSetsDates moves today to other years.
    run().reset(fixtureToday);
    m_prompter = std::make_unique<ScopedScriptedPrompter>();
}

void TestSearchDialogs::cleanup()
{
    m_prompter.reset();
    // Checked after the prompter is gone: a dialog left open would stay modal with nothing to
    // answer it.
    QVERIFY2(!QApplication::activeModalWidget(), "a dialog stayed open");
}

void TestSearchDialogs::simpleSearch_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("chooseRow");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("modalResult");
    QTest::addColumn<qint64>("value");

    // The empty pattern lists all three technicians, and the second row carries value 2.
    QTest::newRow("OK on the second row") << "" << 3 << 1 << "ok" << 1 << qint64(2);
    QTest::newRow("double click") << "S" << 1 << 0 << "doubleclick" << 1 << qint64(3);
    // Abbrechen returns modalResult 2 and value -1, the result when nothing was chosen.
    QTest::newRow("Abbrechen") << "M" << 2 << 0 << "cancel" << 2 << qint64(-1);
    // A pattern with quotes finds no row; OK with no row leaves the dialog open, so the fallback
    // Cancel closes it and gives 2 and -1.
    QTest::newRow("injection finds nothing, OK does not close") << "x' OR '1'='1" << 0 << -1 << "ok" << 2 << qint64(-1);
}

void TestSearchDialogs::simpleSearch()
{
    QFETCH(QString, pattern);
    QFETCH(int, rows);
    QFETCH(int, chooseRow);
    QFETCH(QString, action);
    QFETCH(int, modalResult);
    QFETCH(qint64, value);

    auto answer = whenShown<TfrmSimpleSuche>([=](TfrmSimpleSuche *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Suchen"));
        auto *grid = child<QTableView>(dialog, "gridSuche");
        QCOMPARE(grid->model()->rowCount(), rows);
        QCOMPARE(grid->isColumnHidden(0), rows > 0);  // an empty result has no columns to show
        if (chooseRow >= 0)
            selectRow(grid, chooseRow);
        if (action == "ok") {
            click(dialog, "btnOk");
        } else if (action == "doubleclick") {
            doubleClickCell(grid, grid->currentIndex());
        }
        // After a successful OK or double click the dialog is already closed; otherwise Cancel
        // closes it, so the modal call can return.
        if (dialog->isVisible())
            click(dialog, "btnCancel");
    });
    const SearchResult result = ShowSimpleSearch(nullptr, *m_data, searchdefs::technicians(), pattern);
    QCOMPARE(result.modalResult, modalResult);
    QCOMPARE(result.value, value);
}

void TestSearchDialogs::simpleSearchGridFollowsTheDefinition()
{
    auto answer = whenShown<TfrmSimpleSuche>([](TfrmSimpleSuche *dialog) {
        auto *grid = child<QTableView>(dialog, "gridSuche");
        QCOMPARE(grid->model()->rowCount(), 2);
        QVERIFY(grid->isColumnHidden(0));
        // Row height 40 and a width of 100 for column 1, the first visible column, come from the
        // textTemplates search definition; the row height stays interactive, so the user can
        // resize it.
        QCOMPARE(grid->verticalHeader()->sectionSize(0), 40);
        QCOMPARE(grid->verticalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        QCOMPARE(grid->horizontalHeader()->sectionSize(1), 100);
        selectRow(grid, 1);
        click(dialog, "btnOk");
    });
    const SearchResult result = ShowSimpleSearch(nullptr, *m_data, searchdefs::textTemplates());
    QCOMPARE(result.modalResult, 1);
    QCOMPARE(result.value, qint64(2));
}

void TestSearchDialogs::simpleSearchShowsDatabaseErrors()
{
    // "ř" has no place in the database's character set: a message, no dialog, no choice.
    const SearchResult result = ShowSimpleSearch(nullptr, *m_data, searchdefs::technicians(), QString::fromUtf8("ř"));
    QCOMPARE(result.modalResult, 2);
    QCOMPARE(result.value, qint64(-1));
    // The database error gives exactly one message, and it is an Error.
    QCOMPARE((*m_prompter)->shown().size(), 1);
    QCOMPARE((*m_prompter)->shown().first().kind, MessageKind::Error);
}

void TestSearchDialogs::documentList_data()
{
    QTest::addColumn<TBelegType>("kind");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("firstNr");

    // Each kind opens its own dialog class with its own caption; firstNr is the number of the row
    // that is current when the list opens.
    QTest::newRow("quotes") << TBelegType::btAngebot << "velmo::TfrmSuchAngebote" << "Angebote suchen" << "K20110305001";
    QTest::newRow("orders") << TBelegType::btAuftrag << "velmo::TfrmSuchAuftraege" << QString::fromUtf8("Aufträge suchen") << "A20110305001";
    QTest::newRow("invoices") << TBelegType::btRechnung << "velmo::TfrmSuchRechnungen" << "Rechnungen suchen" << "R20110601001";
    QTest::newRow("goodwill") << TBelegType::btKulanz << "velmo::TfrmSuchKulanzen" << "Kulanzen suchen" << "U20110305001";
}

void TestSearchDialogs::documentList()
{
    QFETCH(TBelegType, kind);
    QFETCH(QString, className);
    QFETCH(QString, caption);
    QFETCH(QString, firstNr);

    auto answer = whenShown<TfrmSuchBelege>([=](TfrmSuchBelege *dialog) {
        // className() includes the namespace, hence the "velmo::" in the expected names.
        QCOMPARE(QString::fromLatin1(dialog->metaObject()->className()), className);
        QCOMPARE(dialog->windowTitle(), caption);
        auto *grid = child<QTableView>(dialog, "gridBelege");
        QStringList titles;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            titles << grid->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"Nr.", "Kunde", "Patient", "Summe"}));
        // OK is pressed without selecting anything, so the row current at opening is returned.
        click(dialog, "btnOk");
    });
    const BelegSelection result = SelectBeleg(nullptr, *m_data, kind);
    QCOMPARE(result.modalResult, 1);
    QCOMPARE(result.nr, firstNr);
}

void TestSearchDialogs::invoiceListShowsAmountsRightAligned()
{
    auto answer = whenShown<TfrmSuchRechnungen>([](TfrmSuchRechnungen *dialog) {
        auto *grid = child<QTableView>(dialog, "gridBelege");
        const QAbstractItemModel *model = grid->model();
        QCOMPARE(model->rowCount(), 1);
        const QModelIndex summe = model->index(0, 3);
        // Shown in German form, with a dot for thousands, a comma for decimals and a no-break
        // space before the euro sign, while EditRole keeps the plain number 1234.5.
        QCOMPARE(model->data(summe).toString(), QString::fromUtf8("1.234,50\u00a0€"));
        QCOMPARE(model->data(summe, Qt::EditRole).toDouble(), 1234.5);
        QVERIFY(model->data(summe, Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
        QVERIFY(model->headerData(3, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
        // A double click on the customer column, not the amount column, chooses the row too.
        doubleClickCell(grid, model->index(0, 1));
    });
    // The prefix R20110305 limits the list to the single invoice that the lambda checks.
    const BelegSelection result = SelectBeleg(nullptr, *m_data, TBelegType::btRechnung, QStringLiteral("R20110305"));
    QCOMPARE(result.modalResult, 1);
    QCOMPARE(result.nr, QStringLiteral("R20110305001"));
}

void TestSearchDialogs::emptyListIsNotShown()
{
    // Rejects any dialog that appears; a prefix that no invoice has should give an information
    // message instead of a list.
    test::AnswerWhenShown anyDialog(QString(), [](QDialog *dialog) { dialog->reject(); });
    const BelegSelection result = SelectBeleg(nullptr, *m_data, TBelegType::btRechnung, QStringLiteral("R1999"));
    QCOMPARE(anyDialog.shown(), 0);
    QCOMPARE(result.modalResult, 2);
    QVERIFY(result.nr.isEmpty());
    QCOMPARE((*m_prompter)->texts(), QStringList{QString::fromUtf8("Es wurden keine Datensätze gefunden.")});
    QCOMPARE((*m_prompter)->shown().first().kind, MessageKind::Information);
}

void TestSearchDialogs::aLongDocumentListReadsItsRowsAsItScrolls()
{
    // A separate installation, so the 1000 invoices do not change the row counts other tests
    // expect.
    auto data = test::freshInstallation(QStringLiteral("searchdialogs-long")).connect();
    data->db().execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (1, 'A', 'Dr. A')");
    fb::Statement insert = data->db().prepare("INSERT INTO RECHNUNG (NR, GUID, KUNDENNR, NETTOSUMME) VALUES (?, ?, 1, 1)");
    for (int i = 0; i < 1000; ++i)
        insert.execute({QStringLiteral("R20200101%1").arg(i, 4, 10, QLatin1Char('0')), i + 1});
    data->CommitChanges();
    // Built directly rather than run modally, so its model can be inspected without an answer.
    TfrmSuchRechnungen dialog(nullptr, *data, documentListQuery(TBelegType::btRechnung, DocumentSearchCriteria::plain()));
    QAbstractItemModel *model = dialog.findChild<QTableView *>(QStringLiteral("gridBelege"))->model();
    // Only one batch is read at construction; canFetchMore confirms that rows remain unread.
    QCOMPARE(model->rowCount(), ListModel::kBatchSize);
    QVERIFY(model->canFetchMore({}));
    // The current row is the highest number, R202001010999, so the list is ordered newest first.
    QCOMPARE(dialog.chosenNumber(), QStringLiteral("R202001010999"));
}

void TestSearchDialogs::typingFindsTheRowAmongRowsNotYetRead_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");  // empty: no row starts so
    QTest::addColumn<QString>("notFound");  // the text the message names: what was typed when nothing matched
    // The list, newest first: 300 invoices R20260101…, 400 R20230505…, 300 R20200101…; only the first
    // 256 rows are read when the list opens.
    QTest::newRow("a number far below the rows read") << 0 << "R2023" << "R202305050399" << "";
    // Matching ignores case; in descending order the first R20200101 row is 0299, the highest
    // number of that day.
    QTest::newRow("lower case") << 0 << "r20200101" << "R202001010299" << "";
    // R2026 already matches the current first row, R202601010299.
    QTest::newRow("the first row") << 0 << "R2026" << "R202601010299" << "";
    QTest::newRow("a number no invoice has") << 0 << "R2024" << "" << "R2024";
    // In list order the 20260101 block comes first, and within it only number 0035 has "Patient
    // 35" (that day's patients run from 0 to 299), so "patient 35" lands on R202601010035 rather
    // than on a later "Patient 350".
    QTest::newRow("a patient, in the list's order") << 2 << "patient 35" << "R202601010035" << "";
    // Said once: the keys typed after the first one that matched nothing search no further.
    QTest::newRow("no such patient") << 2 << "Zahn" << "" << "Z";
}

// Type-to-find in a list read in pages finds the row in the database, not only among the rows read; when
// there is none the message says so and Enter stays on the row that was current.
void TestSearchDialogs::typingFindsTheRowAmongRowsNotYetRead()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QFETCH(QString, notFound);
    auto data = test::freshInstallation(QStringLiteral("searchdialogs-typing")).connect();
    data->db().execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (1, 'A', 'Dr. A')");
    fb::Statement insert = data->db().prepare(
        "INSERT INTO RECHNUNG (NR, GUID, KUNDENNR, PATIENTENNAME, NETTOSUMME) VALUES (?, ?, 1, ?, 1)");
    const struct {
        const char *day;
        int count;
    } days[] = {{"20260101", 300}, {"20230505", 400}, {"20200101", 300}};
    // One counter over all three days keeps every GUID unique, from 1 to 1000.
    int guid = 0;
    for (const auto &day : days)
        for (int i = 0; i < day.count; ++i)
            insert.execute({QStringLiteral("R%1%2").arg(QLatin1String(day.day)).arg(i, 4, 10, QLatin1Char('0')), ++guid,
                            QStringLiteral("Patient %1").arg(i)});
    data->CommitChanges();

    TfrmSuchRechnungen dialog(nullptr, *data, documentListQuery(TBelegType::btRechnung, DocumentSearchCriteria::plain()));
    auto *grid = dialog.findChild<QTableView *>(QStringLiteral("gridBelege"));
    // Before any typing only the first batch is read, so the R2023 and R2020 rows lie beyond what
    // the model holds.
    QCOMPARE(grid->model()->rowCount(), ListModel::kBatchSize);
    // Shown and exposed, so the key clicks reach a visible grid.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The current cell's column is the one the typed text is matched against.
    grid->setCurrentIndex(grid->model()->index(0, column));
    QTest::keyClicks(grid, typed);
    if (chosen.isEmpty()) {
        QCOMPARE((*m_prompter)->texts(),
                 QStringList{QString::fromUtf8("Kein Eintrag der Liste beginnt mit „%1“.").arg(notFound)});
        // The first row, R202601010299, was current before typing and remains so.
        QCOMPARE(dialog.chosenNumber(), QStringLiteral("R202601010299"));  // where it stood
        return;
    }
    QVERIFY((*m_prompter)->texts().isEmpty());
    QCOMPARE(dialog.chosenNumber(), chosen);
    // The found row is selected as well as current, so Return acts on it.
    QVERIFY(grid->selectionModel()->isRowSelected(grid->currentIndex().row(), {}));
    QTest::keyClick(grid, Qt::Key_Return);
    // Return accepts the dialog with the row that was found.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.chosenNumber(), chosen);
}

void TestSearchDialogs::extendedSearchStartState_data()
{
    QTest::addColumn<TBelegType>("kind");
    QTest::addColumn<bool>("propertiesEnabled");
    // Only invoices enable the properties group; the other kinds disable it.
    QTest::newRow("invoices") << TBelegType::btRechnung << true;
    QTest::newRow("quotes") << TBelegType::btAngebot << false;
    QTest::newRow("orders") << TBelegType::btAuftrag << false;
    QTest::newRow("goodwill") << TBelegType::btKulanz << false;
}

void TestSearchDialogs::extendedSearchStartState()
{
    QFETCH(TBelegType, kind);
    QFETCH(bool, propertiesEnabled);

    auto answer = whenShown<TfrmEnhSelRechnung>([=](TfrmEnhSelRechnung *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Erweiterte Suche"));
        QCOMPARE(child<QDateEdit>(dialog, "DatumVon")->date(), QDate(2011, 1, 1));
        QCOMPARE(child<QDateEdit>(dialog, "DatumBis")->date(), QDate(2011, 6, 30));
        QCOMPARE(child<QLineEdit>(dialog, "KWVon")->text(), QStringLiteral("0"));  // 1.1.2011 is a Saturday
        // 30 June 2011 falls in ISO week 26, counted from Monday 3 January as week 1.
        QCOMPARE(child<QLineEdit>(dialog, "KWBis")->text(), QStringLiteral("26"));
        for (const char *name : {"BelegNr", "KundeVon", "KundeBis", "PatientVon", "PatientBis"})
            QVERIFY(child<QLineEdit>(dialog, name)->text().isEmpty());
        QCOMPARE(child<QGroupBox>(dialog, "gbEigenschaften")->isEnabled(), propertiesEnabled);
        // Partially checked stands for "any", which is why an untouched box is stored as
        // TriState::Any below.
        for (const char *name : {"cbSammelrechnungGedruckt", "cbEigenanteilPositionen", "cbReklamiertePositionen"})
            QCOMPARE(child<QCheckBox>(dialog, name)->checkState(), Qt::PartiallyChecked);
        QVERIFY(child<QPushButton>(dialog, "btnSuche")->isDefault());
        QCOMPARE(child<QPushButton>(dialog, "btnSuche")->text(), QStringLiteral("S&uche starten"));
        click(dialog, "btnSchliessen");
    });
    // Closing gives modalResult 2 and no number.
    const BelegSelection result = SelectBelegEnhanced(nullptr, *m_data, kind);
    QCOMPARE(result.modalResult, 2);
    QVERIFY(result.nr.isEmpty());
}

void TestSearchDialogs::extendedSearchChoosesFromTheList_data()
{
    QTest::addColumn<QString>("belegNr");
    QTest::addColumn<QString>("kundeVon");
    QTest::addColumn<QStringList>("listed");

    // Only the "Sammelrechnung gedruckt" tick narrows the list, which leaves one invoice,
    // R20110305002.
    QTest::newRow("Sammelrechnung gedruckt ticked finds the collective-invoice invoice")
        << "" << "" << QStringList{"R20110305002"};
    // With a number prefix the customer ZZZ, which matches no customer, does not empty the list:
    // only the prefix R201106 decides.
    QTest::newRow("number prefix ignores the other criteria") << "R201106" << "ZZZ" << QStringList{"R20110601001"};
}

void TestSearchDialogs::extendedSearchChoosesFromTheList()
{
    QFETCH(QString, belegNr);
    QFETCH(QString, kundeVon);
    QFETCH(QStringList, listed);

    auto answer = whenShown<TfrmEnhSelRechnung>([=](TfrmEnhSelRechnung *dialog) {
        child<QLineEdit>(dialog, "BelegNr")->setText(belegNr);
        child<QLineEdit>(dialog, "KundeVon")->setText(kundeVon);
        child<QCheckBox>(dialog, "cbSammelrechnungGedruckt")->setCheckState(Qt::Checked);
        // Declared before the click so that it exists when the search opens the list; it lives
        // until this lambda returns.
        const auto listAnswer = whenShown<TfrmSuchRechnungen>([=](TfrmSuchRechnungen *list) {
            const QAbstractItemModel *model = child<QTableView>(list, "gridBelege")->model();
            QStringList numbers;
            for (int r = 0; r < model->rowCount(); ++r)
                numbers << model->index(r, 0).data().toString();
            QCOMPARE(numbers, listed);
            click(list, "btnOk");
        });
        // The list runs modally inside this handler; OK in it ends the extended search as well,
        // with the chosen number.
        click(dialog, "btnSuche");
    });
    const BelegSelection result = SelectBelegEnhanced(nullptr, *m_data, TBelegType::btRechnung);
    QCOMPARE(result.modalResult, 1);
    QCOMPARE(result.nr, listed.first());

    // The criteria stay with the program for the kind.
    const DocumentSearchCriteria &stored = documentSearchCriteria().of(TBelegType::btRechnung);
    // The search was made by criteria, and the untouched tri-state box remains Any.
    QCOMPARE(stored.mode, DocumentSearchCriteria::ListMode::Criteria);
    QCOMPARE(stored.sammelrechnungGedruckt, TriState::Yes);
    QCOMPARE(stored.mitEigenanteil, TriState::Any);
    QCOMPARE(stored.numberPrefix, belegNr);
}

void TestSearchDialogs::extendedSearchStaysOpenWhenNothingFound()
{
    auto answer = whenShown<TfrmEnhSelRechnung>([this](TfrmEnhSelRechnung *dialog) {
        child<QLineEdit>(dialog, "KundeVon")->setText(QStringLiteral("ZZZ"));
        click(dialog, "btnSuche");
        // The information message comes while the dialog stays open, so it is checked before the
        // dialog is closed.
        QCOMPARE((*m_prompter)->texts(), QStringList{QString::fromUtf8("Es wurden keine Datensätze gefunden.")});
        QVERIFY(dialog->isVisible());
        click(dialog, "btnSchliessen");
    });
    const BelegSelection result = SelectBelegEnhanced(nullptr, *m_data, TBelegType::btAngebot);
    QCOMPARE(result.modalResult, 2);
}

void TestSearchDialogs::weekFieldSetsDates_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("week");
    QTest::addColumn<QDate>("von");
    QTest::addColumn<QDate>("bis");

    // 1 January 2015 is a Thursday, so ISO week 1 runs from Monday 29 December 2014 to Sunday 4
    // January 2015.
    QTest::newRow("1 January a Thursday") << QDate(2015, 6, 1) << "KWVon" << "1" << QDate(2014, 12, 29) << QDate(2015, 1, 4);
    // 1 January 2016 is a Friday and belongs to the last week of 2015, so week 1 starts on Monday
    // 4 January.
    QTest::newRow("1 January a Friday") << QDate(2016, 6, 1) << "KWVon" << "1" << QDate(2016, 1, 4) << QDate(2016, 1, 10);
    QTest::newRow("week 10") << fixtureToday << "KWVon" << "10" << QDate(2011, 3, 7) << QDate(2011, 3, 13);
    // KWBis 12 moves only the end, to Sunday 27 March; the start keeps its 1 January 2011.
    QTest::newRow("to-week moves only the end") << fixtureToday << "KWBis" << "12" << QDate(2011, 1, 1) << QDate(2011, 3, 27);
}

void TestSearchDialogs::weekFieldSetsDates()
{
    QFETCH(QDate, today);
    QFETCH(QString, field);
    QFETCH(QString, week);
    QFETCH(QDate, von);
    QFETCH(QDate, bis);

    // Today sets the year that a typed week refers to; init resets it for the next test.
    run().reset(today);
    TfrmEnhSelRechnung dialog(nullptr, *m_data, TBelegType::btRechnung);
    auto *edit = dialog.findChild<QLineEdit *>(field);
    // Cleared first, so the typed digits replace the start value rather than being added to it.
    edit->clear();
    QTest::keyClicks(edit, week);
    QCOMPARE(dialog.findChild<QDateEdit *>("DatumVon")->date(), von);
    QCOMPARE(dialog.findChild<QDateEdit *>("DatumBis")->date(), bis);
    // KWBis always shows the week of the end date, even when KWVon was the field that was typed
    // in.
    QCOMPARE(dialog.findChild<QLineEdit *>("KWBis")->text(), QString::number(weekNumber(bis)));

    // And back: a date writes its week.
    dialog.findChild<QDateEdit *>("DatumVon")->setDate(QDate(today.year(), 3, 9));
    // In 2011, 9 March lies in week 10, and the start field writes that week back.
    QCOMPARE(dialog.findChild<QLineEdit *>("KWVon")->text(), QString::number(weekNumber(QDate(today.year(), 3, 9))));
}

void TestSearchDialogs::weekFieldKeys()
{
    auto answer = whenShown<TfrmEnhSelRechnung>([](TfrmEnhSelRechnung *dialog) {
        auto *kwVon = child<QLineEdit>(dialog, "KWVon");
        kwVon->setFocus();
        kwVon->clear();
        // Only digits are accepted, so "a1-b2" becomes "12".
        QTest::keyClicks(kwVon, "a1-b2");
        QCOMPARE(kwVon->text(), QStringLiteral("12"));
        QTest::keyClick(kwVon, Qt::Key_Backspace);
        QTest::keyClick(kwVon, Qt::Key_Backspace);
        QVERIFY(kwVon->text().isEmpty());
        // Enter moves on; the empty week becomes 1 on leaving.
        QTest::keyClick(kwVon, Qt::Key_Return);
        QVERIFY(!kwVon->hasFocus());
        QCOMPARE(kwVon->text(), QStringLiteral("1"));
        // Week 1 of 2011 begins on Monday 3 January.
        QCOMPARE(child<QDateEdit>(dialog, "DatumVon")->date(), QDate(2011, 1, 3));
        QVERIFY(dialog->isVisible());
        click(dialog, "btnSchliessen");
    });
    SelectBelegEnhanced(nullptr, *m_data, TBelegType::btRechnung);
}

void TestSearchDialogs::closeKeys_data()
{
    QTest::addColumn<int>("key");
    // Both close keys are pressed with Ctrl held.
    QTest::newRow("Ctrl+Q") << int(Qt::Key_Q);
    // The text is selected, so Ctrl+X has something to cut; the test expects the dialog to close
    // nonetheless.
    QTest::newRow("Ctrl+X in an edit") << int(Qt::Key_X);
}

void TestSearchDialogs::closeKeys()
{
    QFETCH(int, key);
    auto answer = whenShown<TfrmEnhSelRechnung>([key](TfrmEnhSelRechnung *dialog) {
        auto *kunde = child<QLineEdit>(dialog, "KundeVon");
        kunde->setFocus();
        kunde->setText(QStringLiteral("ABC"));
        kunde->selectAll();
        QTest::keyClick(kunde, Qt::Key(key), Qt::ControlModifier);
        if (dialog->isVisible()) {
            QFAIL("the dialog is still open");
        }
    });
    const BelegSelection result = SelectBelegEnhanced(nullptr, *m_data, TBelegType::btRechnung);
    QCOMPARE(result.modalResult, 2);
}

void TestSearchDialogs::textRangeRefusesOkWhileVonGreaterBis()
{
    auto answer = whenShown<TfrmStringVonBis>([this](TfrmStringVonBis *dialog) {
        child<QLineEdit>(dialog, "edtVon")->setText(QStringLiteral("b"));
        child<QLineEdit>(dialog, "edtBis")->setText(QStringLiteral("a"));
        click(dialog, "btnOk");
        // Von "b" is greater than Bis "a", so OK is refused silently: the dialog stays open and no
        // message is shown.
        QVERIFY(dialog->isVisible());
        QVERIFY((*m_prompter)->shown().isEmpty());
        // "ba" sorts after "b", so the second OK is accepted.
        child<QLineEdit>(dialog, "edtBis")->setText(QStringLiteral("ba"));
        click(dialog, "btnOk");
    });
    const StringRangeResult result = AskStringRange(nullptr, QPoint(-1, -1));
    QCOMPARE(result.modalResult, 1);
    QCOMPARE(result.von, QStringLiteral("b"));
    QCOMPARE(result.bis, QStringLiteral("ba"));

    // Assigning replaces the earlier answer, so only the new lambda handles the next dialog.
    answer = whenShown<TfrmStringVonBis>([](TfrmStringVonBis *dialog) {
        child<QLineEdit>(dialog, "edtVon")->setText(QStringLiteral("x"));
        click(dialog, "btnCancel");
    });
    const StringRangeResult cancelled = AskStringRange(nullptr, QPoint(10, 10));
    QCOMPARE(cancelled.modalResult, 2);
    // Cancel returns empty strings even though Von had been filled in.
    QVERIFY(cancelled.von.isEmpty() && cancelled.bis.isEmpty());
}

void TestSearchDialogs::dateRanges()
{
    // Both open on the current month; the revenue dialog starts with empty short names.
    auto answer = whenShown<TfrmDatumVonBis>([](TfrmDatumVonBis *dialog) {
        QCOMPARE(dialog->windowTitle(), QString::fromUtf8("Zeitraum fürs Kassenbuch"));
        QCOMPARE(child<QDateEdit>(dialog, "DatumVon")->date(), QDate(2011, 6, 1));
        QCOMPARE(child<QDateEdit>(dialog, "DatumBis")->date(), QDate(2011, 6, 30));
        child<QDateEdit>(dialog, "DatumVon")->setDate(QDate(2011, 5, 2));
        click(dialog, "btnOk");
    });
    // The title passed in becomes the window title checked above.
    const DateRangeResult range = AskDateRange(nullptr, QString::fromUtf8("Zeitraum fürs Kassenbuch"));
    QCOMPARE(range.modalResult, 1);
    QCOMPARE(range.von, QDate(2011, 5, 2));
    QCOMPARE(range.bis, QDate(2011, 6, 30));

    answer = whenShown<TfrmDatumVonBis>([](TfrmDatumVonBis *dialog) { click(dialog, "btnCancel"); });
    const DateRangeResult cancelled = AskDateRange(nullptr, QStringLiteral("x"));
    QCOMPARE(cancelled.modalResult, 2);
    // Cancel returns null dates, not the current month.
    QVERIFY(cancelled.von.isNull() && cancelled.bis.isNull());

    answer = whenShown<TfrmKrzDatumVonBis>([](TfrmKrzDatumVonBis *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Kundenumsatz"));
        QVERIFY(child<QLineEdit>(dialog, "KrzVon")->text().isEmpty());
        QVERIFY(child<QLineEdit>(dialog, "KrzBis")->text().isEmpty());
        QCOMPARE(child<QDateEdit>(dialog, "DatumVon")->date(), QDate(2011, 6, 1));
        QCOMPARE(child<QDateEdit>(dialog, "DatumBis")->date(), QDate(2011, 6, 30));
        child<QLineEdit>(dialog, "KrzVon")->setText(QStringLiteral("ALPHA"));
        click(dialog, "btnOk");
    });
    const KrzDateRangeResult krz = AskKrzDateRange(nullptr, QStringLiteral("Kundenumsatz"));
    QCOMPARE(krz.modalResult, 1);
    QCOMPARE(krz.krzVon, QStringLiteral("ALPHA"));
    QVERIFY(krz.krzBis.isEmpty());
    QCOMPARE(krz.von, QDate(2011, 6, 1));
    QCOMPARE(krz.bis, QDate(2011, 6, 30));

    answer = whenShown<TfrmKrzDatumVonBis>([](TfrmKrzDatumVonBis *dialog) {
        child<QLineEdit>(dialog, "KrzVon")->setText(QStringLiteral("ALPHA"));
        click(dialog, "btnCancel");
    });
    const KrzDateRangeResult krzCancelled = AskKrzDateRange(nullptr, QStringLiteral("Technikerumsatz"));
    QCOMPARE(krzCancelled.modalResult, 2);
    // Cancel drops the typed KrzVon as well as the dates.
    QVERIFY(krzCancelled.krzVon.isEmpty() && krzCancelled.von.isNull() && krzCancelled.bis.isNull());
}

void TestSearchDialogs::dateRangeFloatReadsBackEverything_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("modalResult");
    QTest::newRow("OK") << "btnOk" << 1;
    QTest::newRow("Abbrechen") << "btnCancel" << 2;
}

void TestSearchDialogs::dateRangeFloatReadsBackEverything()
{
    QFETCH(QString, button);
    QFETCH(int, modalResult);

    auto answer = whenShown<TfrmDatumVonBisFloat>([button](TfrmDatumVonBisFloat *dialog) {
        QCOMPARE(child<QLabel>(dialog, "lblTitel")->text(), QStringLiteral("Belege ab 1.1.2007"));
        QCOMPARE(child<QDateEdit>(dialog, "DatumVon")->date(), QDate(2007, 1, 1));
        QCOMPARE(child<QDoubleSpinBox>(dialog, "FloatWert1")->value(), 19.0);
        QCOMPARE(child<QDoubleSpinBox>(dialog, "FloatWert2")->value(), 7.0);
        child<QDoubleSpinBox>(dialog, "FloatWert1")->setValue(16.0);
        click(dialog, button.toLatin1().constData());
    });
    const DateRangeFloatResult result =
        AskDateRangeFloat(nullptr, QStringLiteral("USt-Satz in alten Belegen setzen"), QStringLiteral("Belege ab 1.1.2007"),
                          QDate(2007, 1, 1), QDate(2007, 12, 31), 19.0, 7.0);
    // Both OK and Abbrechen return the given dates and the current values, so wert1 reads back the
    // 16 that was set and wert2 the unchanged 7.
    QCOMPARE(result.modalResult, modalResult);
    QCOMPARE(result.von, QDate(2007, 1, 1));
    QCOMPARE(result.bis, QDate(2007, 12, 31));
    QCOMPARE(result.wert1, 16.0);
    QCOMPARE(result.wert2, 7.0);
}

void TestSearchDialogs::scheinNr()
{
    auto answer = whenShown<TfrmRechScheinNrEingabe>([](TfrmRechScheinNrEingabe *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Scheinnummer"));
        QCOMPARE(child<QDateEdit>(dialog, "Datum")->date(), fixtureToday);
        QVERIFY(child<QSpinBox>(dialog, "LaufendeNr")->isHidden());
        QVERIFY(child<QLabel>(dialog, "lblLaufendeNr")->isHidden());
        child<QDateEdit>(dialog, "Datum")->setDate(QDate(2011, 3, 7));
        // The field is hidden but still set; its value 7 comes back padded to three digits as
        // "007".
        child<QSpinBox>(dialog, "LaufendeNr")->setValue(7);
        click(dialog, "btnOk");
    });
    const ScheinNrResult result = AskScheinNr(nullptr, QPoint(-1, -1));
    QCOMPARE(result.modalResult, 1);
    QCOMPARE(result.datum, QDate(2011, 3, 7));
    QCOMPARE(result.laufendeNr, QStringLiteral("007"));

    // Cancel yields a null date and an empty number.
    answer = whenShown<TfrmRechScheinNrEingabe>([](TfrmRechScheinNrEingabe *dialog) { click(dialog, "btnCancel"); });
    const ScheinNrResult cancelled = AskScheinNr(nullptr, QPoint(20, 30));
    QCOMPARE(cancelled.modalResult, 2);
    QVERIFY(cancelled.datum.isNull());
    QVERIFY(cancelled.laufendeNr.isEmpty());
}

void TestSearchDialogs::memoText_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("modalResult");
    QTest::newRow("OK") << "btnOk" << 1;
    QTest::newRow("Abbrechen") << "btnCancel" << 2;
}

void TestSearchDialogs::memoText()
{
    QFETCH(QString, button);
    QFETCH(int, modalResult);

    auto answer = whenShown<TfrmMemoText>([button](TfrmMemoText *dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("AB-Text ändern"));
        auto *memo = child<QPlainTextEdit>(dialog, "memText");
        QCOMPARE(memo->toPlainText(), QStringLiteral("Krone\nVollguss"));
        memo->setPlainText(QStringLiteral("Krone\nVerblendet"));
        click(dialog, button.toLatin1().constData());
    });
    const MemoTextResult result = EditMemoText(nullptr, QStringLiteral("AB-Text ändern"), QStringLiteral("Krone\nVollguss"));
    QCOMPARE(result.modalResult, modalResult);
    // The edited text is read back after OK and after Abbrechen alike.
    QCOMPARE(result.text, QStringLiteral("Krone\nVerblendet"));
}

// QTEST_MAIN creates the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestSearchDialogs)
#include "tst_searchdialogs.moc"
