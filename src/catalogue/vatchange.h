#pragma once
#include <QStringList>

namespace velmo {

class TdmAllData;

// The classes of catalogue items whose VAT rate is set at once when the statutory rate changes, in the
// order the dialog offers them: the five material types of group 1, then every service.
enum class VatItemClass { Legierung, Zahn, Lot, Sonstiges, NemLegierung, Leistung };

QStringList vatItemClassNames();

// Sets the VAT rate of a class of catalogue items. Positions already in documents keep their rate. The
// change stays uncommitted until finish(), so other workstations see it only when the dialog closes.
class VatRateChange
{
public:
    explicit VatRateChange(TdmAllData &data);

    // Services need the write right on the catalogue, materials on the materials.
    bool mayChange(VatItemClass itemClass) const;
    // The rate (percent, two decimals) for every item of the class; returns the items changed. Throws
    // when the database refuses the change, which then is not made.
    int setRate(VatItemClass itemClass, double percent);
    void finish();

    // A selector position as a class; positions past the materials (or none) mean every service.
    static VatItemClass classAt(int index);

private:
    TdmAllData &m_data;
};

}
