/*
 * Drives the customer window TfrmKunden through its commands and controls against a test database,
 * checking both the screen and the stored KUNDEN rows. The fixture installs the database once, and
 * each case starts fresh. run() holds shared values such as currentKundenNr and the rights; the
 * window reads them when it is built and updates currentKundenNr after save, search and delete.
 * prompts() records every message shown and hands out queued answers, so cases that raise a
 * question call answerNext before the command. refuseTheNextStore arms a trigger that makes only
 * the next KUNDEN insert or update fail, for the update-error cases.
 */
#include "common/messages.h"
#include "common/runvalues.h"
#include "widgets/recordfields.h"
#include "widgets/simplesearch.h"
#include "masterdata/customerstore.h"
#include "masterdata/ui/customerwindow.h"
#include "support/dialoganswer.h"
#include "support/fixtures.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"
#include "support/subsystemfixtures.h"
#include "support/widgets.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QMenu>
#include <QSpinBox>
#include <QtTest>

using namespace velmo;

namespace {

// Question asked before a delete; deleteFromTheWindow expects exactly this text.
const QString kDeleteQuestion = QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?");

}

class TestCustomerWindow : public QObject, private test::CustomerFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowOpensAsTheEntryModeSays_data();
    void windowOpensAsTheEntryModeSays();
    void windowIsReadOnlyBelowWriteRight_data();
    void windowIsReadOnlyBelowWriteRight();
    void savingChecksRequiredFieldsThenStores();
    void unlistedChoicesSurviveShowingAndSaving();
    void theDebtorAccountIsTheCustomersOwnOrAutomatic();
    void deleteKeyClearsTheSalutation();
    void photoComesFromAReadableFile();
    void searchShowsTheChosenCustomer();
    void deleteFromTheWindow();
    void helpTopicFollowsThePage();
    void printMenuStartsTheRevenueReports();
    void aRefusedRowShowsTheUpdateErrorWindow_data();
    void aRefusedRowShowsTheUpdateErrorWindow();

private:
    void refuseTheNextStore();
};

void TestCustomerWindow::initTestCase() { installCustomers(QStringLiteral("masterdata-customers-windows")); }
void TestCustomerWindow::init() { startCustomerCase(); }
void TestCustomerWindow::cleanup() { endCase(); }

void TestCustomerWindow::windowOpensAsTheEntryModeSays_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("currentExists");
    QTest::addColumn<QString>("shownKrz");
    // shownKrz empty means the window must show an empty record. That happens for a new customer
    // and for a current number that no longer exists.
    QTest::newRow("open on the current customer") << int(TEntryStatus::estOpen) << true << "BETA";
    QTest::newRow("open on a customer deleted meanwhile") << int(TEntryStatus::estOpen) << false << "";
    QTest::newRow("new customer") << int(TEntryStatus::estNew) << true << "";
}

void TestCustomerWindow::windowOpensAsTheEntryModeSays()
{
    QFETCH(int, mode);
    QFETCH(bool, currentExists);
    QFETCH(QString, shownKrz);
    addCustomer(QStringLiteral("ALPHA"), QStringLiteral("Alpha"));
    const int beta = addCustomer(QStringLiteral("BETA"), QStringLiteral("Beta"), 2);
    // beta + 100 names a customer that does not exist, so estOpen has nothing to load.
    run().currentKundenNr = currentExists ? beta : beta + 100;

    TfrmKunden window(*m_data, TEntryStatus(mode));
    QCOMPARE(window.windowTitle(), QStringLiteral("Kunden"));
    QCOMPARE(test::control<QLineEdit>(window, "Krz")->text(), shownKrz);
    // Nr shows the number only when a record was loaded.
    QCOMPARE(test::control<QLineEdit>(window, "Nr")->text(), shownKrz.isEmpty() ? QString() : QString::number(beta));
    // Salutation 2 passed to addCustomer appears as Frau.
    QCOMPARE(test::control<ChoiceBox>(window, "Anrede")->currentText(),
             shownKrz.isEmpty() ? QString() : QStringLiteral("Frau"));
    QCOMPARE(test::control<QTabWidget>(window, "pcKunden")->currentIndex(), 0);
    // Loading a record is not a change, so Save stays disabled until something is edited.
    QVERIFY(!window.isModified());
    QVERIFY(!window.commandButton(EditorWindow::Save)->isEnabled());
    QVERIFY(window.commandButton(EditorWindow::Print)->isEnabled());  // the customer list
}

