#pragma once
#include "common/paths.h"
#include "data/datamodule.h"

#include <QString>
#include <memory>

namespace velmo::test {

// A program folder of its own for one test: "dbconf.ini" for an embedded database, the settings
// file with a cipher key, and db/velmodental6.fdb copied from a template that the schema builds once
// per test run.
struct TestInstallation
{
    QString folder;
    AppPaths paths;
    QString cipherKey;

    QString databaseFile() const { return paths.databaseFolder + QStringLiteral("velmodental6.fdb"); }
    std::unique_ptr<TdmAllData> connect() const;
};

// Sets up the private embedded engine for this test process (once).
void prepareEmbeddedEngineForTests();

TestInstallation freshInstallation(const QString &name, bool withDatabase = true);

}
