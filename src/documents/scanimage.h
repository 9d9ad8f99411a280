#pragma once
#include <QByteArray>
#include <QImage>
#include <QList>

namespace velmo {

// One frame a scanner delivers: the whole picture (grey or red/green/blue interleaved) or one colour
// band of it. Samples have 1, 8 or 16 bits; 16-bit samples in the machine's byte order, 1-bit samples
// with 1 for black. A line may carry bytes beyond its pixels.
struct ScanFrame
{
    enum Format { Gray, Rgb, Red, Green, Blue };

    Format format = Gray;
    int pixelsPerLine = 0;
    int bytesPerLine = 0;
    int depth = 8;
    QByteArray data;  // the lines one after another; a last line cut short is left out

    int lines() const { return bytesPerLine > 0 ? int(data.size() / bytesPerLine) : 0; }
};

// The picture of a scan: one grey or colour frame, or three colour bands (in any order). Grey gives an
// 8-bit grey picture, colour a 32-bit RGB picture; 16-bit samples keep their high byte. Frames that do
// not fit together give no picture.
QImage imageFromScanFrames(const QList<ScanFrame> &frames);

}