void TestCustomerWindow::windowIsReadOnlyBelowWriteRight_data()
{
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("writable");
    // The KUNDEN right is a two-character string; 10 leaves the window read-only and 11 makes it
    // writable.
    QTest::newRow("read only") << "10" << false;
    QTest::newRow("read and write") << "11" << true;
}

void TestCustomerWindow::windowIsReadOnlyBelowWriteRight()
{
    QFETCH(QString, right);
    QFETCH(bool, writable);
    run().rights.setValue(QStringLiteral("KUNDEN"), right);
    run().currentKundenNr = addCustomer(QStringLiteral("ALPHA"), QStringLiteral("Alpha"));

    TfrmKunden window(*m_data, TEntryStatus::estOpen);
    window.show();
    // The window must be exposed before key events sent to it are handled.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.isReadOnly(), !writable);
    for (EditorWindow::Command command : {EditorWindow::New, EditorWindow::Delete})
        QCOMPARE(window.commandButton(command)->isEnabled(), writable);
    // Open and Find stay available without the write right.
    QVERIFY(window.commandButton(EditorWindow::Open)->isEnabled());
    QVERIFY(window.commandButton(EditorWindow::Find)->isEnabled());
    QCOMPARE(test::control<QLineEdit>(window, "Name")->isReadOnly(), !writable);
    QCOMPARE(test::control<ChoiceBox>(window, "Anrede")->isEnabled(), writable);
    QCOMPARE(test::control<QPushButton>(window, "btnBild")->isEnabled(), writable);

    // A typed change enables "Speichern" only with the write right.
    QTest::keyClicks(test::control<QLineEdit>(window, "Name"), QStringLiteral("x"));
    QCOMPARE(window.commandButton(EditorWindow::Save)->isEnabled(), writable);
    // Ctrl+X closes the window. The queued No declines saving if the window asks, so the stored
    // name stays Alpha either way.
    prompts().answerNext(Answer::No);
    QTest::keyClick(&window, Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!window.isVisible());
    QCOMPARE(CustomerStore(*m_data).load(run().currentKundenNr)->name, QStringLiteral("Alpha"));
}

