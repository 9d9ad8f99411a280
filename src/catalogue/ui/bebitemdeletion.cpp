/*
 * Implements the shared deletion of one catalogue item on top of BebDeletion. A usage check comes
 * first, then the siren and the Yes/No/Cancel question. The deletion then runs inside the progress
 * window, wrapped by storeOrAskOnUpdateError, and the clean-ups follow. Exceptions from the
 * deletion and from the clean-ups are traced and shown as kBebDeleteFailed instead of reaching the
 * caller.
 */
#include "catalogue/ui/bebitemdeletion.h"
#include "catalogue/bebdeletion.h"
#include "common/messages.h"
#include "common/trace.h"
#include "widgets/progresswindow.h"
#include "widgets/sounds.h"

#include <exception>

namespace velmo {

const QString kBebUsedInDocuments =
    QStringLiteral("Diese(s) Material/Leistung wird in den Belegen benutzt und kann nicht gelöscht werden!");
const QString kBebDeleteFailed = QStringLiteral("Fehler beim Löschen der BEB-Position.");

namespace {

const QString kDeleteQuestion = QStringLiteral(
    "Wennn Sie diese BEB-Position löschen, werden alle Vorkommnisse in \rAngeboten, Auftraegen, Rechnungen, "
    "Kulanzen \rund Kundenpreisen auch gelöscht.\r\rSind Sie sicher, daß Sie diese BEB-Position löschen wollen?");

// Runs with NoProgress, so no window appears. A failure is traced and shown, and
// deleteCatalogueItem still returns its own result.
void runCleanUps(TdmAllData &data)
{
    try {
        NoProgress quiet;
        BebDeletion(data).cleanUp(quiet);
    } catch (const std::exception &e) {
        trace(QStringLiteral("Clean-up after deleting a catalogue item failed: ") + QString::fromUtf8(e.what()));
        showError(kBebDeleteFailed);
    }
}

}

bool deleteCatalogueItem(QWidget *owner, TdmAllData &data, int satzNr, const QString &caption)
{
    BebDeletion deletion(data);
    bool deleted = false;
    // Checked before the siren and the question, so an item in use is refused without asking.
    if (deletion.isUsedInDocuments(satzNr)) {
        showError(kBebUsedInDocuments);
    } else {
        playSound(Sound::Siren);
        if (askConfirmation(kDeleteQuestion, BtnYes | BtnNo | BtnCancel) == Answer::Yes) {
            // The database may refuse the deletion: the update-error window offers to try again; Cancel keeps
            // the item.
            try {
                deleted = storeOrAskOnUpdateError(TUpdateKind::ukDelete, [&] {
                    // The exception is caught inside the progress callback and rethrown after
                    // runWithProgress returns. That way storeOrAskOnUpdateError sees it outside
                    // the progress window and can offer its retry.
                    std::exception_ptr failure;
                    runWithProgress(owner, caption, [&](Progress &progress) {
                        try {
                            deletion.deleteService(satzNr, progress);
                        } catch (...) {
                            failure = std::current_exception();
                        }
                    });
                    if (failure)
                        std::rethrow_exception(failure);
                });
            } catch (const std::exception &e) {
                // Errors that the update-error window does not settle end here, and deleted stays
                // false.
                trace(QStringLiteral("Deleting a catalogue item failed: ") + QString::fromUtf8(e.what()));
                showError(kBebDeleteFailed);
            }
        }
    }
    runCleanUps(data);
    return deleted;
}

}
