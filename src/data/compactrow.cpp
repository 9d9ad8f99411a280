/*
 * Keeps fetched rows in one growing malloc'd block, written column by column from the engine's
 * message buffer. Each row is a NULL bitmap of one bit per column, then only the non-NULL values
 * in column order: text and blobs as a 4-byte length plus bytes, SMALLINT widened to 4 bytes,
 * everything else at its fixed size. setColumns must come first, because it fixes the bitmap size
 * and the most a row without blobs can take, which append reserves before writing. A Cell points
 * into the block, so its bytes stay valid only until the block grows or is cleared.
 */
#include "data/compactrow.h"

#include "data/fb/databasetext.h"
#include "data/fb/statement.h"

#include <QDateTime>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace velmo {

namespace {

using Kind = fb::MessageColumn::Kind;

// The engine's dates count the days since 17 November 1858, the day before Julian day 2400001.
constexpr qint64 kJulianDayOfDateZero = 2400001;
// The engine's times count 1/10000 seconds.
constexpr unsigned kTimeUnitsPerMs = 10;

// Values sit at arbitrary byte offsets in the block and the message, so they are copied out rather
// than read through a cast pointer, which may be unaligned.
template <typename T>
T readAs(const char *data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// The bytes a stored value of a fixed size takes; 0 for the kinds stored with their length.
size_t fixedSize(Kind kind)
{
    switch (kind) {
    // Short is widened to a 32-bit integer when appended, so it takes 4 bytes like Long.
    case Kind::Short:
    case Kind::Long:
    case Kind::Date:
    case Kind::Time:
    case Kind::Float: return 4;
    case Kind::Int64:
    case Kind::Double:
    case Kind::Timestamp: return 8;
    case Kind::Boolean: return 1;
    // A Null column stores nothing; its bit in the NULL bitmap is always set.
    case Kind::Null: return 0;
    case Kind::Char:
    case Kind::VarChar:
    case Kind::Blob: break;
    }
    return 0;
}

bool storedWithLength(Kind kind)
{
    return kind == Kind::Char || kind == Kind::VarChar || kind == Kind::Blob;
}

QDate dateOf(qint32 days)
{
    // A stored 0 gives Julian day 2400001, and each further day adds one.
    return QDate::fromJulianDay(kJulianDayOfDateZero + days);
}

QTime timeOf(quint32 units)
{
    // One hour is 36,000,000 units, giving 3,600,000 ms; the last decimal of the fraction is
    // dropped.
    return QTime::fromMSecsSinceStartOfDay(int(units / kTimeUnitsPerMs));
}

}

bool CompactRows::Cell::isNumber() const
{
    return !null && (kind == Kind::Short || kind == Kind::Long || kind == Kind::Int64 || kind == Kind::Float
                     || kind == Kind::Double);
}

double CompactRows::Cell::toDouble() const
{
    if (kind == Kind::Float || kind == Kind::Double)
        return real;
    // Dividing by an exact power of ten gives the double nearest to the decimal value.
    return scale < 0 ? double(integer) / std::pow(10.0, -scale) : double(integer) * std::pow(10.0, scale);
}

QString CompactRows::Cell::text() const
{
    if (null)
        return QString();
    // Latin-1 maps each byte of a binary column to exactly one character.
    if (octets)
        return QString::fromLatin1(bytes, size);
    return fb::fromDatabaseText(bytes, size);
}

QVariant CompactRows::Cell::toVariant() const
{
    if (null)
        return QVariant();
    switch (kind) {
    case Kind::Char:
    case Kind::VarChar:
    case Kind::Blob: return octets ? QVariant(QByteArray(bytes, size)) : QVariant(fb::fromDatabaseText(bytes, size));
    case Kind::Short:
    // Only scaled integers become doubles; unscaled ones keep an integer type.
    case Kind::Long: return scale == 0 ? QVariant(int(integer)) : QVariant(toDouble());
    case Kind::Int64: return scale == 0 ? QVariant(integer) : QVariant(toDouble());
    case Kind::Float:
    case Kind::Double: return real;
    case Kind::Date: return date;
    case Kind::Time: return time;
    case Kind::Timestamp: return QDateTime(date, time);
    case Kind::Boolean: return integer != 0;
    case Kind::Null: break;
    }
    return QVariant();
}

void CompactRows::Free::operator()(char *block) const
{
    std::free(block);
}

void CompactRows::setColumns(const std::vector<fb::MessageColumn> &columns)
{
    m_columns = columns;
    // One bit per column rounded up to whole bytes: 9 columns take 2 bytes.
    m_nullBytes = (m_columns.size() + 7) / 8;
    m_mostPerRow = m_nullBytes;
    for (const fb::MessageColumn &c : m_columns)
        m_mostPerRow += storedWithLength(c.kind) ? (c.kind == Kind::Blob ? 0 : 4 + c.length) : fixedSize(c.kind);
    clear();
}

void CompactRows::clear()
{
    m_block.reset();
    m_capacity = 0;
    m_used = 0;
    // Assigning a new vector frees its memory, which clear() on the vector would keep.
    m_starts = std::vector<size_t>();
}

bool CompactRows::isText(int column) const
{
    const fb::MessageColumn &c = m_columns.at(size_t(column));
    return (c.kind == Kind::Char || c.kind == Kind::VarChar || c.kind == Kind::Blob) && !c.octets;
}

void CompactRows::reserveMore(size_t bytes)
{
    if (m_used + bytes <= m_capacity)
        return;
    // Doubles from at least 4096 bytes: capacity 4096 with 4000 used and 200 wanted grows to 8192.
    size_t capacity = std::max<size_t>(m_capacity * 2, 4096);
    while (capacity < m_used + bytes)
        capacity *= 2;
    // A big block grows in place where the system can map it anew, without copying the rows.
    char *grown = static_cast<char *>(std::realloc(m_block.get(), capacity));
    if (!grown)
        throw std::bad_alloc();
    // realloc has already taken over or freed the old pointer, so it is released first; resetting
    // alone would free it a second time. On failure the throw comes before this, and the old block
    // stays owned.
    m_block.release();
    m_block.reset(grown);
    m_capacity = capacity;
}

void CompactRows::append(const unsigned char *message, const fb::Cursor &cursor)
{
    const auto *data = reinterpret_cast<const char *>(message);
    // Reserving the largest blob-free row up front lets the column writes below copy without
    // checking room.
    reserveMore(m_mostPerRow);
    const size_t start = m_used;
    char *nulls = m_block.get() + start;
    std::memset(nulls, 0, m_nullBytes);
    size_t at = start + m_nullBytes;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const fb::MessageColumn &c = m_columns[i];
        // The message's NULL indicator is a short; any nonzero value means NULL.
        if (c.kind == Kind::Null || readAs<short>(data + c.nullOffset) != 0) {
            nulls[i / 8] = char(nulls[i / 8] | (1 << (i % 8)));
            continue;
        }
        const char *value = data + c.offset;
        switch (c.kind) {
        case Kind::Char: {
            quint32 length = c.length;
            // Only text loses trailing blanks; a binary CHAR keeps its padding bytes.
            if (!c.octets)
                while (length > 0 && value[length - 1] == ' ')
                    --length;
            std::memcpy(m_block.get() + at, &length, 4);
            std::memcpy(m_block.get() + at + 4, value, length);
            at += 4 + length;
            break;
        }
        case Kind::VarChar: {
            // The message holds a 2-byte length before the bytes; it is stored as 4 bytes so every
            // length-prefixed kind reads alike.
            const quint32 length = readAs<quint16>(value);
            std::memcpy(m_block.get() + at, &length, 4);
            std::memcpy(m_block.get() + at + 4, value + 2, length);
            at += 4 + length;
            break;
        }
        case Kind::Short: {
            const qint32 number = readAs<qint16>(value);
            std::memcpy(m_block.get() + at, &number, 4);
            at += 4;
            break;
        }
        case Kind::Blob: {
            m_used = at;  // what is written so far stays when the block grows
            const QByteArray content = cursor.blob(int(i));
            // Room for the blob plus the blob-free bound again, so the columns after it still need
            // no check.
            reserveMore(4 + size_t(content.size()) + m_mostPerRow);
            const quint32 length = quint32(content.size());
            std::memcpy(m_block.get() + at, &length, 4);
            std::memcpy(m_block.get() + at + 4, content.constData(), length);
            at += 4 + length;
            // The block may have moved while growing, so the bitmap pointer is taken again.
            nulls = m_block.get() + start;
            break;
        }
        case Kind::Boolean:
            m_block[at++] = char(*value != 0);
            break;
        default:
            std::memcpy(m_block.get() + at, value, fixedSize(c.kind));
            at += fixedSize(c.kind);
            break;
        }
    }
    m_used = at;
    // The row counts only once every column is written.
    m_starts.push_back(start);
}

