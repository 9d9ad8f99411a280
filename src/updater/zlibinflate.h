#pragma once
#include <QString>

namespace velmo::updater {

// Inflates a file that holds one zlib stream (RFC 1950: header, deflate data, Adler-32 check) into
// `target`. The target is written through a temporary file beside it and replaced only when the whole
// stream inflated and its check sum matched; a cut or damaged stream, or bytes after its end, leave the
// target as it was. Returns an empty text on success, else what went wrong.
QString inflateZlibFile(const QString &source, const QString &target);

}
