/*
 * Keeps the workstation's key file, an INI file holding the cipher key and the service password's
 * hash, readable by its owner alone. cipherKey first checks that an existing file can be read and
 * is well formed, so a damaged file is refused rather than rewritten. A new key is written only
 * where none exists and is returned only after it reads back. setValue creates a missing file with
 * mode 0600 before QSettings touches it, and servicePasswordHash turns a password written into the
 * file in clear into its hash the first time it is read.
 */
#include "common/localsettings.h"
#include "common/passwordhash.h"
#include "common/trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>
#include <openssl/rand.h>

#include <stdexcept>

namespace velmo {

namespace {

const QString kCipherKeyName = QStringLiteral("Security/CipherKey");
const QString kServicePasswordName = QStringLiteral("Security/ServicePassword");
// 89 characters, all between 0x21 and 0x7E, so every generated key passes isValidCipherKey's
// character check. Quotes, apostrophe, backslash, comma and backtick are not among them.
const char kKeyAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789!#$%&()*+-./:;<=>?@[]^_{|}~";

QString randomKeyText(int length)
{
    // sizeof counts the terminating NUL, hence the - 1.
    const int alphabetSize = static_cast<int>(sizeof(kKeyAlphabet) - 1);
    QString key;
    while (key.size() < length) {
        unsigned char byte = 0;
        // A failure of RAND_bytes throws, so no key is made from partial randomness.
        if (RAND_bytes(&byte, 1) != 1)
            throw std::runtime_error("Es kann kein Schlüssel erzeugt werden: das System liefert keine Zufallszahlen.");
        // Rejection sampling keeps every character equally likely.
        if (byte >= 256 - (256 % alphabetSize))
            continue;
        // With 89 characters, 256 % 89 is 78, so bytes from 178 to 255 were skipped above and the
        // 178 accepted values map exactly twice onto each character.
        key += QLatin1Char(kKeyAlphabet[byte % alphabetSize]);
    }
    return key;
}

QString purpose()
{
    return QStringLiteral("Sie enthält den Schlüssel, mit dem die Zugangsdaten der Datenbank (dbconf.ini) und die "
                          "gespeicherten Paßwörter verschlüsselt sind.");
}

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// Every line is empty, a comment, a [section] or a key=value pair, and the text is UTF-8: anything else
// means the file was damaged, and a program that rewrote it would lose what it did not understand.
bool isWellFormedIni(const QByteArray &content)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(content);
    // A UTF-8 decoding error or a NUL character rejects the file outright.
    if (decoder.hasError() || text.contains(QChar(0)))
        return false;
    // Lines are trimmed, so CR LF endings pass. A line "key" without "=", or "=value" with an
    // empty name, fails, while an empty file passes.
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
            continue;
        if (line.indexOf(QLatin1Char('=')) > 0)
            continue;
        return false;
    }
    return true;
}

}

LocalSettings::LocalSettings(const QString &file) : m_file(file) {}

bool LocalSettings::isValidCipherKey(const QString &key)
{
    // The key must be exactly kCipherKeyLength long and made only of printable ASCII without
    // space.
    if (key.size() != kCipherKeyLength)
        return false;
    for (QChar c : key)
        if (c.unicode() < 0x21 || c.unicode() > 0x7E)
            return false;
    return true;
}

void LocalSettings::checkReadable() const
{
    QFile file(m_file);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Die Schlüsseldatei \"%1\" kann nicht gelesen werden (%2).\r\r%3")
                 .arg(m_file, file.errorString(), purpose()));
    // Runs before cipherKey can reach setValue, so a damaged file throws instead of being
    // rewritten.
    if (!isWellFormedIni(file.readAll()))
        fail(QStringLiteral("Die Schlüsseldatei \"%1\" ist beschädigt.\r\r%2\rSie wird nicht überschrieben; bitte "
                            "stellen Sie sie aus einer Sicherung wieder her.")
                 .arg(m_file, purpose()));
}

