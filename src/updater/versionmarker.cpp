#include "updater/versionmarker.h"

#include <QFile>
#include <cctype>

namespace velmo::updater {

namespace {

// The version after a marker that starts at `at`, or empty when what follows is no version.
QByteArray versionAt(const QByteArray &data, qsizetype at)
{
    qsizetype end = at;
    while (end < data.size() && end - at < 32 && (std::isdigit(static_cast<unsigned char>(data[end])) || data[end] == '.'))
        ++end;
    if (end == at || end >= data.size() || data[end] != '\0')
        return {};
    return data.mid(at, end - at);
}

}

QString readVersionMarker(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray prefix(kVersionMarkerPrefix);
    constexpr qint64 kChunk = 4 * 1024 * 1024;
    QByteArray data;
    while (!in.atEnd()) {
        // Keep the tail of the last chunk: a marker may cross the border.
        const QByteArray tail = data.right(prefix.size() + 40);
        data = tail + in.read(kChunk);
        for (qsizetype at = data.indexOf(prefix); at >= 0; at = data.indexOf(prefix, at + 1)) {
            const qsizetype begin = at + prefix.size();
            if (begin + 33 > data.size() && !in.atEnd())
                break;  // read on: the version may lie in the next chunk
            const QByteArray version = versionAt(data, begin);
            if (!version.isEmpty())
                return QString::fromLatin1(version);
        }
    }
    return QString();
}

}
