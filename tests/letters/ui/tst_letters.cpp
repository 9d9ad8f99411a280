/*
 * Tests the letter window TfrmBriefe against a real database: opening on a letter or empty, typing
 * and storing, keeping no date, refusing an unnamed letter, the buttons that fill in the sender
 * and the address, taking over text, deleting, a write the database refuses once, and the modal
 * entry function. Message boxes go to the fixture's scripted prompter, whose answers must be
 * queued before the command that asks. Record searches opened by the window are answered by
 * answerSearch, whose answer stays active only while the returned object lives. Stored values are
 * checked straight from the BRIEFE table with column and letterCount.
 */
#include "common/messages.h"
#include "common/runvalues.h"
#include "widgets/simplesearch.h"
#include "letters/letterstore.h"
#include "letters/ui/lettereditor.h"
#include "letters/ui/letterwindows.h"
#include "letters/ui/optionaldateedit.h"
#include "support/dialoganswer.h"
#include "support/fixtures.h"
#include "support/testdatabase.h"
#include "support/subsystemfixtures.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace velmo;
using velmo::test::letters::letter;

Q_DECLARE_METATYPE(velmo::Answer)
Q_DECLARE_METATYPE(velmo::TUpdateKind)

namespace {

const QDate kToday(2011, 6, 15);
const QString kDeleteQuestion = QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?");
const QString kSaveQuestion = QStringLiteral("Möchten Sie die Änderungen speichern?");
const QString kNotStored = QStringLiteral("Der Brief wurde nicht gespeichert: Bitte geben Sie eine Bezeichnung ein.");

// Looks up a control by its object name; if there is none it logs the name and returns nullptr.
template <class W = QWidget>
W *child(QWidget *window, const char *name)
{
    auto *w = window->findChild<W *>(QLatin1String(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

// Answers the record searches shown while the answer lives: chooses the row whose record number is `nr`, or
// cancels with 0.
[[nodiscard]] std::unique_ptr<test::AnswerWhenShown> answerSearch(int nr)
{
    // Registers a handler that runs each time a TfrmSimpleSuche is shown. It selects the row whose
    // first column equals nr and confirms with OK.
    return test::AnswerWhenShown::of<TfrmSimpleSuche>([nr](TfrmSimpleSuche *search) {
        // A number of 0 cancels the search instead.
        if (nr == 0) {
            search->reject();
            return;
        }
        auto *grid = search->findChild<QTableView *>(QStringLiteral("gridSuche"));
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            if (grid->model()->index(row, 0).data().toInt() == nr)
                grid->setCurrentIndex(grid->model()->index(row, 1));
        }
        search->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
}

}

class TestLetterWindows : public QObject, private test::LetterFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowOpensOnLetterOrNew_data();
    void windowOpensOnLetterOrNew();
    void windowStoresTypedLetter();
    void letterWithoutDateKeepsNoDate();
    void windowKeepsLetterWithoutNameOnScreen();
    void fillButtonsWriteSenderAndAddress();
    void chosenTextIsAppendedOrReplaces_data();
    void chosenTextIsAppendedOrReplaces();
    void deleteFromTheWindow();
    void aRefusedLetterShowsTheUpdateErrorWindow_data();
    void aRefusedLetterShowsTheUpdateErrorWindow();
    void entryFunctionShowsTheWindowModally();
};

void TestLetterWindows::initTestCase() { install(QStringLiteral("letters-windows")); }
void TestLetterWindows::init() { startLetterCase(); }
void TestLetterWindows::cleanup() { endCase(); }

void TestLetterWindows::windowOpensOnLetterOrNew_data()
{
    QTest::addColumn<bool>("openExisting");
    QTest::addColumn<bool>("letterExists");
    QTest::addColumn<QString>("shownName");
    QTest::newRow("open a letter") << true << true << QStringLiteral("Rundschreiben");
    QTest::newRow("new") << false << true << QString();
    // The letter is deleted before the window opens, so the window shows an empty new letter, just
    // as in the "new" row.
    QTest::newRow("open a letter deleted meanwhile") << true << false << QString();
}

void TestLetterWindows::windowOpensOnLetterOrNew()
{
    QFETCH(bool, openExisting);
    QFETCH(bool, letterExists);
    QFETCH(QString, shownName);
    const int nr = stored(letter(QStringLiteral("Rundschreiben"), QStringLiteral("Liebe Kunden")));
    if (!letterExists)
        LetterStore(*m_data).remove(nr);

    // The second argument says whether to open the letter with number nr; false opens an empty new
    // letter even though one is stored.
    TfrmBriefe window(*m_data, openExisting, nr);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Briefe"));
    QCOMPARE(child<QLineEdit>(&window, "Bezeichnung")->text(), shownName);
    // Focus starts on the name field.
    QCOMPARE(window.focusWidget(), child(&window, "Bezeichnung"));
    // The number field is hidden but still holds the number.
    QVERIFY(!child(&window, "Nr")->isVisible());
    const bool onLetter = !shownName.isEmpty();
    QCOMPARE(child<QLineEdit>(&window, "Nr")->text(), onLetter ? QString::number(nr) : QString());
    QCOMPARE(window.record().nr, onLetter ? nr : 0);
    QCOMPARE(child<QPlainTextEdit>(&window, "Text")->toPlainText(), onLetter ? QStringLiteral("Liebe Kunden") : QString());
    // letter({}) gives the fixture's default address, which does not depend on the name.
    QCOMPARE(child<QPlainTextEdit>(&window, "Adressat")->toPlainText(), onLetter ? letter({}).adressat : QString());
    // The stored letter carries the fixture's date; a new letter is dated kToday.
    QCOMPARE(child<OptionalDateEdit>(&window, "Datum")->optionalDate(), onLetter ? QDate(2011, 5, 3) : kToday);

    // A window that has just opened has no changes, so Save is disabled.
    QVERIFY(!window.isModified());
    QVERIFY(!window.commandButton(EditorWindow::Save)->isEnabled());
    QVERIFY(window.commandButton(EditorWindow::Print)->isEnabled());  // prints the letter (stored first)
    QVERIFY(child(&window, "tbtnTextvorlagen")->isEnabled());  // opens the text templates
    QCOMPARE(window.helpTopic(), QStringLiteral("velmodental.chm::/html/briefe.html"));
}

// Enter moves on in edits and makes a new line in memos; Ctrl+S stores under a new number.
void TestLetterWindows::windowStoresTypedLetter()
{
    TfrmBriefe window(*m_data, false, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Types the name into the field that has focus.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Anfrage 'Gold'"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(window.focusWidget(), child(&window, "Absender"));
    // Return also moves on from the empty sender field, to the address memo.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(window.focusWidget(), child(&window, "Adressat"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Frau"));
    // In the memo Return makes a new line, so focus stays on Adressat.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Meier"));
    QCOMPARE(window.focusWidget(), child(&window, "Adressat"));
    QVERIFY(window.commandButton(EditorWindow::Save)->isEnabled());

    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    // A letter with a name is stored without any message.
    QVERIFY(prompts().texts().isEmpty());
    const int nr = window.record().nr;
    QVERIFY(nr > 0);
    QCOMPARE(child<QLineEdit>(&window, "Nr")->text(), QString::number(nr));
    QVERIFY(!window.commandButton(EditorWindow::Save)->isEnabled());
    QCOMPARE(column(nr, QStringLiteral("BEZEICHNUNG")).toString(), QStringLiteral("Anfrage 'Gold'"));
    // The memo's line break is stored as \r\n.
    QCOMPARE(column(nr, QStringLiteral("ADRESSAT")).toString(), QStringLiteral("Frau\r\nMeier"));
    // The default date is stored with the letter.
    QCOMPARE(column(nr, QStringLiteral("DATUM")).toDate(), kToday);

    // Saving again changes the same row.
    child<QLineEdit>(&window, "Betreff")->setText(QStringLiteral("Nachtrag"));
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(window.record().nr, nr);
    QCOMPARE(column(nr, QStringLiteral("BETREFF")).toString(), QStringLiteral("Nachtrag"));
    QCOMPARE(letterCount(), 1);
}

void TestLetterWindows::letterWithoutDateKeepsNoDate()
{
    // DATUM is left out of the insert, so it is null.
    db().execute(QStringLiteral("INSERT INTO BRIEFE (NR, BEZEICHNUNG) VALUES (7, 'Alt')"));
    TfrmBriefe window(*m_data, true, 7);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *datum = child<OptionalDateEdit>(&window, "Datum");
    QVERIFY(!datum->optionalDate().isValid());
    // A missing date shows as a blank field.
    QCOMPARE(datum->text().trimmed(), QString());

    child<QLineEdit>(&window, "Betreff")->setText(QStringLiteral("Neu"));
    window.runCommand(EditorWindow::Save);
    QCOMPARE(column(7, QStringLiteral("BETREFF")).toString(), QStringLiteral("Neu"));
    // Saving some other change keeps DATUM null.
    QVERIFY(column(7, QStringLiteral("DATUM")).isNull());

    datum->setDate(QDate(2011, 7, 1));
    window.runCommand(EditorWindow::Save);
    QCOMPARE(column(7, QStringLiteral("DATUM")).toDate(), QDate(2011, 7, 1));
}

void TestLetterWindows::windowKeepsLetterWithoutNameOnScreen()
{
    TfrmBriefe window(*m_data, false, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Only the text is typed; the letter has no name.
    child<QPlainTextEdit>(&window, "Text")->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Langer Text"));
    QTest::keyClick(&window, Qt::Key_S, Qt::ControlModifier);

    QCOMPARE(prompts().texts(), QStringList{kNotStored});
    QCOMPARE(letterCount(), 0);
    QCOMPARE(child<QPlainTextEdit>(&window, "Text")->toPlainText(), QStringLiteral("Langer Text"));
    QVERIFY(window.isModified());
    QVERIFY(window.commandButton(EditorWindow::Save)->isEnabled());
    // After the refusal, focus goes back to the name field.
    QCOMPARE(window.focusWidget(), child(&window, "Bezeichnung"));

    // Closing with "Ja" cannot store it either: the window stays open with the text.
    prompts().clear();
    // Yes answers the save question that comes with closing; the save is then refused with the
    // same message.
    prompts().answerNext(Answer::Yes);
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(prompts().texts(), (QStringList{kSaveQuestion, kNotStored}));
    QVERIFY(window.isVisible());
    QCOMPARE(letterCount(), 0);
}

void TestLetterWindows::fillButtonsWriteSenderAndAddress()
{
    // Customer 5 has salutation 1 and title 2; technician 8 has salutation 1 and a first name.
    addCustomer(5, QStringLiteral("OEZ"), 1, 2, QStringLiteral("Özdemir"));
    addCustomer(6, QStringLiteral("ZZZ"), 2, QVariant(), QStringLiteral("Zorn"));
    addTechnician(8, QStringLiteral("JB"), 1, QStringLiteral("Jörg"), QStringLiteral("Bauer"));
    TfrmBriefe window(*m_data, false, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *adressat = child<QPlainTextEdit>(&window, "Adressat");

    child<QToolButton>(&window, "btnAbsender")->click();
    QCOMPARE(child<QLineEdit>(&window, "Absender")->text(), QStringLiteral("Zahnlabor Weiß - Hauptstraße 5, 80331 München"));
    QVERIFY(window.commandButton(EditorWindow::Save)->isEnabled());

    // Assigning a new answer ends the previous one, so each answer covers only the search that
    // follows it.
    auto search = answerSearch(5);
    child<QToolButton>(&window, "btnKundenadresse")->click();
    QCOMPARE(search->shown(), 1);
    QCOMPARE(adressat->toPlainText(), QStringLiteral("Herr\nDr. med. dent. Özdemir\nAm Markt 1\n50667 Köln"));

    // A cancelled search leaves the address as it was.
    search = answerSearch(0);
    child<QToolButton>(&window, "btnTechnikeradresse")->click();
    QCOMPARE(search->shown(), 1);
    QCOMPARE(adressat->toPlainText(), QStringLiteral("Herr\nDr. med. dent. Özdemir\nAm Markt 1\n50667 Köln"));

    search = answerSearch(8);
    child<QToolButton>(&window, "btnTechnikeradresse")->click();
    QCOMPARE(search->shown(), 1);
    QCOMPARE(adressat->toPlainText(), QStringLiteral("Herr\nJörg Bauer\nLindenweg 7\n53111 Bonn"));

    child<QLineEdit>(&window, "Bezeichnung")->setText(QStringLiteral("An Bauer"));
    // The address that was filled in is stored with \r\n line breaks.
    window.runCommand(EditorWindow::Save);
    QCOMPARE(column(window.record().nr, QStringLiteral("ADRESSAT")).toString(),
             QStringLiteral("Herr\r\nJörg Bauer\r\nLindenweg 7\r\n53111 Bonn"));
    QVERIFY(prompts().texts().isEmpty());
}

void TestLetterWindows::chosenTextIsAppendedOrReplaces_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QString>("text");
    // The source letter and template 4 hold the same text, so both buttons must give the same
    // results.
    QTest::newRow("other letter, Ja") << "btnTextAusBriefen" << Answer::Yes << "Sehr geehrte Damen und Herren,\nanbei die Preise.";
    QTest::newRow("other letter, Nein") << "btnTextAusBriefen" << Answer::No << "anbei die Preise.";
    QTest::newRow("template, Ja") << "btnTextvorlage" << Answer::Yes << "Sehr geehrte Damen und Herren,\nanbei die Preise.";
    QTest::newRow("template, Nein") << "btnTextvorlage" << Answer::No << "anbei die Preise.";
    // Closing the question keeps the current text and leaves the window unchanged.
    QTest::newRow("template, closed") << "btnTextvorlage" << Answer::None << "Sehr geehrte Damen und Herren,\n";
}

void TestLetterWindows::chosenTextIsAppendedOrReplaces()
{
    QFETCH(QString, button);
    QFETCH(Answer, answer);
    QFETCH(QString, text);
    const int source = stored(letter(QStringLiteral("Preisliste"), QStringLiteral("anbei die Preise.")));
    addTemplate(4, QStringLiteral("anbei die Preise."));
    const int current = stored(letter(QStringLiteral("Neue Preise"), QStringLiteral("Sehr geehrte Damen und Herren,\n")));
    TfrmBriefe window(*m_data, true, current);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // The template button searches templates and the letter button searches letters, so the row to
    // choose is template 4 or the source letter's number.
    const auto search = answerSearch(button == QLatin1String("btnTextvorlage") ? 4 : source);
    prompts().answerNext(answer);
    child<QToolButton>(&window, button.toLatin1().constData())->click();
    QCOMPARE(search->shown(), 1);
    // The append-or-replace question is the only message shown.
    QCOMPARE(prompts().shown().size(), 1);
    QCOMPARE(child<QPlainTextEdit>(&window, "Text")->toPlainText(), text);
    QCOMPARE(window.isModified(), answer != Answer::None);
}

void TestLetterWindows::deleteFromTheWindow()
{
    const int only = stored(letter(QStringLiteral("Einziger"), QStringLiteral("Text")));
    TfrmBriefe window(*m_data, true, only);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // No keeps the letter both in the table and on screen.
    prompts().answerNext(Answer::No);
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(prompts().texts(), QStringList{kDeleteQuestion});
    QCOMPARE(prompts().shown().first().buttons, MessageButtons(BtnYes | BtnNo));
    QCOMPARE(letterCount(), 1);
    QCOMPARE(window.record().nr, only);

    // Yes deletes it and leaves an empty, unchanged new letter in the window.
    prompts().answerNext(Answer::Yes);
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(letterCount(), 0);
    QCOMPARE(window.record().nr, 0);
    QCOMPARE(child<QLineEdit>(&window, "Nr")->text(), QString());
    QCOMPARE(child<QLineEdit>(&window, "Bezeichnung")->text(), QString());
    QCOMPARE(child<QPlainTextEdit>(&window, "Text")->toPlainText(), QString());
    QVERIFY(!window.isModified());
}

void TestLetterWindows::aRefusedLetterShowsTheUpdateErrorWindow_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<TUpdateKind>("kind");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("errorBox");
    const auto insert = TUpdateKind::ukInsert, modify = TUpdateKind::ukModify, remove = TUpdateKind::ukDelete;
    // Each row gives the kind of write the error must report, whether the write finally happened,
    // and whether an error box follows the update error window.
    QTest::newRow("new, Retry") << false << false << Answer::Retry << insert << true << false;
    QTest::newRow("new, Cancel") << false << false << Answer::Cancel << insert << false << false;
    QTest::newRow("new, Ignore") << false << false << Answer::Ignore << insert << false << true;
    QTest::newRow("changed, Retry") << true << false << Answer::Retry << modify << true << false;
    QTest::newRow("changed, window closed") << true << false << Answer::None << modify << false << true;
    QTest::newRow("deleted, Retry") << true << true << Answer::Retry << remove << true << false;
    QTest::newRow("deleted, Cancel") << true << true << Answer::Cancel << remove << false << false;
    QTest::newRow("deleted, Ignore") << true << true << Answer::Ignore << remove << false << true;
}

// The database refuses the letter once: Retry stores (or deletes) it, Cancel keeps it on screen without a
// word, Ignore shows the error box.
void TestLetterWindows::aRefusedLetterShowsTheUpdateErrorWindow()
{
    QFETCH(bool, existing);
    QFETCH(bool, deleting);
    QFETCH(Answer, answer);
    QFETCH(TUpdateKind, kind);
    QFETCH(bool, written);
    QFETCH(bool, errorBox);
    const int nr = existing ? stored(letter(QStringLiteral("Alt"), QStringLiteral("Text"))) : 0;
    // The database refuses the first write of the given kind on BRIEFE with a locking error, after
    // which writes succeed.
    test::RefusedOnce refused(*m_data, QStringLiteral("BRIEFE"),
                              deleting ? QStringLiteral("DELETE") : QStringLiteral("INSERT OR UPDATE"));
    TfrmBriefe window(*m_data, existing, nr);
    // Deleting first asks for confirmation, while saving needs a change to write; in both cases
    // the update error window comes after that.
    if (deleting)
        prompts().answerNext(Answer::Yes);  // the question before deleting
    else
        child<QLineEdit>(&window, "Bezeichnung")->setText(QStringLiteral("Neu"));
    // This answer goes to the update error window.
    prompts().answerNext(answer);
    window.runCommand(deleting ? EditorWindow::Delete : EditorWindow::Save);

    QCOMPARE(prompts().updateErrors().size(), 1);
    const UpdateError &error = prompts().updateErrors().first();
    QCOMPARE(error.kind, kind);
    QVERIFY2(error.errorText.contains(QStringLiteral("Der Datensatz ist gesperrt")), qPrintable(error.errorText));
    // Counts error boxes among all the messages shown; only Ignore and a closed update error
    // window lead to one.
    const qsizetype errors = std::count_if(prompts().shown().begin(), prompts().shown().end(),
                                           [](const ScriptedPrompter::Shown &m) { return m.kind == MessageKind::Error; });
    QCOMPARE(errors, errorBox ? 1 : 0);
    if (deleting) {
        QCOMPARE(letterCount(), written ? 0 : 1);
        QCOMPARE(window.record().nr, written ? 0 : nr);
        return;
    }
    // The error lists the changed field with its new value and its old one; a new letter has no
    // old value.
    QCOMPARE(error.fields.value(0).name, QStringLiteral("BEZEICHNUNG"));
    QCOMPARE(error.fields.value(0).newValue, QStringLiteral("Neu"));
    QCOMPARE(error.fields.value(0).oldValue, existing ? QStringLiteral("Alt") : QString());
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BRIEFE WHERE BEZEICHNUNG = 'Neu'")), written ? 1 : 0);
    // Only a write that went through leaves the window without changes; otherwise the name stays
    // on screen.
    QCOMPARE(window.isModified(), !written);
    QCOMPARE(child<QLineEdit>(&window, "Bezeichnung")->text(), QStringLiteral("Neu"));
}

void TestLetterWindows::entryFunctionShowsTheWindowModally()
{
    const int nr = stored(letter(QStringLiteral("Rundschreiben")));
    QString shown;
    bool modal = false;
    // Runs while the modal window is open; Exit closes it so that openLetterEditor can return.
    const auto answer = test::AnswerWhenShown::of<TfrmBriefe>([&](TfrmBriefe *window) {
        modal = window->isModal();
        shown = window->findChild<QLineEdit *>(QStringLiteral("Bezeichnung"))->text();
        window->runCommand(EditorWindow::Exit);
    });
    openLetterEditor(nullptr, *m_data, true, nr);
    QCOMPARE(answer->shown(), 1);
    QVERIFY2(modal, "the letter window is not shown modally");
    QCOMPARE(shown, QStringLiteral("Rundschreiben"));
    // Once openLetterEditor returns, no modal window remains.
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(TestLetterWindows)
#include "tst_letters.moc"
