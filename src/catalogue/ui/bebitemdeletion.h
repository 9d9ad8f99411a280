#pragma once
#include <QString>

class QWidget;

namespace velmo {

class TdmAllData;

// The messages of deleting catalogue items, shared by the service and the material window.
extern const QString kBebUsedInDocuments;  // "Diese(s) Material/Leistung wird in den Belegen benutzt …"
extern const QString kBebDeleteFailed;     // "Fehler beim Löschen der BEB-Position."

// "Löschen" of one catalogue item, a service or a material: refused with a message while document
// positions use it; otherwise, after the question that names what goes with it, the item is deleted
// with its prices, bundle lines and rules behind the progress window titled `caption`. The clean-ups
// (documents without positions, prices and bundle lines of vanished items, empty bundles) run
// afterwards in every case, also after a refusal or a "Nein". True when the item was deleted.
bool deleteCatalogueItem(QWidget *owner, TdmAllData &data, int satzNr, const QString &caption);

}
