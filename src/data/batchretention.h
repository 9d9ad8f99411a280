#pragma once
#include "common/storerefusal.h"
#include "data/identifiers.h"

#include <QDate>
#include <QStringList>
#include <optional>

namespace velmo {

namespace fb {
class Database;
}

// How long the record of a delivered custom-made device is kept: which batches of which materials went
// into it. Invoices and goodwill documents deliver; from the day one of them was printed its batches are
// kept 10 years, 15 when one of its materials is implantable (BEB.IMPLANTIERBAR). Quotes and orders
// deliver nothing and keep nothing; a document never printed was never delivered.
constexpr int kBatchRetentionYears = 10;
constexpr int kImplantBatchRetentionYears = 15;

struct BatchRetention
{
    QString nr;
    QDate until;  // the first day the document may go
};

// The first of the documents (in the given order) that must still be kept on `today`; none when all may go.
std::optional<BatchRetention> heldBatchRecord(fb::Database &db, TBelegType type, const QStringList &numbers,
                                              const QDate &today);

// Deleting a document inside its retention period.
class BatchRetentionRefusal : public StoreRefusal
{
public:
    explicit BatchRetentionRefusal(const BatchRetention &held);
    const BatchRetention &held() const { return m_held; }

private:
    BatchRetention m_held;
};

}
