/*
 * Qt widget tests for the work-description window, with its tree of main and sub groups and its
 * grid of texts, and for the panel that offers a chosen text to its caller. They also cover the
 * text-template window and the letter window's button that opens it. Modal dialogs are answered by
 * handlers that match a dialog's object name, while a ScriptedPrompter scripts message-box answers
 * and records their texts. Before each test, init empties the three tables, restores both rights
 * and installs a fresh prompter, which cleanup drops again. Groups and texts are mostly seeded
 * straight through WorkDescriptions, so each window opens on a known tree.
 */
#include "common/messages.h"
#include "common/runvalues.h"
#include "widgets/editorwindow.h"
#include "data/datamodule.h"
#include "documents/ui/texttemplatewindow.h"
#include "documents/ui/workdescriptionpanel.h"
#include "documents/ui/workdescriptionviews.h"
#include "documents/ui/workdescriptionwindow.h"
#include "letters/ui/lettereditor.h"
#include "support/dialoganswer.h"
#include "support/testdatabase.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace velmo;

// Lets ShortTextInsertion go into QTest data columns and QVariant; the qRegisterMetaType call in
// initTestCase also makes it readable from QSignalSpy arguments.
Q_DECLARE_METATYPE(velmo::ShortTextInsertion)

namespace {

// Expected message-box texts, compared literally with what the prompter recorded, so any change of
// wording in the windows breaks these tests.
const QString kSureToDelete = QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?");
const QString kSaveQuestion = QStringLiteral("Möchten Sie die Änderungen speichern?");

// Answers the text input "Neu" with a name, or cancels it (empty name).
test::AnswerWhenShown answerName(const QString &name, QString *preset = nullptr)
{
    // Runs when a dialog named frmStringInput appears; with a preset pointer it first records
    // "title|current text" before the answer overwrites the field, so a test can check what the
    // dialog was opened with.
    return test::AnswerWhenShown(QStringLiteral("frmStringInput"), [name, preset](QDialog *dialog) {
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("edtInput"));
        if (preset)
            *preset = dialog->windowTitle() + QLatin1Char('|') + edit->text();
        // An empty name is the cancel case: the dialog is rejected and its field is left as it
        // was.
        if (name.isEmpty()) {
            dialog->reject();
            return;
        }
        edit->setText(name);
        dialog->accept();
    });
}

// Answers the memo dialog with a text and notes its caption and the text it showed.
test::AnswerWhenShown answerMemo(const QString &text, QString *shown)
{
    // The shown pointer is written without a check, so callers must always pass one; the caption
    // and old text are taken before the new text replaces them.
    return test::AnswerWhenShown(QStringLiteral("frmMemoText"), [text, shown](QDialog *dialog) {
        auto *memo = dialog->findChild<QPlainTextEdit *>();
        *shown = dialog->windowTitle() + QLatin1Char('|') + memo->toPlainText();
        memo->setPlainText(text);
        dialog->accept();
    });
}

// Flattens a tree into one line per top-level item, "Main: Sub1, Sub2", in the tree's own order,
// so a whole structure compares in one QCOMPARE; a main group without children gives "Main: " with
// a trailing space.
QStringList treeText(QTreeWidget *tree)
{
    QStringList lines;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QStringList subs;
        for (int j = 0; j < tree->topLevelItem(i)->childCount(); ++j)
            subs << tree->topLevelItem(i)->child(j)->text(0);
        lines << tree->topLevelItem(i)->text(0) + QStringLiteral(": ") + subs.join(QStringLiteral(", "));
    }
    return lines;
}

// Reads only the ColText column of each row, in model order, so the comparisons also check the
// grid's sorting.
QStringList gridTexts(QTableView *grid)
{
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->model()->index(row, ABTextModel::ColText).data().toString();
    return texts;
}

}

class TestWorkDescriptionWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void groupsAreAddedRenamedAndDeleted();
    void textsBelongToSubGroups();
    void aSubGroupMovesAfterTheQuestion_data();
    void aSubGroupMovesAfterTheQuestion();
    void onlyShownWithoutTheWriteRight();
    void thePanelOffersTheChosenText_data();
    void thePanelOffersTheChosenText();
    void theTextTemplateWindowKeepsTemplates();
    void theLetterWindowOpensTheTextTemplates();

private:
    fb::Database &db() { return m_data->db(); }
    void addGroups();
    void select(ABTreeWidget *tree, const QString &name);
    QToolButton *button(QWidget *window, const char *name)
    {
        return window->findChild<QToolButton *>(QLatin1String(name));
    }
    // Dereferences the scoped prompter, so it is only valid between init and cleanup.
    ScriptedPrompter &prompts() { return **m_prompter; }

    test::TestInstallation m_inst;
    std::unique_ptr<TdmAllData> m_data;
    std::unique_ptr<ScopedScriptedPrompter> m_prompter;
};

