/*
 * Keeps its own partner list and shows it as a flat table with a number column and a name column.
 */
#pragma once
#include "catalogue/kombirules.h"

#include <QAbstractTableModel>

namespace velmo {

// A read-only grid over combination partners: "Nr", "Bezeichnung".
class KombiPartnerModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // ColumnCount is the last enumerator, so it equals the number of columns, 2.
    enum Column { ColNr, ColBezeichnung, ColumnCount };

    explicit KombiPartnerModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setPartners(const QList<KombiPartner> &partners);
    // row must lie between 0 and rowCount() - 1.
    const KombiPartner &partner(int row) const { return m_partners.at(row); }
    int rowOf(int satzNr) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<KombiPartner> m_partners;
};

}