void TestCustomerWindow::savingChecksRequiredFieldsThenStores()
{
    TfrmKunden window(*m_data, TEntryStatus::estNew);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    test::control<QLineEdit>(window, "Name")->setText(QStringLiteral("Dr. O'Neill-Müller"));
    // The memo is on page 2. Leaving the window there shows that the failed save switches back to
    // page 0 to focus Krz.
    test::control<QTabWidget>(window, "pcKunden")->setCurrentIndex(2);
    QTest::keyClicks(test::control<QPlainTextEdit>(window, "Infotext"), QStringLiteral("Notiz"));

    // Ctrl+S with an empty Krz shows one Information message, moves to page 0, focuses Krz, stores
    // nothing and keeps the edits.
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(prompts().texts(), QStringList{"Das Feld Kürzel muß einen Wert haben."});
    QCOMPARE(prompts().shown().first().kind, MessageKind::Information);
    QCOMPARE(test::control<QTabWidget>(window, "pcKunden")->currentIndex(), 0);
    QCOMPARE(QApplication::focusWidget(), test::control<QLineEdit>(window, "Krz"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KUNDEN")), 0);
    QVERIFY(window.isModified());

    QTest::keyClicks(test::control<QLineEdit>(window, "Krz"), QStringLiteral("ONEILL"));
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    // After the successful save, the new number becomes run().currentKundenNr and appears in Nr.
    // The creation stamp field shows anna, and Save is disabled again.
    const int nr = window.editedRecord().nr;
    QVERIFY(nr > 0);
    QCOMPARE(run().currentKundenNr, nr);
    QCOMPARE(test::control<QLineEdit>(window, "Nr")->text(), QString::number(nr));
    QCOMPARE(test::control<QLineEdit>(window, "BenAngelegt")->text(), QStringLiteral("anna"));
    QVERIFY(!window.commandButton(EditorWindow::Save)->isEnabled());
    const std::optional<CustomerRecord> stored = CustomerStore(*m_data).load(nr);
    QCOMPARE(stored->name, QStringLiteral("Dr. O'Neill-Müller"));
    QCOMPARE(stored->infotext, QStringLiteral("Notiz"));

    // The memo takes no more than its column holds.
    auto *memo = test::control<QPlainTextEdit>(window, "Infotext");
    memo->setPlainText(QString(150, QLatin1Char('x')));
    QCOMPARE(memo->toPlainText().size(), 100);  // KUNDEN.INFOTEXT is VARCHAR(100)
}

void TestCustomerWindow::unlistedChoicesSurviveShowingAndSaving()
{
    // A salutation deleted meanwhile and the hidden billing region stay with the record.
    const int nr = addCustomer(QStringLiteral("ALPHA"), QStringLiteral("Alpha"));
    // Salutation 99 has no entry in the choice list, and SAN is a billing region the window does
    // not list. Both must come back unchanged after a save that only changes Ort.
    m_data->db().execute(QStringLiteral("UPDATE KUNDEN SET ANREDE = 99, ABRBEREICH = 'SAN' WHERE NR = ?"), {nr});
    m_data->CommitChanges();
    run().currentKundenNr = nr;
    TfrmKunden window(*m_data, TEntryStatus::estOpen);
    // Index -1 shows no choice for the unlisted salutation, yet the save still writes 99 rather
    // than NULL.
    QCOMPARE(test::control<ChoiceBox>(window, "Anrede")->currentIndex(), -1);
    // The hidden region SAN is still displayed by its name.
    QCOMPARE(test::control<ChoiceBox>(window, "ABRBEREICH")->currentText(), QStringLiteral("Sachsen-Anhalt"));
    test::control<QLineEdit>(window, "Ort")->setText(QStringLiteral("Halle"));
    window.runCommand(EditorWindow::Save);
    const std::optional<CustomerRecord> stored = CustomerStore(*m_data).load(nr);
    QCOMPARE(stored->ort, QStringLiteral("Halle"));
    QCOMPARE(stored->anrede, std::optional<int>(99));
    QCOMPARE(stored->abrbereich, QStringLiteral("SAN"));
}

void TestCustomerWindow::theDebtorAccountIsTheCustomersOwnOrAutomatic()
{
    const int nr = addCustomer(QStringLiteral("ALPHA"), QStringLiteral("Alpha"));
    run().currentKundenNr = nr;
    TfrmKunden window(*m_data, TEntryStatus::estOpen);
    auto *account = test::control<QSpinBox>(window, "DEBITORKONTO");
    // A customer without an account shows the text automatisch.
    QCOMPARE(account->text(), QStringLiteral("automatisch"));
    account->setValue(12345);
    QVERIFY(window.isModified());
    window.runCommand(EditorWindow::Save);
    QCOMPARE(CustomerStore(*m_data).load(nr)->debitorKonto, std::optional<int>(12345));
    // Setting 0 stores no account. This is checked both through the store and directly as NULL in
    // DEBITORKONTO.
    account->setValue(0);
    window.runCommand(EditorWindow::Save);
    QCOMPARE(CustomerStore(*m_data).load(nr)->debitorKonto, std::nullopt);
    QVERIFY(m_data->db().scalar(QStringLiteral("SELECT DEBITORKONTO FROM KUNDEN WHERE NR = ?"), {nr}).isNull());
}

void TestCustomerWindow::deleteKeyClearsTheSalutation()
{
    run().currentKundenNr = addCustomer(QStringLiteral("ALPHA"), QStringLiteral("Alpha"), 1);
    TfrmKunden window(*m_data, TEntryStatus::estOpen);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *anrede = test::control<ChoiceBox>(window, "Anrede");
    QCOMPARE(anrede->currentText(), QStringLiteral("Herr"));
    anrede->setFocus();
    // Delete on the salutation box clears the choice to index -1 and counts as a change. Saving
    // then writes NULL.
    QTest::keyClick(anrede, Qt::Key_Delete);
    QCOMPARE(anrede->currentIndex(), -1);
    QVERIFY(window.commandButton(EditorWindow::Save)->isEnabled());
    window.runCommand(EditorWindow::Save);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KUNDEN WHERE NR = ? AND ANREDE IS NULL"),
                   {run().currentKundenNr}),
             1);
}

