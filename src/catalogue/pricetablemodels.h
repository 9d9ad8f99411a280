#pragma once
#include "catalogue/priceliststore.h"

#include <QAbstractTableModel>

namespace velmo {

// The price lists for their grid, read only: number, name, and source and percentage of each section.
// Numbers stay numbers (Qt::EditRole); percentages are shown with one decimal.
class PriceListTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Nr, Bezeichnung, BelPl, BelProzent, PrivatPl, PrivatProzent, MaterialPl, MaterialProzent, ColumnCount };

    explicit PriceListTableModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setLists(const QList<StoredPriceList> &lists);
    // The list's number; 0 for a row that does not exist.
    int nrOf(int row) const;
    int rowOf(int nr) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<StoredPriceList> m_lists;
};

// The prices of one list for their grid. Only the price can be edited, and only one row at a time:
// the edit is held until it is written (writeEdit, through the store, which commits) or dropped.
class PriceTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Nr, Bezeichnung, Preis, ColumnCount };

    PriceTableModel(PriceListStore &store, QObject *parent = nullptr);

    // Shows the prices of a list (0: none); an edit not written is dropped.
    void load(int listNr);
    int listNr() const { return m_listNr; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    std::optional<double> priceOf(int row) const;  // as shown, with the edit

    // The row with an edit not written yet; -1 when there is none.
    int editedRow() const { return m_editedRow; }
    // Writes the edit (nothing when there is none). Throws as PriceListStore::setPrice; the edit stays.
    void writeEdit();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // Whether there is an edit not written yet may have changed.
    void editChanged();

private:
    void setEdit(int row, double price);

    PriceListStore &m_store;
    int m_listNr = 0;
    QList<StoredPrice> m_prices;
    int m_editedRow = -1;
    double m_editedPrice = 0;
    bool m_readOnly = false;
};

}
