/*
 * Tests of the cash book entry window TfrmKassenbuch and of deleteCashBookEntry, driving the form
 * through its named controls and checking the rows of KASSENBUCH afterwards. Fields looks each
 * control up by object name, and retype empties a control before sending keys, so typed text
 * replaces what was shown. Every test runs in a fresh cash book case; prompts() records the
 * message boxes shown and can be given the next answer. newEntryFromTheWindow works the modal
 * window from a callback that runs when the window is shown, keeps what it saw in a local struct,
 * and checks it after the window closes.
 */
#include "books/cashbookstore.h"
#include "books/ui/cashbookwindows.h"
#include "books/ui/kassenbuchwindow.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "support/dialoganswer.h"
#include "support/subsystemfixtures.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace velmo;

namespace {

// The question asked when the window is left with unsaved changes; refusedSaveKeepsTheForm expects
// exactly this text.
const QString kSaveQuestion = QStringLiteral("Möchten Sie die Änderungen speichern?");
// Shown when the window is opened for an entry number that is no longer stored.
const QString kEntryGone = QStringLiteral("Der Kassenbuch-Eintrag wurde inzwischen an einem anderen Arbeitsplatz gelöscht.");

// The window's controls, found by their names.
struct Fields
{
    // findChild yields null when no child of that type carries the name, so each member depends on
    // the window's object names.
    explicit Fields(QWidget *window)
        : datum(window->findChild<QDateEdit *>(QStringLiteral("Datum"))),
          betrag(window->findChild<QDoubleSpinBox *>(QStringLiteral("Betrag"))),
          ustSatz(window->findChild<QDoubleSpinBox *>(QStringLiteral("UStSatz"))),
          gegenkonto(window->findChild<QLineEdit *>(QStringLiteral("Gegenkonto"))),
          belegNr(window->findChild<QLineEdit *>(QStringLiteral("BelegNr"))),
          text(window->findChild<QComboBox *>(QStringLiteral("LangText"))),
          window(window)
    {
    }

    QToolButton *button(const char *name) const { return window->findChild<QToolButton *>(QLatin1String(name)); }
    // Empty when nothing has focus, so a comparison with a field name fails instead of
    // dereferencing null.
    QString focused() const { return window->focusWidget() ? window->focusWidget()->objectName() : QString(); }

    QDateEdit *datum;
    QDoubleSpinBox *betrag;
    QDoubleSpinBox *ustSatz;
    QLineEdit *gegenkonto;
    QLineEdit *belegNr;
    QComboBox *text;
    QWidget *window;
};

// Types into a field as the user would, replacing what it shows.
void retype(QWidget *field, const QString &text)
{
    // Date edits and double spin boxes are both QAbstractSpinBox; a widget of any other type is
    // typed into without clearing.
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(field))
        spin->clear();
    else if (auto *combo = qobject_cast<QComboBox *>(field))
        combo->clearEditText();
    else if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->clear();
    // Key events run the window's change handlers as a user's typing would, which is how the
    // window sees itself as modified.
    QTest::keyClicks(field, text);
}

}

class TestCashBookWindow : public QObject, private test::CashBookFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void mainWindowDeleteSwallowsADatabaseError();
    void newEntryFromTheWindow();
    void openingAMissingEntryStartsANewOne();
    void enterKey_data();
    void enterKey();
    void deleteFromTheWindow_data();
    void deleteFromTheWindow();
    void refusedSaveKeepsTheForm();
    void textChoicesGrowWithNewTexts();
};

void TestCashBookWindow::initTestCase() { install(QStringLiteral("cashbook-windows")); }
void TestCashBookWindow::init() { startCashBookCase(); }
void TestCashBookWindow::cleanup() { endCase(); }

// Another workstation holds the row: the delete runs into the lock timeout, and the main window's delete
// reports that only by its result.
void TestCashBookWindow::mainWindowDeleteSwallowsADatabaseError()
{
    const int nr = store(test::cashBookEntry(QDate::currentDate(), 10));
    // A second connection whose UPDATE keeps the row locked until the rollback further down.
    std::unique_ptr<TdmAllData> other = m_inst.connect();
    other->db().execute(QStringLiteral("UPDATE KASSENBUCH SET TEXT = 'gesperrt' WHERE SATZNR = ?"), {nr});

    // The delete fails, shows no message and leaves the row in place.
    QVERIFY(!deleteCashBookEntry(*m_data, nr));
    QVERIFY(prompts().shown().isEmpty());
    QCOMPARE(rowCount(), 1);

    // Once the lock is released, the same call succeeds.
    other->db().rollback();
    QVERIFY(deleteCashBookEntry(*m_data, nr));
    QCOMPARE(rowCount(), 0);
}