void TestCustomerWindow::photoComesFromAReadableFile()
{
    // One real PNG and one text file with a .png name, so loadPhoto has to judge by content rather
    // than by extension.
    const QString folder = test::freshWorkFolder(QStringLiteral("masterdata-photo"));
    const QString picture = folder + QStringLiteral("/praxis.png");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(image.save(picture));
    const QString notAPicture = folder + QStringLiteral("/notiz.png");
    QFile text(notAPicture);
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("kein Bild");
    text.close();

    run().currentKundenNr = addCustomer(QStringLiteral("ALPHA"), QStringLiteral("Alpha"));
    TfrmKunden window(*m_data, TEntryStatus::estOpen);
    // The failed load returns false, names the file in a message and leaves the window unmodified.
    QVERIFY(!window.loadPhoto(notAPicture));
    QCOMPARE(prompts().texts(), QStringList{QStringLiteral("Die Datei \"%1\" enthält kein lesbares Bild.").arg(notAPicture)});
    QVERIFY(!window.isModified());

    // A readable image marks the window modified and fills the Photo label.
    QVERIFY(window.loadPhoto(picture));
    QVERIFY(window.isModified());
    QVERIFY(!test::control<QLabel>(window, "Photo")->pixmap().isNull());
    window.runCommand(EditorWindow::Save);
    QFile file(picture);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The stored photo equals the file's bytes, not an image re-encoded from the label.
    QCOMPARE(CustomerStore(*m_data).load(run().currentKundenNr)->photo, file.readAll());
}

void TestCustomerWindow::searchShowsTheChosenCustomer()
{
    // Fixed numbers 501 and 502 let the test check which customer the search picked. ALPHA is
    // inserted after ZETA, yet the grid lists it first.
    test::insertCustomer(m_data->db(), {501, QStringLiteral("ZETA"), QStringLiteral("Zeta"), QVariant(), 1});
    test::insertCustomer(m_data->db(), {502, QStringLiteral("ALPHA"), QStringLiteral("Alpha"), QVariant(), 3});
    m_data->CommitChanges();
    run().currentKundenNr = 501;
    TfrmKunden window(*m_data, TEntryStatus::estOpen);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Starting on page 1 checks that a choice from the search returns to page 0.
    test::control<QTabWidget>(window, "pcKunden")->setCurrentIndex(1);

    QStringList listed;
    // Runs once the search dialog appears. It records each grid row as column 1/column 2, selects
    // the first row and presses OK.
    const auto answer = test::AnswerWhenShown::of<TfrmSimpleSuche>([&](TfrmSimpleSuche *search) {
        auto *grid = search->findChild<QTableView *>("gridSuche");
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            listed << grid->model()->index(row, 1).data().toString() + QLatin1Char('/')
                          + grid->model()->index(row, 2).data().toString();
        grid->setCurrentIndex(grid->model()->index(0, 1));
        search->findChild<QPushButton *>("btnOk")->click();
    });
    // Ctrl+O opens the search. Picking the first row loads 502, makes it current and focuses Krz
    // on page 0.
    QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(answer->shown(), 1);
    QCOMPARE(listed, (QStringList{"ALPHA/Prof. Dr.", "ZETA/Dr."}));
    QCOMPARE(test::control<QLineEdit>(window, "Krz")->text(), QStringLiteral("ALPHA"));
    QCOMPARE(run().currentKundenNr, 502);
    QCOMPARE(test::control<QTabWidget>(window, "pcKunden")->currentIndex(), 0);
    QCOMPARE(window.focusWidget(), test::control<QLineEdit>(window, "Krz"));
}

