// Every text field of the editor windows takes no more than the column it is stored in holds, so that a
// long input (a 300-character name, a long letter address) is stored instead of failing with the
// database's "string right truncation".
#include "books/ui/kassenbuchwindow.h"
#include "catalogue/jumbostore.h"
#include "catalogue/pricelistgenerator.h"
#include "catalogue/ui/bebwindow.h"
#include "catalogue/ui/jumboeditor.h"
#include "catalogue/ui/jumbofromdocument.h"
#include "catalogue/ui/jumbogroupeditor.h"
#include "catalogue/ui/pricelistdialog.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "widgets/fieldlimits.h"
#include "documents/ui/belegwindow.h"
#include "letters/ui/lettereditor.h"
#include "masterdata/lookuptables.h"
#include "masterdata/ui/customerwindow.h"
#include "masterdata/ui/lookuptablewindow.h"
#include "masterdata/ui/technicianwindow.h"
#include "shell/ui/labordatenwindow.h"
#include "shell/ui/userswindow.h"
#include "support/testdatabase.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDoubleValidator>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

using namespace velmo;

namespace {

// The windows; lookup tables by their command.
enum class Window { Customers, Technicians, Letters, CashBook, Users, Laboratory, PriceList, BundleFromDocument,
                    Bundles, BundleGroups, Catalogue, LookupTable, DocumentEditor };

}

// Registers Window with the meta-type system so it can be a column of the data tables.
Q_DECLARE_METATYPE(Window)

namespace {

// A QLineEdit's own maximum: no limit.
constexpr int kNoLimit = 32767;

// A spin box edits through a line edit of its own, and that line edit holds a number. textFields
// therefore skips any line edit that has a spin box among its ancestors.
bool insideSpinBox(const QWidget *field)
{
    for (const QWidget *w = field->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox *>(w))
            return true;
    }
    return false;
}

// A line edit that takes only numbers holds no text.
bool isNumberField(const QLineEdit *edit)
{
    // Either validator marks the line edit as numeric; a line edit with another validator or none
    // counts as a text field.
    return qobject_cast<const QDoubleValidator *>(edit->validator())
           || qobject_cast<const QIntValidator *>(edit->validator());
}

// The fields a user types text into: `root` itself and those below it.
QList<QWidget *> textFields(QWidget *root)
{
    QList<QWidget *> fields;
    QList<QLineEdit *> edits = root->findChildren<QLineEdit *>();
    // A grid cell editor may itself be a line edit, which findChildren does not return, so the
    // root is put first.
    if (auto *edit = qobject_cast<QLineEdit *>(root))
        edits.prepend(edit);
    for (QLineEdit *edit : edits) {
        if (!edit->isReadOnly() && !insideSpinBox(edit) && !isNumberField(edit))
            fields << edit;
    }
    // Memos are skipped only when read-only; spin boxes and validators play no part for them.
    for (QPlainTextEdit *memo : root->findChildren<QPlainTextEdit *>()) {
        if (!memo->isReadOnly())
            fields << memo;
    }
    for (QTextEdit *memo : root->findChildren<QTextEdit *>()) {
        if (!memo->isReadOnly())
            fields << memo;
    }
    return fields;
}

QString nameOf(const QWidget *field)
{
    // A field without an object name is reported by its class name, so every failure message names
    // something.
    return field->objectName().isEmpty() ? QString::fromLatin1(field->metaObject()->className()) : field->objectName();
}

}

class TestFieldLimits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyTextFieldTakesNoMoreThanItsColumn_data();
    void everyTextFieldTakesNoMoreThanItsColumn();
    void longTextsAreStored_data();
    void longTextsAreStored();

private:
    std::unique_ptr<QWidget> open(Window window, int command);
    // The characters the column holds as the test reads the database itself; 0 for a text blob; -1 when
    // the column does not exist or holds no text.
    int columnLength(const QString &boundColumn);
    void checkField(QWidget *field, const QString &where);
    void checkGridEditors(QWidget *window, const QString &where);
    ScriptedPrompter &prompts() { return **m_prompter; }

    test::TestInstallation m_inst;
    std::unique_ptr<TdmAllData> m_data;
    std::unique_ptr<ScopedScriptedPrompter> m_prompter;
    // Fields whose text is not stored as typed (passwords are enciphered, a date is stored as a date).
    QStringList m_notStored;
    // Fields whose text is checked before it is stored (bank account): they take a valid value.
    QHash<QString, QString> m_checkedValues;
};

