#pragma once
#include "documents/documentsession.h"

#include <QList>
#include <QStringList>

namespace velmo::test {

// Answers the editing session's searches and choices from a script and records what was asked: what the
// document editor's dialogs would show, without a window.
struct ScriptedChooser : DocumentChooser
{
    int catalogueRecord = 0;                 // the catalogue search's answer (0: cancelled)
    int technician = 0;                      // the technician search's answer
    QList<Combinations> combinations;        // one answer per combination question, in order
    Deletion deletion = Deletion::Cancelled;

    QStringList searched;                    // prefixes of the catalogue searches
    QStringList technicianSearches;
    QList<TKombiType> combinationsAsked;     // the kinds asked, in order
    int deletionsAsked = 0;

    int chooseCatalogueRecord(const QString &prefix) override
    {
        searched << prefix;
        return catalogueRecord;
    }
    int chooseTechnician(const QString &prefix) override
    {
        technicianSearches << prefix;
        return technician;
    }
    Combinations chooseCombinations(TKombiType kind, int, const QString &, const QString &) override
    {
        combinationsAsked << kind;
        return combinations.isEmpty() ? Combinations{} : combinations.takeFirst();
    }
    Deletion askWhatToDelete() override
    {
        ++deletionsAsked;
        return deletion;
    }
};

}
