#pragma once
#include "common/searchdefinitions.h"

#include <QDialog>

class QTableView;

namespace velmo {

class TdmAllData;
class RowTableModel;

// The general record search: the rows of a search definition in the grid `gridSuche`; OK or a double
// click chooses the current row.
class TfrmSimpleSuche : public QDialog
{
    Q_OBJECT
public:
    // Runs the query; a database error is thrown (fb::Error).
    TfrmSimpleSuche(QWidget *owner, TdmAllData &data, const TOpenRecordData &definition,
                    const QString &pattern = QString());

    // The whole number in the definition's result column of the current row; -1 without a row.
    qint64 chosenValue() const;

private:
    void setUpGrid(const TOpenRecordData &definition);
    void acceptWhenRowChosen();

    TOpenRecordData m_definition;
    RowTableModel *m_model;
    QTableView *m_grid;
};

struct SearchResult
{
    int modalResult;  // 1 OK, 2 cancel
    qint64 value;     // the chosen row's result column; -1 when cancelled
};

// Shows the record search modally; an empty pattern (or a definition without a pattern statement)
// lists everything. A database error is shown as a message and counts as cancel.
SearchResult ShowSimpleSearch(QWidget *owner, TdmAllData &data, const TOpenRecordData &definition,
                              const QString &pattern = QString());

}
