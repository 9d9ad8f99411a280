#include "widgets/listgrid.h"
#include "common/messages.h"
#include "data/listmodel.h"

#include <QApplication>
#include <QHeaderView>
#include <QStyle>

#include <algorithm>

namespace velmo {

ListGrid::ListGrid(QWidget *parent) : QTableView(parent)
{
}

void ListGrid::setListModel(ListModel *model)
{
    m_list = model;
    setModel(model);
}

// The texts are measured with the font's metrics, as the item delegate pads them; laying each cell out as
// the delegate would cost as much as painting the page again.
void ListGrid::fitColumns()
{
    QAbstractItemModel *list = model();
    if (!list)
        return;
    const QFontMetrics metrics(font());
    const int padding = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + (showGrid() ? 1 : 0);
    const int rows = std::min(list->rowCount(), kSampleRows);
    QHeaderView *header = horizontalHeader();
    for (int column = 0; column < list->columnCount(); ++column) {
        int width = header->sectionSizeHint(column);
        for (int row = 0; row < rows; ++row)
            width = std::max(width, metrics.horizontalAdvance(list->data(list->index(row, column)).toString()) + padding);
        header->resizeSection(column, width);
    }
}

void ListGrid::keyboardSearch(const QString &search)
{
    const QModelIndex current = currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    if (!m_list || !m_list->isTextColumn(column)) {
        QTableView::keyboardSearch(search);
        return;
    }
    if (search.isEmpty()) {
        m_typed.clear();
        return;
    }
    if (!m_sinceTyped.isValid() || m_sinceTyped.elapsed() > QApplication::keyboardInputInterval()) {
        m_typed.clear();
        m_nothingFound = false;
    }
    m_typed += search;
    m_sinceTyped.start();
    if (m_nothingFound)
        return;  // a longer text matches nothing either; said once
    const int row = m_list->findStartingWith(column, m_typed);
    if (row < 0) {
        m_nothingFound = true;
        showInformation(QStringLiteral("Kein Eintrag der Liste beginnt mit „%1“.").arg(m_typed));
        m_sinceTyped.start();  // the keys typed while the message was shown belong to the same text
        return;
    }
    const QModelIndex found = m_list->index(row, column);
    setCurrentIndex(found);
    scrollTo(found);
}

}
