#pragma once
#include <QString>

namespace velmo::updater {

// Inflates a file that holds one zlib stream (RFC 1950: header, deflate data, Adler-32 check) into
// `target`. The target is written through a temporary file beside it and replaced only when the whole
// stream inflated and its check sum matched; a cut or damaged stream, bytes after its end, or a stream
// that inflates to more than `maxBytes` leave the target as it was (the last is stopped as soon as it
// passes the bound, before it fills the disk). Returns an empty text on success, else what went wrong;
// `inflatedBytes` (when given) gets the size of the inflated file.
QString inflateZlibFile(const QString &source, const QString &target, qint64 maxBytes,
                        qint64 *inflatedBytes = nullptr);

}