void TestWorkDescriptionWindows::initTestCase()
{
    qRegisterMetaType<ShortTextInsertion>();
    // A separate installation named after this test case; its connection in m_data serves every
    // test function.
    m_inst = test::freshInstallation(QStringLiteral("documents-workdescriptionwindows"));
    m_data = m_inst.connect();
}

void TestWorkDescriptionWindows::init()
{
    // Every test starts from empty text, group and template tables; the commit makes this visible
    // to the windows opened afterwards.
    for (const char *sql : {"DELETE FROM ABTEXTE", "DELETE FROM ARBEITSBESCHR", "DELETE FROM TEXTVORLAGEN"})
        db().execute(QLatin1String(sql));
    m_data->CommitChanges();
    run().reset(QDate::currentDate());
    // Both rights start as "11"; onlyShownWithoutTheWriteRight lowers STAMMDATEN to "10" after
    // this.
    run().rights.setValue(QStringLiteral("STAMMDATEN"), QStringLiteral("11"));
    run().rights.setValue(QStringLiteral("BRIEFE"), QStringLiteral("11"));
    // A new prompter per test keeps scripted answers and recorded texts from leaking between
    // tests; cleanup destroys it.
    m_prompter = std::make_unique<ScopedScriptedPrompter>();
}

void TestWorkDescriptionWindows::cleanup() { m_prompter.reset(); }

// Kronen (Vollguss: "Guss", "Modellation"; Keramik: "Schichtung"), Brücken (Glied).
void TestWorkDescriptionWindows::addGroups()
{
    // Seeds the tree through the data layer, not the window. Under Vollguss, Modellation is added
    // before Guss, yet the grids list Guss first, which shows that they sort by text.
    WorkDescriptions d(*m_data);
    const TABNode kronen = d.addMainGroup(QStringLiteral("Kronen"));
    const TABNode vollguss = d.addSubGroup(kronen, QStringLiteral("Vollguss"));
    const TABNode keramik = d.addSubGroup(kronen, QStringLiteral("Keramik"));
    d.addSubGroup(d.addMainGroup(QStringLiteral("Brücken")), QStringLiteral("Glied"));
    d.addText(vollguss, QStringLiteral("Modellation"));
    d.addText(vollguss, QStringLiteral("Guss"));
    d.addText(keramik, QStringLiteral("Schichtung"));
}

void TestWorkDescriptionWindows::select(ABTreeWidget *tree, const QString &name)
{
    // The name must match exactly one item at any level, so group names used with this helper have
    // to be unique across the whole tree.
    const QList<QTreeWidgetItem *> found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    QVERIFY2(found.size() == 1, qPrintable(name));
    tree->setCurrentItem(found.first());
}

