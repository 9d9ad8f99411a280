#include "common/localsettings.h"
#include "common/paths.h"

#include <QFile>
#include <QSettings>
#include <openssl/rand.h>

namespace velmo {

LocalSettings::LocalSettings(const QString &file) : m_file(file) {}

static QString randomKeyText(int length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%&()*+-./:;<=>?@[]^_{|}~";
    const int alphabetSize = static_cast<int>(sizeof(alphabet) - 1);
    QString key;
    while (key.size() < length) {
        unsigned char byte = 0;
        if (RAND_bytes(&byte, 1) != 1)
            continue;
        // Rejection sampling keeps every character equally likely.
        if (byte >= 256 - (256 % alphabetSize))
            continue;
        key += QLatin1Char(alphabet[byte % alphabetSize]);
    }
    return key;
}

QString LocalSettings::value(const QString &key) const
{
    QSettings settings(m_file, QSettings::IniFormat);
    return settings.value(key).toString();
}

void LocalSettings::setValue(const QString &key, const QString &value)
{
    {
        QSettings settings(m_file, QSettings::IniFormat);
        settings.setValue(key, value);
        settings.sync();
    }
    QFile::setPermissions(m_file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString LocalSettings::cipherKey()
{
    QString key = value(QStringLiteral("Security/CipherKey"));
    if (key.isEmpty()) {
        key = randomKeyText(kCipherKeyLength);
        setValue(QStringLiteral("Security/CipherKey"), key);
    }
    return key;
}

QString LocalSettings::servicePassword() const
{
    return value(QStringLiteral("Security/ServicePassword"));
}

QString installationCipherKey()
{
    return LocalSettings(paths().settingsFile()).cipherKey();
}

}
