#pragma once
#include <QString>

namespace velmo {

// Passwords that only have to be checked, never read back (user passwords, the service account's
// password), are kept as salted PBKDF2-HMAC-SHA256 hashes:
//
//     pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>
//
// The text holds no hexadecimal-only run like an enciphered text, so both forms can be told apart.

// A new hash with a fresh random salt. Throws std::runtime_error when the system has no random bytes.
QString hashPassword(const QString &password);

// True when `password` gives `stored` (compared in constant time). False for anything that is not a hash.
bool passwordMatchesHash(const QString &password, const QString &stored);

// True when the text has the form of a password hash (it may still be damaged).
bool isPasswordHash(const QString &stored);

}
