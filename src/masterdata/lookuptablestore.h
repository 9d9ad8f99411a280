#pragma once
#include "common/messages.h"
#include "masterdata/lookuptables.h"

#include <QList>
#include <QStringList>

namespace velmo {

class TdmAllData;

// One row of a lookup table: its number (0 until stored) and the values of the definition's columns.
struct LookupRow
{
    int nr = 0;
    QStringList values;
};

// Why a row may not be deleted: the message and its kind. No text: it may be deleted.
struct DeleteRefusal
{
    MessageKind kind = MessageKind::Information;
    QString text;
};

// Reads and writes the rows of one lookup table as its definition says.
class LookupTableStore
{
public:
    LookupTableStore(TdmAllData &data, const LookupTableDefinition &definition)
        : m_data(data), m_definition(definition) {}

    const LookupTableDefinition &definition() const { return m_definition; }

    // All rows in number order (departments: without catalogue group 1).
    QList<LookupRow> rows();

    // Inserts (nr 0: the next number of the table's generator, set once the row is written) or updates
    // the row, keeping its number, and commits. Empty values are stored as NULL.
    void save(LookupRow &row);

    // The documents (invoices, orders, quotes, goodwill cases) whose kind of work is `nr`.
    int documentsUsingKindOfWork(int nr);

    DeleteRefusal deleteRefusal(int nr);
    // The question asked before deleting; empty: none.
    QString deleteQuestion() const;
    // Deletes the row (departments: first the prices of the group's catalogue items, then the items),
    // all or nothing, and commits.
    void remove(int nr);

private:
    TdmAllData &m_data;
    const LookupTableDefinition &m_definition;
};

}
