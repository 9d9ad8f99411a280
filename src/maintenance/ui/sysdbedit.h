#pragma once
#include "maintenance/databaseeditor.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QSyntaxHighlighter>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTabWidget;

namespace velmo {

class TdmAllData;

// Rows of the database editor for a grid; the rows of an opened table may be edited cell by cell (each
// change goes to the database at once, through the editor).
class DatabaseRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    DatabaseRowsModel(DatabaseEditor &editor, QObject *parent = nullptr);

    void showTable(const QString &table, const TableRows &rows);
    void showResult(const TableRows &rows);
    const QString &table() const { return m_table; }
    QByteArray rowKey(int row) const { return m_rows.rowKeys.value(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    DatabaseEditor &m_editor;
    QString m_table;  // empty: a statement's result, read only
    TableRows m_rows;
};

// Colours SQL: key words, texts in quotes, numbers and comments.
class SqlHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit SqlHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;
};

// The database editor of the service account: page "Tables" (a table of the database in an editable grid)
// and page "SQL" (any statement, its result below). The work is taken back unless the user keeps it
// when the window closes.
class TfrmSysDBEdit : public QDialog
{
    Q_OBJECT
public:
    TfrmSysDBEdit(TdmAllData &data, QWidget *parent = nullptr);

    void btnOpenClick();
    void btnExecuteClick();
    void deleteCurrentRow();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void fillTableNames();

    DatabaseEditor m_editor;
    QTabWidget *pcPages;
    QComboBox *cbTables;
    QTableView *gridTable;
    DatabaseRowsModel *m_tableModel;
    QPlainTextEdit *memoSQL;
    QTableView *gridResult;
    DatabaseRowsModel *m_resultModel;
};

}