bool CompactRows::appendFrom(fb::Cursor &cursor, int count)
{
    for (int i = 0; i < count; ++i) {
        const unsigned char *message = cursor.nextMessage();
        // A null message means the cursor has no more rows.
        if (!message)
            return false;
        append(message, cursor);
    }
    return true;
}

bool CompactRows::isNull(int row, int column) const
{
    // Bit column % 8 of byte column / 8, as append sets it.
    return (rowData(row)[column / 8] >> (column % 8)) & 1;
}

CompactRows::Cell CompactRows::cell(int row, int column) const
{
    Cell cell;
    // An index out of range gives a NULL cell of kind Null.
    if (row < 0 || row >= size() || column < 0 || column >= columnCount())
        return cell;
    const char *data = rowData(row);
    const fb::MessageColumn &c = m_columns[size_t(column)];
    cell.kind = c.kind;
    cell.octets = c.octets;
    cell.scale = c.scale;
    if (isNull(row, column))
        return cell;
    cell.null = false;
    const char *at = data + m_nullBytes;
    // NULL columns store nothing and are skipped. For column 2 after a Long and a NULL column 1,
    // the value starts at the bitmap end plus 4.
    for (int i = 0; i < column; ++i) {
        if ((data[i / 8] >> (i % 8)) & 1)
            continue;
        const Kind kind = m_columns[size_t(i)].kind;
        at += storedWithLength(kind) ? 4 + readAs<quint32>(at) : fixedSize(kind);
    }
    switch (c.kind) {
    case Kind::Char:
    case Kind::VarChar:
    case Kind::Blob:
        cell.size = int(readAs<quint32>(at));
        cell.bytes = at + 4;
        break;
    case Kind::Short:
    case Kind::Long: cell.integer = readAs<qint32>(at); break;
    case Kind::Int64: cell.integer = readAs<qint64>(at); break;
    case Kind::Float: cell.real = readAs<float>(at); break;
    case Kind::Double: cell.real = readAs<double>(at); break;
    case Kind::Date: cell.date = dateOf(readAs<qint32>(at)); break;
    case Kind::Time: cell.time = timeOf(readAs<quint32>(at)); break;
    case Kind::Timestamp:
        cell.date = dateOf(readAs<qint32>(at));
        cell.time = timeOf(readAs<quint32>(at + 4));
        break;
    case Kind::Boolean: cell.integer = *at; break;
    case Kind::Null: cell.null = true; break;
    }
    return cell;
}

QVariantList CompactRows::values(int row) const
{
    QVariantList values;
    values.reserve(columnCount());
    for (int column = 0; column < columnCount(); ++column)
        values.append(value(row, column));
    return values;
}

qsizetype CompactRows::bytes() const
{
    // Counts reserved memory, not just the bytes in use.
    return qsizetype(m_capacity + m_starts.capacity() * sizeof(size_t));
}

}
