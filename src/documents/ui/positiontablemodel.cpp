#include "documents/ui/positiontablemodel.h"

#include "documents/position.h"

#include <QLocale>

namespace velmo {

namespace {

const QStringList kPositionHeaders = {
    QStringLiteral("Pos"), QStringLiteral("Nr"), QStringLiteral("Bezeichnung"), QStringLiteral("Techniker"),
    QStringLiteral("Menge"), QStringLiteral("Einzelpreis"), QStringLiteral("Preis"), QStringLiteral("BEBSatzNr"),
    QStringLiteral("TechnikerNr"), QStringLiteral("Status"), QStringLiteral("IstPrivat"), QStringLiteral("BEBKombi"),
    QStringLiteral("KombiSatzNr"), QStringLiteral("IstReklamiert"), QStringLiteral("BEBGrpNr"),
    QStringLiteral("MwStSatz")};

const QStringList kKombiHeaders = {QStringLiteral("Kombi"), QStringLiteral("Nr"), QStringLiteral("Bezeichung"),
                                   QStringLiteral("BEBSatzNr"), QStringLiteral("Typ"), QStringLiteral("Menge"),
                                   QStringLiteral("KombiSatzNr"), QStringLiteral("Kombi für")};

QString amount(double value)
{
    return QLocale().toString(value, 'f', 2) + QLatin1Char(' ') + QLocale().currencySymbol();
}

QVariant cell(const TPosition &p, int column, int row)
{
    using C = PositionTableModel;
    switch (column) {
    case C::Pos: return row + 1;
    case C::Nr: return p.nr;
    case C::Bezeichnung: return p.bezeichnung;
    case C::Techniker: return p.technikerKrz;
    case C::Menge: return QLocale().toString(p.menge, 'f', 2);
    case C::Einzelpreis: return amount(p.einzelpreis);
    case C::Preis: return amount(p.preis);
    case C::BEBSatzNr: return p.bebSatzNr;
    case C::TechnikerNr: return p.technikerNr != 0 ? QVariant(p.technikerNr) : QVariant();
    case C::Status: return p.status;
    case C::IstPrivat: return p.istPrivat;
    case C::BEBKombi: return p.bebKombi;
    case C::KombiSatzNr: return p.kombiSatzNr;
    case C::IstReklamiert: return p.istReklamiert;
    case C::BEBGrpNr: return p.bebGrpNr;
    case C::MwStSatz: return p.mwstSatz;
    default: return {};
    }
}

}

PositionTableModel::PositionTableModel(PositionList &list, QObject *parent) : QAbstractTableModel(parent), m_list(list)
{
}

void PositionTableModel::setEntryHandlers(CellEntry catalogueNumber, CellEntry technician, PriceEntry unitPrice,
                                          PriceEntry linePrice)
{
    m_linePrice = std::move(linePrice);
    m_catalogueNumber = std::move(catalogueNumber);
    m_technician = std::move(technician);
    m_unitPrice = std::move(unitPrice);
}

void PositionTableModel::setReadOnly(bool readOnly)
{
    beginResetModel();
    m_readOnly = readOnly;
    endResetModel();
}

void PositionTableModel::refresh()
{
    beginResetModel();
    endResetModel();
}

int PositionTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_list.positions().size()) + (m_readOnly ? 0 : 1);
}

int PositionTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PositionTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const bool entryRow = index.row() >= m_list.positions().size();
    if (role == Qt::TextAlignmentRole && index.column() >= Menge && index.column() <= Preis)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (entryRow)
        return role == Qt::DisplayRole && index.column() == Pos ? QVariant(index.row() + 1) : QVariant();
    const TPosition &p = m_list.positions().at(index.row());
    if (role == Qt::DisplayRole)
        return cell(p, index.column(), index.row());
    if (role == Qt::EditRole) {
        switch (index.column()) {
        case Menge: return p.menge;
        case Einzelpreis: return p.einzelpreis;
        case Preis: return p.preis;
        default: return cell(p, index.column(), index.row());
        }
    }
    return {};
}

QVariant PositionTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < kPositionHeaders.size())
        return kPositionHeaders.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags PositionTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (m_readOnly || !index.isValid())
        return flags;
    const bool entryRow = index.row() >= m_list.positions().size();
    const int column = index.column();
    if (column == Nr || (!entryRow && (column == Techniker || column == Menge || column == Einzelpreis || column == Preis)))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool PositionTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row();
    bool accepted = false;
    switch (index.column()) {
    case Nr:
        accepted = m_catalogueNumber && m_catalogueNumber(row, value.toString());
        break;
    case Techniker:
        accepted = m_technician && m_technician(row, value.toString().trimmed());
        break;
    case Menge:
        m_list.setQuantity(row, value.toDouble());
        accepted = true;
        break;
    case Einzelpreis:
        accepted = m_unitPrice && m_unitPrice(row, value.toDouble());
        break;
    case Preis:
        accepted = m_linePrice && m_linePrice(row, value.toDouble());
        break;
    default:
        break;
    }
    if (!accepted)
        return false;
    refresh();
    emit positionsEdited();
    return true;
}

KombiTableModel::KombiTableModel(PositionList &list, QObject *parent) : QAbstractTableModel(parent), m_list(list)
{
}

void KombiTableModel::refresh()
{
    beginResetModel();
    endResetModel();
}

int KombiTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_list.kombis().size());
}

int KombiTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(kKombiHeaders.size());
}

QVariant KombiTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const TKombiPosition &k = m_list.kombis().at(index.row());
    switch (index.column()) {
    case 0: return index.row() + 1;
    case 1: return k.nr;
    case 2: return k.bezeichnung;
    case 3: return k.bebSatzNr;
    case 4: return k.typ;
    case 5: return QLocale().toString(k.menge, 'f', 2);
    case 6: return k.kombiSatzNr;
    default: return {};
    }
}

QVariant KombiTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < kKombiHeaders.size())
        return kKombiHeaders.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

}
