#pragma once
#include <QAbstractTableModel>
#include <functional>

namespace velmo {

class PositionList;

// The rows of the position grid `gridPos`: one row per position and a last empty row to type the
// next catalogue number into. Columns as the stored rows: 0 "Pos" … 15 "MwStSatz"; 7 to 15 hidden.
class PositionTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Pos, Nr, Bezeichnung, Techniker, Menge, Einzelpreis, Preis, BEBSatzNr, TechnikerNr, Status,
                  IstPrivat, BEBKombi, KombiSatzNr, IstReklamiert, BEBGrpNr, MwStSatz, ColumnCount };

    // The window's answers to a typed catalogue number and technician short name; false refuses the edit.
    using CellEntry = std::function<bool(int row, const QString &text)>;
    using PriceEntry = std::function<bool(int row, double value)>;

    PositionTableModel(PositionList &list, QObject *parent = nullptr);

    void setEntryHandlers(CellEntry catalogueNumber, CellEntry technician, PriceEntry unitPrice, PriceEntry linePrice);
    void setReadOnly(bool readOnly);
    void refresh();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
    void positionsEdited();

private:
    PositionList &m_list;
    CellEntry m_catalogueNumber;
    CellEntry m_technician;
    PriceEntry m_unitPrice;
    PriceEntry m_linePrice;
    bool m_readOnly = false;
};

// The combination rows of `gridKombisNeu`, read-only.
class KombiTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    KombiTableModel(PositionList &list, QObject *parent = nullptr);
    void refresh();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    PositionList &m_list;
};

}
