#pragma once
#include "common/messages.h"
#include "data/columnlengths.h"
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
    // The table column that a column of the definition (0, 1, …) is stored in.
    ColumnRef boundColumn(int column) const;
    // The text cut to what that column holds.
    QString fitted(int column, const QString &text);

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
    // Deletes the row (departments: first the group's catalogue items as the catalogue deletes an item,
    // with their prices, bundle lines and combination rules), all or nothing, and commits. Throws
    // std::logic_error with the refusal's text when the row may not be deleted.
    void remove(int nr);

private:
    TdmAllData &m_data;
    const LookupTableDefinition &m_definition;
};

}
