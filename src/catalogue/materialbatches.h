#pragma once
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace velmo {

namespace fb {
class Database;
}

// A batch (Charge/LOT) of a material: what its goods receipts brought in, less what invoices and goodwill
// documents used of it (a credit note's negative quantities give it back). Quotes and orders never use a
// batch up; their positions only name it until they become an invoice.
struct MaterialBatch
{
    QString charge;
    QDateTime eingang;      // the first receipt
    QDate verfallsDatum;    // the latest expiry date recorded with its receipts; invalid: none
    double eingegangen = 0;
    double verbraucht = 0;

    double rest() const { return eingegangen - verbraucht; }
    // Open: something of it is left.
    bool isOpen() const { return rest() > 0.000001; }
};

// A batch number as stored: trimmed, NULL when there is none.
QVariant batchOrNull(const QString &charge);

// The batches of the materials, from WARENEINAUSGANG (CHARGE) and POSITIONEN (CHARGE).
class MaterialBatches
{
public:
    explicit MaterialBatches(fb::Database &db) : m_db(db) {}

    // Every batch of the material that a receipt recorded, oldest receipt first (the same day: by number).
    QList<MaterialBatch> of(int satzNr);
    // The batches with something left, oldest receipt first.
    QList<MaterialBatch> open(int satzNr);
    // First in, first out: the oldest open batch; empty when the material has none open.
    QString firstOpen(int satzNr);

private:
    fb::Database &m_db;
};

}
