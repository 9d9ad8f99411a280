#pragma once
#include "data/columnlengths.h"

#include <QStyledItemDelegate>

namespace velmo {

// Cell editors and painting of the service grid (over a BebTableModel):
// - texts in line edits limited to what their BEB column holds, numbers in line edits that take the locale's
//   decimal comma and give the model numbers (an emptied cell gives NULL), the group in a drop-down;
//   every keystroke reaches the model at once, so "Speichern" follows the typing;
// - a selected row of a private item shows its colour as text colour (unselected rows have it as
//   background);
// - "M-Kombi" and "KN-Kombi" carry an ellipsis button that opens the row's combination rules.
class BebGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    BebGridDelegate(ColumnLengths lengths, QObject *parent)
        : QStyledItemDelegate(parent), m_lengths(std::move(lengths)) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

signals:
    void ellipsisClicked(const QModelIndex &index);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    ColumnLengths m_lengths;
};

}
