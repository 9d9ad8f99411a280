/*
 * Reads a zip archive held in memory into a list of its files. readZipEntries first finds the
 * end-of-central-directory record near the end of the file. It then walks the central directory
 * entry by entry and follows each entry to its local header to find the data. Stored data is
 * copied and deflated data is inflated with zlib, and then its CRC-32 is checked. Every failure
 * clears the list and sets the German reason, so a caller never sees a partial list.
 */
#include "exchange/zipentries.h"

#include <zlib.h>

namespace velmo {

namespace {

constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kEndOfDirectory = 0x06054b50;

quint16 u16(const QByteArray &b, qint64 at)
{
    // Little-endian, as every zip field is.
    return quint16(quint8(b[at])) | quint16(quint8(b[at + 1])) << 8;
}

quint32 u32(const QByteArray &b, qint64 at)
{
    return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16;
}

// Inflates raw deflate data (negative window bits: no zlib header) into a buffer one byte longer
// than the size the directory claims, capped by the entry limit. With expected 100 the buffer
// holds 101 bytes, so a stream that produces 101 bytes is refused, and so is one that ends short
// of 100.
bool inflateRaw(const QByteArray &in, qint64 expected, qint64 bound, QByteArray *out)
{
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    out->resize(qMin<qint64>(expected, bound) + 1);  // one byte more shows a stream longer than it says
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    stream.avail_in = uInt(in.size());
    stream.next_out = reinterpret_cast<Bytef *>(out->data());
    stream.avail_out = uInt(out->size());
    const int result = inflate(&stream, Z_FINISH);
    const qint64 produced = qint64(stream.total_out);
    inflateEnd(&stream);
    if (result != Z_STREAM_END || produced != expected)
        return false;
    out->resize(produced);
    return true;
}

}

bool looksLikeZip(const QByteArray &bytes) { return bytes.size() >= 4 && u32(bytes, 0) == kLocalHeader; }

bool readZipEntries(const QByteArray &archive, QList<ZipEntry> *entries, QString *error, const ZipLimits &limits)
{
    const auto fail = [&](const QString &reason) {
        *error = reason;
        entries->clear();
        return false;
    };
    const qint64 size = archive.size();
    // The end of the central directory lies in the last 22 bytes plus at most 65535 of comment.
    qint64 end = -1;
    // Searches backwards, so the signature nearest the end wins. An archive under 22 bytes runs no
    // step and fails below.
    for (qint64 at = size - 22; at >= 0 && at >= size - 22 - 65535; --at) {
        if (u32(archive, at) == kEndOfDirectory) {
            end = at;
            break;
        }
    }
    if (end < 0)
        return fail(QStringLiteral("Die Datei ist kein ZIP-Archiv oder ist unvollständig."));
    const int count = u16(archive, end + 10);
    const qint64 directorySize = u32(archive, end + 12);
    qint64 at = u32(archive, end + 16);
    // A count of 0xFFFF or an offset of 0xFFFFFFFF are the ZIP64 markers. The directory must also
    // end before its end record.
    if (count == 0xFFFF || at == 0xFFFFFFFFLL || at + directorySize > end)
        return fail(QStringLiteral("Das ZIP-Archiv ist beschädigt oder zu groß (ZIP64 wird nicht gelesen)."));
    if (count > limits.maxEntries)
        return fail(QStringLiteral("Das ZIP-Archiv enthält mehr als %1 Dateien.").arg(limits.maxEntries));
    qint64 total = 0;
    entries->clear();
    for (int i = 0; i < count; ++i) {
        if (at + 46 > end || u32(archive, at) != kCentralHeader)
            return fail(QStringLiteral("Das Inhaltsverzeichnis des ZIP-Archivs ist beschädigt."));
        const quint16 flags = u16(archive, at + 8);
        const quint16 method = u16(archive, at + 10);
        const quint32 crc = u32(archive, at + 16);
        const qint64 packed = u32(archive, at + 20);
        const qint64 unpacked = u32(archive, at + 24);
        const int nameLength = u16(archive, at + 28);
        const int extraLength = u16(archive, at + 30);
        const int commentLength = u16(archive, at + 32);
        const qint64 local = u32(archive, at + 42);
        if (at + 46 + nameLength > end)
            return fail(QStringLiteral("Das Inhaltsverzeichnis des ZIP-Archivs ist beschädigt."));
        const QString name = QString::fromUtf8(archive.mid(at + 46, nameLength));
        at += 46 + nameLength + extraLength + commentLength;
        // Folder entries are skipped only after their header has been stepped over, so they count
        // toward maxEntries but add nothing to total.
        if (name.endsWith(QLatin1Char('/')))
            continue;
        if (flags & 0x1)
            return fail(QStringLiteral("Die Datei \"%1\" im ZIP-Archiv ist verschlüsselt.").arg(name));
        if (method != 0 && method != 8)
            return fail(QStringLiteral("Die Datei \"%1\" im ZIP-Archiv ist mit einem unbekannten Verfahren gepackt.").arg(name));
        // The sizes are checked against the directory's claims before anything is unpacked.
        // inflateRaw then holds the data to the claimed size.
        total += unpacked;
        if (unpacked > limits.maxEntrySize || total > limits.maxTotalSize)
            return fail(QStringLiteral("Das ZIP-Archiv ist ausgepackt zu groß (\"%1\").").arg(name));
        if (local + 30 > size || u32(archive, local) != kLocalHeader)
            return fail(QStringLiteral("Die Datei \"%1\" im ZIP-Archiv ist beschädigt.").arg(name));
        // The local header's own name and extra lengths decide where the data starts; they may
        // differ from those in the central directory.
        const qint64 data = local + 30 + u16(archive, local + 26) + u16(archive, local + 28);
        if (data + packed > size)
            return fail(QStringLiteral("Die Datei \"%1\" im ZIP-Archiv ist unvollständig.").arg(name));
        ZipEntry entry{name, {}};
        const QByteArray stored = archive.mid(data, packed);
        if (method == 0) {
            if (packed != unpacked)
                return fail(QStringLiteral("Die Datei \"%1\" im ZIP-Archiv ist beschädigt.").arg(name));
            entry.data = stored;
        } else if (!inflateRaw(stored, unpacked, limits.maxEntrySize, &entry.data)) {
            return fail(QStringLiteral("Die Datei \"%1\" im ZIP-Archiv ist beschädigt.").arg(name));
        }
        // CRC-32 over the unpacked bytes, compared with the value in the central directory.
        if (quint32(crc32(0L, reinterpret_cast<const Bytef *>(entry.data.constData()), uInt(entry.data.size())))
            != crc)
            return fail(QStringLiteral("Die Datei \"%1\" im ZIP-Archiv ist beschädigt (Prüfsumme).").arg(name));
        entries->append(entry);
    }
    return true;
}

}
