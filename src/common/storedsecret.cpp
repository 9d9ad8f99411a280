#include "common/storedsecret.h"
#include "common/textcipher.h"

#include <cctype>

namespace velmo {

namespace {

// The smallest enciphered text: salt, check value and code of an empty text, four digits a byte.
constexpr int kShortestCipherText = (8 + 2 + 10) * 4;

bool looksEnciphered(const QString &text)
{
    if (text.size() < kShortestCipherText || text.size() % 4 != 0)
        return false;
    for (QChar c : text)
        if (c.unicode() > 0x7F || !isxdigit(c.toLatin1()))
            return false;
    return true;
}

}

bool isUnreadableSecret(const QString &cipherKey, const QString &stored)
{
    return looksEnciphered(stored) && decipherText(cipherKey, stored).isEmpty();
}

QString storedSecretToPlain(const QString &cipherKey, const QString &stored)
{
    if (stored.isEmpty())
        return {};
    const QString plain = decipherText(cipherKey, stored);
    if (!plain.isEmpty() || looksEnciphered(stored))
        return plain;
    return stored;
}

QString plainSecretToStored(const QString &cipherKey, const QString &plain)
{
    // An enciphered empty text would read back as "not enciphered": an empty password stays empty.
    return plain.isEmpty() ? QString() : encipherText(cipherKey, plain);
}

}
