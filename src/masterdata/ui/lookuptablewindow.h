#pragma once
#include "common/messages.h"
#include "widgets/editorwindow.h"
#include "masterdata/lookuptablestore.h"

class QLabel;
class QModelIndex;
class QTableView;

namespace velmo {

class LookupTableModel;
class TdmAllData;

// The window of every lookup table (tooth shades, titles, units, funds, kinds of work, salutations,
// departments): one editable grid over the whole table and a one-panel status bar. The definition gives
// caption, table, grid name, columns, generator, help topic and what "&Löschen" does.
//
// Rows are stored one at a time: "&Speichern", leaving a changed row, or "Ja" to the change question.
// Enter in the grid goes to the next row (units: first to the second column) and past the last row
// appends a new one. A new row nobody typed into is dropped, never stored. Without the write right of
// the master data ("STAMMDATEN") the table is only shown.
class TfrmLookupTable : public EditorWindow
{
    Q_OBJECT

public:
    TfrmLookupTable(TdmAllData &data, const LookupTableDefinition &definition, QWidget *parent = nullptr);

    QString helpTopic() const override { return m_store.definition().helpTopic; }
    QString statusText() const;
    LookupTableModel *model() const { return m_model; }
    QTableView *grid() const { return m_grid; }

    void reject() override;

protected:
    void newRecord() override;
    bool saveRecord() override;
    void printRecord() override;
    void deleteRecord() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setCaptions();
    int currentRow() const;
    void setStatus(const QString &text);
    void followChanges();
    void enterPressed();
    void startNewRow();
    void discardUnsavedChanges();
    // Stores a changed row, drops an untouched new one. False when storing failed (the error is shown).
    bool leaveRow(int row);
    // Stores the row's changes (or deletes it) through the update-error window; false when the user
    // cancelled there. Other refusals are thrown.
    bool storeRow(int row);
    bool deleteRow(int row);
    QList<UpdateError::Field> rowFields(int row) const;
    void currentRowChanged(const QModelIndex &current, const QModelIndex &previous);

    LookupTableStore m_store;
    LookupTableModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QLabel *m_status = nullptr;
    bool m_readOnly = false;
    bool m_moving = false;  // the window itself changes rows or the current row
};

}
