#pragma once

// Turns output messages of a statement into Rows; internal to src/data/fb.

#include "data/fb/messagecolumn.h"
#include "data/fb/row.h"

#include <firebird/Interface.h>

#include <memory>
#include <vector>

namespace velmo::fb::detail {

class RowReader
{
public:
    RowReader() = default;
    explicit RowReader(Firebird::IMessageMetadata *metadata);

    int columnCount() const { return int(m_columns.size()); }
    unsigned messageLength() const { return m_messageLength; }
    const std::shared_ptr<const QStringList> &columnNames() const { return m_names; }
    // The SQL type of each column, as a declaration ("INTEGER", "VARCHAR(30)", "NUMERIC(18,2)", …).
    QStringList columnTypes() const;

    Row read(const unsigned char *message, Firebird::IAttachment *attachment,
             Firebird::ITransaction *transaction) const;

    // The columns as they lie in the message.
    const std::vector<MessageColumn> &layout() const { return m_layout; }

private:
    struct Column
    {
        QString name;
        unsigned type = 0;
        int subType = 0;
        int scale = 0;
        unsigned length = 0;
        unsigned charSet = 0;
        unsigned offset = 0;
        unsigned nullOffset = 0;
    };

    QVariant readValue(const Column &column, const unsigned char *data, Firebird::IAttachment *attachment,
                       Firebird::ITransaction *transaction) const;

    std::vector<Column> m_columns;
    std::vector<MessageColumn> m_layout;
    std::shared_ptr<const QStringList> m_names = std::make_shared<QStringList>();
    unsigned m_messageLength = 0;
};

}
