#pragma once
#include <QDateTime>
#include <QList>
#include <QString>

namespace velmo {

class TdmAllData;

// A material as the goods dialog offers it.
struct MaterialChoice
{
    QString nr;
    QString bezeichnung;
};

// One row of WARENEINAUSGANG: a quantity of a material received (positive) at a date and time, with a
// text. A movement is known by its material and its date and time.
struct GoodsMovement
{
    int artikelSatzNr = 0;  // the material's SATZNR; 0: no material
    QDateTime datum;
    double menge = 0;
    QString text;
};

// The goods received into stock.
class GoodsMovements
{
public:
    explicit GoodsMovements(TdmAllData &data) : m_data(data) {}

    // Every material (catalogue group 1) by number.
    QList<MaterialChoice> materials();
    // The SATZNR of the item with exactly that number; 0 when there is none.
    int satzNrOf(const QString &nr);

    // Books a receipt and commits. Only a quantity above 0 of an existing material is booked; anything
    // else (no material, a quantity of 0 or below) books nothing. True when it was booked.
    bool bookReceipt(const GoodsMovement &movement);

private:
    TdmAllData &m_data;
};

}
