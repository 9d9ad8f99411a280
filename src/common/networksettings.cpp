#include "common/networksettings.h"
#include "common/storedsecret.h"

#include <QFile>
#include <QSettings>

namespace velmo {

namespace {

// A value as written: the settings class reads an unquoted value with commas as a list.
QString textOf(const QSettings &file, const QString &key)
{
    const QVariant value = file.value(key);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString().trimmed();
}

}

NetworkSettings NetworkSettings::read(const QString &settingsFile, const QString &cipherKey)
{
    NetworkSettings settings;
    if (!QFile::exists(settingsFile))
        return settings;
    const QSettings file(settingsFile, QSettings::IniFormat);
    settings.caFile = textOf(file, QStringLiteral("Network/CaFile"));
    PriceServerSettings &server = settings.priceServer;
    server.address = textOf(file, QStringLiteral("PriceServer/Address"));
    server.filesAddress = textOf(file, QStringLiteral("PriceServer/FilesAddress"));
    if (server.filesAddress.isEmpty())
        server.filesAddress = server.address;
    server.user = textOf(file, QStringLiteral("PriceServer/User"));
    server.password = storedSecretToPlain(cipherKey, textOf(file, QStringLiteral("PriceServer/Password")));
    return settings;
}

}
