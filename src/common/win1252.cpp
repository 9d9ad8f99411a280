/*
 * Converts between text and Windows-1252 bytes, using one lookup table for decoding and, for
 * encoding, a range test plus a search of the 32-entry block.
 */
#include "common/win1252.h"

#include <array>

namespace velmo {

namespace {

// Code points of the bytes 0x80..0x9F; every other byte is its own code point.
constexpr std::array<char16_t, 32> kHighControlBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80..0x87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88..0x8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90..0x97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98..0x9F
};

// The table maps every one of the 256 bytes to itself, then the 32 bytes 0x80..0x9F are
// overwritten from the block table; it is built at compile time.
constexpr std::array<char16_t, 256> makeByteToCodePoint()
{
    std::array<char16_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        table[byte] = static_cast<char16_t>(byte);
    for (int i = 0; i < 32; ++i)
        table[0x80 + i] = kHighControlBlock[i];
    return table;
}

constexpr std::array<char16_t, 256> kByteToCodePoint = makeByteToCodePoint();

// The byte of a code point, or -1 when Windows-1252 has none.
int byteOf(char16_t codePoint)
{
    // Code points below 0x80 and from 0xA0 to 0xFF are their own byte; any other code point is
    // looked for among the 32 block entries.
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF))
        return codePoint;
    for (int i = 0; i < 32; ++i) {
        if (kHighControlBlock[i] == codePoint)
            return 0x80 + i;
    }
    return -1;
}

}

QByteArray toWindows1252(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair gives one '?', not two; a lone surrogate finds no byte and also becomes
        // '?'.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            bytes.append('?');
            ++i;
            continue;
        }
        const int byte = byteOf(c.unicode());
        bytes.append(byte < 0 ? '?' : static_cast<char>(byte));
    }
    return bytes;
}

QString fromWindows1252(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes)
        text.append(QChar(kByteToCodePoint[static_cast<unsigned char>(byte)]));
    return text;
}

}
