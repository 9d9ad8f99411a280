/*
 * Adapts a list of query rows to Qt's flat table interface. setRows swaps in the data and takes
 * the column names from the first row. A per-column display entry supplies formatted text and
 * alignment, and it is kept across later setRows calls. Views read raw values through EditRole and
 * formatted ones through DisplayRole; header titles pass through columnHeading.
 */
#include "widgets/rowtablemodel.h"
#include "common/columnheadings.h"

namespace velmo {

void RowTableModel::setRows(const QList<fb::Row> &rows)
{
    // The reset brackets both the rows and the names, so a view never sees the row count of one
    // result with the column count of another.
    beginResetModel();
    m_rows = rows;
    m_columnNames = rows.isEmpty() ? QStringList() : rows.first().columnNames();
    endResetModel();
}

void RowTableModel::setColumnDisplay(int column, DisplayText text, Qt::Alignment alignment)
{
    // Entries are keyed by column index only, so one may be set before any rows arrive; a second
    // call for the same column replaces the first.
    m_display.insert(column, {std::move(text), alignment});
}

QVariant RowTableModel::value(int row, int column) const
{
    // The column bound comes from the row itself, not from the header names, so a shorter row
    // yields an invalid QVariant.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows[row].size())
        return {};
    return m_rows[row].value(column);
}

int RowTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RowTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columnNames.size());
}

QVariant RowTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const auto display = m_display.constFind(index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (display != m_display.constEnd() && display->text)
            return display->text(value(index.row(), index.column()));
        return value(index.row(), index.column());
    case Qt::EditRole:
        return value(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // Only columns with a display entry get an alignment; the others leave it to the view.
        if (display != m_display.constEnd())
            return int(display->alignment | Qt::AlignVCenter);  // views read the role as int
        return {};
    default:
        return {};
    }
}

QVariant RowTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the named columns fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columnNames.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return columnHeading(m_columnNames[section]);
    if (role == Qt::TextAlignmentRole) {
        const auto display = m_display.constFind(section);
        if (display != m_display.constEnd())
            return int(display->alignment | Qt::AlignVCenter);  // views read the role as int
    }
    return {};
}

}
