/*
 * Opens the service window modally and shows any std::exception from building or running it as an
 * error.
 */
#include "catalogue/ui/bebwindows.h"
#include "catalogue/ui/bebwindow.h"
#include "common/messages.h"

namespace velmo {

void openCatalogue(QWidget *owner, TdmAllData &data)
{
    try {
        TfrmBEBTabelle window(data, owner);
        window.exec();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

}