// A key file copied in by hand may be readable by others; the key is the owner's alone.
void LocalSettings::makePrivate() const
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Only group or other bits trigger a change, so a file already at 0600 or 0400 is left as it
    // is.
    if (!(QFile::permissions(m_file) & others))
        return;
    // A failure is only traced, and reading the key goes on.
    if (QFile::setPermissions(m_file, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        trace(QStringLiteral("%1 was readable by others: set to mode 0600.").arg(m_file));
    else
        trace(QStringLiteral("%1 is readable by others and cannot be set to mode 0600.").arg(m_file));
}

QString settingText(const QSettings &file, const QString &key)
{
    const QVariant value = file.value(key);
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString().trimmed();
}

QString LocalSettings::value(const QString &key) const
{
    QSettings settings(m_file, QSettings::IniFormat);
    // An absent key gives an empty string.
    return settings.value(key).toString();
}

bool LocalSettings::setValue(const QString &key, const QString &value)
{
    if (!QFile::exists(m_file)) {
        // Made empty with mode 0600 first: the settings class keeps the mode of the file it replaces.
        QDir().mkpath(QFileInfo(m_file).absolutePath());
        QFile file(m_file);
        // NewOnly fails if the file appeared in the meantime. setValue then returns false rather
        // than writing into a file it did not create.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return false;
    }
    {
        QSettings settings(m_file, QSettings::IniFormat);
        settings.setValue(key, value);
        settings.sync();
        // A failed write makes setValue return false before the file's mode is checked.
        if (settings.status() != QSettings::NoError)
            return false;
    }
    makePrivate();
    // Read back through a fresh QSettings, so true means the value is in the file exactly as
    // given.
    return this->value(key) == value;
}

QString LocalSettings::cipherKey(bool mayCreate)
{
    const bool exists = QFileInfo::exists(m_file);
    // A missing file throws when mayCreate is false; when it is true, control falls through to
    // making a new key.
    if (!exists && !mayCreate)
        fail(QStringLiteral("Die Schlüsseldatei \"%1\" fehlt.\r\r%2\rOhne sie kann das Programm die Datenbank nicht "
                            "öffnen. Bitte legen Sie die Datei aus einer Sicherung oder von einem anderen "
                            "Arbeitsplatz wieder an.")
                 .arg(m_file, purpose()));
    if (exists) {
        checkReadable();
        makePrivate();
        const QString key = value(kCipherKeyName);
        // An existing key that is invalid throws and is never replaced.
        if (!key.isEmpty()) {
            if (!isValidCipherKey(key))
                fail(QStringLiteral("Die Schlüsseldatei \"%1\" ist beschädigt: sie enthält keinen gültigen Schlüssel "
                                    "(CipherKey).\r\r%2\rSie wird nicht überschrieben; bitte stellen Sie sie aus einer "
                                    "Sicherung wieder her.")
                         .arg(m_file, purpose()));
            return key;
        }
        // An existing file without a key gets one only when mayCreate is set, and the new key is
        // then added to that same file.
        if (!mayCreate)
            fail(QStringLiteral("Die Schlüsseldatei \"%1\" enthält keinen Schlüssel (CipherKey).\r\r%2\rBitte stellen "
                                "Sie sie aus einer Sicherung wieder her.")
                     .arg(m_file, purpose()));
    }
    // Nothing is enciphered yet: a new key, used only once it is safely in the file.
    const QString key = randomKeyText(kCipherKeyLength);
    if (!setValue(kCipherKeyName, key))
        fail(QStringLiteral("Die Schlüsseldatei \"%1\" kann nicht geschrieben werden.\r\r%2\rBitte prüfen Sie, ob "
                            "das Programm in ihren Ordner schreiben darf.")
                 .arg(m_file, purpose()));
    trace(QStringLiteral("A new cipher key was written to %1.").arg(m_file));
    return key;
}

QString LocalSettings::servicePasswordHash()
{
    if (!QFileInfo::exists(m_file))
        return QString();
    QString stored = value(kServicePasswordName);
    // Empty and already hashed values are returned as stored.
    if (stored.isEmpty() || isPasswordHash(stored))
        return stored;
    // Written in clear by hand: from now on only its hash is kept.
    const QString hash = hashPassword(stored);
    // Overwrites this copy of the clear text. The hash is returned even when writing it to the
    // file fails, and the trace tells which happened.
    stored.fill(QLatin1Char('X'));
    if (setValue(kServicePasswordName, hash))
        trace(QStringLiteral("The service password in %1 was replaced by its hash.").arg(m_file));
    else
        trace(QStringLiteral("The service password in %1 is in clear and cannot be replaced by its hash.").arg(m_file));
    return hash;
}

}
