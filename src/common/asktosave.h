#pragma once

namespace velmo {

enum class CloseDecision {
    Close,              // nothing to save
    SaveAndClose,       // "Ja"
    CloseWithoutSaving, // "Nein"
    StayOpen            // "Abbrechen"
};

// Asks "Möchten Sie die Änderungen speichern?" when a record has unsaved changes (also a new record
// that was typed in but never saved) or when `force` is set.
CloseDecision askToSave(bool modified, bool force = false);

}
