/*
 * Closes silently when nothing changed and nothing forces the question; otherwise maps Ja and Nein
 * to their decisions, and any other answer keeps the window open.
 */
#include "common/asktosave.h"
#include "common/messages.h"

namespace velmo {

CloseDecision askToSave(bool modified, bool force)
{
    if (!modified && !force)
        return CloseDecision::Close;
    switch (askConfirmation(QStringLiteral("Möchten Sie die Änderungen speichern?"), BtnYes | BtnNo | BtnCancel)) {
    case Answer::Yes:
        return CloseDecision::SaveAndClose;
    case Answer::No:
        return CloseDecision::CloseWithoutSaving;
    default:
        return CloseDecision::StayOpen;
    }
}

}
