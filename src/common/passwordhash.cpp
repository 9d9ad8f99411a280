/*
 * Creates and checks PBKDF2-HMAC-SHA256 password hashes through OpenSSL, stored as text joined by
 * '$'. hashPassword uses a fresh random 16-byte salt and 200000 iterations to produce 32 bytes.
 * passwordMatchesHash reads the iteration count, salt and hash length back from the stored text,
 * so hashes made with other counts or lengths still verify. Both go through derive, which clears
 * its UTF-8 copy of the password.
 */
#include "common/passwordhash.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace velmo {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kIterations = 200000;
constexpr int kSaltLength = 16;
constexpr int kHashLength = 32;
// A stored count above this is refused: checking it would keep the login busy for minutes.
constexpr int kMaxIterations = 10000000;

// Returns an empty array when OpenSSL fails, which both callers treat as failure.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations, int length)
{
    QByteArray secret = password.toUtf8();
    QByteArray hash(length, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                                     reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                                     iterations, EVP_sha256(), length, reinterpret_cast<unsigned char *>(hash.data()));
    // Cleared before the result is checked, so the password bytes are wiped on both paths.
    OPENSSL_cleanse(secret.data(), size_t(secret.size()));
    if (ok != 1)
        return QByteArray();
    return hash;
}

}

QString hashPassword(const QString &password)
{
    QByteArray salt(kSaltLength, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltLength) != 1)
        throw std::runtime_error("Das Paßwort kann nicht gespeichert werden: das System liefert keine Zufallszahlen.");
    const QByteArray hash = derive(password, salt, kIterations, kHashLength);
    if (hash.isEmpty())
        throw std::runtime_error("Das Paßwort kann nicht gespeichert werden: die Prüfsumme kann nicht berechnet werden.");
    // Base64 of 16 salt bytes is 24 characters and of 32 hash bytes 44, giving
    // "pbkdf2-sha256$200000$<24 chars>$<44 chars>".
    return QStringList{kScheme, QString::number(kIterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(hash.toBase64())}
        .join(QLatin1Char('$'));
}

bool isPasswordHash(const QString &stored)
{
    return stored.startsWith(kScheme + QLatin1Char('$'));
}

bool passwordMatchesHash(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    // '$' is not in the base64 alphabet, so a well-formed hash splits into exactly four parts.
    if (parts.size() != 4 || parts.at(0) != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts.at(2).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts.at(3).toLatin1());
    if (salt.isEmpty() || expected.isEmpty())
        return false;
    // The length comes from the stored hash, so a 32-byte hash is compared with 32 derived bytes.
    const QByteArray actual = derive(password, salt, iterations, int(expected.size()));
    // The size check also catches a failed derive, whose empty result never equals a non-empty
    // expected hash.
    return actual.size() == expected.size()
           && CRYPTO_memcmp(actual.constData(), expected.constData(), size_t(actual.size())) == 0;
}

}
