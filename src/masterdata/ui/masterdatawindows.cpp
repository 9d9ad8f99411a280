/*
 * Opens the master-data windows modally as stack objects, so each window is destroyed when exec
 * returns. A window whose constructor or exec throws is reported with showError instead of being
 * shown. The record editors start on the run's current number, so a number passed in is written
 * there before the window is built.
 */
#include "masterdata/ui/masterdatawindows.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "masterdata/lookuptables.h"
#include "masterdata/ui/customerwindow.h"
#include "masterdata/ui/lookuptablewindow.h"
#include "masterdata/ui/technicianwindow.h"

namespace velmo {

namespace {

// A window that cannot be built (its lists cannot be read) reports why and stays closed.
template <typename Window, typename... Arguments>
void showModally(Arguments &&...arguments)
{
    // An exception from exec is caught and shown as well as one from the constructor.
    try {
        Window window(std::forward<Arguments>(arguments)...);
        window.exec();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

}

void openCustomerEditor(QWidget *owner, TdmAllData &data, TEntryStatus mode, int nr)
{
    // A number of 0 or less leaves currentKundenNr as it is, so the editor opens on the last
    // current customer.
    if (nr > 0)
        run().currentKundenNr = nr;
    showModally<TfrmKunden>(data, mode, owner);
}

void openTechnicianEditor(QWidget *owner, TdmAllData &data, TEntryStatus mode, int nr)
{
    if (nr > 0)
        run().currentTechnikerNr = nr;
    showModally<TfrmTechniker>(data, mode, owner);
}

bool isLookupTableCommand(int command) { return lookupTableForCommand(command) != nullptr; }

void openLookupTable(QWidget *owner, TdmAllData &data, int command)
{
    const LookupTableDefinition *definition = lookupTableForCommand(command);
    // Commands without a lookup table get no definition and open nothing.
    if (!definition)
        return;
    showModally<TfrmLookupTable>(data, *definition, owner);
}

}
