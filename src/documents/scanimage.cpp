/*
 * Converts the frames a SANE scan delivers into a QImage. A single grey or interleaved frame is
 * converted row by row; otherwise each frame must be a different red, green or blue band with the
 * first frame's geometry. Every frame passes usable before its bytes are read, and lines() counts
 * only whole lines, so each row's start plus its needed bytes stays inside data.
 */
#include "documents/scanimage.h"


namespace velmo {

namespace {

// Sample `index` of a line as 0…255.
int sampleAt(const uchar *line, int index, int depth)
{
    switch (depth) {
    // 1-bit samples are packed high bit first. Example: index 10 reads byte 1, bit 5, and a set
    // bit gives 0, which is black.
    case 1: return (line[index / 8] >> (7 - index % 8)) & 1 ? 0 : 255;  // 1 is black
    case 16: {
        quint16 value;
        // memcpy avoids an unaligned 16-bit read; only the high byte survives, so 0x1234 gives
        // 0x12.
        memcpy(&value, line + 2 * index, 2);
        return value >> 8;
    }
    default: return line[index];
    }
}

bool sameGeometry(const ScanFrame &a, const ScanFrame &b)
{
    return a.pixelsPerLine == b.pixelsPerLine && a.lines() == b.lines() && a.depth == b.depth;
}

bool usable(const ScanFrame &f)
{
    const int samples = f.format == ScanFrame::Rgb ? 3 : 1;
    // The bytes one line needs, rounded up to whole bytes. Examples: 100 RGB pixels at 16 bits
    // need 600 bytes, and 10 grey pixels at 1 bit need 2.
    const qint64 needed = (qint64(f.pixelsPerLine) * samples * f.depth + 7) / 8;
    return (f.depth == 1 || f.depth == 8 || f.depth == 16) && f.pixelsPerLine > 0 && f.lines() > 0
           && f.bytesPerLine >= needed;
}

}

QImage imageFromScanFrames(const QList<ScanFrame> &frames)
{
    if (frames.isEmpty() || !usable(frames.first()))
        return {};
    const ScanFrame &first = frames.first();
    const int width = first.pixelsPerLine;
    const int height = first.lines();

    // A single frame in a band format falls through to the band path and fails there, because two
    // bands are missing.
    if (frames.size() == 1 && first.format == ScanFrame::Gray) {
        QImage image(width, height, QImage::Format_Grayscale8);
        for (int y = 0; y < height; ++y) {
            const auto *line = reinterpret_cast<const uchar *>(first.data.constData()) + qint64(y) * first.bytesPerLine;
            uchar *out = image.scanLine(y);
            for (int x = 0; x < width; ++x)
                out[x] = uchar(sampleAt(line, x, first.depth));
        }
        return image;
    }
    if (frames.size() == 1 && first.format == ScanFrame::Rgb) {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            const auto *line = reinterpret_cast<const uchar *>(first.data.constData()) + qint64(y) * first.bytesPerLine;
            auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x)
                out[x] = qRgb(sampleAt(line, 3 * x, first.depth), sampleAt(line, 3 * x + 1, first.depth),
                              sampleAt(line, 3 * x + 2, first.depth));
        }
        return image;
    }
    // Three colour bands, one frame each.
    const ScanFrame *band[3] = {nullptr, nullptr, nullptr};
    for (const ScanFrame &f : frames) {
        const int index = f.format == ScanFrame::Red ? 0 : f.format == ScanFrame::Green ? 1 : f.format == ScanFrame::Blue ? 2 : -1;
        // This rejects a grey or RGB frame among several, a band that appears twice, an unusable
        // frame and a geometry mismatch. The first frame is compared with itself, which always
        // passes.
        if (index < 0 || band[index] || !usable(f) || !sameGeometry(f, first))
            return {};
        band[index] = &f;
    }
    if (!band[0] || !band[1] || !band[2])
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        const uchar *line[3];
        for (int c = 0; c < 3; ++c)
            line[c] = reinterpret_cast<const uchar *>(band[c]->data.constData()) + qint64(y) * band[c]->bytesPerLine;
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = qRgb(sampleAt(line[0], x, first.depth), sampleAt(line[1], x, first.depth),
                          sampleAt(line[2], x, first.depth));
    }
    return image;
}

}
