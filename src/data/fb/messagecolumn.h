#pragma once

#include <QtGlobal>

namespace velmo::fb {

// Where and how a column of a result lies in the message the engine writes for each row, for readers that
// copy rows as they come instead of turning each value into a QVariant (the lists).
//
// The message holds: text as the connection's character set sends it (CHAR padded with blanks to `length`,
// VARCHAR as a 16-bit length and its bytes); whole numbers of 16, 32 or 64 bits with the column's decimal
// `scale`; dates as days since 17 November 1858, times in 1/10000 s since midnight, a timestamp as both;
// a blob as its id. Null: the 16-bit flag at `nullOffset` is not 0.
struct MessageColumn
{
    enum class Kind : quint8 { Char, VarChar, Short, Long, Int64, Float, Double, Date, Time, Timestamp, Boolean, Blob, Null };

    Kind kind = Kind::Null;
    bool octets = false;    // text of the character set OCTETS, or a binary blob: bytes, not text
    int scale = 0;          // decimal scale of whole numbers (-2: hundredths)
    unsigned length = 0;    // bytes of CHAR and VARCHAR
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

}
