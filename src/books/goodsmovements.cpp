#include "books/goodsmovements.h"
#include "catalogue/bebcatalogue.h"
#include "data/datamodule.h"

namespace velmo {

QList<MaterialChoice> GoodsMovements::materials()
{
    QList<MaterialChoice> materials;
    for (const fb::Row &row : m_data.db().query(
             QStringLiteral("SELECT NR,BEZEICHNUNG FROM BEB WHERE GRPNR = ? ORDER BY NR"), {kBebMaterialGroup}))
        materials << MaterialChoice{row[0].toString(), row[1].toString()};
    return materials;
}

int GoodsMovements::satzNrOf(const QString &nr)
{
    if (nr.isEmpty())
        return 0;
    return m_data.db().scalar(QStringLiteral("SELECT SATZNR FROM BEB WHERE NR = CAST(? AS VARCHAR(100))"), {nr}).toInt();
}

bool GoodsMovements::bookReceipt(const GoodsMovement &movement)
{
    if (movement.artikelSatzNr <= 0 || !(movement.menge > 0))
        return false;
    m_data.db().execute(
        QStringLiteral("INSERT INTO WARENEINAUSGANG (ARTIKELSATZNR,DATUM,MENGE,TEXT) VALUES (?, ?, ?, ?)"),
        {movement.artikelSatzNr, movement.datum, movement.menge, movement.text});
    m_data.CommitChanges();
    return true;
}

}
