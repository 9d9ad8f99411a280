/*
 * Opens the rule editor modally on the stack and shows any exception, from its constructor or
 * while it runs, as an error message.
 */
#include "catalogue/ui/kombiwindows.h"
#include "catalogue/ui/kombiruleeditor.h"
#include "common/messages.h"

namespace velmo {

void openCombinationRules(QWidget *owner, TdmAllData &data, TKombiType kind, int bebSatzNr)
{
    try {
        TfrmBEBKombi window(data, kind, bebSatzNr, owner);
        window.exec();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

}
