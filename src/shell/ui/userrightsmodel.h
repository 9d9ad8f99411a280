#pragma once
#include "shell/userrights.h"

#include <QAbstractTableModel>

namespace velmo {

// The rights grid of the users window: one row per module with the columns "Modul", "Lesen" and
// "Schreiben", the last two shown as check marks. Toggling follows the rules of UserRights.
class UserRightsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ModuleColumn, ReadColumn, WriteColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setRights(const UserRights &rights);
    const UserRights &rights() const { return m_rights; }

    // Toggles a "Lesen" or "Schreiben" cell; false (nothing changed) for the module column.
    bool toggle(const QModelIndex &index);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void rightsEdited();

private:
    UserRights m_rights = UserRights::defaults();
};

}
