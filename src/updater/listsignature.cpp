#include "updater/listsignature.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <memory>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace velmo::updater {

namespace {

struct KeyDeleter
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct KeyContextDeleter
{
    void operator()(EVP_PKEY_CTX *context) const { EVP_PKEY_CTX_free(context); }
};
struct DigestContextDeleter
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
struct BioDeleter
{
    void operator()(BIO *bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, KeyContextDeleter>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;
using Bio = std::unique_ptr<BIO, BioDeleter>;

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

Key publicKeyOf(const QByteArray &raw)
{
    if (raw.size() != kEd25519PublicKeyBytes)
        return nullptr;
    return Key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(raw), size_t(raw.size())));
}

bool verifies(const QByteArray &data, const QByteArray &signature, EVP_PKEY *key)
{
    DigestContext context(EVP_MD_CTX_new());
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key) != 1)
        return false;
    // Ed25519 hashes the message itself: no digest is named and the whole text goes in at once.
    return EVP_DigestVerify(context.get(), bytes(signature), size_t(signature.size()), bytes(data), size_t(data.size())) == 1;
}

QString publicKeyText(EVP_PKEY *key)
{
    QByteArray raw(kEd25519PublicKeyBytes, Qt::Uninitialized);
    size_t length = size_t(raw.size());
    if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(raw.data()), &length) != 1
        || length != size_t(kEd25519PublicKeyBytes))
        return QString();
    return QString::fromLatin1(raw.toBase64());
}

QByteArray strictBase64(const QByteArray &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? decoded.decoded : QByteArray();
}

}

QByteArray publicKeyFromText(const QString &text)
{
    const QByteArray raw = strictBase64(text.trimmed().toLatin1());
    return publicKeyOf(raw) ? raw : QByteArray();
}

QList<QByteArray> trustedKeysFromSetting(const QString &setting, QStringList *invalid)
{
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    QList<QByteArray> keys;
    for (const QString &part : setting.split(separators, Qt::SkipEmptyParts)) {
        const QByteArray key = publicKeyFromText(part);
        if (key.isEmpty()) {
            if (invalid)
                *invalid << part;
        } else if (!keys.contains(key)) {
            keys << key;
        }
    }
    return keys;
}

QByteArray signatureFromText(const QByteArray &text)
{
    const QByteArray raw = strictBase64(text);
    return raw.size() == kEd25519SignatureBytes ? raw : QByteArray();
}

int signedBy(const QByteArray &data, const QByteArray &signature, const QList<QByteArray> &keys)
{
    if (signature.size() != kEd25519SignatureBytes)
        return -1;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const Key key = publicKeyOf(keys.at(i));
        if (key && verifies(data, signature, key.get()))
            return int(i);
    }
    return -1;
}

QString makeKeyPair(const QString &privateKeyFile, QString *publicKey)
{
    const QString publicFile = privateKeyFile + QStringLiteral(".pub");
    for (const QString &file : {privateKeyFile, publicFile})
        if (QFileInfo::exists(file))
            return QStringLiteral("%1 gibt es schon; ein Schlüssel wird nie überschrieben.").arg(file);

    KeyContext context(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    EVP_PKEY *made = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &made) != 1)
        return QStringLiteral("Es konnte kein Ed25519-Schlüssel erzeugt werden.");
    const Key key(made);
    const QString publicText = publicKeyText(key.get());

    Bio memory(BIO_new(BIO_s_mem()));
    if (!memory || PEM_write_bio_PrivateKey(memory.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1
        || publicText.isEmpty())
        return QStringLiteral("Der neue Schlüssel konnte nicht geschrieben werden.");
    char *pem = nullptr;
    const long pemLength = BIO_get_mem_data(memory.get(), &pem);

    // The private key: made new, for its owner only, from the first byte on.
    QFile privateOut(privateKeyFile);
    if (!privateOut.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return QStringLiteral("%1: %2").arg(privateKeyFile, privateOut.errorString());
    const bool written = privateOut.write(pem, pemLength) == pemLength && privateOut.flush();
    OPENSSL_cleanse(pem, size_t(pemLength));
    privateOut.close();
    if (!written || !QFile::setPermissions(privateKeyFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        QFile::remove(privateKeyFile);
        return QStringLiteral("%1 konnte nicht geschrieben werden.").arg(privateKeyFile);
    }

    QFile publicOut(publicFile);
    const QByteArray line = publicText.toLatin1() + '\n';
    if (!publicOut.open(QIODevice::WriteOnly | QIODevice::NewOnly) || publicOut.write(line) != line.size()
        || !publicOut.flush()) {
        const QString error = QStringLiteral("%1: %2").arg(publicFile, publicOut.errorString());
        publicOut.close();
        QFile::remove(publicFile);
        QFile::remove(privateKeyFile);
        return error;
    }
    if (publicKey)
        *publicKey = publicText;
    return QString();
}

QString signListFile(const QString &listFile, const QString &privateKeyFile, QString *publicKey)
{
    QFile keyIn(privateKeyFile);
    if (!keyIn.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: %2").arg(privateKeyFile, keyIn.errorString());
    QByteArray pem = keyIn.readAll();
    keyIn.close();
    Bio memory(BIO_new_mem_buf(pem.constData(), int(pem.size())));
    const Key key(memory ? PEM_read_bio_PrivateKey(memory.get(), nullptr, nullptr, nullptr) : nullptr);
    OPENSSL_cleanse(pem.data(), size_t(pem.size()));
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return QStringLiteral("%1 ist kein privater Ed25519-Schlüssel (PEM).").arg(privateKeyFile);

    QFile listIn(listFile);
    if (!listIn.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: %2").arg(listFile, listIn.errorString());
    const QByteArray list = listIn.readAll();
    if (listIn.error() != QFileDevice::NoError)
        return QStringLiteral("%1: %2").arg(listFile, listIn.errorString());

    DigestContext context(EVP_MD_CTX_new());
    QByteArray signature(kEd25519SignatureBytes, Qt::Uninitialized);
    size_t length = size_t(signature.size());
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &length, bytes(list),
                          size_t(list.size()))
               != 1
        || length != size_t(kEd25519SignatureBytes))
        return QStringLiteral("%1 konnte nicht signiert werden.").arg(listFile);

    // What is written must verify with the key's public half, as the laboratories will check it.
    const QString publicText = publicKeyText(key.get());
    if (signedBy(list, signature, {publicKeyFromText(publicText)}) != 0)
        return QStringLiteral("Die Signatur von %1 lässt sich nicht prüfen.").arg(listFile);

    const QString signatureFile = listFile + QStringLiteral(".sig");
    QSaveFile out(signatureFile);
    const QByteArray line = signature.toBase64() + '\n';
    if (!out.open(QIODevice::WriteOnly) || out.write(line) != line.size() || !out.commit())
        return QStringLiteral("%1: %2").arg(signatureFile, out.errorString());
    if (publicKey)
        *publicKey = publicText;
    return QString();
}

}
