#pragma once
#include "masterdata/lookuptablestore.h"

#include <QAbstractTableModel>

namespace velmo {

// The rows of one lookup table for its grid, with the changes not stored yet. A row is "new" until it is
// stored; an edited row keeps its stored values until it is stored or its changes are discarded. A new row
// counts as changed only once one of its values is not empty, so an untouched new row is dropped, never
// stored. Storing goes through the LookupTableStore (one commit per row).
class LookupTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    LookupTableModel(LookupTableStore &store, QObject *parent = nullptr);

    // Reads the table again; changes not stored are lost.
    void reload();
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The table column a grid column is stored in.
    ColumnRef boundColumn(int column) const { return m_store.boundColumn(column); }
    int nrOf(int row) const { return m_rows.at(row).stored.nr; }
    QStringList valuesOf(int row) const { return m_rows.at(row).values; }
    QStringList storedValuesOf(int row) const { return m_rows.at(row).stored.values; }

    // Appends an empty new row and returns its index.
    int appendRow();
    bool isNew(int row) const { return m_rows.at(row).stored.nr == 0; }
    bool hasChanges(int row) const;
    // The first row with changes; -1 when there are none.
    int changedRow() const;

    // Stores the row's changes (nothing when it has none). Throws as LookupTableStore::save; the row keeps
    // its changes then.
    void storeRow(int row);
    // An edited row gets its stored values back; a new row is removed.
    void discardChanges(int row);
    // Deletes a stored row from the table (LookupTableStore::remove) and from the grid; a new row is only
    // removed from the grid.
    void deleteRow(int row);

signals:
    // Whether some row has changes may have changed.
    void changesChanged();

private:
    struct Entry
    {
        LookupRow stored;    // nr and the values as stored; nr 0 for a new row
        QStringList values;  // as edited
    };

    LookupTableStore &m_store;
    QList<Entry> m_rows;
    bool m_readOnly = false;
};

}
