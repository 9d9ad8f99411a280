#pragma once
// Catalogue items and price lists for the tests of the price lists and their window.
#include "catalogue/pricelistsettings.h"
#include "data/datamodule.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace velmo::test {

// What a list holds for an item, as text: kNoRow no row, kNoPrice a row without price, else the price.
inline const QString kNoRow = QStringLiteral("-");
inline const QString kNoPrice = QStringLiteral("leer");

TPreislisteData priceListSettings(const QString &name, int belSource, double belPercent, int privatSource,
                                  double privatPercent, int materialSource, double materialPercent);
TPreislisteData priceListFromBasePrices(const QString &name, double bel, double privat, double material);
// A "source" column of the tables: "Basis" the base prices, "Download" a price file, else `sourceList`.
int priceSource(const QString &source, int sourceList);

// While it lives, the database refuses every price of the item M1 (a trigger raises an exception), as it would
// refuse a value it cannot store.
class RefusedPriceOfM1
{
public:
    explicit RefusedPriceOfM1(TdmAllData &data);
    ~RefusedPriceOfM1();

private:
    TdmAllData &m_data;
};

class PriceListFixture
{
public:
    explicit PriceListFixture(TdmAllData &data) : m_data(data) {}

    // An item "Leistung <nr>" at 7 % and `price`; its record number.
    int addItem(const QString &nr, int group, const QVariant &istPrivat, double price);
    // B1 (BEL, 100), P1 (private, 200), M1 (material, 50), MP1 (private material, counts as material, 8) and
    // BN (without the private mark, counts as BEL, 30).
    void standardItems();
    void setBasePrice(const QString &nr, double price);
    int satzNrOf(const QString &nr);
    // The price the list holds for the item (fifteen digits), kNoRow or kNoPrice.
    QString stored(int listNr, const QString &bebNr);
    // A list row without prices, for the re-pricing of single items.
    int addList(const QString &name, int belSource, double belPercent, double faktor = 0);
    // A list made by the generator.
    int createList(const TPreislisteData &settings, const QStringList &download = {});

private:
    TdmAllData &m_data;
    int m_nextSatzNr = 1;
};

}