void TestCashBookWindow::newEntryFromTheWindow()
{
    // Each default is the opposite of what the test expects, so a step the callback never reached
    // fails its check.
    struct Seen {
        QString focus;
        QDate datum;
        double betrag = -1;
        bool saveEnabled = true;
        bool openFindEnabled = true;
        bool printEnabled = false;
        bool saveEnabledAfterTyping = false;
        bool saveEnabledAfterSaving = true;
        int nrAfterFirstSave = -1;
        int nrAfterSecondSave = -1;
    } seen;
    const QDate yesterday = QDate::currentDate().addDays(-1);

    // The callback runs when the window is shown, and answer->shown() counts how often that
    // happened.
    auto answer = test::AnswerWhenShown::of<TfrmKassenbuch>([&](TfrmKassenbuch *window) {
        Fields f(window);
        seen.focus = f.focused();
        seen.datum = f.datum->date();
        seen.betrag = f.betrag->value();
        seen.saveEnabled = f.button("tbtnSave")->isEnabled();
        seen.openFindEnabled = f.button("tbtnOpen")->isEnabled() || f.button("tbtnFind")->isEnabled();
        seen.printEnabled = f.button("tbtnPrint")->isEnabled();

        f.datum->setDate(yesterday);
        // German notation: the dot groups thousands and the comma marks decimals, so this is
        // -1234.5; the second retype makes it -1234.56.
        retype(f.betrag, QStringLiteral("-1.234,5"));
        retype(f.ustSatz, QStringLiteral("19"));
        retype(f.gegenkonto, QStringLiteral("4910"));
        retype(f.belegNr, QStringLiteral("B-17"));
        retype(f.text, QStringLiteral("Porto"));
        seen.saveEnabledAfterTyping = f.button("tbtnSave")->isEnabled();
        f.button("tbtnSave")->click();
        // Saving leaves nothing unsaved, so Save is disabled again.
        seen.saveEnabledAfterSaving = f.button("tbtnSave")->isEnabled();
        // Read after both saves and compared: the second save updates the same entry, and only one
        // row is stored.
        seen.nrAfterFirstSave = window->AktSatzNr();

        retype(f.betrag, QStringLiteral("-1.234,56"));
        f.button("tbtnSave")->click();
        seen.nrAfterSecondSave = window->AktSatzNr();
        // Closing the window ends the modal call below.
        f.button("tbtnExit")->click();
    });
    const test::StepDays opening;  // a new entry is dated from the clock
    // Opens a new entry without a parent and returns whether the cash book was changed.
    const bool changed = openCashBookEntry(nullptr, *m_data, TEntryStatus::estNew);

    QCOMPARE(answer->shown(), 1);
    QVERIFY(changed);
    QCOMPARE(seen.focus, QStringLiteral("Datum"));
    QVERIFY(opening.contains(seen.datum));
    QCOMPARE(seen.betrag, 0.0);
    QVERIFY(!seen.saveEnabled);
    QVERIFY(!seen.openFindEnabled);
    QVERIFY(seen.printEnabled);  // the printed cash book
    QVERIFY(seen.saveEnabledAfterTyping);
    QVERIFY(!seen.saveEnabledAfterSaving);
    QVERIFY(seen.nrAfterFirstSave > 0);
    QCOMPARE(seen.nrAfterSecondSave, seen.nrAfterFirstSave);
    QVERIFY(prompts().shown().isEmpty());

    QCOMPARE(rowCount(), 1);
    const std::optional<CashBookEntry> stored = CashBookStore(*m_data).load(seen.nrAfterFirstSave);
    QVERIFY(stored);
    QCOMPARE(stored->datum, yesterday);
    QCOMPARE(stored->betrag, -1234.56);
    QCOMPARE(stored->ustSatz, 19.0);
    QCOMPARE(stored->gegenkonto, QStringLiteral("4910"));
    QCOMPARE(stored->belegNr, QStringLiteral("B-17"));
    QCOMPARE(stored->text, QStringLiteral("Porto"));
}

