#pragma once
#include <QList>
#include <QString>

namespace velmo {

// What "Löschen" does in a lookup-table window.
enum class LookupDeleteRule {
    None,                   // no deleting: the command is disabled
    Unchecked,              // funds: delete at once, even when documents use the row
    UnlessUsedByDocuments,  // kinds of work: refused while a document uses the row
    WithCatalogueItems      // departments: refused while documents use one of its items; after a question,
                            // with its catalogue items as the catalogue deletes them
};

struct LookupColumn
{
    QString name;   // column of the table
    QString title;  // grid column title
};

// One of the small lists other records choose by number, and how its window differs from the others.
// Table, column and generator names come only from this code's table, never from input.
struct LookupTableDefinition
{
    int command;                  // master-data command of the main window
    QString windowName;           // objectName of the window, e.g. "frmZahnfarben"
    QString caption;
    QString table;
    QString gridName;
    QList<LookupColumn> columns;  // the editable columns; NR is never shown
    QString generator;
    QString helpTopic;
    LookupDeleteRule deleteRule;
    QString deletedStatus;        // status text after a delete; empty: none
    bool hidesMaterialGroup;      // departments: catalogue group 1 is neither shown nor deleted
    bool enterMovesAcrossColumns; // units: Enter in the first column goes to the second column first
};

const QList<LookupTableDefinition> &lookupTableDefinitions();

// The definition the command opens; nullptr for any other command.
const LookupTableDefinition *lookupTableForCommand(int command);


}
