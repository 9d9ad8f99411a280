/*
 * Shows the material window modally and turns any standard exception from building or running it
 * into an error message.
 */
#include "books/ui/materialwindows.h"
#include "books/ui/materialwindow.h"
#include "common/messages.h"

namespace velmo {

void openMaterialWindow(QWidget *owner, TdmAllData &data)
{
    try {
        TfrmMaterial window(data, owner);
        window.exec();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

}