void TestCashBookWindow::openingAMissingEntryStartsANewOne()
{
    // Opening entry 4711, which does not exist, shows kEntryGone and leaves the window on a new
    // entry.
    TfrmKassenbuch window(*m_data, TEntryStatus::estOpen, 4711);
    QCOMPARE(prompts().texts(), QStringList{kEntryGone});
    QCOMPARE(window.AktSatzNr(), CashBookEntry::kNewEntry);
    Fields f(&window);
    retype(f.betrag, QStringLiteral("5"));
    f.button("tbtnSave")->click();
    // The save stores a new row under another number instead of recreating 4711.
    QVERIFY(window.AktSatzNr() != 4711);
    QCOMPARE(storedAmount(window.AktSatzNr()), 5.0);
}

// With quick entry, Enter in Betrag, Datum or BelegNr saves and puts focus back on Datum, while
// Enter in LangText or with an amount of 0 saves nothing. Without quick entry, Enter moves on to
// the next field: Betrag to UStSatz, Gegenkonto to BelegNr. In the BelegNr row the amount is "-3".
void TestCashBookWindow::enterKey_data()
{
    QTest::addColumn<bool>("quickEntry");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("saves");
    QTest::addColumn<QString>("focusAfter");
    QTest::newRow("quick entry in Betrag") << true << "Betrag" << "12,50" << true << "Datum";
    QTest::newRow("quick entry in Datum") << true << "Datum" << "12,50" << true << "Datum";
    QTest::newRow("quick entry in Beleg-Nr") << true << "BelegNr" << "-3" << true << "Datum";
    QTest::newRow("quick entry in Text moves on") << true << "LangText" << "12,50" << false << "Datum";
    QTest::newRow("quick entry with amount 0 moves on") << true << "Betrag" << "0" << false << "UStSatz";
    QTest::newRow("without quick entry Enter moves on") << false << "Betrag" << "12,50" << false << "UStSatz";
    QTest::newRow("without quick entry in Gegenkonto") << false << "Gegenkonto" << "12,50" << false << "BelegNr";
}

void TestCashBookWindow::enterKey()
{
    QFETCH(bool, quickEntry);
    QFETCH(QString, field);
    QFETCH(QString, amount);
    QFETCH(bool, saves);
    QFETCH(QString, focusAfter);

    TfrmKassenbuch window(*m_data, TEntryStatus::estNew, CashBookEntry::kNewEntry);
    window.show();
    // Focus and key events need the window to be shown and active.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Fields f(&window);
    if (quickEntry)
        f.button("tbtnSchnelleingabe")->click();
    const QDate day = QDate::currentDate().addDays(-3);
    f.datum->setDate(day);
    retype(f.betrag, amount);
    retype(f.text, QStringLiteral("Bar"));
    // The field name from the data row is the control's object name.
    QWidget *target = window.findChild<QWidget *>(field);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Return);

    QCOMPARE(f.focused(), focusAfter);
    QCOMPARE(rowCount(), saves ? 1 : 0);
    // After a save the form is emptied for the next entry of the same day and stays on a new
    // entry.
    if (saves) {
        QCOMPARE(window.AktSatzNr(), CashBookEntry::kNewEntry);
        QVERIFY(!window.isModified());
        QCOMPARE(f.betrag->value(), 0.0);
        QVERIFY(f.text->currentText().isEmpty());
        QCOMPARE(f.datum->date(), day);  // the next entry of the same day
        QCOMPARE(m_data->db().scalar(QStringLiteral("SELECT TEXT FROM KASSENBUCH")).toString(), QStringLiteral("Bar"));
    } else {
        QVERIFY(window.isModified());
        QCOMPARE(f.text->currentText(), QStringLiteral("Bar"));
    }
}

// Two entries are stored first. Deleting the opened stored one leaves one row. On a new entry
// nothing stored is touched: a typed entry is thrown away and the form emptied, and an untouched
// form keeps its Gegenkonto.
void TestCashBookWindow::deleteFromTheWindow_data()
{
    QTest::addColumn<bool>("openStored");
    QTest::addColumn<bool>("typeAmount");
    QTest::addColumn<int>("rowsLeft");
    QTest::addColumn<bool>("formEmptied");
    QTest::newRow("stored entry is deleted") << true << false << 1 << true;
    QTest::newRow("typed new entry is dropped") << false << true << 2 << true;
    QTest::newRow("untouched new entry: nothing") << false << false << 2 << false;
}

