#pragma once
#include <QString>
#include <QStringList>

namespace velmo {

// Appends the text to the file (created when missing). Returns false when it could not be written.
bool appendToFile(const QString &path, const QString &text);

// Moves every listed file that exists into the folder (created with its parents when missing),
// keeping its name. Returns how many were moved.
int moveFilesInto(const QStringList &files, const QString &folder);

// Writes a file readable by its owner only (mode 0600), replacing it atomically.
bool writePrivateFile(const QString &path, const QByteArray &content);

// A file name that cannot leave its folder: path separators and ".." are replaced by "_".
QString safeFileName(const QString &name);

}
