#pragma once
#include <QString>

class QSettings;

namespace velmo {

// A value of a settings file as written, blanks around it cut. The settings class reads an unquoted
// value with commas as a list; it is joined with "," again.
QString settingText(const QSettings &file, const QString &key);

// The program's own settings file "velmodental.conf" (INI, readable by its owner only) beside
// "dbconf.ini". It keeps the secrets that must never be literals in the code:
//   [Security] CipherKey        key of the text cipher (66 characters, made at random on first start)
//   [Security] ServicePassword  hash of the service account's password; missing = service account off
//
// The key file is never made anew or overwritten once something was enciphered with its key: losing
// the key makes "dbconf.ini" and every stored secret unreadable. Every failure is a std::runtime_error
// with a German message that names the file and says what it is for.
class LocalSettings
{
public:
    explicit LocalSettings(const QString &file);

    // The cipher key. When the file holds none and `mayCreate` is set (nothing is enciphered yet: no
    // "dbconf.ini"), a new key is made, written and read back before it is returned. A file readable by
    // others is set to mode 0600 first (with a trace line).
    // Throws when the file is missing and may not be made, cannot be read, is garbled or holds no valid
    // key, or when a new key cannot be written.
    QString cipherKey(bool mayCreate = true);

    // The hash of the service account's password; empty when the account is off. A clear password
    // written into the file by hand is replaced by its hash (with a trace line).
    QString servicePasswordHash();

    QString value(const QString &key) const;
    // Writes one value, keeping the others; the file is made with mode 0600. False when it failed.
    bool setValue(const QString &key, const QString &value);

    QString file() const { return m_file; }

    static constexpr int kCipherKeyLength = 66;
    static bool isValidCipherKey(const QString &key);

private:
    void checkReadable() const;
    void makePrivate() const;

    QString m_file;
};

}
