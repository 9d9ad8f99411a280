#pragma once
#include "catalogue/jumbostore.h"
#include "widgets/editorwindow.h"

#include <QSet>

class QLabel;
class QStandardItemModel;
class QTableView;

namespace velmo {

// The group editor "Jumbogruppen": the groups' names in `gridJumboGrp`, typed in place; "Neu" appends
// a row, Enter moves to the next row (on the last one it appends a row), "Speichern" writes the changed
// rows ("Daten gespeichert." in the status line), "Löschen" deletes
// the current group with its bundles after a warning.
class TfrmJumbogruppen : public EditorWindow
{
    Q_OBJECT

public:
    explicit TfrmJumbogruppen(TdmAllData &data, QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    QString statusText() const;

protected:
    void newRecord() override;
    bool saveRecord() override;
    void printRecord() override;
    void deleteRecord() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload();
    void moveToNextRow();
    void appendEmptyRow();

    JumboStore m_store;
    QStandardItemModel *m_model;
    QTableView *m_grid;
    QLabel *m_status;
    QSet<int> m_changedRows;
    bool m_readOnly = false;
};

// Opens the group editor modally; a database error is reported as a message.
void openJumboGroups(QWidget *owner, TdmAllData &data);

}