void TestCustomerWindow::deleteFromTheWindow()
{
    const int nr = addCustomer(QStringLiteral("ALPHA"), QStringLiteral("Alpha"));
    // A price row tied to the customer; deleting the customer must remove it as well.
    m_data->db().execute(QStringLiteral("INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, PREIS, KUNDENNR) "
                                        "VALUES (1, 1, 10, ?)"),
                         {nr});
    m_data->CommitChanges();
    run().currentKundenNr = nr;
    TfrmKunden window(*m_data, TEntryStatus::estOpen);

    // Cancel on the Yes/No/Cancel question leaves the customer in place.
    prompts().answerNext(Answer::Cancel);
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(prompts().texts(), QStringList{kDeleteQuestion});
    QCOMPARE(prompts().shown().first().buttons, MessageButtons(BtnYes | BtnNo | BtnCancel));
    QVERIFY(CustomerStore(*m_data).load(nr));

    // Yes deletes the customer and its price. It also resets currentKundenNr to 0 and leaves an
    // empty record with nr 0 on screen.
    prompts().answerNext(Answer::Yes);
    window.runCommand(EditorWindow::Delete);
    QVERIFY(!CustomerStore(*m_data).load(nr));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PREISE")), 0);
    QCOMPARE(run().currentKundenNr, 0);
    QCOMPARE(test::control<QLineEdit>(window, "Krz")->text(), QString());
    QCOMPARE(window.editedRecord().nr, 0);
}

// The revenue entries run what the main window installed, and are disabled without it.
void TestCustomerWindow::printMenuStartsTheRevenueReports()
{
    // Flattens the popDrucken menu: a submenu is replaced by its entries, so each entry is one
    // triggerable action.
    const auto entries = [](QWidget &window) {
        QList<QAction *> actions;
        for (QAction *action : window.findChild<QMenu *>(QStringLiteral("popDrucken"))->actions())
            if (action->menu())
                actions += action->menu()->actions();
            else
                actions << action;
        return actions;
    };
    {
        TfrmKunden window(*m_data, TEntryStatus::estNew);
        const QList<QAction *> actions = entries(window);
        // Entry 0 is left unchecked. Entries 1 to 3 are the revenue reports, and they stay
        // disabled while services().revenueReports is unset.
        QCOMPARE(actions.size(), 4);
        for (int i = 1; i < actions.size(); ++i)
            QVERIFY(!actions.at(i)->isEnabled());
    }
    QList<RevenueReportCommand> ran;
    // The hook is installed before the window is built, so the window finds it. It is reset
    // afterwards because it refers to the local list ran.
    m_data->services().revenueReports = [&](QWidget *, RevenueReportCommand command) { ran << command; };
    TfrmKunden window(*m_data, TEntryStatus::estNew);
    const QList<QAction *> actions = entries(window);
    for (int i = 1; i < actions.size(); ++i)
        actions.at(i)->trigger();
    m_data->services().revenueReports = nullptr;
    // Each triggered entry passes its own command, in menu order.
    QCOMPARE(ran, (QList<RevenueReportCommand>{RevenueReportCommand::CustomerChart, RevenueReportCommand::CustomerPeriodList,
                                               RevenueReportCommand::CustomerYearList}));
}

void TestCustomerWindow::helpTopicFollowsThePage()
{
    // The help topic depends on the current page, so each tab is selected in turn and paired with
    // its text.
    TfrmKunden window(*m_data, TEntryStatus::estNew);
    auto *pages = test::control<QTabWidget>(window, "pcKunden");
    QStringList topics;
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        topics << pages->tabText(page) + QLatin1Char('=') + window.helpTopic();
    }
    QCOMPARE(topics, (QStringList{"Daten=velmodental.chm::/html/ew_kundenkopfdaten.html",
                                  "Parameter=velmodental.chm::/html/ew_kundenparameter.html",
                                  "Info=velmodental.chm::/html/ew_kundeninfo.html"}));
}

