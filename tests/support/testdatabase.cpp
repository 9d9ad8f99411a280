#include "support/testdatabase.h"
#include "common/localsettings.h"
#include "data/fb/embeddedengine.h"
#include "support/testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>

namespace velmo::test {

namespace {

// The template is built by the first test process that needs it; the others wait on the lock.
// Its folder is named by a hash of the schema and of the character set new databases get, so a changed
// schema or character set never reuses an old template.
QString templateDatabase()
{
    const QByteArray schema = TdmAllData::schemaScripts().join(QStringLiteral("\n")).toUtf8()
                              + "\ncharacter set " + fb::Database::NewDatabaseCharSet;
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(schema, QCryptographicHash::Sha1).toHex().left(12));
    const QString folder = workRoot() + QStringLiteral("/template-") + hash;
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/velmodental6.fdb");
    QLockFile lock(folder + QStringLiteral("/build.lock"));
    lock.setStaleLockTime(0);
    lock.lock();
    if (!QFile::exists(folder + QStringLiteral("/ready"))) {
        QFile::remove(file);
        fb::ConnectionSettings settings;
        settings.path = file;
        settings.user = QStringLiteral("SYSDBA");
        TdmAllData::createDatabase(settings);
        QFile marker(folder + QStringLiteral("/ready"));
        marker.open(QIODevice::WriteOnly);
    }
    lock.unlock();
    return file;
}

}

void prepareEmbeddedEngineForTests()
{
    static bool prepared = false;
    if (prepared)
        return;
    fb::prepareEmbeddedEngine(workRoot() + QStringLiteral("/firebird-root"));
    prepared = true;
}

TestInstallation freshInstallation(const QString &name, bool withDatabase)
{
    prepareEmbeddedEngineForTests();
    TestInstallation inst;
    inst.folder = freshWorkFolder(name);
    inst.paths = AppPaths::resolve(inst.folder, QString());
    inst.paths.createMissingFolders();
    inst.cipherKey = LocalSettings(inst.paths.settingsFile()).cipherKey();
    DbConf conf;
    conf.fileName = QStringLiteral("velmodental6.fdb");
    conf.user = QStringLiteral("SYSDBA");
    writeDbConf(inst.paths.dbConfFile(), inst.cipherKey, conf);
    if (withDatabase)
        QFile::copy(templateDatabase(), inst.databaseFile());
    return inst;
}

std::unique_ptr<TdmAllData> TestInstallation::connect() const
{
    auto data = std::make_unique<TdmAllData>(paths, cipherKey, run());
    data->connect();
    return data;
}

}
