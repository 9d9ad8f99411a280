#pragma once
#include "catalogue/bebcatalogue.h"
#include "common/entrystatus.h"

#include <QString>

namespace velmo {

class TdmAllData;

// Where a section of a price list takes its prices from (PREISLST.BEL2PL, PRIVATPL, MATERIALPL):
// one of these two, or the number of another price list.
inline constexpr int kSourceBasePrices = 99999;  // the catalogue's base prices BEB.PREIS
inline constexpr int kSourceDownload = 99998;    // a downloaded price file (BEL section only)

// Unit prices are typed with up to four decimals, as many as roundUnitPrice keeps.
inline constexpr int kUnitPriceDecimals = 4;

// A list is priced in three sections, one per kind of catalogue item (TBEBType): statutory services
// (btBEL), private services (btPrivat) and materials (btMaterial).

// The settings of a price list, as the list window, the input dialog and the generation hand them on.
// Percentages are added to the source prices: 10 means source × 1.1.
struct TPreislisteData
{
    QString Bez;
    int iBELPLNr = kSourceBasePrices;
    int iPrivatPLNr = kSourceBasePrices;
    int iMaterialPLNr = kSourceBasePrices;
    double dBELFaktor = 0;
    double dPrivatFaktor = 0;
    double dMaterialFaktor = 0;
    // What the user changed in the input dialog: anything, and each section's box.
    bool bFieldChanged = false;
    bool bBELChanged = false;
    bool bPrivatChanged = false;
    bool bMaterialChanged = false;
    TEntryStatus Modus = TEntryStatus::estNew;
};

// Whether a text can be a catalogue number (not empty, no longer than BEB.NR holds). A longer text
// matches no item, and the database would refuse it as a parameter.
bool fitsBebNr(TdmAllData &data, const QString &bebNr);

// A percentage as a multiplier: 10 → 1.1, -25 → 0.75.
double multiplierOf(double percent);

}
