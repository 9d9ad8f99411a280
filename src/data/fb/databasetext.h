#pragma once

#include <QByteArray>
#include <QString>

namespace velmo::fb {

// The one place where text meets the database. Text is held as Windows-1252 (the character set of new
// databases, WIN1252): every Latin-1 letter plus "€", "„", "“", "–" and the other characters of the bytes
// 0x80–0x9F. Older databases of the character set ISO8859_1 hold the same bytes: the Windows program wrote
// what was typed as Windows-1252 into them, so those bytes read as the characters they were typed as.

// The bytes of text. A character the database cannot hold raises an Error (isTransliterationError())
// that names it and, when given, the field: 'Das Zeichen "ő" kann im Feld "NAME" nicht gespeichert werden.'
QByteArray toDatabaseText(const QString &text, const QString &field = QString());

QString fromDatabaseText(const char *data, qsizetype size);
inline QString fromDatabaseText(const QByteArray &bytes) { return fromDatabaseText(bytes.constData(), bytes.size()); }

// The first character of text that the database cannot hold (a surrogate pair counts as one), or an
// empty string when it can hold all of them.
QString firstUnstorableCharacter(const QString &text);

}
