/*
 * Turns a list of QVariant values into the input message of a prepared statement, in two steps.
 * The constructor checks the value count against the statement's parameters and converts every
 * value into a Value whose kind follows its C++ type, so conversion errors come before any
 * database work. build then derives new metadata from the statement's own, sets each field that is
 * neither null nor blob to the type of its value, and allocates a zeroed buffer. It then writes
 * each field with its null flag, creating blobs through the given attachment and transaction.
 * metadata() and data() are only filled after build has run with at least one value.
 */
#include "data/fb/parametermessage.h"

#include "data/fb/blobs.h"
#include "data/fb/databasetext.h"
#include "data/fb/parametercolumns.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cstring>

namespace velmo::fb::detail {

// Firebird's character set number for OCTETS, used for byte values.
static constexpr unsigned CharSetOctets = 1;
// Text and byte values above this many bytes are refused in convert. The limit also keeps the size
// within the 16-bit length prefix that write stores.
static constexpr qsizetype MaxVarcharLength = 32765;

template <typename T>
static void writeAs(unsigned char *field, const T &value)
{
    // memcpy writes the value's bytes without assuming the field is aligned for T.
    std::memcpy(field, &value, sizeof value);
}

static ISC_DATE toIscDate(const QDate &date)
{
    return util()->encodeDate(unsigned(date.year()), unsigned(date.month()), unsigned(date.day()));
}

// Milliseconds times ten give the engine's ten-thousandths, so 12:30:05.123 is sent with the
// fraction 1230.
static ISC_TIME toIscTime(const QTime &time)
{
    return util()->encodeTime(unsigned(time.hour()), unsigned(time.minute()), unsigned(time.second()),
                              unsigned(time.msec()) * 10);  // fractions: 1/10000 s
}

ParameterMessage::ParameterMessage(Firebird::IMessageMetadata *statementInput, const QVariantList &values,
                                   unsigned textCharSet, const QString &sql)
    : m_statementInput(statementInput), m_textCharSet(textCharSet), m_sql(sql)
{
    Status status;
    // Without input metadata the statement counts as having no parameters, so only an empty value
    // list passes.
    const unsigned count = statementInput ? statementInput->getCount(&status) : 0;
    // For example, a statement with 2 parameters and 3 values throws here, before any value is
    // converted.
    if (qsizetype(count) != values.size()) {
        throw Error(QStringLiteral("Die Anweisung hat %1 Parameter, übergeben wurden %2 Werte.")
                        .arg(count)
                        .arg(values.size()));
    }
    // & ~1u clears the nullable bit, so convert can compare the type with the plain SQL_
    // constants.
    for (unsigned i = 0; i < count; ++i)
        m_values.push_back(convert(values.at(i), statementInput->getType(&status, i) & ~1u, int(i)));
}

QByteArray ParameterMessage::text(const QString &value, int index) const
{
    // Only when a character cannot be stored is the statement scanned for the column name, so the
    // common path never tokenizes m_sql.
    if (firstUnstorableCharacter(value).isEmpty())
        return toDatabaseText(value);
    return toDatabaseText(value, parameterColumn(m_sql, index));  // throws, naming the field
}

ParameterMessage::Value ParameterMessage::convert(const QVariant &value, unsigned parameterType, int index) const
{
    Value result;
    // Invalid and null variants stay Null, and describe then leaves the parameter's own type in
    // place.
    if (!value.isValid() || value.isNull())
        return result;

    // A blob parameter takes any value: a QByteArray as its bytes, anything else as its string
    // converted to database text. The blob itself is only written in build.
    if (parameterType == SQL_BLOB) {
        result.kind = Value::Blob;
        result.bytes = value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                                : text(value.toString(), index);
        return result;
    }

    switch (value.typeId()) {
    case QMetaType::Bool:
        // A bool becomes BOOLEAN only for a BOOLEAN parameter; otherwise it goes as the integer 0
        // or 1.
        result.kind = parameterType == SQL_BOOLEAN ? Value::Boolean : Value::Integer;
        result.integer = value.toBool() ? 1 : 0;
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // All integer types widen to qint64 and go as BIGINT.
        result.kind = Value::Integer;
        result.integer = value.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        result.kind = Value::Real;
        result.real = value.toDouble();
        break;
    case QMetaType::QString:
        result.kind = Value::Text;
        result.bytes = text(value.toString(), index);
        break;
    case QMetaType::QByteArray:
        result.kind = Value::Bytes;
        result.bytes = value.toByteArray();
        break;
    case QMetaType::QDate:
        result.date = value.toDate();
        // An invalid QDate, QTime or QDateTime is sent as NULL.
        result.kind = result.date.isValid() ? Value::Date : Value::Null;
        break;
    case QMetaType::QTime:
        result.time = value.toTime();
        result.kind = result.time.isValid() ? Value::Time : Value::Null;
        break;
    case QMetaType::QDateTime: {
        const QDateTime timestamp = value.toDateTime();
        result.date = timestamp.date();
        result.time = timestamp.time();
        result.kind = timestamp.isValid() ? Value::Timestamp : Value::Null;
        break;
    }
    default:
        // index + 1 counts parameters from 1 in the message, and typeName names the type that was
        // refused.
        throw Error(QStringLiteral("Parameter %1: Werte vom Typ %2 können nicht gebunden werden.")
                        .arg(index + 1)
                        .arg(QString::fromLatin1(value.typeName())));
    }

    // The size is checked on the bytes after conversion to the connection's character set.
    if ((result.kind == Value::Text || result.kind == Value::Bytes) && result.bytes.size() > MaxVarcharLength) {
        throw Error(QStringLiteral("Parameter %1: Der Text ist mit %2 Zeichen zu lang.")
                        .arg(index + 1)
                        .arg(result.bytes.size()));
    }
    return result;
}

unsigned ParameterMessage::messageType(Value::Kind kind)
{
    // Null has no message type and yields 0. describe never uses that value, because it returns
    // early for Null and Blob.
    switch (kind) {
    case Value::Integer: return SQL_INT64;
    case Value::Boolean: return SQL_BOOLEAN;
    case Value::Real: return SQL_DOUBLE;
    case Value::Text:
    case Value::Bytes: return SQL_VARYING;
    case Value::Date: return SQL_TYPE_DATE;
    case Value::Time: return SQL_TYPE_TIME;
    case Value::Timestamp: return SQL_TIMESTAMP;
    case Value::Blob: return SQL_BLOB;
    case Value::Null: break;
    }
    return 0;
}

void ParameterMessage::build(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction)
{
    // With no values there is no metadata and no buffer, so data() returns null and metadata()
    // stays empty.
    if (m_values.empty())
        return;
    Status status;
    // The builder starts from the statement's own input metadata, so Null and Blob fields keep the
    // parameter's type.
    Ref<Firebird::IMetadataBuilder> builder(m_statementInput->getBuilder(&status));
    for (unsigned i = 0; i < m_values.size(); ++i)
        describe(builder.get(), i, m_values[i]);
    // Offsets and the message length come from the finished metadata, so the buffer can only be
    // sized and filled after every field is described.
    m_metadata.reset(builder->getMetadata(&status));
    m_buffer.assign(m_metadata->getMessageLength(&status), 0);
    // Each blob field is created here in the given transaction, before the statement runs.
    for (unsigned i = 0; i < m_values.size(); ++i)
        write(i, m_values[i], attachment, transaction);
}

// A null keeps the parameter's own type; everything else is sent in the type of the C++ value.
void ParameterMessage::describe(Firebird::IMetadataBuilder *builder, unsigned index, const Value &value)
{
    if (value.kind == Value::Null || value.kind == Value::Blob)
        return;
    Status status;
    builder->setType(&status, index, messageType(value.kind) | 1u);  // | 1: nullable
    // Subtype and scale are reset to 0 so the field describes the plain value, not the parameter's
    // scaled type.
    builder->setSubType(&status, index, 0);
    builder->setScale(&status, index, 0);
    switch (value.kind) {
    case Value::Text:
    case Value::Bytes:
        // The declared length is at least 1, even for empty text; write still stores the real
        // length 0 in the prefix.
        builder->setLength(&status, index, unsigned(std::max<qsizetype>(1, value.bytes.size())));
        builder->setCharSet(&status, index, value.kind == Value::Text ? m_textCharSet : CharSetOctets);
        break;
    case Value::Integer: builder->setLength(&status, index, sizeof(ISC_INT64)); break;
    case Value::Boolean: builder->setLength(&status, index, sizeof(FB_BOOLEAN)); break;
    case Value::Real: builder->setLength(&status, index, sizeof(double)); break;
    case Value::Date: builder->setLength(&status, index, sizeof(ISC_DATE)); break;
    case Value::Time: builder->setLength(&status, index, sizeof(ISC_TIME)); break;
    case Value::Timestamp: builder->setLength(&status, index, sizeof(ISC_TIMESTAMP)); break;
    case Value::Null:
    case Value::Blob: break;
    }
}

void ParameterMessage::write(unsigned index, const Value &value, Firebird::IAttachment *attachment,
                             Firebird::ITransaction *transaction)
{
    Status status;
    unsigned char *field = m_buffer.data() + m_metadata->getOffset(&status, index);
    // -1 marks NULL, and 0 means the field holds a value.
    const short nullFlag = value.kind == Value::Null ? -1 : 0;
    writeAs(m_buffer.data() + m_metadata->getNullOffset(&status, index), nullFlag);

    switch (value.kind) {
    case Value::Null:
        break;
    case Value::Integer:
        writeAs(field, ISC_INT64(value.integer));
        break;
    case Value::Boolean:
        writeAs(field, FB_BOOLEAN(value.integer ? FB_TRUE : FB_FALSE));
        break;
    case Value::Real:
        writeAs(field, value.real);
        break;
    case Value::Text:
    case Value::Bytes:
        // VARCHAR layout: a 16-bit byte count, then the bytes. convert already limited the size,
        // so it fits the prefix and the length set by describe.
        writeAs(field, static_cast<unsigned short>(value.bytes.size()));
        std::memcpy(field + sizeof(unsigned short), value.bytes.constData(), size_t(value.bytes.size()));
        break;
    case Value::Date:
        writeAs(field, toIscDate(value.date));
        break;
    case Value::Time:
        writeAs(field, toIscTime(value.time));
        break;
    case Value::Timestamp:
        writeAs(field, ISC_TIMESTAMP{toIscDate(value.date), toIscTime(value.time)});
        break;
    case Value::Blob:
        // writeBlob stores the bytes as a blob, and the field receives what it returns.
        writeAs(field, writeBlob(attachment, transaction, value.bytes));
        break;
    }
}

}