// The database refuses the next insert or change of a customer once (a trigger counting on a generator,
// which no rollback resets), and accepts it when it is tried again.
void TestCustomerWindow::refuseTheNextStore()
{
    // The sequence, exception and trigger are created only when GEN_TEST_EINMAL is missing, so
    // repeated calls reuse them. The sequence and exception are committed before the trigger that
    // uses them is created.
    if (count(QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'GEN_TEST_EINMAL'")) == 0) {
        db().execute(QStringLiteral("CREATE SEQUENCE GEN_TEST_EINMAL"));
        db().execute(QStringLiteral("CREATE EXCEPTION E_TEST_EINMAL 'Der Datensatz ist gesperrt'"));
        db().commit();
        db().execute(QStringLiteral("CREATE TRIGGER TEST_KUNDEN_EINMAL FOR KUNDEN ACTIVE BEFORE INSERT OR UPDATE POSITION 99 AS "
                                    "BEGIN IF (GEN_ID(GEN_TEST_EINMAL, 1) = 1) THEN EXCEPTION E_TEST_EINMAL; END"));
        db().commit();
    }
    // GEN_ID with minus the current value sets the generator back to 0. The next KUNDEN store
    // raises it to 1 and fails, while the stores after it get 2, 3 and so on and pass.
    db().scalar(QStringLiteral("SELECT GEN_ID(GEN_TEST_EINMAL, -GEN_ID(GEN_TEST_EINMAL, 0)) FROM RDB$DATABASE"));
}

void TestCustomerWindow::aRefusedRowShowsTheUpdateErrorWindow_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("errorBox");
    // Answers are kept as int in the table and cast back with Answer(answer). stored says whether
    // a BETA row exists afterwards, and errorBox whether a standard error message follows.
    const int retry = int(Answer::Retry), ignore = int(Answer::Ignore), cancel = int(Answer::Cancel);
    QTest::newRow("new customer, Retry") << false << retry << "Neu eingefügter Datensatz" << true << false;
    QTest::newRow("new customer, Cancel") << false << cancel << "Neu eingefügter Datensatz" << false << false;
    QTest::newRow("new customer, Ignore") << false << ignore << "Neu eingefügter Datensatz" << false << true;
    QTest::newRow("changed customer, Retry") << true << retry << "Geänderter Datensatz" << true << false;
    QTest::newRow("changed customer, Cancel") << true << cancel << "Geänderter Datensatz" << false << false;
    // Answer::None stands for the update-error window being closed without one of its buttons.
    QTest::newRow("window closed otherwise") << true << int(Answer::None) << "Geänderter Datensatz" << false << true;
}

void TestCustomerWindow::aRefusedRowShowsTheUpdateErrorWindow()
{
    QFETCH(bool, existing);
    QFETCH(int, answer);
    QFETCH(QString, kind);
    QFETCH(bool, stored);
    QFETCH(bool, errorBox);
    if (existing)
        run().currentKundenNr = addCustomer(QStringLiteral("ALPHA"), QStringLiteral("Alpha"));
    // Armed before the window is built, so only the first store attempt of this save is refused.
    refuseTheNextStore();
    TfrmKunden window(*m_data, existing ? TEntryStatus::estOpen : TEntryStatus::estNew);
    test::control<QLineEdit>(window, "Krz")->setText(QStringLiteral("BETA"));
    test::control<QLineEdit>(window, "Name")->setText(QStringLiteral("Dr. Beta"));
    prompts().answerNext(Answer(answer));
    window.runCommand(EditorWindow::Save);

    // Exactly one update-error window appears, even when Retry then succeeds.
    QCOMPARE(prompts().updateErrors().size(), 1);
    const UpdateError &error = prompts().updateErrors().first();
    QCOMPARE(updateKindText(error.kind), kind);
    QVERIFY2(error.errorText.contains(QStringLiteral("Der Datensatz ist gesperrt")), qPrintable(error.errorText));
    // The Krz entry carries the typed value as newValue. oldValue is ALPHA for a changed customer
    // and empty for a new one.
    const auto field = std::find_if(error.fields.begin(), error.fields.end(), [](const UpdateError::Field &f) { return f.name == "Krz"; });
    QVERIFY(field != error.fields.end());
    QCOMPARE(field->newValue, QStringLiteral("BETA"));
    QCOMPARE(field->oldValue, existing ? QStringLiteral("ALPHA") : QString());

    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM KUNDEN WHERE KRZ = 'BETA'")), stored ? 1 : 0);
    // The window stays modified exactly when nothing was stored.
    QCOMPARE(window.isModified(), !stored);
    // Cancel leaves the changes on screen without a further message; Ignore shows the standard error box.
    QCOMPARE(prompts().texts().size(), errorBox ? 1 : 0);
    if (errorBox) {
        QCOMPARE(prompts().shown().first().kind, MessageKind::Error);
        QVERIFY(prompts().texts().first().contains(QStringLiteral("Der Datensatz ist gesperrt")));
    }
    // In every case the typed short name remains on screen.
    QCOMPARE(test::control<QLineEdit>(window, "Krz")->text(), QStringLiteral("BETA"));
}

QTEST_MAIN(TestCustomerWindow)
#include "tst_customers.moc"