void TestWorkDescriptionWindows::groupsAreAddedRenamedAndDeleted()
{
    TfrmAB window(*m_data);
    QCOMPARE(window.windowTitle(), QStringLiteral("Arbeitsbeschreibungen"));
    QVERIFY(window.minimumWidth() >= 550 && window.minimumHeight() >= 500);
    ABTreeWidget *tree = window.tree();
    QCOMPARE(tree->topLevelItemCount(), 0);

    {   // A cancelled input adds nothing.
        // Each answer object lives only inside its braces, so it cannot answer the next click;
        // shown() counts how often its dialog appeared.
        auto cancel = answerName(QString());
        button(&window, "tbtnNewMainGrp")->click();
        QCOMPARE(cancel.shown(), 1);
        QCOMPARE(tree->topLevelItemCount(), 0);
    }
    // Each iteration installs a fresh answer for exactly one click.
    for (const char *name : {"Kronen", "Brücken"}) {
        auto answer = answerName(QString::fromUtf8(name));
        button(&window, "tbtnNewMainGrp")->click();
    }
    // The group added last becomes current; as the second main group in an empty table it gets MID
    // 2.
    QCOMPARE(tree->currentNode()->Text, QStringLiteral("Brücken"));  // the new group is selected
    QCOMPARE(tree->currentNode()->MID, 2);
    select(tree, QStringLiteral("Kronen"));
    {
        auto answer = answerName(QStringLiteral("Vollguss"));
        button(&window, "tbtnNewSubGrp")->click();
    }
    {   // With a sub group selected, the new one goes to its main group.
        // Keramik is added while Vollguss is current, yet it lands under Kronen. The expected
        // lines are in name order: Brücken before Kronen, and Keramik before Vollguss.
        auto answer = answerName(QStringLiteral("Keramik"));
        button(&window, "tbtnNewSubGrp")->click();
    }
    QCOMPARE(treeText(tree), (QStringList{"Brücken: ", "Kronen: Keramik, Vollguss"}));
    QCOMPARE(tree->currentNode()->SID, 2);

    QString preset;
    {
        auto answer = answerName(QStringLiteral("Verblendkeramik"), &preset);
        button(&window, "tbtnEditGrp")->click();
    }
    // The rename reuses the input dialog titled "Neu", prefilled with the old name.
    QCOMPARE(preset, QStringLiteral("Neu|Keramik"));
    QCOMPARE(treeText(tree), (QStringList{"Brücken: ", "Kronen: Verblendkeramik, Vollguss"}));

    select(tree, QStringLiteral("Kronen"));
    // The first delete is answered Cancel and the tree keeps both groups; the second click gets no
    // scripted answer and deletes. The recorded box offers only the OK button.
    prompts().answerNext(Answer::Cancel);  // the box closed: nothing happens
    button(&window, "tbtnDeleteGrp")->click();
    QCOMPARE(tree->topLevelItemCount(), 2);
    button(&window, "tbtnDeleteGrp")->click();
    QCOMPARE(prompts().texts(), (QStringList{kSureToDelete, kSureToDelete}));
    QCOMPARE(prompts().shown().last().buttons, MessageButtons(BtnOk));
    QCOMPARE(treeText(tree), QStringList{"Brücken: "});
    // Of four group rows, Kronen, Brücken, Vollguss and Verblendkeramik, only one remains, so
    // deleting Kronen also removed its sub groups from the database.
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM ARBEITSBESCHR").toInt(), 1);
}

void TestWorkDescriptionWindows::textsBelongToSubGroups()
{
    addGroups();
    TfrmAB window(*m_data);
    ABTreeWidget *tree = window.tree();
    QTableView *grid = window.grid();
    // Opening the window selects the first main group by name; Brücken sorts before Kronen.
    QCOMPARE(tree->currentNode()->Text, QStringLiteral("Brücken"));  // the first in name order
    QVERIFY(gridTexts(grid).isEmpty());

    // With no text chosen, edit and delete only warn; "new" refuses because a main group is
    // current.
    button(&window, "tbtnEditABText")->click();
    button(&window, "tbtnDeleteABText")->click();
    button(&window, "tbtnNewABText")->click();  // a main group holds no texts of its own
    QCOMPARE(prompts().texts(), (QStringList{"Kein Text ausgewählt!", "Kein Text ausgewählt!",
                                             "Wählen Sie bitte eine Untergruppe aus!"}));

    // A main group lists the texts of all its sub groups, with the group's name.
    select(tree, QStringLiteral("Kronen"));
    // Sub groups come in name order: Keramik's Schichtung, then Vollguss's Guss and Modellation,
    // sorted by text within each group.
    QCOMPARE(gridTexts(grid), (QStringList{"Schichtung", "Guss", "Modellation"}));
    QVERIFY(!grid->isColumnHidden(ABTextModel::ColGroupName));
    QVERIFY(grid->columnWidth(ABTextModel::ColGroupName) >= 100);
    // The two SatzNr columns stay hidden in either view; only the group-name column depends on the
    // selection.
    QVERIFY(grid->isColumnHidden(ABTextModel::ColGroupSatzNr) && grid->isColumnHidden(ABTextModel::ColTextSatzNr));

    select(tree, QStringLiteral("Vollguss"));
    QVERIFY(grid->isColumnHidden(ABTextModel::ColGroupName));
    QString shown;
    {
        auto memo = answerMemo(QStringLiteral("Anstiften"), &shown);
        button(&window, "tbtnNewABText")->click();
    }
    // The "new" dialog starts empty; "Anstiften" sorts before Guss, so it shows first.
    QCOMPARE(shown, QStringLiteral("Neuer AB-Text|"));
    QCOMPARE(gridTexts(grid), (QStringList{"Anstiften", "Guss", "Modellation"}));

    // Row 1 is Guss, which the double click below edits.
    grid->setCurrentIndex(grid->model()->index(1, ABTextModel::ColText));
    {   // A double click changes the text.
        auto memo = answerMemo(QStringLiteral("Guss in Gold"), &shown);
        emit grid->doubleClicked(grid->currentIndex());
    }
    QCOMPARE(shown, QStringLiteral("AB-Text ändern|Guss"));
    QCOMPARE(gridTexts(grid), (QStringList{"Anstiften", "Guss in Gold", "Modellation"}));

    prompts().clear();
    // Row 0 is Anstiften, the text just added.
    grid->setCurrentIndex(grid->model()->index(0, ABTextModel::ColText));
    button(&window, "tbtnDeleteABText")->click();
    QCOMPARE(prompts().texts(), QStringList{kSureToDelete});
    QCOMPARE(gridTexts(grid), (QStringList{"Guss in Gold", "Modellation"}));
    // Three rows remain, Guss in Gold, Modellation and Schichtung, so the delete reached the
    // database and not just the grid.
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM ABTEXTE").toInt(), 3);
}

