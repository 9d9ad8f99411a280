#pragma once
#include <QString>

namespace velmo {

// The program's own settings file "velmodental.conf" (INI, readable by its owner only) beside
// "dbconf.ini". It keeps the secrets that must never be literals in the code:
//   [Security] CipherKey        key of the text cipher (66 characters, made at random on first start)
//   [Security] ServicePassword  password of the service account; missing = service account off
class LocalSettings
{
public:
    explicit LocalSettings(const QString &file);

    // The cipher key; created at random and stored when the file has none.
    QString cipherKey();
    // Empty when the service account is off.
    QString servicePassword() const;

    QString value(const QString &key) const;
    void setValue(const QString &key, const QString &value);

    static constexpr int kCipherKeyLength = 66;

private:
    QString m_file;
};

// The cipher key of this installation (from the settings file named by paths()).
QString installationCipherKey();

}
