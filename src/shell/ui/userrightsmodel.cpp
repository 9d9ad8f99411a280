/*
 * Presents a UserRights value as a flat three-column table for a QTableView. setRights replaces
 * the whole value inside a model reset, and toggle is the only way a cell changes. Toggle goes
 * through UserRights so that its read/write rule holds. Each toggle reports both changed cells and
 * then emits rightsEdited, which the users window uses to mark its record as modified.
 */
#include "shell/ui/userrightsmodel.h"
#include "common/options.h"

namespace velmo {

void UserRightsModel::setRights(const UserRights &rights)
{
    beginResetModel();
    m_rights = rights;
    endResetModel();
}

bool UserRightsModel::toggle(const QModelIndex &index)
{
    if (!index.isValid() || index.column() == ModuleColumn)
        return false;
    m_rights.toggle(index.row(), index.column() == ReadColumn ? UserRights::Read : UserRights::Write);
    // Both check cells of the row are reported because one toggle can change the other: unticking
    // Lesen on "11" leaves "00".
    emit dataChanged(this->index(index.row(), ReadColumn), this->index(index.row(), WriteColumn), {Qt::CheckStateRole});
    emit rightsEdited();
    return true;
}

int UserRightsModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invalid root index has children, one row per module.
    return parent.isValid() ? 0 : m_rights.count();
}

int UserRightsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UserRightsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.column() == ModuleColumn) {
        if (role != Qt::DisplayRole)
            return {};
        // Letters and appointments have no module of their own: the list says which one they follow.
        const QString module = m_rights.module(index.row());
        return module == QLatin1String(kLettersAndAppointmentsModule) ? module + QStringLiteral(" (auch Briefe und Termine)")
                                                                       : module;
    }
    if (role != Qt::CheckStateRole)
        return {};
    const auto kind = index.column() == ReadColumn ? UserRights::Read : UserRights::Write;
    return m_rights.allows(index.row(), kind) ? Qt::Checked : Qt::Unchecked;
}

QVariant UserRightsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ModuleColumn: return QStringLiteral("Modul");
    case ReadColumn: return QStringLiteral("Lesen");
    case WriteColumn: return QStringLiteral("Schreiben");
    default: return {};
    }
}

}
