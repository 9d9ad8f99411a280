/*
 * Drives the technician editor window through its commands against a test database. The write
 * right decides whether fields and commands can be used, and typed input and keyboard focus are
 * saved into the store. The record search moves to the first page only when a record was picked,
 * and Delete asks before removing. QtTest calls initTestCase once, then init before and cleanup
 * after each case, and every case reads its outcome back through TechnicianStore and the run
 * values rather than trusting what the window shows.
 */
#include "common/messages.h"
#include "common/runvalues.h"
#include "widgets/recordfields.h"
#include "widgets/simplesearch.h"
#include "masterdata/technicianstore.h"
#include "masterdata/ui/technicianwindow.h"
#include "support/dialoganswer.h"
#include "support/testdatabase.h"
#include "support/subsystemfixtures.h"
#include "support/widgets.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace velmo;

namespace {

// The confirmation the window must show before deleting; deleteFromTheWindow compares the recorded
// prompts against it word for word, so any change of wording in the window fails that case.
const QString kDeleteQuestion = QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?");

// Tab indices of the page control pcTechniker in order, so HeadPage is 0, ParameterPage 1 and
// InfoPage 2.
enum Page { HeadPage, ParameterPage, InfoPage };

}

class TestTechnicianWindow : public QObject, private test::TechnicianFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowIsReadOnlyBelowWriteRight_data();
    void windowIsReadOnlyBelowWriteRight();
    void windowStoresWhatWasTyped();
    void searchMovesToThePageOnlyWhenChosen();
    void deleteFromTheWindow();

private:
};

void TestTechnicianWindow::initTestCase() { installTechnicians(QStringLiteral("masterdata-technicians-windows")); }
void TestTechnicianWindow::init() { startTechnicianCase(); }
void TestTechnicianWindow::cleanup() { endCase(); }

void TestTechnicianWindow::windowIsReadOnlyBelowWriteRight_data()
{
    // The TECHNIKER right is a two-character string; the rows differ only in the second character,
    // "10" against "11", and only "11" must make the window writable.
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("writable");
    QTest::newRow("read only") << "10" << false;
    QTest::newRow("read and write") << "11" << true;
}

void TestTechnicianWindow::windowIsReadOnlyBelowWriteRight()
{
    QFETCH(QString, right);
    QFETCH(bool, writable);
    // The right and the current technician are set before the window is built, because the window
    // reads both when it opens.
    run().rights.setValue(QStringLiteral("TECHNIKER"), right);
    run().currentTechnikerNr = addTechnician(QStringLiteral("MM"));

    // estOpen loads the technician named by currentTechnikerNr, which is why Krz must read MM.
    TfrmTechniker window(*m_data, TEntryStatus::estOpen);
    QCOMPARE(window.windowTitle(), QStringLiteral("Techniker"));
    QCOMPARE(test::control<QLineEdit>(window, "Krz")->text(), QStringLiteral("MM"));
    for (EditorWindow::Command command : {EditorWindow::New, EditorWindow::Delete})
        QCOMPARE(window.commandButton(command)->isEnabled(), writable);
    QVERIFY(window.commandButton(EditorWindow::Print)->isEnabled());  // the lists print whatever the right
    QCOMPARE(test::control<QDoubleSpinBox>(window, "Provisionsfaktor")->isReadOnly(), !writable);
    QCOMPARE(test::control<DateField>(window, "Eintrittsdatum")->isReadOnly(), !writable);
    QCOMPARE(test::control<ChoiceBox>(window, "Abteilung")->isEnabled(), writable);
    // Typing into a field would make the record savable, yet in the read-only row Save must stay
    // disabled.
    test::control<QLineEdit>(window, "Ort")->setText(QStringLiteral("Ulm"));
    QCOMPARE(window.commandButton(EditorWindow::Save)->isEnabled(), writable);
    // The command runs even when its button is disabled, so the store check below proves the
    // command itself refuses to store without the write right.
    window.runCommand(EditorWindow::Save);
    QCOMPARE(TechnicianStore(*m_data).load(run().currentTechnikerNr)->ort,
             writable ? QStringLiteral("Ulm") : QString());
}

