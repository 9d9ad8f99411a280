#pragma once
#include "support/testdatabase.h"

#include <QString>

namespace velmo::test {

// The Firebird server that ./test starts on 127.0.0.1 for the multi-workstation tests, as the
// environment names it; not available when no server could be started.
struct TestServer
{
    QString host;
    int port = 3050;
    QString folder;
    QString user;
    QString password;

    static TestServer fromEnvironment();
    bool available() const { return !host.isEmpty(); }
};

// A program folder whose "dbconf.ini" points at a new database on the server, created with the whole
// structure. Every process that uses the folder plays one workstation. The database lies in this test run's
// own folder on the server (scripts/test-server), which is deleted with it when ./test ends.
TestInstallation serverInstallation(const TestServer &server, const QString &name);

}
