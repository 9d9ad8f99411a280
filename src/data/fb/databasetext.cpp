#include "data/fb/databasetext.h"

#include "data/fb/error.h"

#include <ibase.h>

#include <array>

namespace velmo::fb {

namespace {

// Windows-1252 at 0x80–0x9F. The five bytes that Windows-1252 leaves open (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// stand for the control characters of the same number, so that every byte reads as something and writes
// back unchanged.
constexpr std::array<char16_t, 32> kHighControlRange = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};

// The byte of one UTF-16 unit, or -1 when Windows-1252 has no such character.
int byteOf(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return unit;
    for (std::size_t i = 0; i < kHighControlRange.size(); ++i) {
        if (kHighControlRange[i] == unit)
            return int(0x80 + i);
    }
    return -1;
}

}

QString firstUnstorableCharacter(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (byteOf(text.at(i).unicode()) >= 0)
            continue;
        const bool surrogatePair = text.at(i).isHighSurrogate() && i + 1 < text.size()
                                   && text.at(i + 1).isLowSurrogate();
        return text.mid(i, surrogatePair ? 2 : 1);
    }
    return {};
}

QByteArray toDatabaseText(const QString &text, const QString &field)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int byte = byteOf(text.at(i).unicode());
        if (byte < 0) {
            const QString refused = firstUnstorableCharacter(text.mid(i));
            const QString message =
                field.isEmpty()
                    ? QStringLiteral("Das Zeichen \"%1\" kann in der Datenbank nicht gespeichert werden.").arg(refused)
                    : QStringLiteral("Das Zeichen \"%1\" kann im Feld \"%2\" nicht gespeichert werden.").arg(refused, field);
            throw Error(message, {int(isc_transliteration_failed)});
        }
        bytes[i] = char(byte);
    }
    return bytes;
}

QString fromDatabaseText(const char *data, qsizetype size)
{
    QString text(size, Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        out[i] = (byte >= 0x80 && byte < 0xA0) ? QChar(kHighControlRange[byte - 0x80]) : QChar(byte);
    }
    return text;
}

}
