#pragma once
#include "documents/workdescriptions.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <QTreeWidget>
#include <optional>

namespace velmo {

// The tree of work-description groups: main groups with their sub groups, in the order given. Every
// item carries its group (TABNode). With moving allowed a sub group can be dragged onto another main
// group; the tree itself changes nothing but asks with moveRequested().
class ABTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    ABTreeWidget(QWidget *parent, const QString &objectName);

    // Fills the tree anew and selects the group `selectSatzNr` (the first one when it is not there).
    void showGroups(const QList<ABGroup> &groups, int selectSatzNr = 0);
    std::optional<TABNode> currentNode() const;
    static TABNode nodeOf(const QTreeWidgetItem *item);
    QTreeWidgetItem *itemOf(int satzNr) const;

    void setMovingAllowed(bool allowed);

signals:
    void moveRequested(const velmo::TABNode &subGroup, const velmo::TABNode &target);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    std::optional<TABNode> dropTarget(const QPoint &position) const;
};

// The texts of a group as the grid shows them: group number and text number (always hidden), the
// group's name and the text. Odd rows in the window colour, even rows in the info-tip colour.
class ABTextModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { ColGroupSatzNr, ColTextSatzNr, ColGroupName, ColText, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setTexts(const QList<ABText> &texts);
    const QList<ABText> &texts() const { return m_texts; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<ABText> m_texts;
};

// The read-only grid of the texts (`gridABTexte`): whole rows, the texts wrapped in rows of 50 pixels
// that the user may resize, the columns fitted to the width.
class ABTextGrid : public QTableView
{
    Q_OBJECT
public:
    explicit ABTextGrid(QWidget *parent);

    ABTextModel *textModel() const { return m_model; }
    // Shows the texts of a group; the group-name column only for a main group, at least 100 pixels wide.
    void showTexts(const TABNode &node, const QList<ABText> &texts);
    void clearTexts();
    // The text of the current row; none on an empty grid.
    std::optional<ABText> currentText() const;

private:
    ABTextModel *m_model;
};

}
