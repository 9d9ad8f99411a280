#pragma once
#include "calendar/planneritem.h"

#include <functional>
#include <optional>

namespace velmo {

class PlannerStore;

// The calendar search: from the appointment after (afterStart, afterKey) on, shows each appointment
// whose caption or text contains `text` (through `show`) and asks "Weiter ?" after each; when nothing
// (more) is found, says "Keine weiteren Einträge gefunden!". Returns the last appointment shown.
std::optional<PlannerItem> searchAppointments(PlannerStore &store, const QString &text,
                                              const std::function<void(const PlannerItem &)> &show,
                                              const QDateTime &afterStart = {}, const QString &afterKey = {});

}
