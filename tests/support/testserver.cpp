/*
 * Builds test installations whose database lives on the Firebird server that environment variables
 * name. fromEnvironment reads host, port, folder and login; serverInstallation starts from a local
 * installation without a database file, rewrites its dbconf to point at a file of its own in the
 * server's folder, and then creates that database through settingsOf with the same server, port
 * and login.
 */
#include "support/testserver.h"


#include <QCoreApplication>
#include <QDateTime>

namespace velmo::test {

TestServer TestServer::fromEnvironment()
{
    TestServer s;
    s.host = qEnvironmentVariable("VELMO_TEST_FBSERVER");
    s.port = qEnvironmentVariableIntValue("VELMO_TEST_FBSERVER_PORT");
    s.folder = qEnvironmentVariable("VELMO_TEST_FBSERVER_FOLDER");
    s.user = qEnvironmentVariable("VELMO_TEST_FBSERVER_USER");
    s.password = qEnvironmentVariable("VELMO_TEST_FBSERVER_PASSWORD");
    return s;
}

static fb::ConnectionSettings settingsOf(const TestServer &server, const QString &file)
{
    fb::ConnectionSettings settings;
    settings.server = server.host;
    settings.port = server.port;
    settings.path = file;
    settings.user = server.user;
    settings.password = server.password;
    return settings;
}

// A name of its own for every run: the server's folder outlives the test processes, and process numbers
// come round again.
static QString serverFileOf(const TestServer &server, const QString &name)
{
    // For example, name "catalogue", process 4711 and clock value 123 give folder +
    // "/catalogue-4711-123.fdb".
    return server.folder + QStringLiteral("/%1-%2-%3.fdb")
                               .arg(name)
                               .arg(QCoreApplication::applicationPid())
                               .arg(QDateTime::currentMSecsSinceEpoch());
}

TestInstallation serverInstallation(const TestServer &server, const QString &name)
{
    // false: no template database is copied into the local folder, since the data lives on the
    // server; the dbconf written there is replaced just below.
    TestInstallation inst = freshInstallation(name, false);
    DbConf conf;
    conf.server = server.host;
    conf.port = server.port;
    conf.fileName = serverFileOf(server, name);
    conf.user = server.user;
    conf.password = server.password;
    writeDbConf(inst.paths.dbConfFile(), inst.cipherKey, conf);
    TdmAllData::createDatabase(settingsOf(server, conf.fileName));
    return inst;
}

}