void TestWorkDescriptionWindows::aSubGroupMovesAfterTheQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("tree");
    // The answer is stored as an int because QFETCH needs a registered type; the expected tree
    // lists each main group's sub groups in name order.
    QTest::newRow("yes") << int(Answer::Yes) << QStringList{"Brücken: Glied, Vollguss", "Kronen: Keramik"};
    QTest::newRow("no") << int(Answer::No) << QStringList{"Brücken: Glied", "Kronen: Keramik, Vollguss"};
}

void TestWorkDescriptionWindows::aSubGroupMovesAfterTheQuestion()
{
    QFETCH(int, answer);
    QFETCH(QStringList, tree);
    addGroups();
    TfrmAB window(*m_data);
    select(window.tree(), QStringLiteral("Vollguss"));
    // The nodes are copied before the selection changes, since currentNode follows the selection.
    const TABNode sub = *window.tree()->currentNode();
    select(window.tree(), QStringLiteral("Brücken"));
    const TABNode target = *window.tree()->currentNode();
    prompts().answerNext(Answer(answer));
    // moveSubGroup is called directly, as a drop would call it; the question names both groups in
    // brackets.
    window.moveSubGroup(sub, target);
    QCOMPARE(prompts().texts(), QStringList{"Wollen Sie wirklich [Vollguss] zu [Brücken] verschieben?"});
    QCOMPARE(treeText(window.tree()), tree);
    // Its texts went along.
    select(window.tree(), QStringLiteral("Vollguss"));
    QCOMPARE(gridTexts(window.grid()), (QStringList{"Guss", "Modellation"}));
}

void TestWorkDescriptionWindows::onlyShownWithoutTheWriteRight()
{
    // Lowered after init, and before the window is built, so the window reads the reduced right
    // when it opens.
    run().rights.setValue(QStringLiteral("STAMMDATEN"), QStringLiteral("10"));
    addGroups();
    TfrmAB window(*m_data);
    for (const char *name : {"tbtnNewMainGrp", "tbtnNewSubGrp", "tbtnEditGrp", "tbtnDeleteGrp", "tbtnNewABText",
                             "tbtnEditABText", "tbtnDeleteABText"})
        QVERIFY2(!button(&window, name)->isEnabled(), name);
    // Dragging is off as well, but the tree still loads both main groups.
    QVERIFY(!window.tree()->dragEnabled());
    QCOMPARE(treeText(window.tree()).size(), 2);
}

void TestWorkDescriptionWindows::thePanelOffersTheChosenText_data()
{
    QTest::addColumn<QString>("buttonName");  // empty: a double click on the text
    QTest::addColumn<ShortTextInsertion>("how");
    QTest::newRow("replace") << "btnTextErsetzen" << ShortTextInsertion::Replace;
    QTest::newRow("at the start") << "btnTextAmAnfang" << ShortTextInsertion::AtStart;
    QTest::newRow("at the end") << "btnTextAmEnde" << ShortTextInsertion::AtEnd;
    // A double click inserts like the "replace" button.
    QTest::newRow("double click") << "" << ShortTextInsertion::Replace;
}

void TestWorkDescriptionWindows::thePanelOffersTheChosenText()
{
    QFETCH(QString, buttonName);
    QFETCH(ShortTextInsertion, how);
    addGroups();
    WorkDescriptionPanel panel(*m_data);
    // The spy records each textChosen emission with its text and insertion mode.
    QSignalSpy chosen(&panel, &WorkDescriptionPanel::textChosen);
    QCOMPARE(panel.tree()->objectName(), QStringLiteral("treeArbeitsbeschreibung"));
    const auto press = [&] {
        if (buttonName.isEmpty())
            emit panel.grid()->doubleClicked(panel.grid()->currentIndex());
        else
            panel.findChild<QPushButton *>(buttonName)->click();
    };
    // At first Brücken is current and has no texts, so neither a button nor a double click emits
    // anything.
    press();  // "Brücken" has no texts: nothing to offer
    QCOMPARE(chosen.size(), 0);

    select(panel.tree(), QStringLiteral("Vollguss"));
    // Under Vollguss the grid reads Guss, Modellation, so row 1 is Modellation.
    panel.grid()->setCurrentIndex(panel.grid()->model()->index(1, ABTextModel::ColText));
    press();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().at(0).toString(), QStringLiteral("Modellation"));
    QCOMPARE(chosen.first().at(1).value<ShortTextInsertion>(), how);

    // A group added elsewhere shows after reload; the selection stays.
    WorkDescriptions(*m_data).addMainGroup(QStringLiteral("Aufbissschienen"));
    panel.reload();
    QCOMPARE(panel.tree()->topLevelItemCount(), 3);
    QCOMPARE(panel.tree()->currentNode()->Text, QStringLiteral("Vollguss"));
}

