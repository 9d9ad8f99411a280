/*
 * Shows a database editor with two pages, a table grid and a statement box, both resting on one
 * DatabaseEditor built on the program's connection. Each grid has its own DatabaseRowsModel
 * caching a TableRows. The table model holds its table's name and sends each edited cell and each
 * deleted row to the editor by the row's key. The result model has no name and stays read only.
 * The list of tables is read again whenever the window is shown or becomes active. Closing goes
 * through done, which asks whether the editor's changes are kept or discarded.
 */
#include "maintenance/ui/sysdbedit.h"

#include "common/messages.h"
#include "data/datamodule.h"

#include <QComboBox>
#include <algorithm>
#include <functional>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace velmo {

// ----- rows -----

DatabaseRowsModel::DatabaseRowsModel(DatabaseEditor &editor, QObject *parent) : QAbstractTableModel(parent), m_editor(editor)
{
}

void DatabaseRowsModel::showTable(const QString &table, const TableRows &rows)
{
    // A full reset, because the table, its columns and its row count all change at once; views
    // drop their selection with it.
    beginResetModel();
    m_table = table;
    m_rows = rows;
    endResetModel();
}

void DatabaseRowsModel::showResult(const TableRows &rows)
{
    // An empty table name marks the rows as a statement's result, which flags then keeps read
    // only.
    showTable(QString(), rows);
}

int DatabaseRowsModel::rowCount(const QModelIndex &parent) const
{
    // Flat table: a valid parent has no children, as table models require.
    return parent.isValid() ? 0 : int(m_rows.rows.size());
}

int DatabaseRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.columns.size());
}

QVariant DatabaseRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    // value gives an invalid QVariant for a column past the row's end, and that shows as (NULL).
    const QVariant value = m_rows.rows.at(index.row()).value(index.column());
    // Binary values show only their size, e.g. a 2048-byte value reads (BLOB, 2048 Bytes).
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("(BLOB, %1 Bytes)").arg(value.toByteArray().size());
    if (value.isNull())
        return role == Qt::EditRole ? QVariant(QString()) : QVariant(QStringLiteral("(NULL)"));
    return value;
}

bool DatabaseRowsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Refuses other roles and every cell that flags marks read only, i.e. result rows and binary
    // cells.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // An emptied cell stores NULL.
    const QVariant stored = value.toString().isEmpty() ? QVariant() : QVariant(value.toString());
    try {
        // The database is written first, addressed by the row's key. The cached row changes only
        // when that succeeds, so a failed update leaves the old value showing.
        m_editor.setCell(m_table, rowKey(index.row()), m_rows.columns.at(index.column()), stored);
    } catch (const std::exception &e) {
        showDatabaseError(e);
        return false;
    }
    m_rows.rows[index.row()][index.column()] = stored;
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags DatabaseRowsModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Binary cells stay read only, since data shows them only as a size text that could not be
    // written back.
    const bool binary = index.isValid() && m_rows.rows.at(index.row()).value(index.column()).typeId() == QMetaType::QByteArray;
    if (!m_table.isEmpty() && !binary)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant DatabaseRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_rows.columns.value(section);
    // The vertical header numbers rows from 1.
    return section + 1;
}

// ----- SQL colours -----

SqlHighlighter::SqlHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
{
}

