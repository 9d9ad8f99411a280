/*
 * Reads rows out of the output message buffers the engine writes for a statement. The constructor
 * reads the column descriptions from the metadata once. It keeps a Column for the QVariant path, a
 * MessageColumn layout for readers that copy raw values, and one name list shared by every row.
 * read checks each column's null flag and converts the value by type through readValue, fetching
 * blob contents through the given attachment and transaction. columnTypes describes the columns as
 * SQL type names.
 */
#include "data/fb/rowreader.h"

#include "data/fb/blobs.h"
#include "data/fb/databasetext.h"
#include "data/fb/fbapi.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <cstring>

namespace velmo::fb::detail {

// Firebird numbers for the character set OCTETS and for the text blob subtype.
static constexpr unsigned CharSetOctets = 1;
static constexpr int BlobSubTypeText = 1;

template <typename T>
static T readAs(const unsigned char *data)
{
    // memcpy copies from the buffer without relying on the field's alignment for T.
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

static QDate toQDate(ISC_DATE date)
{
    unsigned year = 0, month = 0, day = 0;
    util()->decodeDate(date, &year, &month, &day);
    return QDate(int(year), int(month), int(day));
}

static QTime toQTime(ISC_TIME time)
{
    unsigned hours = 0, minutes = 0, seconds = 0, fractions = 0;  // fractions: 1/10000 s
    util()->decodeTime(time, &hours, &minutes, &seconds, &fractions);
    // Ten-thousandths become milliseconds, dropping the last digit: 1234 becomes 123.
    return QTime(int(hours), int(minutes), int(seconds), int(fractions / 10));
}

// A scaled integer becomes a double: 12345 with scale -2 gives 123.45, and 5 with scale 2 gives
// 500. An unscaled column keeps the integer QVariant passed in.
static QVariant scaled(qint64 value, int scale, QVariant unscaled)
{
    if (scale == 0)
        return unscaled;
    // Dividing by an exact power of ten gives the double nearest to the decimal value.
    return scale < 0 ? double(value) / std::pow(10.0, -scale) : double(value) * std::pow(10.0, scale);
}

static QVariant text(const char *data, unsigned length, unsigned charSet)
{
    // OCTETS text keeps its bytes; any other character set is decoded as database text.
    if (charSet == CharSetOctets)
        return QByteArray(data, length);
    return fromDatabaseText(data, length);
}

static MessageColumn layoutOf(unsigned type, int subType, unsigned charSet)
{
    using Kind = MessageColumn::Kind;
    // Types not listed, SQL_NULL among them, get Kind::Null.
    MessageColumn column;
    switch (type) {
    case SQL_TEXT: column.kind = Kind::Char; column.octets = charSet == CharSetOctets; break;
    case SQL_VARYING: column.kind = Kind::VarChar; column.octets = charSet == CharSetOctets; break;
    case SQL_SHORT: column.kind = Kind::Short; break;
    case SQL_LONG: column.kind = Kind::Long; break;
    case SQL_INT64: column.kind = Kind::Int64; break;
    case SQL_FLOAT: column.kind = Kind::Float; break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT: column.kind = Kind::Double; break;
    case SQL_TYPE_DATE: column.kind = Kind::Date; break;
    case SQL_TYPE_TIME: column.kind = Kind::Time; break;
    case SQL_TIMESTAMP: column.kind = Kind::Timestamp; break;
    case SQL_BOOLEAN: column.kind = Kind::Boolean; break;
    // Every blob subtype other than text counts as bytes.
    case SQL_BLOB: column.kind = Kind::Blob; column.octets = subType != BlobSubTypeText; break;
    default: column.kind = Kind::Null; break;
    }
    return column;
}

RowReader::RowReader(Firebird::IMessageMetadata *metadata)
{
    Status status;
    const unsigned count = metadata->getCount(&status);
    QStringList names;
    for (unsigned i = 0; i < count; ++i) {
        Column column;
        column.name = QString::fromUtf8(metadata->getAlias(&status, i));
        // & ~1u drops the nullable bit, leaving the plain SQL_ type that readValue and columnTypes
        // switch on.
        column.type = metadata->getType(&status, i) & ~1u;
        column.subType = metadata->getSubType(&status, i);
        column.scale = metadata->getScale(&status, i);
        column.length = metadata->getLength(&status, i);
        column.charSet = metadata->getCharSet(&status, i);
        column.offset = metadata->getOffset(&status, i);
        column.nullOffset = metadata->getNullOffset(&status, i);
        names.append(column.name);
        m_columns.push_back(column);
        // layoutOf fixes kind and octets; scale, length and offsets are copied from the same
        // metadata.
        m_layout.push_back(layoutOf(column.type, column.subType, column.charSet));
        m_layout.back().scale = column.scale;
        m_layout.back().length = column.length;
        m_layout.back().offset = column.offset;
        m_layout.back().nullOffset = column.nullOffset;
    }
    // One name list, shared by every Row this reader returns.
    m_names = std::make_shared<const QStringList>(names);
    // The total size of a message buffer for this metadata.
    m_messageLength = metadata->getMessageLength(&status);
}

QStringList RowReader::columnTypes() const
{
    QStringList types;
    for (const Column &c : m_columns) {
        // An integer with a scale is shown as NUMERIC with that type's digit count, so INTEGER
        // with scale -2 gives NUMERIC(9,2).
        auto exact = [&c](const char *integer, int digits) {
            return c.scale == 0 ? QString::fromLatin1(integer)
                                : QStringLiteral("NUMERIC(%1,%2)").arg(digits).arg(-c.scale);
        };
        switch (c.type) {
        case SQL_TEXT: types << QStringLiteral("CHAR(%1)").arg(c.length); break;
        case SQL_VARYING: types << QStringLiteral("VARCHAR(%1)").arg(c.length); break;
        case SQL_SHORT: types << exact("SMALLINT", 4); break;
        case SQL_LONG: types << exact("INTEGER", 9); break;
        case SQL_INT64: types << exact("BIGINT", 18); break;
        case SQL_FLOAT: types << QStringLiteral("FLOAT"); break;
        case SQL_DOUBLE:
        case SQL_D_FLOAT: types << QStringLiteral("DOUBLE PRECISION"); break;
        case SQL_TYPE_DATE: types << QStringLiteral("DATE"); break;
        case SQL_TYPE_TIME: types << QStringLiteral("TIME"); break;
        case SQL_TIMESTAMP: types << QStringLiteral("TIMESTAMP"); break;
        case SQL_BOOLEAN: types << QStringLiteral("BOOLEAN"); break;
        case SQL_BLOB: types << QStringLiteral("BLOB SUB_TYPE %1").arg(c.subType); break;
        // An unknown type gives an empty string, so the list keeps one entry per column.
        default: types << QString(); break;
        }
    }
    return types;
}

Row RowReader::read(const unsigned char *message, Firebird::IAttachment *attachment,
                    Firebird::ITransaction *transaction) const
{
    QVariantList values;
    values.reserve(qsizetype(m_columns.size()));
    for (const Column &column : m_columns) {
        // A nonzero 16-bit null flag means NULL, and the value bytes are not read at all.
        if (readAs<short>(message + column.nullOffset) != 0)
            values.append(QVariant());
        else
            values.append(readValue(column, message + column.offset, attachment, transaction));
    }
    return Row(m_names, std::move(values));
}

QVariant RowReader::readValue(const Column &column, const unsigned char *data,
                              Firebird::IAttachment *attachment, Firebird::ITransaction *transaction) const
{
    const char *chars = reinterpret_cast<const char *>(data);
    switch (column.type) {
    case SQL_TEXT: {
        // CHAR arrives padded with blanks to its full byte length. Trailing blanks are cut except
        // in OCTETS, where they are data, so 'AB  ' in CHAR(4) reads as "AB".
        unsigned length = column.length;
        if (column.charSet != CharSetOctets) {
            while (length > 0 && chars[length - 1] == ' ')
                --length;
        }
        return text(chars, length, column.charSet);
    }
    case SQL_VARYING:
        // VARCHAR: the 16-bit prefix gives the byte count, and the text follows it.
        return text(chars + sizeof(unsigned short), readAs<unsigned short>(data), column.charSet);
    case SQL_SHORT: {
        const short value = readAs<short>(data);
        // SMALLINT and INTEGER come back as int and BIGINT as qint64, unless a scale turns them
        // into double.
        return scaled(value, column.scale, int(value));
    }
    case SQL_LONG: {
        const qint32 value = readAs<qint32>(data);
        return scaled(value, column.scale, int(value));
    }
    case SQL_INT64: {
        const qint64 value = readAs<qint64>(data);
        return scaled(value, column.scale, value);
    }
    case SQL_FLOAT:
        // FLOAT is widened to double.
        return double(readAs<float>(data));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return readAs<double>(data);
    case SQL_TYPE_DATE:
        return toQDate(readAs<ISC_DATE>(data));
    case SQL_TYPE_TIME:
        return toQTime(readAs<ISC_TIME>(data));
    case SQL_TIMESTAMP: {
        const auto timestamp = readAs<ISC_TIMESTAMP>(data);
        // The QDateTime is built without a time zone, so it counts as local time.
        return QDateTime(toQDate(timestamp.timestamp_date), toQTime(timestamp.timestamp_time));
    }
    case SQL_BOOLEAN:
        // Any value other than FB_FALSE reads as true.
        return readAs<FB_BOOLEAN>(data) != FB_FALSE;
    case SQL_BLOB: {
        // The whole blob is read through the attachment and transaction given to read. Text blobs
        // are decoded; other subtypes stay bytes.
        const QByteArray content = readBlob(attachment, transaction, readAs<ISC_QUAD>(data));
        if (column.subType == BlobSubTypeText)
            return fromDatabaseText(content.constData(), content.size());
        return content;
    }
    // A column typed as NULL is always null.
    case SQL_NULL:
        return QVariant();
    default:
        // Any other type throws, naming the column and its type number.
        throw Error(QStringLiteral("Die Spalte %1 hat einen nicht unterstützten Datentyp (%2).")
                        .arg(column.name)
                        .arg(column.type));
    }
}

}
