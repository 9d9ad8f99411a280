/*
 * Runs an interactive forward search through the appointments, asking the store for one match at a
 * time, showing it and continuing only while the user confirms.
 */
#include "calendar/plannersearch.h"

#include "calendar/plannerstore.h"
#include "common/messages.h"

namespace velmo {

std::optional<PlannerItem> searchAppointments(PlannerStore &store, const QString &text,
                                              const std::function<void(const PlannerItem &)> &show,
                                              const QDateTime &afterStart, const QString &afterKey)
{
    std::optional<PlannerItem> last;
    QDateTime from = afterStart;
    QString key = afterKey;
    for (;;) {
        const std::optional<PlannerItem> hit = store.findNext(text, from, key);
        if (!hit) {
            showInformation(QStringLiteral("Keine weiteren Einträge gefunden!"));
            return last;
        }
        last = hit;
        show(*hit);
        if (askConfirmation(QStringLiteral("Weiter ?")) != Answer::Yes)
            return last;
        // Continuing after this match's start and key, so several appointments with the same start
        // are each shown once, in key order.
        from = hit->start;
        key = hit->key;
    }
}

}