void TestWorkDescriptionWindows::theTextTemplateWindowKeepsTemplates()
{
    TfrmTextvorlagen window(*m_data);
    // The window must be shown and exposed, because isVisible on a child is false whenever its
    // window is hidden.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *name = window.findChild<QLineEdit *>(QStringLiteral("Bezeichnung"));
    auto *text = window.findChild<QPlainTextEdit *>(QStringLiteral("Text"));
    QVERIFY(!window.findChild<QLineEdit *>(QStringLiteral("Nr"))->isVisible());
    QVERIFY(name->text().isEmpty() && text->toPlainText().isEmpty() && !window.isModified());
    // An empty template cannot be printed.
    QVERIFY(!window.commandButton(EditorWindow::Print)->isEnabled());

    name->setText(QStringLiteral("Gruß"));
    text->setPlainText(QStringLiteral("Mit freundlichen Grüßen\nIhr Labor"));
    QVERIFY(window.isModified());
    window.runCommand(EditorWindow::Save);
    QVERIFY(!window.isModified());
    // Saving assigned a record number, which the hidden Nr field then shows.
    const int nr = db().scalar("SELECT NR FROM TEXTVORLAGEN WHERE BEZEICHNUNG = 'Gruß'").toInt();
    QVERIFY(nr > 0);
    QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("Nr"))->text(), QString::number(nr));

    // A change, then "Neu": the question; "Ja" stores it.
    text->setPlainText(QStringLiteral("Viele Grüße"));
    // "New" with an unsaved change asks kSaveQuestion; Yes stores the change under the same number
    // before clearing.
    prompts().answerNext(Answer::Yes);
    window.runCommand(EditorWindow::New);
    QCOMPARE(prompts().texts(), QStringList{kSaveQuestion});
    QCOMPARE(db().scalar("SELECT TEXT FROM TEXTVORLAGEN WHERE NR = ?", {nr}).toString(), QStringLiteral("Viele Grüße"));
    QVERIFY(name->text().isEmpty());

    // "Öffnen" shows the chosen template.
    test::AnswerWhenShown choose(QStringLiteral("frmSimpleSuche"), [](QDialog *dialog) { dialog->accept(); });
    window.runCommand(EditorWindow::Open);
    QCOMPARE(choose.shown(), 1);
    QCOMPARE(name->text(), QStringLiteral("Gruß"));
    QCOMPARE(text->toPlainText(), QStringLiteral("Viele Grüße"));

    // "Löschen": "Nein" keeps it, "Ja" deletes it and leaves a new empty template.
    prompts().clear();
    // No keeps the single row; Yes then deletes it and leaves an empty, unmodified template.
    prompts().answerNext(Answer::No);
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM TEXTVORLAGEN").toInt(), 1);
    prompts().answerNext(Answer::Yes);
    window.runCommand(EditorWindow::Delete);
    QCOMPARE(prompts().texts(), (QStringList{kSureToDelete, kSureToDelete}));
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM TEXTVORLAGEN").toInt(), 0);
    QVERIFY(name->text().isEmpty() && !window.isModified());
}

void TestWorkDescriptionWindows::theLetterWindowOpensTheTextTemplates()
{
    TfrmBriefe letters(*m_data, false, 0);
    QString opened;
    // Records the caption of the dialog the button opens and rejects it, so only its title is
    // checked.
    test::AnswerWhenShown answer(QString(), [&](QDialog *dialog) {
        opened = dialog->windowTitle();
        dialog->reject();
    });
    letters.findChild<QToolButton *>(QStringLiteral("tbtnTextvorlagen"))->click();
    QCOMPARE(opened, QStringLiteral("Textvorlagen"));
}

// QTEST_MAIN creates the QApplication that the widget tests need.
QTEST_MAIN(TestWorkDescriptionWindows)
#include "tst_workdescriptionwindows.moc"
