/*
 * Gathers what the updater needs before it runs: the folders, the database places, the
 * update-server settings and the installed product. It also checks proxy port text. makeUpdate
 * copies the values that prepare collected into a new TWebUpdate, and the caller owns that object.
 */
#include "updater/updaterstart.h"
#include "common/localsettings.h"
#include "common/networksettings.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace velmo::updater {

UpdaterStart UpdaterStart::prepare(const AppPaths &paths, bool programDataSet)
{
    UpdaterStart start;
    start.paths = paths;
    // The update folder is created in every case; the other missing folders are created only when
    // programDataSet is false.
    QDir().mkpath(paths.updateFolder);
    if (!programDataSet)
        paths.createMissingFolders();
    start.places.programFolder = paths.programFolder;
    start.places.downloadFolder = paths.updateFolder;
    start.places.dbConfFile = paths.dbConfFile();
    start.places.databaseFolder = paths.databaseFolder;
    if (QFile::exists(paths.settingsFile())) {
        // If a call here throws, every value after it keeps its default, for example an empty
        // server and allowUnsigned false.
        try {
            LocalSettings settings(paths.settingsFile());
            start.places.cipherKey = settings.cipherKey(false);
            const QSettings file(paths.settingsFile(), QSettings::IniFormat);
            start.server = settingText(file, QStringLiteral("UpdateServer/Address"));
            start.publicKeys = settingText(file, QStringLiteral("UpdateServer/PublicKey"));
            // Only the exact text "1" allows an unsigned list.
            start.allowUnsigned = settingText(file, QStringLiteral("UpdateServer/AllowUnsigned")) == QLatin1String("1");
            start.caFile = NetworkSettings::read(paths.settingsFile(), start.places.cipherKey).caFile;
        } catch (const std::exception &) {
            // Without the key the database stays closed; the list can still be read.
        }
    }
    start.product = detectProduct(paths.programFolder);
    return start;
}

std::unique_ptr<TWebUpdate> UpdaterStart::makeUpdate() const
{
    auto update = std::make_unique<TWebUpdate>(places, product);
    update->setServer(server);
    update->setTrustedKeys(publicKeys);
    update->setAllowUnsigned(allowUnsigned);
    HttpDownloadOptions options;
    options.caFile = caFile;
    update->setDownloadOptions(options);
    return update;
}

}

namespace velmo::updater {

bool isProxyPort(const QString &text)
{
    bool ok = false;
    // Any text that parses as an integer after trimming is accepted, a negative one included.
    // Empty text is refused.
    text.trimmed().toInt(&ok);
    return ok;
}

}
