#pragma once
#include <QString>
#include <memory>
#include <optional>

namespace velmo {

class TdmAllData;

namespace fb {
class Statement;
}

// A catalogue item with its price in one price list, as a document position takes it.
struct PricedItem
{
    int bebSatzNr = 0;
    QString bebNr;
    QString bebBezeichnung;
    int bebGrpNr = 0;
    int bebKombi = 0;             // number of material combinations the item demands
    QString bebIstPrivat;         // "T" private item
    double bebAnzahlInPos = 0;    // most a position may hold; 0 = no limit
    double preisePlanzeit = 0;
    double preisePreis = 0;       // the stored price, taken as it is
    QString preislstBezeichnung;
    double preislstFaktor = 0;
    int bebKnKombi = 0;           // number of cost-statement combinations the item demands
    double mwstSatz = 0;
};

// Looks catalogue items up in a price list. The statements are prepared on first use and kept, so one
// lookup serves all positions of a document.
class PriceLookup
{
public:
    explicit PriceLookup(TdmAllData &data);
    ~PriceLookup();
    PriceLookup(const PriceLookup &) = delete;
    PriceLookup &operator=(const PriceLookup &) = delete;

    // The item (BEB.SATZNR) with its price in the list. Nothing when the item does not exist, has no row
    // in the list, or its row there has no price: then the item cannot be used with that list.
    std::optional<PricedItem> find(int bebSatzNr, int priceListNr);
    // The same for the item number the user types (BEB.NR, exactly).
    std::optional<PricedItem> findByNumber(const QString &bebNr, int priceListNr);

    // The stored price of the item in the list; 0 when there is none.
    double storedPrice(int priceListNr, int bebSatzNr);

private:
    fb::Statement &prepared(std::unique_ptr<fb::Statement> &statement, const QString &sql);

    TdmAllData &m_data;
    std::unique_ptr<fb::Statement> m_bySatzNr;
    std::unique_ptr<fb::Statement> m_byNumber;
    std::unique_ptr<fb::Statement> m_price;
};

}
