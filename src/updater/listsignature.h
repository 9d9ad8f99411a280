#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmo::updater {

// The update publisher's signature of the update list: Ed25519 (OpenSSL's libcrypto), a detached
// signature of the exact bytes of "vlwu.ini" as the server serves them, in "vlwu.ini.sig" beside it.
//
// Forms, all plain text:
//   public key      base64 of the 32 raw bytes of the Ed25519 public key, one line (44 characters), as
//                   "[UpdateServer] PublicKey=" in "velmodental.conf" takes it and "velmowu --make-key"
//                   writes it into FILE.pub
//   trusted keys    "PublicKey=" holds one key or several, separated by commas (blanks allowed), so
//                   that a new key can be trusted beside the old one while the publisher rolls over
//   signature file  base64 of the 64 bytes of the signature, one line ("vlwu.ini.sig")
//   private key     PEM (PKCS #8, "-----BEGIN PRIVATE KEY-----"), mode 0600; stays with the publisher

inline constexpr qsizetype kEd25519PublicKeyBytes = 32;
inline constexpr qsizetype kEd25519SignatureBytes = 64;

// The raw bytes of a public key written as base64; empty when the text is no Ed25519 public key.
QByteArray publicKeyFromText(const QString &text);

// The keys of a "PublicKey=" setting (separated by commas or blanks). A part that is no key goes into
// `invalid` (when given) and is not trusted.
QList<QByteArray> trustedKeysFromSetting(const QString &setting, QStringList *invalid = nullptr);

// The signature bytes of a signature file's text (base64, white space around it allowed); empty when
// the text is no signature.
QByteArray signatureFromText(const QByteArray &text);

// The index of the first of `keys` whose valid Ed25519 signature of `data` `signature` is; -1 when it
// is none of theirs (another key, another text, no signature at all).
int signedBy(const QByteArray &data, const QByteArray &signature, const QList<QByteArray> &keys);

// For the publisher ("velmowu --make-key", "velmowu --sign-list"). Each returns an empty text on
// success, else a German message of what went wrong.

// Makes a new key pair: `privateKeyFile` (PEM, mode 0600) and `privateKeyFile`.pub (the public key,
// one line). Neither file may exist yet: a key is never overwritten. `publicKey` gets the public key's
// text.
QString makeKeyPair(const QString &privateKeyFile, QString *publicKey = nullptr);

// Signs the bytes of `listFile` with the private key in `privateKeyFile` and writes `listFile`.sig.
// `publicKey` gets the text of the signing key's public half.
QString signListFile(const QString &listFile, const QString &privateKeyFile, QString *publicKey = nullptr);

}
