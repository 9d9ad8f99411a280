#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace velmo {

// Firebird allows at most 1500 values in an IN list; smaller chunks keep the statements short.
inline constexpr int kInListChunkSize = 500;

// "?,?,?" for an IN list of `count` bound values.
inline QString inListPlaceholders(qsizetype count)
{
    return QStringList(count, QStringLiteral("?")).join(QLatin1Char(','));
}

// Calls fn(marks, params) for each chunk of the keys: the placeholders of an IN list and their values.
template <class Fn>
void forEachChunk(const QStringList &keys, Fn fn)
{
    for (qsizetype start = 0; start < keys.size(); start += kInListChunkSize) {
        const QStringList chunk = keys.mid(start, kInListChunkSize);
        QVariantList params;
        for (const QString &key : chunk)
            params << key;
        fn(inListPlaceholders(chunk.size()), params);
    }
}

}
