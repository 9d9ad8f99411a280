/*
 * Shows a LookupTableStore's rows in a Qt grid and holds edits until each row is stored. Each
 * Entry pairs the row as stored with the edited values, and a row's changes are found by comparing
 * the two. storeRow, discardChanges and deleteRow bring the store and the grid back in step, and
 * each operation that can change whether a row has changes emits changesChanged.
 */
#include "masterdata/lookuptablemodel.h"

namespace velmo {

LookupTableModel::LookupTableModel(LookupTableStore &store, QObject *parent)
    : QAbstractTableModel(parent), m_store(store)
{
    // The rows are read in the constructor, so the grid is filled from the start.
    reload();
}

void LookupTableModel::reload()
{
    beginResetModel();
    m_rows.clear();
    // Stored and edited values start equal, so a freshly read row has no changes.
    for (const LookupRow &row : m_store.rows())
        m_rows.append({row, row.values});
    endResetModel();
    emit changesChanged();
}

int LookupTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LookupTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_store.definition().columns.size());
}

QVariant LookupTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_rows.at(index.row()).values.at(index.column());
}

bool LookupTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || m_readOnly)
        return false;
    QString &cell = m_rows[index.row()].values[index.column()];
    // The text is fitted to the bound column before it is compared, so an edit that fits to the
    // current text changes nothing.
    const QString text = m_store.fitted(index.column(), value.toString());
    // Returns true without signals: the view treats the edit as accepted although nothing changed.
    if (cell == text)
        return true;
    cell = text;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    emit changesChanged();
    return true;
}

Qt::ItemFlags LookupTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && !m_readOnly)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant LookupTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_store.definition().columns.at(section).title;
}


int LookupTableModel::appendRow()
{
    const int row = int(m_rows.size());
    // One empty string per column, so the row has the value count that LookupTableStore::save
    // requires.
    const QStringList empty(columnCount(), QString());
    beginInsertRows({}, row, row);
    // nr 0 marks the row as new, and its stored values are empty as well.
    m_rows.append({LookupRow{0, empty}, empty});
    endInsertRows();
    return row;
}

bool LookupTableModel::hasChanges(int row) const
{
    const Entry &entry = m_rows.at(row);
    // A stored row has changes while any value differs from the stored one; typing the old text
    // back clears them.
    if (entry.stored.nr != 0)
        return entry.values != entry.stored.values;
    // A new row counts as changed once any value has non-blank text; a value of only blanks leaves
    // it unchanged.
    for (const QString &value : entry.values) {
        if (!value.trimmed().isEmpty())
            return true;
    }
    return false;
}

int LookupTableModel::changedRow() const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (hasChanges(row))
            return row;
    }
    return -1;
}

void LookupTableModel::storeRow(int row)
{
    if (!hasChanges(row))
        return;
    Entry &entry = m_rows[row];
    // A copy is saved: if save throws, entry.stored keeps nr and values and the row keeps its
    // changes; on success the copy carries the new number.
    LookupRow stored{entry.stored.nr, entry.values};
    m_store.save(stored);
    entry.stored = stored;
    emit changesChanged();
}

void LookupTableModel::discardChanges(int row)
{
    Entry &entry = m_rows[row];
    // A new row has no stored values to return to, so it leaves the grid.
    if (entry.stored.nr == 0) {
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    } else {
        entry.values = entry.stored.values;
        emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::DisplayRole, Qt::EditRole});
    }
    emit changesChanged();
}

void LookupTableModel::deleteRow(int row)
{
    // A new row never reached the table, so only the grid row is removed.
    if (isNew(row)) {
        discardChanges(row);
        return;
    }
    // The table delete runs first, so if it throws, the row stays in the grid.
    m_store.remove(m_rows.at(row).stored.nr);
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    emit changesChanged();
}

}
