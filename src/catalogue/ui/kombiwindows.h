#pragma once
#include "catalogue/kombirules.h"

class QWidget;

namespace velmo {

class TdmAllData;

// Opens the rule editor of one owner modally (the catalogue window's "M-Kombi" / "KN-Kombi", the
// material window, the selection dialogs' "Kombipflege"). Cost-statement rules are only for private
// owners: the caller checks that. A database error is reported as a message.
void openCombinationRules(QWidget *owner, TdmAllData &data, TKombiType kind, int bebSatzNr);

}
