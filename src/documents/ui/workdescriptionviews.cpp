/*
 * Implements the group tree and the text grid for the work descriptions. The tree keeps each
 * node's fields in item data roles, so nodeOf() can rebuild a TABNode from any item. It checks
 * drags within itself against WorkDescriptions::canMove() and only reports a drop through
 * moveRequested(). ABTextModel holds the list of texts and replaces it whole. ABTextGrid shows
 * that list and hides the number columns, and shows the group-name column only for a main group.
 */
#include "documents/ui/workdescriptionviews.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QPalette>

namespace velmo {

namespace {

// Roles beyond Qt::UserRole, so they do not collide with Qt's own.
enum Role { SatzNrRole = Qt::UserRole + 1, MidRole, SidRole, NameRole };

// Holds every TABNode field in its own role, which nodeOf() reads back in the same order.
QTreeWidgetItem *newItem(const TABNode &node)
{
    auto *item = new QTreeWidgetItem({node.Text});
    item->setData(0, SatzNrRole, node.SatzNr);
    item->setData(0, MidRole, node.MID);
    item->setData(0, SidRole, node.SID);
    item->setData(0, NameRole, node.Text);
    return item;
}

}

ABTreeWidget::ABTreeWidget(QWidget *parent, const QString &objectName) : QTreeWidget(parent)
{
    setObjectName(objectName);
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The selection stays visible while the tree has no focus.
    QPalette shown = palette();
    // The inactive highlight colours are copied from the active ones.
    shown.setColor(QPalette::Inactive, QPalette::Highlight, shown.color(QPalette::Active, QPalette::Highlight));
    shown.setColor(QPalette::Inactive, QPalette::HighlightedText, shown.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(shown);
}

void ABTreeWidget::setMovingAllowed(bool allowed)
{
    // All four settings follow the same flag, so moving is either fully on or fully off.
    setDragEnabled(allowed);
    setAcceptDrops(allowed);
    setDragDropMode(allowed ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
    setDropIndicatorShown(allowed);
}

void ABTreeWidget::showGroups(const QList<ABGroup> &groups, int selectSatzNr)
{
    // Signals stay blocked while clearing and refilling, so no current-item change is announced
    // halfway through.
    QSignalBlocker quiet(this);
    clear();
    for (const ABGroup &group : groups) {
        QTreeWidgetItem *main = newItem(group.node);
        for (const TABNode &sub : group.subGroups)
            main->addChild(newItem(sub));
        addTopLevelItem(main);
    }
    expandAll();
    // A SatzNr of 0 or one no longer found falls back to the first top-level item, or null when
    // there are no groups.
    QTreeWidgetItem *selected = selectSatzNr > 0 ? itemOf(selectSatzNr) : nullptr;
    if (!selected)
        selected = topLevelItem(0);
    // Unblocked before setCurrentItem(), so the new current item is announced exactly once.
    quiet.unblock();
    setCurrentItem(selected);
    // After clear() the current item is already null, so setting null again would announce
    // nothing. The explicit signal lets the panel empty its grid.
    if (!selected)
        emit currentItemChanged(nullptr, nullptr);
}

// Reads the roles that newItem() wrote; the item must not be null.
TABNode ABTreeWidget::nodeOf(const QTreeWidgetItem *item)
{
    return {item->data(0, SatzNrRole).toInt(), item->data(0, MidRole).toInt(), item->data(0, SidRole).toInt(),
            item->data(0, NameRole).toString()};
}

std::optional<TABNode> ABTreeWidget::currentNode() const
{
    const QTreeWidgetItem *item = currentItem();
    return item ? std::optional<TABNode>(nodeOf(item)) : std::nullopt;
}

QTreeWidgetItem *ABTreeWidget::itemOf(int satzNr) const
{
    // The iterator needs a non-const tree, hence the cast. It visits groups and subgroups in
    // order, and the first item with a matching SatzNr wins.
    for (QTreeWidgetItemIterator it(const_cast<ABTreeWidget *>(this)); *it; ++it)
        if ((*it)->data(0, SatzNrRole).toInt() == satzNr)
            return *it;
    return nullptr;
}

std::optional<TABNode> ABTreeWidget::dropTarget(const QPoint &position) const
{
    // The dragged node is taken to be the current item, since moving works on the selected group.
    const QTreeWidgetItem *item = itemAt(position);
    const std::optional<TABNode> dragged = currentNode();
    if (!item || !dragged || !WorkDescriptions::canMove(*dragged, nodeOf(item)))
        return std::nullopt;
    return nodeOf(item);
}

void ABTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    // Only drags that start in this tree from a subgroup are taken. A main group cannot be
    // dragged.
    if (event->source() == this && currentNode() && !currentNode()->isMainGroup())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ABTreeWidget::dragMoveEvent(QDragMoveEvent *event)
{
    // Each hover position is checked with canMove(), so the cursor shows a refusal over an item
    // that is not allowed.
    if (event->source() == this && dropTarget(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ABTreeWidget::dropEvent(QDropEvent *event)
{
    // The target is checked once more at drop time; a drop from another source gives no target.
    const std::optional<TABNode> target = event->source() == this ? dropTarget(event->position().toPoint()) : std::nullopt;
    // The tree is not rearranged by the drop: the window moves the group and shows the tree anew.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // currentNode() is set here, since dropTarget() returns a value only when a current node
    // exists.
    if (target)
        emit moveRequested(*currentNode(), *target);
}

// ---- texts ----

void ABTextModel::setTexts(const QList<ABText> &texts)
{
    // A full reset, since the whole list is replaced at once.
    beginResetModel();
    m_texts = texts;
    endResetModel();
}

int ABTextModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_texts.size()); }

int ABTextModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ABTextModel::data(const QModelIndex &index, int role) const
{
    // Guards against invalid indexes and rows past the list.
    if (!index.isValid() || index.row() >= m_texts.size())
        return {};
    const ABText &t = m_texts.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case ColGroupSatzNr: return t.groupSatzNr;
        case ColTextSatzNr: return t.textSatzNr;
        case ColGroupName: return t.groupName;
        case ColText: return t.text;
        default: return {};
        }
    }
    // Rows alternate: even rows use the base colours and odd rows the tooltip colours.
    if (role == Qt::BackgroundRole)
        return QApplication::palette().color(index.row() % 2 == 0 ? QPalette::Base : QPalette::ToolTipBase);
    if (role == Qt::ForegroundRole)
        return QApplication::palette().color(index.row() % 2 == 0 ? QPalette::Text : QPalette::ToolTipText);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignTop);
    return {};
}

QVariant ABTextModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the two visible columns have titles. The hidden number columns get none.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColGroupName: return QStringLiteral("Gruppe");
    case ColText: return QStringLiteral("Text");
    default: return {};
    }
}

