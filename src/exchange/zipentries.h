#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

namespace velmo {

// One file of a zip archive, read into memory. The name is only shown, never used as a path.
struct ZipEntry
{
    QString name;
    QByteArray data;
};

// Bounds of a zip archive read into memory: a bomb stops at them.
struct ZipLimits
{
    qint64 maxEntrySize = 64LL * 1024 * 1024;
    qint64 maxTotalSize = 256LL * 1024 * 1024;
    int maxEntries = 1000;
};

// The files of a zip archive that are stored or deflated (the methods every zip program writes), folders left
// out. Returns false with a German reason (an archive that is none, damaged, encrypted, of another method,
// beyond the limits); nothing is returned then.
bool readZipEntries(const QByteArray &archive, QList<ZipEntry> *entries, QString *error, const ZipLimits &limits = {});

// Whether the bytes begin as a zip archive does.
bool looksLikeZip(const QByteArray &bytes);

}
