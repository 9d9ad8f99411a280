#pragma once
#include "calendar/planneritem.h"

#include <QList>
#include <optional>

namespace velmo {

class TdmAllData;

// A text search as a bound LIKE pattern: the text anywhere, its own "%", "_" and "\" plain characters
// (to be used with ESCAPE '\').
QString containsPattern(const QString &text);

// Reads and writes appointments (PLANNER). Every change is committed at once, unless it runs inside an
// all-or-nothing step of the caller.
class PlannerStore
{
public:
    explicit PlannerStore(TdmAllData &data) : m_data(data) {}

    // The appointments starting on the days first … last (the last day's evening included), by start.
    QList<PlannerItem> startingBetween(const QDate &first, const QDate &last);
    // The appointments with an alarm that starts from `from` (included) to `to` (excluded).
    QList<PlannerItem> withAlarmStartingBetween(const QDateTime &from, const QDateTime &to);
    std::optional<PlannerItem> load(const QString &key);
    int count();

    // The next appointment after (start, key) in the order of start and key whose caption or text
    // contains `text` (case ignored); from the first one when `afterStart` is invalid.
    std::optional<PlannerItem> findNext(const QString &text, const QDateTime &afterStart = {}, const QString &afterKey = {});

    void insert(const PlannerItem &item);
    // Writes every column of the item's row. False when the row is gone (deleted at another workstation).
    [[nodiscard]] bool update(const PlannerItem &item);
    void remove(const QString &key);

private:
    void commit();

    TdmAllData &m_data;
};

}
