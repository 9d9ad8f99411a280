/*
 * Entry points for the price-list window and for the long price-list runs. openPriceLists checks
 * the read right before building the modal window and turns any exception into an error message.
 * The create and refresh functions hand their work to runInProgressWindow, which carries an
 * exception out of the progress window and rethrows it once that window has closed, so callers get
 * the failure as an ordinary throw.
 */
#include "catalogue/ui/pricewindows.h"
#include "catalogue/pricelistgenerator.h"
#include "catalogue/ui/pricelistwindow.h"
#include "common/messages.h"
#include "common/runvalues.h"
#include "widgets/progresswindow.h"

#include <exception>

namespace velmo {

namespace {

// Runs the work in the progress window. An error must not leave the window's event handling: it is
// kept and thrown again once the window has closed.
void runInProgressWindow(QWidget *owner, const QString &caption, const std::function<void(Progress &)> &work)
{
    // Empty unless the work threw; the lambda below captures it by reference.
    std::exception_ptr failure;
    runWithProgress(owner, caption, [&](Progress &progress) {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    // Rethrown only after runWithProgress has returned, so the progress window is gone by the time
    // the caller's handler runs.
    if (failure)
        std::rethrow_exception(failure);
}

}

void openPriceLists(QWidget *owner, TdmAllData &data)
{
    // A user without the read right gets no window and no message.
    if (!run().rightsOf(QStringLiteral("PREISLISTEN")).canRead())
        return;
    try {
        TfrmPreislisten window(data, owner);
        window.exec();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
}

int createPriceListWithProgress(QWidget *owner, TdmAllData &data, const TPreislisteData &settings,
                                const QStringList &downloadLines)
{
    // If createList throws, the rethrow in runInProgressWindow means this 0 is never returned.
    int nr = 0;
    runInProgressWindow(owner, QStringLiteral("Preisliste(n) werden erstellt..."), [&](Progress &progress) {
        nr = PriceListGenerator(data).createList(settings, downloadLines, progress);
    });
    return nr;
}

bool refreshAllPriceListsAfterWarning(QWidget *owner, TdmAllData &data)
{
    const QString warning = QStringLiteral(
        "Warnung!\r\rEs werden alle Preise überschrieben, auch die, die von Ihnen individuel angepasst wurden.\r\r"
        "Sind Sie sicher, daß Sie die Preislisten jetzt aktualisieren wollen ?");
    // Any answer but Ja returns false before any price is touched.
    if (showMessage(MessageKind::Warning, warning, BtnYes | BtnNo) != Answer::Yes)
        return false;
    refreshAllPriceListsWithProgress(owner, data);
    return true;
}

void refreshAllPriceListsWithProgress(QWidget *owner, TdmAllData &data)
{
    runInProgressWindow(owner, QStringLiteral("Preisliste(n) werden aktualisiert..."), [&](Progress &progress) {
        PriceListGenerator(data).refreshLists(PriceListGenerator::kAllLists, progress);
    });
}

}
