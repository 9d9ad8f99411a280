#pragma once
#include "catalogue/pricelistsettings.h"

#include <QList>
#include <QString>
#include <optional>

namespace velmo {

class TdmAllData;

// Where one section of a stored list takes its prices from.
struct SectionSource
{
    int list = kSourceBasePrices;  // kSourceBasePrices, kSourceDownload or a list number
    double percent = 0;
};

// One row of PREISLST.
struct StoredPriceList
{
    int nr = 0;
    QString bezeichnung;
    int bel2Pl = 0;
    double bel2Faktor = 0;
    int privatPl = 0;
    double privatFaktor = 0;
    int materialPl = 0;
    double materialFaktor = 0;
    double faktor = 0;  // general multiplier, read only by the re-pricing of a single item

    SectionSource sourceOf(TBEBType section) const;
};

// One row of a list's prices with the item's name. `preis` is empty where the list has no price.
struct StoredPrice
{
    int bebSatzNr = 0;
    QString bebNr;
    QString bezeichnung;
    std::optional<double> preis;
};

// Reads the price lists and their prices, writes prices edited by hand and deletes lists.
class PriceListStore
{
public:
    enum class Order { ByNumber, ByName };

    explicit PriceListStore(TdmAllData &data) : m_data(data) {}

    QList<StoredPriceList> lists(Order order = Order::ByNumber);
    std::optional<StoredPriceList> list(int nr);

    // The prices of a list in the order of the item numbers.
    QList<StoredPrice> prices(int listNr);

    // Writes a price typed by the user (a unit price: four decimals) and commits. Throws std::runtime_error when the
    // row was deleted at another workstation meanwhile.
    void setPrice(int listNr, int bebSatzNr, double price);

    // How many customers have the list as theirs (KUNDEN.PLGESETZLICH).
    int customersUsing(int listNr);
    // The names of the other lists that take the prices of a section from this list, in name order.
    QStringList listsTakingPricesFrom(int listNr);

    // Deletes the list with all its prices, all or nothing, and commits; unless a customer has it as
    // theirs or another list takes its prices from it (its next refresh would have no source): then
    // nothing happens and the result is the message that says why. Empty when the list was deleted.
    QString removeUnlessUsed(int listNr);

private:
    TdmAllData &m_data;
};

}
