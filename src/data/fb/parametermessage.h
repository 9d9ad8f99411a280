#pragma once

// The input message of a statement, built from bound values; internal to src/data/fb.
//
// Each value goes to the engine in the type that fits the C++ value (whole numbers as BIGINT, floating
// point as DOUBLE PRECISION, text as VARCHAR in the connection's character set, QByteArray as VARCHAR in
// OCTETS, dates, times,
// timestamps as such) and the engine converts it into the parameter's own type, or reports why it cannot
// (e.g. "conversion error from string"). Blob parameters get a blob written from the text or bytes.

#include <firebird/Interface.h>

#include "data/fb/fbapi.h"

#include <QVariant>

#include <vector>

namespace velmo::fb::detail {

class ParameterMessage
{
public:
    // Converts all values first; an unsupported value or a character the database cannot hold throws
    // before anything is written to the database (naming the parameter's column as `sql` shows it).
    // Text goes as the character set `textCharSet` (its Firebird number).
    ParameterMessage(Firebird::IMessageMetadata *statementInput, const QVariantList &values, unsigned textCharSet,
                     const QString &sql);

    // Builds the message; writes the blobs of blob parameters.
    void build(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction);

    Firebird::IMessageMetadata *metadata() const { return m_metadata.get(); }
    unsigned char *data() { return m_buffer.empty() ? nullptr : m_buffer.data(); }

private:
    struct Value
    {
        enum Kind { Null, Integer, Boolean, Real, Text, Bytes, Date, Time, Timestamp, Blob };
        Kind kind = Null;
        qint64 integer = 0;
        double real = 0;
        QByteArray bytes;
        QDate date;
        QTime time;
    };

    Value convert(const QVariant &value, unsigned parameterType, int index) const;
    QByteArray text(const QString &value, int index) const;
    static unsigned messageType(Value::Kind kind);
    void describe(Firebird::IMetadataBuilder *builder, unsigned index, const Value &value);
    void write(unsigned index, const Value &value, Firebird::IAttachment *attachment,
               Firebird::ITransaction *transaction);

    Firebird::IMessageMetadata *m_statementInput;
    unsigned m_textCharSet;
    const QString &m_sql;
    std::vector<Value> m_values;
    Ref<Firebird::IMessageMetadata> m_metadata;
    std::vector<unsigned char> m_buffer;
};

}
