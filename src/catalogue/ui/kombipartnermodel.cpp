/*
 * Serves the partner list as two read-only columns. setPartners replaces the whole list inside a
 * model reset, so attached views rebuild from scratch.
 */
#include "catalogue/ui/kombipartnermodel.h"

namespace velmo {

void KombiPartnerModel::setPartners(const QList<KombiPartner> &partners)
{
    beginResetModel();
    m_partners = partners;
    endResetModel();
}

int KombiPartnerModel::rowOf(int satzNr) const
{
    // A linear search that returns the first row with this record number, or -1 when no row has
    // it.
    for (int row = 0; row < m_partners.size(); ++row)
        if (m_partners[row].satzNr == satzNr)
            return row;
    return -1;
}

int KombiPartnerModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_partners.size());
}

int KombiPartnerModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant KombiPartnerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const KombiPartner &p = m_partners.at(index.row());
    // Every column other than ColNr shows the name.
    return index.column() == ColNr ? p.nr : p.bezeichnung;
}

QVariant KombiPartnerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == ColNr ? QStringLiteral("Nr") : QStringLiteral("Bezeichnung");
}

}