ABTextGrid::ABTextGrid(QWidget *parent) : QTableView(parent), m_model(new ABTextModel(this))
{
    setObjectName(QStringLiteral("gridABTexte"));
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Rows start 50 pixels high, for wrapped text, and can still be resized by hand.
    verticalHeader()->setDefaultSectionSize(50);
    horizontalHeader()->setStretchLastSection(true);
    setColumnHidden(ABTextModel::ColGroupSatzNr, true);
    setColumnHidden(ABTextModel::ColTextSatzNr, true);
    setColumnHidden(ABTextModel::ColGroupName, true);
}

void ABTextGrid::showTexts(const TABNode &node, const QList<ABText> &texts)
{
    m_model->setTexts(texts);
    // The group-name column appears only for a main group; for a subgroup it stays hidden.
    setColumnHidden(ABTextModel::ColGroupName, !node.isMainGroup());
    if (node.isMainGroup()) {
        resizeColumnToContents(ABTextModel::ColGroupName);
        // The group-name width is kept between 100 and a third of the viewport, but never below
        // 100. With a 600-pixel viewport, a 250-pixel column becomes 200. With a 240-pixel
        // viewport, the limit is max(100, 80) = 100.
        setColumnWidth(ABTextModel::ColGroupName,
                       std::clamp(columnWidth(ABTextModel::ColGroupName), 100, std::max(100, viewport()->width() / 3)));
    }
    // The first text becomes current in the text column, so a button works at once.
    if (!texts.isEmpty())
        setCurrentIndex(m_model->index(0, ABTextModel::ColText));
}

void ABTextGrid::clearTexts() { m_model->setTexts({}); }

std::optional<ABText> ABTextGrid::currentText() const
{
    // An invalid current index has row -1 and gives no text.
    const int row = currentIndex().row();
    if (row < 0 || row >= m_model->texts().size())
        return std::nullopt;
    return m_model->texts().at(row);
}

}
