#pragma once
#include "catalogue/bebstore.h"
#include "common/messages.h"

#include <QAbstractTableModel>
#include <QColor>

namespace velmo {

// The services for the grid of the service window, edited one row at a time as a dataset would: the
// first change of a row, or "Neu", starts editing it (appendRow() adds an empty row at the end); the row
// is then stored (storeEditRow) or its changes are dropped (cancelEdit) before another row can change.
//
// Values live in the model as numbers: EditRole gives the group number, the rate, price and quantity as
// double (invalid when NULL) and ISTPRIVAT as text; "Privat" is a check box (CheckStateRole).
class BebTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ColNr, ColBezeichnung, ColGruppe, ColPrivat, ColMwstSatz, ColPreis, ColAnzahlInPos, ColKombi,
                  ColKnKombi, ColPlanzeit, ColumnCount };
    // True for a row of a private item.
    static constexpr int PrivateRole = Qt::UserRole + 1;

    // Reads the groups; the rows come with reload().
    explicit BebTableModel(BebStore &store, QObject *parent = nullptr);

    // Reads the services again in the given order (a text of bebOrderBy()). The row being edited keeps its
    // changes (and its stored values to compare with), unless it was deleted meanwhile.
    void reload(const QString &orderBy);
    void setReadOnly(bool readOnly);
    // Rows of private items are painted in this colour; the "KN-Kombi" cell of a BEL row in `unavailable`.
    void setColours(const QColor &privateRows, const QColor &unavailable);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QList<BebGroup> &groups() const { return m_groups; }
    const BebRecord &record(int row) const { return m_rows.at(row); }
    int rowOfSatzNr(int satzNr) const;
    // Reads a stored row again (its combination counters after the rules changed).
    void refreshRow(int row);
    // The column that shows a BEB column (NR, BEZEICHNUNG, GRPNR, PREIS, …); -1 when none does.
    static int columnOfField(const QString &field);

    // The row being edited or inserted; -1 when none is.
    int editRow() const { return m_editRow; }
    bool isInserting() const { return m_editRow >= 0 && m_rows.at(m_editRow).satzNr == 0; }
    // Whether the row being edited differs from what is stored (an inserted row: has any value).
    bool hasChanges() const;

    // The row being edited per column (by its title) as shown now and as stored: what the update-error
    // window lists when the database refuses the row. Empty when no row is being edited.
    QList<UpdateError::Field> editRowFields() const;

    // Appends an empty row and starts inserting it; returns its index. Refused (-1) while another row is
    // being edited.
    int appendRow();
    // Stores the row being edited (see BebStore::save, which also throws); it keeps its changes on failure.
    // The stored row's SATZNR; 0 when no row was being edited.
    int storeEditRow();
    // The row being edited gets its stored values back; an inserted row goes.
    void cancelEdit();
    // Takes a row that was deleted in the database out of the grid.
    void forgetRow(int row);

signals:
    // Editing started or ended, or the changes of the edited row changed.
    void editStateChanged();

private:
    QVariant displayValue(const BebRecord &record, int column) const;
    QVariant editValue(const BebRecord &record, int column) const;
    bool assign(BebRecord &record, int column, const QVariant &value);
    void rowChanged(int row);

    BebStore &m_store;
    QList<BebGroup> m_groups;
    QList<BebRecord> m_rows;
    int m_editRow = -1;
    BebRecord m_beforeEdit;  // the stored values of the row being edited
    bool m_readOnly = false;
    QColor m_privateColour;
    QColor m_unavailableColour;
};

}
