#pragma once

#include <QByteArray>
#include <QString>

namespace velmo {

// Windows-1252 ("ANSI") conversion with our own table.
// The five bytes Windows leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the code points of the same
// value, as Windows' own conversion does, so every byte survives the way there and back.

// A character without a Windows-1252 byte becomes '?' (a surrogate pair is one character).
QByteArray toWindows1252(const QString &text);

QString fromWindows1252(const QByteArray &bytes);

}
