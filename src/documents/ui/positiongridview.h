#pragma once
#include "data/columnlengths.h"

#include <QStyledItemDelegate>
#include <QTableView>

namespace velmo {

// Editors of the position grid: plain line edits for every field, numbers in the program's German
// format. A field the user did not change is not written back, so leaving a price with Enter never
// asks about it. While an edit is being taken (the session may ask a question or open a search), the
// editor losing its focus to that dialog neither commits nor closes it a second time.
class PositionGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The catalogue number and the technician's short name take no more than their columns hold.
    PositionGridDelegate(ColumnLengths lengths, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    // Whether the last edit was taken (or left unchanged); a refused one keeps the cursor in its field.
    bool lastEditAccepted() const { return m_lastEditAccepted; }

signals:
    // The "…" of a number or technician cell (its button, or F4): search with what is typed.
    void searchRequested(QWidget *editor, const QModelIndex &index, const QString &typed);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    ColumnLengths m_lengths;
    mutable bool m_committing = false;
    mutable bool m_lastEditAccepted = true;
};

// The position grid `gridPos`, made for typing a document from the keyboard: typing starts editing,
// Enter (or Tab) takes the field and moves to the next field to fill (see nextEntryField), and a refused
// entry keeps the cursor in its field. The number and technician cells search with "…" (or F4); Delete
// on a row asks what to delete (deleteRequested); rows move by dragging.
class PositionGridView : public QTableView
{
    Q_OBJECT
public:
    explicit PositionGridView(ColumnLengths lengths, QWidget *parent = nullptr);

    // Puts the cursor into the field and opens its editor.
    void editCell(int row, int column);

signals:
    void deleteRequested(int row);

protected:
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void moveToNextField(const QModelIndex &from);
    void search(QWidget *editor, const QModelIndex &index, const QString &typed);
};

}
