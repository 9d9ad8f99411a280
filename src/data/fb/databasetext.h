#pragma once

#include <QByteArray>
#include <QString>

namespace velmo::fb {

// The one place where text meets the database's character set, ISO8859_1 (Latin-1), which is also the
// character set of every connection.

// Latin-1 bytes of text. A character outside Latin-1 raises an Error (isTransliterationError()) that names
// it, e.g. 'Das Zeichen "€" kann in der Datenbank nicht gespeichert werden.'
QByteArray toDatabaseText(const QString &text);

QString fromDatabaseText(const char *data, qsizetype size);

}