void TestFieldLimits::initTestCase()
{
    // A single installation and connection serve every test of the class.
    m_inst = test::freshInstallation(QStringLiteral("common-fieldlimits"));
    m_data = m_inst.connect();
    m_notStored = {QStringLiteral("Passwort1"), QStringLiteral("Passwort2"), QStringLiteral("SMTPPASSWORD"),
                   QStringLiteral("Lieferdatum")};
    m_checkedValues = {{QStringLiteral("IBAN"), QStringLiteral("DE89 3704 0044 0532 0130 00")},
                       {QStringLiteral("BIC"), QStringLiteral("COBADEFFXXX")}};
}

void TestFieldLimits::init()
{
    run().reset(QDate::currentDate());
    // Each test starts from run values reset to today, with the rights value "11" set for each
    // listed module.
    for (const char *module : {"ANGEBOTE", "AUFTRAEGE", "BENUTZER", "JUMBOS", "KASSENBUCH", "KULANZEN", "KUNDEN",
                               "LEISTUNGEN", "MATERIAL", "PREISLISTEN", "RECHNUNGEN", "STAMMDATEN", "TECHNIKER"})
        run().rights.setValue(QLatin1String(module), QStringLiteral("11"));
    // A new scripted prompter per test collects the prompts that test raises; cleanup drops it
    // again.
    m_prompter = std::make_unique<ScopedScriptedPrompter>();
}

void TestFieldLimits::cleanup() { m_prompter.reset(); }

std::unique_ptr<QWidget> TestFieldLimits::open(Window window, int command)
{
    TdmAllData &data = *m_data;
    switch (window) {
    case Window::Customers: return std::make_unique<TfrmKunden>(data, TEntryStatus::estNew);
    case Window::Technicians: return std::make_unique<TfrmTechniker>(data, TEntryStatus::estNew);
    case Window::Letters: return std::make_unique<TfrmBriefe>(data, false, 0);
    case Window::CashBook: return std::make_unique<TfrmKassenbuch>(data, TEntryStatus::estNew, 0);
    case Window::Users: return std::make_unique<TfrmBenutzer>(data);
    case Window::Laboratory: return std::make_unique<TfrmLabordaten>(data);
    case Window::PriceList:
        return std::make_unique<TfrmPreislisteneingabe>(TPreislisteData{}, QList<StoredPriceList>{},
                                                        ColumnLengths::of(data));
    case Window::BundleFromDocument:
        return std::make_unique<TfrmRechnung2Jumbo>(QStringLiteral("Rechnung"), QList<JumboGroup>{},
                                                    ColumnLengths::of(data));
    case Window::Bundles: return std::make_unique<TfrmJumbos>(data);
    case Window::BundleGroups: return std::make_unique<TfrmJumbogruppen>(data);
    case Window::Catalogue: return std::make_unique<TfrmBEBTabelle>(data);
    // The lookup table is picked by the command taken from the data row.
    case Window::LookupTable: return std::make_unique<TfrmLookupTable>(data, *lookupTableForCommand(command));
    // For document editors the command is the document kind, stored as an int in the data row and
    // cast back here.
    case Window::DocumentEditor: return std::make_unique<TfrmBelege>(data, TBelegType(command));
    }
    return nullptr;
}

