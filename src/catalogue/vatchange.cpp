/*
 * Applies a VAT rate to catalogue items in the BEB table, choosing rows by item group and material
 * type, and leaves the commit to finish.
 */
#include "catalogue/vatchange.h"
#include "data/datamodule.h"
#include "data/fb/database.h"

#include <cmath>

namespace velmo {

namespace {

// Materials are the items of group 1; their material type is the class.
constexpr int kMaterialGroup = 1;

}

QStringList vatItemClassNames()
{
    return {QStringLiteral("Legierung"), QStringLiteral("Zahn"), QStringLiteral("Lot"), QStringLiteral("Sonstiges"),
            QStringLiteral("NEM-Legierung"), QStringLiteral("Leistung")};
}

VatRateChange::VatRateChange(TdmAllData &data) : m_data(data) {}

VatItemClass VatRateChange::classAt(int index)
{
    // Only 0 to 4, the material types, pass through; anything else, -1 included, means Leistung.
    if (index < 0 || index > int(VatItemClass::NemLegierung))
        return VatItemClass::Leistung;
    return VatItemClass(index);
}

bool VatRateChange::mayChange(VatItemClass itemClass) const
{
    const QString module = itemClass == VatItemClass::Leistung ? QStringLiteral("LEISTUNGEN") : QStringLiteral("MATERIAL");
    return m_data.values().rightsOf(module).canWrite();
}

int VatRateChange::setRate(VatItemClass itemClass, double percent)
{
    // Rounds to two decimals: 7.456 gives round(745.6) = 746, stored as 7.46.
    const double rate = std::round(percent * 100.0) / 100.0;
    if (itemClass == VatItemClass::Leistung)
        return m_data.db().execute(QStringLiteral("UPDATE BEB SET MWSTSATZ = ? WHERE GRPNR <> ?"), {rate, kMaterialGroup});
    // A material class is matched by its enum number as MATTYP; for example, Lot is 2.
    return m_data.db().execute(QStringLiteral("UPDATE BEB SET MWSTSATZ = ? WHERE GRPNR = ? AND MATTYP = ?"),
                               {rate, kMaterialGroup, int(itemClass)});
}

void VatRateChange::finish() { m_data.CommitChanges(); }

}
