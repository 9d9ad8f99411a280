#include "data/compactrow.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstring>

namespace velmo::CompactRow {

namespace {

enum Type : char { Null, Integer, Double, Text, Date, DateTime, Time, Bytes, Boolean };

template <class T>
void put(QByteArray &out, T value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

template <class T>
T take(const char *&at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

void putBytes(QByteArray &out, Type type, const QByteArray &bytes)
{
    out.append(type);
    put<qint32>(out, qint32(bytes.size()));
    out.append(bytes);
}

// Reads the value at `at` and moves past it; `wanted` false only skips it.
QVariant read(const char *&at, bool wanted)
{
    const auto type = Type(*at++);
    switch (type) {
    case Null: return QVariant();
    case Integer: return QVariant(take<qint64>(at));
    case Double: return QVariant(take<double>(at));
    case Date: return QVariant(QDate::fromJulianDay(take<qint64>(at)));
    case DateTime: return QVariant(QDateTime::fromMSecsSinceEpoch(take<qint64>(at)));
    case Time: return QVariant(QTime::fromMSecsSinceStartOfDay(take<qint32>(at)));
    case Boolean: return QVariant(bool(*at++));
    case Text:
    case Bytes: {
        const qint32 size = take<qint32>(at);
        const char *start = at;
        at += size;
        if (!wanted)
            return QVariant();
        return type == Text ? QVariant(QString::fromUtf8(start, size)) : QVariant(QByteArray(start, size));
    }
    }
    return QVariant();
}

}

QByteArray encode(const QVariantList &values)
{
    QByteArray out;
    out.reserve(values.size() * 9);
    for (const QVariant &v : values) {
        if (v.isNull()) {
            out.append(Null);
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UInt:
            out.append(Integer);
            put<qint64>(out, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            out.append(Double);
            put<double>(out, v.toDouble());
            break;
        case QMetaType::QDate:
            out.append(Date);
            put<qint64>(out, v.toDate().toJulianDay());
            break;
        case QMetaType::QDateTime:
            out.append(DateTime);
            put<qint64>(out, v.toDateTime().toMSecsSinceEpoch());
            break;
        case QMetaType::QTime:
            out.append(Time);
            put<qint32>(out, v.toTime().msecsSinceStartOfDay());
            break;
        case QMetaType::Bool:
            out.append(Boolean);
            out.append(char(v.toBool()));
            break;
        case QMetaType::QByteArray:
            putBytes(out, Bytes, v.toByteArray());
            break;
        default:
            putBytes(out, Text, v.toString().toUtf8());
            break;
        }
    }
    out.squeeze();
    return out;
}

QVariantList decode(const QByteArray &row)
{
    QVariantList values;
    const char *at = row.constData();
    const char *end = at + row.size();
    while (at < end)
        values.append(read(at, true));
    return values;
}

QVariant value(const QByteArray &row, int column)
{
    const char *at = row.constData();
    const char *end = at + row.size();
    for (int i = 0; at < end; ++i) {
        if (i == column)
            return read(at, true);
        read(at, false);
    }
    return QVariant();
}

}
