/*
 * Two table models for the price-list grids. PriceListTableModel shows PREISLST rows that the
 * caller passes in. PriceTableModel loads one list's prices through PriceListStore and holds at
 * most one pending price edit: setData only records it, writeEdit stores it through setPrice, and
 * load drops it. While an edit is pending, setData refuses every other row, so the view must write
 * the edit or reload before another row can be edited. editChanged is emitted whenever the pending
 * edit may have appeared, changed or gone.
 */
#include "catalogue/pricetablemodels.h"
#include "common/textutils.h"

#include <QLocale>

namespace velmo {

namespace {

// One decimal in the user's locale: 2.5 shows as "2,5" under a German locale and "2.5" under an
// English one.
QString percentText(double percent) { return QLocale().toString(percent, 'f', 1); }

}

// --- PriceListTableModel ---

void PriceListTableModel::setLists(const QList<StoredPriceList> &lists)
{
    beginResetModel();
    m_lists = lists;
    endResetModel();
}

int PriceListTableModel::nrOf(int row) const
{
    // A row out of range gives 0, which names no list.
    return row >= 0 && row < m_lists.size() ? m_lists.at(row).nr : 0;
}

int PriceListTableModel::rowOf(int nr) const
{
    // Linear search; -1 when no row shown holds that number.
    for (int row = 0; row < m_lists.size(); ++row) {
        if (m_lists.at(row).nr == nr)
            return row;
    }
    return -1;
}

int PriceListTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_lists.size());
}

int PriceListTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant PriceListTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const StoredPriceList &list = m_lists.at(index.row());
    const bool percentColumn =
        index.column() == BelProzent || index.column() == PrivatProzent || index.column() == MaterialProzent;
    if (role == Qt::TextAlignmentRole)
        return index.column() == Bezeichnung ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    QVariant value;
    switch (index.column()) {
    case Nr: value = list.nr; break;
    case Bezeichnung: value = list.bezeichnung; break;
    case BelPl: value = list.bel2Pl; break;
    case BelProzent: value = list.bel2Faktor; break;
    case PrivatPl: value = list.privatPl; break;
    case PrivatProzent: value = list.privatFaktor; break;
    case MaterialPl: value = list.materialPl; break;
    case MaterialProzent: value = list.materialFaktor; break;
    default: break;
    }
    // Only DisplayRole formats percentages; EditRole keeps the raw double, so anything that reads
    // numbers gets 10.0 and not "10,0".
    if (role == Qt::DisplayRole && percentColumn)
        return percentText(value.toDouble());
    return value;
}

QVariant PriceListTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const titles[ColumnCount] = {"Nr",          "Bezeichnung", "BEL\nPL",      "BEL\n%",
                                                     "Privat\nPL", "Privat\n%",   "Material\nPL", "Material\n%"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}

// --- PriceTableModel ---

PriceTableModel::PriceTableModel(PriceListStore &store, QObject *parent)
    : QAbstractTableModel(parent), m_store(store)
{
}

void PriceTableModel::load(int listNr)
{
    beginResetModel();
    m_listNr = listNr;
    // A list number of 0 or below shows an empty grid without querying.
    m_prices = listNr > 0 ? m_store.prices(listNr) : QList<StoredPrice>();
    // Loading drops any pending edit; it is not written.
    m_editedRow = -1;
    endResetModel();
    emit editChanged();
}

std::optional<double> PriceTableModel::priceOf(int row) const
{
    // The pending edit shadows the stored price in its row.
    if (row == m_editedRow)
        return m_editedPrice;
    return m_prices.at(row).preis;
}

void PriceTableModel::setEdit(int row, double price)
{
    m_editedRow = row;
    m_editedPrice = price;
    // Only the price cell of that row changes.
    emit dataChanged(index(row, Preis), index(row, Preis), {Qt::DisplayRole, Qt::EditRole});
    emit editChanged();
}

void PriceTableModel::writeEdit()
{
    if (m_editedRow < 0)
        return;
    StoredPrice &price = m_prices[m_editedRow];
    // setPrice runs before any state changes, so if it throws, m_editedRow and the pending price
    // stay and the user can try again or reload.
    m_store.setPrice(m_listNr, price.bebSatzNr, m_editedPrice);
    // The local copy is rounded the same way setPrice rounds, so the grid shows what was stored.
    price.preis = roundUnitPrice(m_editedPrice);
    // The row is kept before clearing, because the signals below still need it.
    const int row = m_editedRow;
    m_editedRow = -1;
    emit dataChanged(index(row, Preis), index(row, Preis), {Qt::DisplayRole, Qt::EditRole});
    emit editChanged();
}

int PriceTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_prices.size());
}

int PriceTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant PriceTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const StoredPrice &price = m_prices.at(index.row());
    if (role == Qt::TextAlignmentRole)
        return index.column() == Preis ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case Nr: return price.bebNr;
    case Bezeichnung: return price.bezeichnung;
    case Preis: {
        const std::optional<double> shown = priceOf(index.row());
        if (!shown)
            return role == Qt::EditRole ? QVariant(0.0) : QVariant();
        return role == Qt::EditRole ? QVariant(*shown) : QVariant(unitPriceCurrencyText(*shown));
    }
    default: return {};
    }
}

bool PriceTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != Preis || role != Qt::EditRole || m_readOnly)
        return false;
    if (m_editedRow >= 0 && m_editedRow != index.row())
        return false;  // the other row's edit must be written first
    bool ok = false;
    // The typed value is rounded to four decimals first, so every comparison and edit works on the
    // value that would be stored.
    const double price = roundUnitPrice(value.toDouble(&ok));
    if (!ok)
        return false;
    // Typing back the stored price with no edit pending is accepted but records no edit; once an
    // edit is pending, even the stored value is kept as an edit.
    if (m_editedRow < 0 && m_prices.at(index.row()).preis == price)
        return true;
    setEdit(index.row(), price);
    return true;
}

Qt::ItemFlags PriceTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Only the price column is editable, and only while the model is not read-only.
    if (index.isValid() && index.column() == Preis && !m_readOnly)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant PriceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const titles[ColumnCount] = {"Nr", "Bezeichnung", "Preis"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}

}
