#pragma once
#include "data/fb/row.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

namespace velmo {

class TdmAllData;

// A master-data table (KUNDEN, TECHNIKER) whose rows are keyed by NR, drawn from a generator, and carry
// creation and change stamps (ANGELEGTAM/ANGELEGTVON, GEAENDERTAM/GEAENDERTVON). Names come from the
// code's own constants only; every value is bound.
struct StampedTable
{
    QString table;
    QString generator;
    QStringList columns;        // the edited columns, in the order of the values given to saveRow()
    const char *deletedMessage; // why an update found no row any more
};

// NR, the edited columns, ANGELEGTAM, GEAENDERTAM and the users' short names BENANGELEGT, BENGEAENDERT.
std::optional<fb::Row> loadRow(TdmAllData &data, const StampedTable &table, int nr);

// Inserts (nr 0: a number is drawn from the generator) or updates the row and commits; returns the row's
// number. The stamps are today and the logged-in user. Throws on a database error and, as
// std::runtime_error with deletedMessage, when the row to update is gone.
int saveRow(TdmAllData &data, const StampedTable &table, int nr, const QVariantList &values);

}