void TestTechnicianWindow::windowStoresWhatWasTyped()
{
    // estNew opens an empty record; the window is shown and awaited as active because the focus
    // checks below hold only for an active window.
    TfrmTechniker window(*m_data, TEntryStatus::estNew);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(test::control<QLabel>(window, "lblSollUmsatzEinheit")->text(), QStringLiteral("€/Monat"));

    auto *krz = test::control<QLineEdit>(window, "Krz");
    QCOMPARE(QApplication::focusWidget(), krz);
    QTest::keyClicks(krz, QStringLiteral("jm"));
    // Return moves the focus to the next field, here from Krz to Anrede.
    QTest::keyClick(krz, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), test::control<ChoiceBox>(window, "Anrede"));
    // Index 1 is stored as department number 2, as checked after the save.
    test::control<ChoiceBox>(window, "Abteilung")->setCurrentIndex(1);  // "Kronen und Brücken"
    test::control<QDoubleSpinBox>(window, "SollUmsatzProMonat")->setValue(9000);

    // An empty date field takes a typed date starting from today's; Delete on it empties it again.
    auto *entry = test::control<DateField>(window, "Eintrittsdatum");
    QVERIFY(!entry->nullableDate().isValid());
    entry->setFocus();
    // The first digit typed into the empty field already makes the date valid; selecting all and
    // pressing Delete empties it, so the stored entry date must be invalid rather than today's.
    QTest::keyClick(entry, Qt::Key_1);
    QVERIFY(entry->nullableDate().isValid());
    entry->selectAll();
    QTest::keyClick(entry, Qt::Key_Delete);
    QVERIFY(!entry->nullableDate().isValid());
    test::control<DateField>(window, "Austrittsdatum")->setNullableDate(QDate(2030, 6, 30));

    // Saving the new record assigns its number to currentTechnikerNr and shows it in the Nr field.
    window.runCommand(EditorWindow::Save);
    const int nr = run().currentTechnikerNr;
    QVERIFY(nr > 0);
    const std::optional<TechnicianRecord> stored = TechnicianStore(*m_data).load(nr);
    QCOMPARE(stored->krz, QStringLiteral("jm"));
    QCOMPARE(stored->abteilungsNr, std::optional<int>(2));
    QCOMPARE(stored->sollUmsatzProMonat, 9000.0);
    QVERIFY(!stored->eintritt.isValid());
    QCOMPARE(stored->austritt, QDate(2030, 6, 30));
    QCOMPARE(test::control<QLineEdit>(window, "Nr")->text(), QString::number(nr));
}

void TestTechnicianWindow::searchMovesToThePageOnlyWhenChosen()
{
    addTechnician(QStringLiteral("MAIER"));
    const int zander = addTechnician(QStringLiteral("ZANDER"));
    TfrmTechniker window(*m_data, TEntryStatus::estNew);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *pages = test::control<QTabWidget>(window, "pcTechniker");

    // Answers the record search: chooses `row`, or cancels with -1.
    auto answerSearch = [](int row) {
        return test::AnswerWhenShown::of<TfrmSimpleSuche>([row](TfrmSimpleSuche *search) {
            if (row < 0) {
                search->reject();
                return;
            }
            auto *grid = search->findChild<QTableView *>("gridSuche");
            grid->setCurrentIndex(grid->model()->index(row, 1));
            search->findChild<QPushButton *>("btnOk")->click();
        });
    };
    // Starting on the parameter page shows that a cancelled Open leaves both the page and the
    // empty record untouched.
    pages->setCurrentIndex(ParameterPage);
    auto answer = answerSearch(-1);
    window.runCommand(EditorWindow::Open);
    QCOMPARE(answer->shown(), 1);
    QCOMPARE(pages->currentIndex(), int(ParameterPage));
    QCOMPARE(test::control<QLineEdit>(window, "Krz")->text(), QString());

    // Row 1 is ZANDER because the rows are sorted by short name; choosing it switches to the head
    // page and makes ZANDER the current technician.
    answer = answerSearch(1);  // ordered by short name: MAIER, ZANDER
    window.runCommand(EditorWindow::Find);
    QCOMPARE(answer->shown(), 1);
    QCOMPARE(pages->currentIndex(), int(HeadPage));
    QCOMPARE(test::control<QLineEdit>(window, "Krz")->text(), QStringLiteral("ZANDER"));
    QCOMPARE(run().currentTechnikerNr, zander);
    // Neither search may raise any prompt.
    QCOMPARE(prompts().texts(), QStringList());
}

void TestTechnicianWindow::deleteFromTheWindow()
{
    const int nr = addTechnician(QStringLiteral("MM"));
    run().currentTechnikerNr = nr;
    TfrmTechniker window(*m_data, TEntryStatus::estOpen);
    // The first Delete is declined, so the record must survive it; the second is confirmed.
    prompts().answerNext(Answer::No);
    window.runCommand(EditorWindow::Delete);
    QVERIFY(TechnicianStore(*m_data).load(nr));
    prompts().answerNext(Answer::Yes);
    window.runCommand(EditorWindow::Delete);
    // Each of the two Delete commands asks the same question once.
    QCOMPARE(prompts().texts(), (QStringList{kDeleteQuestion, kDeleteQuestion}));
    QVERIFY(!TechnicianStore(*m_data).load(nr));
    // After deleting, no technician is current, the form is emptied and it counts as unmodified.
    QCOMPARE(run().currentTechnikerNr, 0);
    QCOMPARE(test::control<QLineEdit>(window, "Krz")->text(), QString());
    QVERIFY(!window.isModified());
}

QTEST_MAIN(TestTechnicianWindow)
#include "tst_technicians.moc"
