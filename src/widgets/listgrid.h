#pragma once
#include <QElapsedTimer>
#include <QTableView>

namespace velmo {

class ListModel;

// The grid of a list that is read in pages (ListModel): the main window's lists and the document lists.
//  - Type-to-find looks in the whole list, not only in the rows read so far: the typed text is asked of the
//    database in the list's order, the list is read up to the first row whose current column starts with
//    it, and that row becomes the current one. When no row starts so, the message says so and the current
//    row stays, so Enter never opens a row that merely came next.
//  - Columns fit a sample of the first rows, not every row read (a list of 100,000 rows is shown at once).
class ListGrid : public QTableView
{
    Q_OBJECT
public:
    explicit ListGrid(QWidget *parent = nullptr);

    void setListModel(ListModel *model);
    ListModel *listModel() const { return m_list; }

    // Fits the columns to their headings and to the texts of the first kSampleRows rows.
    void fitColumns();
    static constexpr int kSampleRows = 30;

    void keyboardSearch(const QString &search) override;

private:
    ListModel *m_list = nullptr;
    QString m_typed;
    bool m_nothingFound = false;
    QElapsedTimer m_sinceTyped;
};

}
