#pragma once
#include <QList>
#include <QString>

namespace velmo {

namespace fb {
class Database;
}

// A table whose rows point at a master record (a customer, a technician) through one column, and what its
// rows are called: "Rechnung" / "Rechnungen".
struct Referrer {
    const char *table;
    const char *column;
    const char *one;
    const char *many;
};

// What still points at the record, for the message that refuses its deletion: "3 Rechnungen und 1 Angebot";
// empty when nothing does. Table and column names come from the callers' fixed tables only.
QString referencesTo(fb::Database &db, const QList<Referrer> &referrers, int nr);

}
