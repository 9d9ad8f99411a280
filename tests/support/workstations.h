#pragma once
#include "support/testdatabase.h"

#include <QString>
#include <memory>

namespace velmo::test {

// Two workstations of one Firebird server sharing a catalogue with the crown of insertCrownWithUncountedRules.
// The other workstation can hold every catalogue row with a recount of its own that it has not committed yet.
class CatalogueOnTwoWorkstations
{
public:
    // Connects both to a new database on the test server; false when there is no server (the test skips).
    bool open(const QString &name);
    // Before each test: the crown and its rules again, an empty trace log.
    void reset();
    // After each test: the other workstation gives up what it holds.
    void release();

    void otherWorkstationStartsARecount();
    // KOMBI of the crown as this workstation reads it.
    int kombiOfCrown();
    QString traced() const;

    TdmAllData &here() { return *m_here; }
    TdmAllData &other() { return *m_other; }

private:
    TestInstallation m_inst;
    std::unique_ptr<TdmAllData> m_here;
    std::unique_ptr<TdmAllData> m_other;
    QString m_traceFile;
};

}
