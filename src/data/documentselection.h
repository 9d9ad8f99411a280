#pragma once
#include "data/identifiers.h"

#include <QStringList>
#include <optional>

namespace velmo {

// The documents a report prints: chosen numbers of one kind, or every document of the kind numbered in
// a range (a day, a month). Reports always run in number order.
struct DocumentSelection {
    TBelegType type = TBelegType::btRechnung;
    QStringList numbers;
    std::optional<NumberRange> range;

    static DocumentSelection one(TBelegType type, const QString &number) { return {type, {number}, std::nullopt}; }
    static DocumentSelection list(TBelegType type, const QStringList &numbers) { return {type, numbers, std::nullopt}; }
    static DocumentSelection inRange(TBelegType type, const NumberRange &range) { return {type, {}, range}; }
    QString tableName() const { return belegAttributes(type).TableName; }
};

}