int TestFieldLimits::columnLength(const QString &boundColumn)
{
    // The bound column must read "TABLE.COLUMN"; a name with no dot or with more than one gives
    // -1.
    const QStringList parts = boundColumn.split(QLatin1Char('.'));
    if (parts.size() != 2)
        return -1;
    // Reads the column's type and character length from the Firebird system tables. Relation and
    // field names are matched exactly, so they must be spelled as the database stores them.
    const QList<fb::Row> rows = m_data->db().query(
        QStringLiteral("SELECT F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS RF "
                       "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "WHERE RF.RDB$RELATION_NAME = ? AND RF.RDB$FIELD_NAME = ?"),
        {parts.at(0), parts.at(1)});
    if (rows.isEmpty())
        return -1;
    switch (rows.first()[0].toInt()) {
    case 14:  // CHAR
    case 37:  // VARCHAR
        // For CHAR and VARCHAR the character length is the limit, for example 60 for a
        // VARCHAR(60).
        return rows.first()[1].toInt();
    case 261:  // text blob
        return 0;
    default: return -1;
    }
}

void TestFieldLimits::checkField(QWidget *field, const QString &where)
{
    const QString name = where + QLatin1Char('/') + nameOf(field);
    auto *edit = qobject_cast<QLineEdit *>(field);
    // A field that is not stored as typed needs no column. It must only be a line edit with some
    // limit below kNoLimit.
    if (m_notStored.contains(field->objectName())) {
        QVERIFY2(edit && edit->maxLength() < kNoLimit, qPrintable(name + QStringLiteral(" has no limit")));
        return;
    }
    const QString bound = boundColumnOf(field);
    QVERIFY2(!bound.isEmpty(), qPrintable(name + QStringLiteral(" is bound to no column")));
    // A negative length means the bound column is missing or holds no text, and the check fails
    // here.
    const int length = columnLength(bound);
    QVERIFY2(length >= 0, qPrintable(name + QStringLiteral(": the database has no text column ") + bound));
    if (edit) {
        // A line edit must take exactly the column's length, or kNoLimit when the column is a blob
        // (length 0). So a VARCHAR(60) expects maxLength 60 and a blob expects 32767.
        QVERIFY2(edit->maxLength() == (length > 0 ? length : kNoLimit),
                 qPrintable(QStringLiteral("%1 (%2) takes %3 characters, the column %4")
                                .arg(name, bound)
                                .arg(edit->maxLength())
                                .arg(length)));
        return;
    }
    if (auto *memo = qobject_cast<QPlainTextEdit *>(field)) {
        const QString before = memo->toPlainText();
        // A memo has no maxLength, so it is given 50 characters more than the column holds and
        // must keep exactly the column's length. For a blob (length 0) the text is 50 characters
        // and all of them are kept.
        const QString longText = QString(length + 50, QLatin1Char('x'));
        memo->setPlainText(longText);
        QVERIFY2(memo->toPlainText().size() == (length > 0 ? length : longText.size()),
                 qPrintable(QStringLiteral("%1 (%2) holds %3 characters, the column %4")
                                .arg(name, bound)
                                .arg(memo->toPlainText().size())
                                .arg(length)));
        // The memo's earlier text is put back so later checks see the window as it was.
        memo->setPlainText(before);
        return;
    }
    // Only line edits and plain text edits can pass; any QTextEdit that textFields returns fails
    // here.
    QFAIL(qPrintable(name + QStringLiteral(": a kind of text field without a limit")));
}

// Opens the cell editor of every editable column of every grid, on its first row (a new one when the grid
// is empty), and checks it.
void TestFieldLimits::checkGridEditors(QWidget *window, const QString &where)
{
    for (QTableView *grid : window->findChildren<QTableView *>()) {
        QAbstractItemModel *model = grid->model();
        // An empty grid in an editor window gets a row from the New command so there is a first
        // row to edit. A grid that is still empty afterwards is skipped.
        if (model->rowCount() == 0 && qobject_cast<EditorWindow *>(window))
            static_cast<EditorWindow *>(window)->runCommand(EditorWindow::New);
        if (model->rowCount() == 0)
            continue;
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(0, column);
            // Hidden columns, and columns whose first-row cell is not editable, open no editor.
            if (grid->isColumnHidden(column) || !(model->flags(index) & Qt::ItemIsEditable))
                continue;
            grid->setCurrentIndex(index);
            grid->edit(index);
            // edit() opens the delegate's editor on the cell and indexWidget returns it; a missing
            // editor fails the check.
            QWidget *editor = grid->indexWidget(index);
            QVERIFY2(editor, qPrintable(QStringLiteral("%1: no editor in column %2").arg(where).arg(column)));
            // The editor and its children are checked like window fields. Each is named by window,
            // grid and column number.
            for (QWidget *field : textFields(editor))
                checkField(field, QStringLiteral("%1/%2[%3]").arg(where, grid->objectName()).arg(column));
            grid->reset();  // closes the editor
            // Editors closed by reset are deleted later. Flushing the deferred deletions removes
            // them before the next column opens its editor, so findChildren no longer finds them.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

void TestFieldLimits::everyTextFieldTakesNoMoreThanItsColumn_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<int>("command");
    QTest::newRow("Kunden") << Window::Customers << 0;
    QTest::newRow("Techniker") << Window::Technicians << 0;
    QTest::newRow("Briefe") << Window::Letters << 0;
    QTest::newRow("Kassenbuch") << Window::CashBook << 0;
    QTest::newRow("Benutzer") << Window::Users << 0;
    QTest::newRow("Labordaten") << Window::Laboratory << 0;
    QTest::newRow("Preisliste") << Window::PriceList << 0;
    QTest::newRow("Rechnung als Jumbo") << Window::BundleFromDocument << 0;
    QTest::newRow("Jumbos") << Window::Bundles << 0;
    QTest::newRow("Jumbogruppen") << Window::BundleGroups << 0;
    QTest::newRow("Leistungen") << Window::Catalogue << 0;
    // One row per lookup table with its command, then one row per document kind, whose command is
    // the kind as an int.
    for (const LookupTableDefinition &definition : lookupTableDefinitions())
        QTest::newRow(qPrintable(definition.caption)) << Window::LookupTable << definition.command;
    for (TBelegType kind : {TBelegType::btRechnung, TBelegType::btAngebot, TBelegType::btAuftrag, TBelegType::btKulanz})
        QTest::newRow(qPrintable(belegAttributes(kind).Caption)) << Window::DocumentEditor << int(kind);
}

void TestFieldLimits::everyTextFieldTakesNoMoreThanItsColumn()
{
    QFETCH(Window, window);
    QFETCH(int, command);
    std::unique_ptr<QWidget> shown = open(window, command);
    // The window is shown and exposed before the check, so its fields are examined as a user sees
    // them.
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    const QString where = QString::fromUtf8(QTest::currentDataTag());
    for (QWidget *field : textFields(shown.get())) {
        checkField(field, where);
        // A failing QVERIFY inside checkField returns only from checkField. The loop therefore
        // stops here so that only the first failing field is reported.
        if (QTest::currentTestFailed())
            return;
    }
    checkGridEditors(shown.get(), where);
    // checkField and a new grid row may leave an editor window modified. The prompter is told to
    // answer the next prompt with No before the window is closed.
    if (auto *editor = qobject_cast<EditorWindow *>(shown.get()); editor && editor->isVisible()) {
        prompts().answerNext(Answer::No);
        shown->close();
    }
}

void TestFieldLimits::longTextsAreStored_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QString>("table");
    // Only windows that store one record of one table take part. The table given here is the one
    // that unqualified bound columns belong to.
    QTest::newRow("Kunden: a 300-character name") << Window::Customers << "KUNDEN";
    QTest::newRow("Techniker") << Window::Technicians << "TECHNIKER";
    QTest::newRow("Briefe: a long address") << Window::Letters << "BRIEFE";
    QTest::newRow("Kassenbuch") << Window::CashBook << "KASSENBUCH";
    QTest::newRow("Benutzer") << Window::Users << "BENUTZER";
    QTest::newRow("Labordaten") << Window::Laboratory << "LABORDATEN";
}

// Fills every text field with 300 characters (memos: 600, in lines) and stores the record: nothing is
// refused, and each column holds as much of the text as it can.
void TestFieldLimits::longTextsAreStored()
{
    QFETCH(Window, window);
    QFETCH(QString, table);
    std::unique_ptr<QWidget> shown = open(window, 0);
    shown->show();
    QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
    QHash<QString, int> written;  // column → characters put into its field
    int letter = 0;
    for (QWidget *field : textFields(shown.get())) {
        // Letters cycle from a to z, so neighbouring fields hold different characters.
        const QChar fill = QLatin1Char(char('a' + letter++ % 26));
        // Pasted, as a user would: selected and replaced.
        if (m_notStored.contains(field->objectName())) {
            // Fields not stored as typed get the short text "geheim" and are left out of the
            // length check.
            static_cast<QLineEdit *>(field)->selectAll();
            static_cast<QLineEdit *>(field)->insert(QStringLiteral("geheim"));
            continue;
        }
        // Fields that are checked before storing get their valid sample value instead of 300
        // letters, and are left out of the length check.
        if (m_checkedValues.contains(field->objectName())) {
            static_cast<QLineEdit *>(field)->selectAll();
            static_cast<QLineEdit *>(field)->insert(m_checkedValues.value(field->objectName()));
            continue;
        }
        // A window may keep a page in a table of its own (the laboratory data's "Mahnwesen").
        const QString column = boundColumnOf(field).section(QLatin1Char('.'), 0, 0) == table
                                   ? boundColumnOf(field).section(QLatin1Char('.'), 1)
                                   : boundColumnOf(field);
        if (auto *edit = qobject_cast<QLineEdit *>(field)) {
            edit->selectAll();
            edit->insert(QString(300, fill));
            written.insert(column, 300);
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(field)) {
            // A memo gets 12 lines of 49 letters joined by 11 line breaks: 12 × 49 + 11 = 599
            // characters.
            const QString lines = QStringList(12, QString(49, fill)).join(QLatin1Char('\n'));
            memo->selectAll();
            memo->insertPlainText(lines);
            written.insert(column, int(lines.size()));
        }
    }
    // A spin box named "Betrag" gets 12.5; it is the only value that is not text that this test
    // fills in.
    if (auto *amount = shown->findChild<QDoubleSpinBox *>(QStringLiteral("Betrag")))
        amount->setValue(12.5);

    if (auto *editor = qobject_cast<EditorWindow *>(shown.get())) {
        // Saving must raise no prompt; the prompt texts are joined so a failure shows them. The
        // window must also be unmodified afterwards.
        editor->runCommand(EditorWindow::Save);
        QCOMPARE(prompts().texts().join(QLatin1Char('|')), QString());
        QVERIFY(!editor->isModified());
    } else {
        // A dialog is stored through its accept slot and must close without any prompt.
        QMetaObject::invokeMethod(shown.get(), "accept");
        QCOMPARE(prompts().texts(), QStringList());
        QVERIFY(!shown->isVisible());
    }

    // An empty hash would mean no field was filled, so the test fails instead of passing with
    // nothing checked.
    QVERIFY(!written.isEmpty());
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        // Bare column names are qualified with the window's table again before the lookup.
        const QString bound = it.key().contains(QLatin1Char('.')) ? it.key() : table + QLatin1Char('.') + it.key();
        // stored is the longest value in the column. A column shorter than the written text must
        // hold exactly its length; otherwise, and for a blob, it must hold at least what was
        // written. For example, a VARCHAR(100) given 300 letters expects 100, and a blob given 599
        // expects 599 or more.
        const int length = columnLength(bound);
        // The table and column names come from the bindings of the code.
        const int stored = m_data->db()
                               .scalar(QStringLiteral("SELECT MAX(CHAR_LENGTH(%1)) FROM %2")
                                           .arg(bound.section(QLatin1Char('.'), 1), bound.section(QLatin1Char('.'), 0, 0)))
                               .toInt();
        // Line breaks may be stored as two characters.
        QVERIFY2(length > 0 && length < it.value() ? stored == length : stored >= it.value(),
                 qPrintable(QStringLiteral("%1 holds %2 characters, the column %3").arg(it.key()).arg(stored).arg(length)));
    }
}

QTEST_MAIN(TestFieldLimits)
#include "tst_fieldlimits.moc"
