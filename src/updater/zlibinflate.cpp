/*
 * Streams a zlib-compressed file into a target file one chunk at a time and checks the inflated
 * size as it goes. The input is read in 64 KiB pieces. Each piece is fed to inflate until it no
 * longer fills the output buffer, and every filled stretch is counted against maxBytes before it
 * is written. The target is written through QSaveFile, so it changes only at commit, after the
 * stream has ended with no bytes left over. Any early return drops the temporary file.
 */
#include "updater/zlibinflate.h"

#include <QFile>
#include <QSaveFile>
#include <zlib.h>

namespace velmo::updater {

QString inflateZlibFile(const QString &source, const QString &target, qint64 maxBytes, qint64 *inflatedBytes)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: %2").arg(source, in.errorString());
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("%1: %2").arg(target, out.errorString());

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return QStringLiteral("zlib kann nicht benutzt werden.");
    // Calls inflateEnd on every return after a successful inflateInit, so zlib's state is freed on
    // each error path as well.
    struct End {
        z_stream *s;
        ~End() { inflateEnd(s); }
    } end{&stream};

    constexpr int kChunk = 64 * 1024;
    QByteArray input;
    QByteArray output(kChunk, Qt::Uninitialized);
    int status = Z_OK;
    qint64 written = 0;
    while (status != Z_STREAM_END) {
        input = in.read(kChunk);
        // An empty read before Z_STREAM_END means either a read error or a stream that was cut
        // short; the file's error state tells the two apart.
        if (input.isEmpty())
            return in.error() != QFileDevice::NoError ? QStringLiteral("%1: %2").arg(source, in.errorString())
                                                      : QStringLiteral("%1: der zlib-Datenstrom ist unvollständig.").arg(source);
        stream.next_in = reinterpret_cast<Bytef *>(input.data());
        stream.avail_in = uInt(input.size());
        // Repeats while inflate filled the whole output buffer, since more output may still be
        // pending from this chunk; a partly filled buffer means the chunk was used up.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(output.data());
            stream.avail_out = uInt(output.size());
            status = inflate(&stream, Z_NO_FLUSH);
            // Z_BUF_ERROR only says no progress was possible with the current buffers; the outer
            // loop then reads more input, so it is not treated as damage.
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return QStringLiteral("%1: der zlib-Datenstrom ist beschädigt (%2).")
                    .arg(source, QString::fromLatin1(stream.msg ? stream.msg : "inflate"));
            // Example: with a 65536-byte buffer and avail_out left at 1000, produced is 64536.
            const qint64 produced = output.size() - qint64(stream.avail_out);
            if (written + produced > maxBytes)  // the temporary file goes with `out`
                return QStringLiteral("%1: entpackt größer als %2 Bytes.").arg(source).arg(maxBytes);
            written += produced;
            if (produced > 0 && out.write(output.constData(), produced) != produced)
                return QStringLiteral("%1: %2").arg(target, out.errorString());
        } while (status != Z_STREAM_END && stream.avail_out == 0);
    }
    // Z_STREAM_END can come with input still left in this chunk or with more file behind it; both
    // count as trailing bytes.
    if (stream.avail_in > 0 || !in.atEnd())
        return QStringLiteral("%1: nach dem zlib-Datenstrom folgen weitere Bytes.").arg(source);
    if (!out.commit())
        return QStringLiteral("%1: %2").arg(target, out.errorString());
    if (inflatedBytes)
        *inflatedBytes = written;
    return QString();
}

}
