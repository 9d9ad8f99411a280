#pragma once
#include "catalogue/bebstore.h"
#include "catalogue/kombirules.h"
#include "common/choice.h"

#include <QList>
#include <optional>

namespace velmo {

class TdmAllData;
struct RunValues;

// The VAT rate a material saved without one gets: the option "MwSt", or 19 when that is no number.
double defaultMaterialVatRate(const RunValues &values);

// The materials: the catalogue items of group 1, kept in the material window. They are stored like
// services (BebStore) and then priced into every price list.
class MaterialStore
{
public:
    enum class Saved { Stored, Dropped };

    explicit MaterialStore(TdmAllData &data);

    // A new material as the window begins it: type 0 "Legierung", "Kasse", purchase, sales and
    // recommended price and the insurance subsidy 0.
    static BebRecord newMaterial();

    // None when there is no material (group 1) of that number.
    std::optional<BebRecord> load(int satzNr);
    // The units of quantity by their short codes (MENGENEINHEITEN.KRZ), in the order of the codes.
    QList<Choice> units();
    // The items the material stands for in a cost statement, by number.
    QList<KombiPartner> costStatementPartners(int satzNr);

    // Stores the material, commits, and prices it afresh in every price list. A new material with
    // neither number nor name is dropped without a word (Dropped). Otherwise it is stored in group 1,
    // as "Kasse" when no kind is set, with no limit per position, and, when it has no VAT rate, with
    // defaultMaterialVatRate(…) after the warning "MwSt wird auf den Standardwert gesetzt.".
    //
    // Throws BebRefusal for a missing number ("Nr") or price ("VK-Preis"; 0 is a price) and for a
    // number another item has; nothing is stored then and the record is unchanged. Other database
    // errors are thrown as fb::Error.
    Saved save(BebRecord &record, const BebRecord *before = nullptr);

    // When the window closes: the combination counters of the catalogue counted afresh (commits). False
    // when another workstation held catalogue rows at that moment; the counters are then left as they are.
    bool recountCombinations();

private:
    TdmAllData &m_data;
    BebStore m_store;
};

}
