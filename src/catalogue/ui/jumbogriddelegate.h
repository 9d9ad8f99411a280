#pragma once
#include "data/columnlengths.h"
#include <QStyledItemDelegate>

#include <functional>

namespace velmo {

// Cell editors of the bundle lines: "Nr" in a line edit (no longer than BEB.NR holds) with an ellipsis button (`btnNrSuche`) that
// opens the item search, "Menge" in a line edit taking a number with the locale's decimal comma. A selected line of a
// private item shows the private colour as text colour.
class JumboGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // `searchItem` is called with the line whose ellipsis was clicked.
    JumboGridDelegate(std::function<void(int row)> searchItem, ColumnLengths lengths, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    std::function<void(int row)> m_searchItem;
    ColumnLengths m_lengths;
};

}
