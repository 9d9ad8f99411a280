#pragma once
#include <QStringList>

class QWidget;

namespace velmo {

class TdmAllData;
struct TPreislisteData;

// The price-list window "Preislisten" (command 10011), modal; opens only for users whose right
// PREISLISTEN is not "00", and is read only unless it is "11".
void openPriceLists(QWidget *owner, TdmAllData &data);

// The long price-list operations behind the progress window. Both are all or nothing and throw the
// error that stopped them (after the progress window has closed).

// Creates a list with its prices ("Preisliste(n) werden erstellt..."); returns its number.
// `downloadLines` are the "item number=price" lines of a downloaded price file, or empty.
int createPriceListWithProgress(QWidget *owner, TdmAllData &data, const TPreislisteData &settings,
                                const QStringList &downloadLines = {});

// Prices every list afresh, in number order ("Preisliste(n) werden aktualisiert...").
void refreshAllPriceListsWithProgress(QWidget *owner, TdmAllData &data);

// The same after the warning that every price is overwritten, prices set by hand too (warning, Ja/Nein).
// False when the user said "Nein": nothing was changed.
bool refreshAllPriceListsAfterWarning(QWidget *owner, TdmAllData &data);

}
