#pragma once

#include <QByteArray>
#include <QString>

namespace velmo {

// The text cipher that protects passwords and the database access file.
//
// Layout (the encryption part of the WinZip AE format): salt | password check (2 bytes) | cipher text |
// authentication code (10 bytes). The key text, as Windows-1252 and cut to 128 characters, chooses AES-128
// (fewer than 32 characters, 8-byte salt), AES-192 (32 to 47, 12-byte salt) or AES-256 (48 and more,
// 16-byte salt). PBKDF2-HMAC-SHA1 with 1000 rounds derives the AES key, the HMAC key and the check value;
// the plain text, as Windows-1252, is enciphered with AES in counter mode (little-endian counter in the
// first eight bytes of the block, starting at 1); the code is HMAC-SHA1 over the cipher text, cut to 10 bytes.
// The enciphered text is written with four upper-case hexadecimal digits per byte: the Unicode code point of
// the byte read as a Windows-1252 character (0x80 -> "20AC", 0x41 -> "0041").

// Enciphers with a fresh random salt, so the same text gives a different result every time.
// Empty only when the system cannot supply random bytes.
QString encipherText(const QString &key, const QString &plain);

// The plain text; an empty text for a wrong key, a tampered or cut text, or anything that is not an
// enciphered text. Accepts upper- and lower-case digits.
QString decipherText(const QString &key, const QString &hex);

namespace detail {

// encipherText with a given salt (known-answer tests). The salt must have the length the key chooses
// (8, 12 or 16 bytes); otherwise the result is empty.
QString encipherTextWithSalt(const QString &key, const QString &plain, const QByteArray &salt);

}

}