// Colours one line. Formats applied later override earlier ones, so keywords lose to numbers,
// numbers to quoted texts, and those to line comments, with block comments applied last.
void SqlHighlighter::highlightBlock(const QString &text)
{
    static const QRegularExpression keywords(
        QStringLiteral("\\b(SELECT|FROM|WHERE|AND|OR|NOT|IN|IS|NULL|INSERT|INTO|VALUES|UPDATE|SET|DELETE|CREATE|ALTER|DROP|"
                       "TABLE|VIEW|INDEX|TRIGGER|PROCEDURE|SEQUENCE|GENERATOR|ORDER|BY|GROUP|HAVING|JOIN|LEFT|RIGHT|INNER|"
                       "OUTER|ON|AS|DISTINCT|UNION|ALL|BETWEEN|LIKE|CONTAINING|STARTING|WITH|EXISTS|CASE|WHEN|THEN|ELSE|"
                       "END|BEGIN|RETURNING|EXECUTE|FIRST|SKIP|ROWS|DESC|DESCENDING|ASC|COUNT|SUM|MIN|MAX|AVG|CAST|"
                       "COALESCE|GEN_ID)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression numbers(QStringLiteral("\\b\\d+(\\.\\d+)?\\b"));
    // A doubled quote stays inside the text and the closing quote is optional, so an unfinished
    // text is coloured to the end of the line.
    static const QRegularExpression strings(QStringLiteral("'([^']|'')*'?"));
    static const QRegularExpression lineComment(QStringLiteral("--[^\\n]*"));

    QTextCharFormat keyword;
    keyword.setForeground(Qt::darkBlue);
    keyword.setFontWeight(QFont::Bold);
    QTextCharFormat number;
    number.setForeground(Qt::darkMagenta);
    QTextCharFormat string;
    string.setForeground(Qt::darkRed);
    QTextCharFormat comment;
    comment.setForeground(Qt::darkGreen);
    comment.setFontItalic(true);

    auto apply = [&](const QRegularExpression &pattern, const QTextCharFormat &format) {
        for (auto it = pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            setFormat(int(match.capturedStart()), int(match.capturedLength()), format);
        }
    };
    apply(keywords, keyword);
    apply(numbers, number);
    apply(strings, string);
    apply(lineComment, comment);

    // Block comments may span lines: state 1 = inside one at the end of the line.
    setCurrentBlockState(0);
    int start = previousBlockState() == 1 ? 0 : int(text.indexOf(QStringLiteral("/*")));
    while (start >= 0) {
        const int end = int(text.indexOf(QStringLiteral("*/"), start + (previousBlockState() == 1 && start == 0 ? 0 : 2)));
        if (end < 0) {
            setCurrentBlockState(1);
            setFormat(start, int(text.size()) - start, comment);
            break;
        }
        setFormat(start, end + 2 - start, comment);
        start = int(text.indexOf(QStringLiteral("/*"), end + 2));
    }
}

// ----- window -----

TfrmSysDBEdit::TfrmSysDBEdit(TdmAllData &data, QWidget *parent) : QDialog(parent), m_editor(data.db())
{
    setObjectName(QStringLiteral("frmSysDBEdit"));
    setWindowTitle(QStringLiteral("DB edit"));
    pcPages = new QTabWidget(this);
    pcPages->setObjectName(QStringLiteral("pcPages"));

    // Page "Tables".
    auto *tables = new QWidget(pcPages);
    cbTables = new QComboBox(tables);
    cbTables->setObjectName(QStringLiteral("cbTables"));
    cbTables->setPlaceholderText(QStringLiteral("Select a table..."));
    cbTables->setMinimumWidth(240);
    auto *open = new QPushButton(QStringLiteral("&Open"), tables);
    open->setObjectName(QStringLiteral("btnOpen"));
    connect(open, &QPushButton::clicked, this, &TfrmSysDBEdit::btnOpenClick);
    auto *tablesLabel = new QLabel(QStringLiteral("Tables:"), tables);
    tablesLabel->setBuddy(cbTables);
    m_tableModel = new DatabaseRowsModel(m_editor, this);
    gridTable = new QTableView(tables);
    gridTable->setObjectName(QStringLiteral("gridTable"));
    gridTable->setModel(m_tableModel);
    // The navigator: moving through the rows, deleting one, reading the table again.
    auto *navigator = new QHBoxLayout;
    // Each entry gives a button's object name, caption and action, and the loop below creates the
    // buttons in this order. Prior stops at row 0 and Next at the last row; with no current row,
    // both select row 0.
    const struct
    {
        const char *name;
        const char *caption;
        std::function<void()> action;
    } moves[] = {
        {"nbFirst", "|<", [this] { gridTable->selectRow(0); }},
        {"nbPrior", "<", [this] { gridTable->selectRow(std::max(0, gridTable->currentIndex().row() - 1)); }},
        {"nbNext", ">", [this] { gridTable->selectRow(std::min(m_tableModel->rowCount() - 1, gridTable->currentIndex().row() + 1)); }},
        {"nbLast", ">|", [this] { gridTable->selectRow(m_tableModel->rowCount() - 1); }},
        {"nbDelete", "-", [this] { deleteCurrentRow(); }},
        {"nbRefresh", "Refresh", [this] { btnOpenClick(); }},
    };
    for (const auto &move : moves) {
        auto *button = new QPushButton(QLatin1String(move.caption), tables);
        button->setObjectName(QLatin1String(move.name));
        connect(button, &QPushButton::clicked, this, move.action);
        navigator->addWidget(button);
    }
    navigator->addStretch();
    auto *tableRow = new QHBoxLayout;
    tableRow->addWidget(tablesLabel);
    tableRow->addWidget(cbTables);
    tableRow->addWidget(open);
    tableRow->addStretch();
    auto *tablesLayout = new QVBoxLayout(tables);
    tablesLayout->addLayout(tableRow);
    tablesLayout->addLayout(navigator);
    tablesLayout->addWidget(gridTable, 1);
    pcPages->addTab(tables, QStringLiteral("Tables"));

    // Page "SQL".
    auto *sqlPage = new QWidget(pcPages);
    memoSQL = new QPlainTextEdit(sqlPage);
    memoSQL->setObjectName(QStringLiteral("memoSQL"));
    memoSQL->setFont(QFont(QStringLiteral("Monospace")));
    // Parented to the document, so it lives as long as the text box and needs no pointer of its
    // own.
    new SqlHighlighter(memoSQL->document());
    auto *execute = new QPushButton(QStringLiteral("E&xecute"), sqlPage);
    execute->setObjectName(QStringLiteral("btnExecute"));
    connect(execute, &QPushButton::clicked, this, &TfrmSysDBEdit::btnExecuteClick);
    // The result model is never given a table name, so its rows stay read only.
    m_resultModel = new DatabaseRowsModel(m_editor, this);
    gridResult = new QTableView(sqlPage);
    gridResult->setObjectName(QStringLiteral("gridResult"));
    gridResult->setModel(m_resultModel);
    auto *sqlLayout = new QVBoxLayout(sqlPage);
    sqlLayout->addWidget(memoSQL, 1);
    auto *executeRow = new QHBoxLayout;
    executeRow->addWidget(execute);
    executeRow->addStretch();
    sqlLayout->addLayout(executeRow);
    sqlLayout->addWidget(gridResult, 2);
    pcPages->addTab(sqlPage, QStringLiteral("SQL"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcPages);
    resize(900, 600);
}

void TfrmSysDBEdit::fillTableNames()
{
    // The choice is remembered before the list is refilled. When that name is gone, indexOf gives
    // -1, which clears the choice and brings back the placeholder.
    const QString chosen = cbTables->currentText();
    try {
        const QStringList names = m_editor.tableNames();
        cbTables->clear();
        cbTables->addItems(names);
        cbTables->setCurrentIndex(int(names.indexOf(chosen)));
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
}

void TfrmSysDBEdit::showEvent(QShowEvent *event)
{
    // Filled before the window shows and again in changeEvent each time it becomes the active
    // window, so tables added or dropped in the meantime appear.
    fillTableNames();
    QDialog::showEvent(event);
}

void TfrmSysDBEdit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        fillTableNames();
    QDialog::changeEvent(event);
}

void TfrmSysDBEdit::btnOpenClick()
{
    // When nothing is chosen, nothing is opened. Refresh runs this too, so it reads whichever
    // table the box currently shows.
    const QString table = cbTables->currentText();
    if (table.isEmpty())
        return;
    try {
        m_tableModel->showTable(table, m_editor.openTable(table));
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
}

void TfrmSysDBEdit::deleteCurrentRow()
{
    const int row = gridTable->currentIndex().row();
    // Needs a current row and an opened table; result rows cannot be deleted.
    if (row < 0 || m_tableModel->table().isEmpty())
        return;
    if (askConfirmation(QStringLiteral("Sind Sie sicher, daß Sie diesen Datensatz löschen wollen?")) != Answer::Yes)
        return;
    try {
        // Deletes by the row's key, then reads the whole table again so the grid and its row
        // numbers match the database.
        m_editor.deleteRow(m_tableModel->table(), m_tableModel->rowKey(row));
        m_tableModel->showTable(m_tableModel->table(), m_editor.openTable(m_tableModel->table()));
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
}

void TfrmSysDBEdit::btnExecuteClick()
{
    m_resultModel->showResult({});  // the previous result is closed first
    try {
        const TableRows rows = m_editor.execute(memoSQL->toPlainText());
        m_resultModel->showResult(rows);
        // No columns means the statement returned no rows, so the number of affected rows is
        // reported instead.
        if (rows.columns.isEmpty())
            showInformation(QStringLiteral("Die Anweisung wurde ausgeführt (%1 Datensätze).").arg(rows.affectedRows));
    } catch (const std::exception &e) {
        showDatabaseError(e);
    }
}

// Every way of closing ends here, including Escape and the window's close button, since QDialog
// routes them through reject.
void TfrmSysDBEdit::done(int result)
{
    if (m_editor.hasChanges()) {
        const Answer answer = askConfirmation(QStringLiteral("Sollen die Änderungen in der Datenbank gespeichert werden?"),
                                              BtnYes | BtnNo | BtnCancel);
        // Cancel keeps the window open with the changes still pending.
        if (answer == Answer::Cancel)
            return;
        try {
            if (answer == Answer::Yes)
                m_editor.keep();
            else
                m_editor.discard();
        } catch (const std::exception &e) {
            // A failed keep or discard also keeps the window open, so the choice can be made
            // again.
            showDatabaseError(e);
            return;
        }
    }
    QDialog::done(result);
}

}
