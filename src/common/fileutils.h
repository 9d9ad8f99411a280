#pragma once
#include <QString>
#include <QStringList>

class QFileDevice;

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

// Renames `from` to `to` unless `to` exists; an existing `to` is never replaced, not even by another
// process that makes it at the same moment. False when it was not renamed.
bool renameWithoutReplacing(const QString &from, const QString &to);

// The message that a file cannot be written because its disk is full; it names the file and its folder.
QString diskFullText(const QString &file);
// Whether the file's last write failed for want of space (its device said so, or its disk has no byte left).
bool isDiskFull(const QFileDevice &file);
// The reason a file could not be written, in a sentence: "Kein Speicherplatz …" on a full disk, else the
// system's reason.
QString writeFailureText(const QFileDevice &file);

// `path` itself when nothing has that name, else the first of "path.1", "path.2", … that is free; empty
// when none of the first thousand is.
QString firstFreeName(const QString &path);

// The path with every symbolic link and "." or ".." resolved, also when its last parts do not exist yet
// (they are kept as written below the deepest folder that exists).
QString resolvedPath(const QString &path);

}
