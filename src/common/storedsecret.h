#pragma once
#include <QString>

namespace velmo {

// Passwords kept in the database (the SMTP password, the proxy password) are stored enciphered with the
// text cipher under the installation's key. Databases written before that hold the plain password.

// The plain password of a stored value: its deciphered form, or, for a text that is not an enciphered
// one, the text itself (an old plain value). Empty stays empty, and so does an enciphered text that this
// key cannot decipher: never the cipher text as a password.
QString storedSecretToPlain(const QString &cipherKey, const QString &stored);

// The value to store for a password; an empty password stays empty.
QString plainSecretToStored(const QString &cipherKey, const QString &plain);

// A stored value in the enciphered form that the key cannot decipher (written with another key).
bool isUnreadableSecret(const QString &cipherKey, const QString &stored);

}
