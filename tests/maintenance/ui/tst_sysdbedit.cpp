// The database editor window "DB edit": its pages, what it shows and what it keeps when it closes; it is
// opened from the internal page for the service account only.
#include "common/messages.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "data/fb/database.h"
#include "maintenance/ui/sysdbedit.h"
#include "shell/login.h"
#include "shell/ui/internalpage.h"
#include "support/dialoganswer.h"
#include "support/testdatabase.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

using namespace velmo;

// Each test works on two committed customers, Dr. Alt with NR 1 and Dr. Zwei with NR 2. init
// writes them after resetting the run values to the day 2011-03-05.
class TestSysDBEdit : public QObject
{
    Q_OBJECT

private slots:
    // Prepares the embedded database engine once, before any test.
    void initTestCase() { test::prepareEmbeddedEngineForTests(); }
    void init();
    void cleanup() { m_data.reset(); }
    void aTableIsEditedAndKeptOnlyWhenTheUserSays_data();
    void aTableIsEditedAndKeptOnlyWhenTheUserSays();
    void statementsShowTheirResultOrTheirError();
    void onlyTheServiceAccountOpensTheEditor_data();
    void onlyTheServiceAccountOpensTheEditor();

private:
    int committedCustomersNamed(const QString &name);

    test::TestInstallation m_inst;
    std::unique_ptr<TdmAllData> m_data;
};

void TestSysDBEdit::init()
{
    run().reset(QDate(2011, 3, 5));
    m_inst = test::freshInstallation("sysdbedit");
    m_data = m_inst.connect();
    m_data->db().execute("DELETE FROM KUNDEN");
    m_data->db().execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (1, 'ALT', 'Dr. Alt')");
    m_data->db().execute("INSERT INTO KUNDEN (NR, KRZ, NAME) VALUES (2, 'ZWEI', 'Dr. Zwei')");
    m_data->CommitChanges();
}

// Attaches a second connection of its own, so only committed rows are counted. Comparing it with
// m_data's own query tells a pending edit apart from one that was saved.
int TestSysDBEdit::committedCustomersNamed(const QString &name)
{
    fb::Database other;
    other.attach(TdmAllData::configuredConnection(m_inst.paths, m_inst.cipherKey));
    const int found = other.scalar("SELECT COUNT(*) FROM KUNDEN WHERE NAME = ?", {name}).toInt();
    other.detach();
    return found;
}

void TestSysDBEdit::aTableIsEditedAndKeptOnlyWhenTheUserSays_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("kept");
    // Ja closes and keeps the edit, Nein closes and drops it, and Abbrechen keeps the window open
    // with nothing committed.
    QTest::newRow("Ja") << int(Answer::Yes) << true << 1;
    QTest::newRow("Nein") << int(Answer::No) << true << 0;
    QTest::newRow("Abbrechen") << int(Answer::Cancel) << false << 0;
}

void TestSysDBEdit::aTableIsEditedAndKeptOnlyWhenTheUserSays()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(int, kept);
    ScopedScriptedPrompter prompter;
    TfrmSysDBEdit window(*m_data);
    window.show();
    auto *tables = window.findChild<QComboBox *>("cbTables");
    QCOMPARE(tables->placeholderText(), QString("Select a table..."));
    QVERIFY(tables->findText("KUNDEN") >= 0);
    tables->setCurrentIndex(tables->findText("KUNDEN"));
    window.findChild<QPushButton *>("btnOpen")->click();
    auto *grid = window.findChild<QTableView *>("gridTable");
    QAbstractItemModel *model = grid->model();
    QCOMPARE(model->rowCount(), 2);
    int nameColumn = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == "NAME")
            nameColumn = c;
    QVERIFY(nameColumn >= 0);
    // Picks the row whose first column holds 1 instead of relying on the grid's row order.
    const int row = model->index(0, 0).data().toInt() == 1 ? 0 : 1;
    QVERIFY(model->setData(model->index(row, nameColumn), QStringLiteral("Dr. Neu")));
    // The edit is visible through m_data's connection at once but is not yet committed.
    QCOMPARE(m_data->db().scalar("SELECT NAME FROM KUNDEN WHERE NR = 1").toString(), QString("Dr. Neu"));
    QCOMPARE(committedCustomersNamed("Dr. Neu"), 0);

    prompter->answerNext(Answer(answer));
    // Closing asks the one save question, which gets the scripted answer.
    window.reject();
    QCOMPARE(prompter->texts(), QStringList{"Sollen die Änderungen in der Datenbank gespeichert werden?"});
    QCOMPARE(window.isVisible(), !closed);
    QCOMPARE(committedCustomersNamed("Dr. Neu"), kept);
    // After Abbrechen, a second close answered with Nein is needed to hide the window.
    if (!closed) {
        prompter->answerNext(Answer::No);
        window.reject();
        QVERIFY(!window.isVisible());
    }
    // Through m_data too, the new name survives only when it was kept, so Nein also drops the
    // pending edit.
    QCOMPARE(m_data->db().scalar("SELECT COUNT(*) FROM KUNDEN WHERE NAME = 'Dr. Neu'").toInt(), kept);
}