void TestCashBookWindow::deleteFromTheWindow()
{
    QFETCH(bool, openStored);
    QFETCH(bool, typeAmount);
    QFETCH(int, rowsLeft);
    QFETCH(bool, formEmptied);
    const int nr = store(test::cashBookEntry(QDate::currentDate(), 10));
    store(test::cashBookEntry(QDate::currentDate(), -10));
    TfrmKassenbuch window(*m_data, openStored ? TEntryStatus::estOpen : TEntryStatus::estNew, nr);
    Fields f(&window);
    f.gegenkonto->setText(QStringLiteral("1000"));
    window.setModified(false);  // stands for what the form showed before
    if (typeAmount)
        retype(f.betrag, QStringLiteral("7"));
    f.button("tbtnDelete")->click();

    QVERIFY(prompts().shown().isEmpty());
    QCOMPARE(rowCount(), rowsLeft);
    // Only deleting a stored entry counts as a change to the cash book.
    QCOMPARE(window.changedTheCashBook(), openStored);
    QCOMPARE(window.AktSatzNr(), CashBookEntry::kNewEntry);
    QCOMPARE(f.gegenkonto->text().isEmpty(), formEmptied);
    QVERIFY(!window.isModified());
}

void TestCashBookWindow::refusedSaveKeepsTheForm()
{
    TfrmKassenbuch window(*m_data, TEntryStatus::estNew, CashBookEntry::kNewEntry);
    window.show();
    Fields f(&window);
    retype(f.betrag, QStringLiteral("-5"));
    f.text->setEditText(QStringLiteral("Kaffee Dvořák"));  // a character outside Windows-1252
    f.button("tbtnSave")->click();

    QCOMPARE(prompts().shown().size(), 1);
    QCOMPARE(prompts().shown().first().kind, MessageKind::Error);
    // The error message quotes the character that cannot be stored.
    QVERIFY(prompts().shown().first().text.contains(QStringLiteral("\"ř\"")));
    QCOMPARE(rowCount(), 0);
    QCOMPARE(window.AktSatzNr(), CashBookEntry::kNewEntry);
    // After the refusal the form keeps its values and stays modified, so the entry can still be
    // saved.
    QVERIFY(window.isModified());
    QVERIFY(f.button("tbtnSave")->isEnabled());
    QCOMPARE(f.betrag->value(), -5.0);

    prompts().clear();
    // Cancel to the save question keeps the window open with its entry.
    prompts().answerNext(Answer::Cancel);
    f.button("tbtnExit")->click();
    QCOMPARE(prompts().texts(), QStringList{kSaveQuestion});
    QVERIFY(window.isVisible());

    // With a text that can be stored, the same form now saves.
    retype(f.text, QStringLiteral("Kaffee"));
    f.button("tbtnSave")->click();
    QCOMPARE(rowCount(), 1);
    QCOMPARE(storedAmount(window.AktSatzNr()), -5.0);
}

// The text choices are the distinct stored texts in alphabetical order: Porto and Bar are stored
// in that order and listed as Bar, Porto.
void TestCashBookWindow::textChoicesGrowWithNewTexts()
{
    store(test::cashBookEntry(QDate::currentDate(), 1, QStringLiteral("Porto")));
    store(test::cashBookEntry(QDate::currentDate(), 1, QStringLiteral("Bar")));
    TfrmKassenbuch window(*m_data, TEntryStatus::estNew, CashBookEntry::kNewEntry);
    Fields f(&window);
    auto items = [&] {
        QStringList texts;
        for (int i = 0; i < f.text->count(); ++i)
            texts << f.text->itemText(i);
        return texts;
    };
    QCOMPARE(items(), (QStringList{"Bar", "Porto"}));
    QVERIFY(f.text->currentText().isEmpty());
    QVERIFY(!window.isModified());

    retype(f.betrag, QStringLiteral("3"));
    retype(f.text, QStringLiteral("Miete"));
    f.button("tbtnSave")->click();
    // A newly saved text joins the list in its alphabetical place.
    QCOMPARE(items(), (QStringList{"Bar", "Miete", "Porto"}));
    QCOMPARE(f.text->currentText(), QStringLiteral("Miete"));
    QVERIFY(!window.isModified());
}

QTEST_MAIN(TestCashBookWindow)
#include "tst_cashbook.moc"
