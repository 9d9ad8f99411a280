/*
 * Reads the INI-format settings file into NetworkSettings. A missing file returns all fields
 * empty, and each key goes through settingText. The files address falls back to the main address.
 * The stored password is passed with the installation's cipher key to storedSecretToPlain.
 */
#include "common/networksettings.h"
#include "common/localsettings.h"
#include "common/storedsecret.h"

#include <QFile>
#include <QSettings>

namespace velmo {

NetworkSettings NetworkSettings::read(const QString &settingsFile, const QString &cipherKey)
{
    NetworkSettings settings;
    if (!QFile::exists(settingsFile))
        return settings;
    const QSettings file(settingsFile, QSettings::IniFormat);
    settings.caFile = settingText(file, QStringLiteral("Network/CaFile"));
    PriceServerSettings &server = settings.priceServer;
    server.address = settingText(file, QStringLiteral("PriceServer/Address"));
    server.filesAddress = settingText(file, QStringLiteral("PriceServer/FilesAddress"));
    // An empty FilesAddress means the price files lie at Address itself.
    if (server.filesAddress.isEmpty())
        server.filesAddress = server.address;
    server.user = settingText(file, QStringLiteral("PriceServer/User"));
    server.password = storedSecretToPlain(cipherKey, settingText(file, QStringLiteral("PriceServer/Password")));
    return settings;
}

}