void TestSysDBEdit::statementsShowTheirResultOrTheirError()
{
    ScopedScriptedPrompter prompter;
    TfrmSysDBEdit window(*m_data);
    window.show();
    auto *memo = window.findChild<QPlainTextEdit *>("memoSQL");
    auto *result = window.findChild<QTableView *>("gridResult");
    // A SELECT with a line comment at the end and a block comment on a second line must run
    // without any message.
    memo->setPlainText("SELECT KRZ, NAME FROM KUNDEN ORDER BY NR -- alle\n/* Ende */");
    window.findChild<QPushButton *>("btnExecute")->click();
    QCOMPARE(prompter->texts(), QStringList());
    QCOMPARE(result->model()->rowCount(), 2);
    QCOMPARE(result->model()->headerData(1, Qt::Horizontal).toString(), QString("NAME"));
    QCOMPARE(result->model()->index(1, 0).data().toString(), QString("ZWEI"));
    // Result cells are read only.
    QVERIFY(!(result->model()->flags(result->model()->index(0, 0)) & Qt::ItemIsEditable));

    // Key words, the comment: coloured.
    const QList<QTextLayout::FormatRange> formats = memo->document()->firstBlock().layout()->formats();
    // Returns the format of the range that covers the position, or a default format when none
    // does.
    const auto formatAt = [&](int position) {
        for (const QTextLayout::FormatRange &range : formats)
            if (position >= range.start && position < range.start + range.length)
                return range.format;
        return QTextCharFormat();
    };
    // Position 0 is the key word SELECT, shown bold; the text of both comments is italic.
    QCOMPARE(formatAt(0).fontWeight(), int(QFont::Bold));
    QVERIFY(formatAt(int(memo->toPlainText().indexOf("alle"))).fontItalic());
    QVERIFY(memo->document()->lastBlock().layout()->formats().value(0).format.fontItalic());

    // A misspelled key word gives one database error message, and the window stays open.
    memo->setPlainText("SELEC * FROM KUNDEN");
    window.findChild<QPushButton *>("btnExecute")->click();
    QCOMPARE(prompter->texts().size(), 1);
    QVERIFY(prompter->texts().first().startsWith("Ein Datenbankfehler ist aufgetreten."));
    QCOMPARE(result->model()->rowCount(), 0);  // the previous result was closed
    QVERIFY(window.isVisible());
}

void TestSysDBEdit::onlyTheServiceAccountOpensTheEditor_data()
{
    QTest::addColumn<int>("userNr");
    QTest::addColumn<QString>("krz");
    QTest::addColumn<int>("opened");
    // Only the row with user number 0 and the service account's short name opens the editor. The
    // same short name with user number 3 does not.
    QTest::newRow("service account") << 0 << Login::kServiceAccount << 1;
    QTest::newRow("a user") << 3 << "chef" << 0;
    QTest::newRow("a user named like the service account") << 3 << Login::kServiceAccount << 0;
}

void TestSysDBEdit::onlyTheServiceAccountOpensTheEditor()
{
    QFETCH(int, userNr);
    QFETCH(QString, krz);
    QFETCH(int, opened);
    run().userNr = userNr;
    run().userKrz = krz;
    InternalPage page(*m_data, [] { return QString(); });
    // Rejects the dialog named frmSysDBEdit as soon as it is shown and counts how often that
    // happened, so the click does not block.
    test::AnswerWhenShown answer("frmSysDBEdit", [](QDialog *dialog) { dialog->reject(); });
    page.findChild<QPushButton *>("btnDBEdit")->click();
    QCOMPARE(answer.shown(), opened);
}

QTEST_MAIN(TestSysDBEdit)
#include "tst_sysdbedit.moc"
