#pragma once
#include "data/fb/messagecolumn.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <vector>

namespace velmo {

namespace fb {
class Cursor;
}

// The rows of a list in one block of memory, each written straight from the engine's message: a bit per
// column for NULL, then the values that are not NULL as the message holds them (text as the database's
// bytes with their length, CHAR without its trailing blanks; whole numbers, dates, times and timestamps as
// their integers; blobs as their content). Nothing is turned into a QString, a QDate or a time of the local
// zone until a cell asks for it, and then only that cell is decoded. A list of 100,000 invoices takes about
// a quarter of what the same rows take as QVariants, and reading it costs little more than fetching it.
class CompactRows
{
public:
    using Kind = fb::MessageColumn::Kind;

    // One value as it is stored, for whoever shows it: no time zone, no QString made yet.
    struct Cell
    {
        Kind kind = Kind::Null;
        bool null = true;
        bool octets = false;
        qint64 integer = 0;      // Short, Long, Int64 (unscaled), Boolean
        int scale = 0;
        double real = 0;         // Float, Double
        QDate date;              // Date, Timestamp
        QTime time;              // Time, Timestamp
        const char *bytes = nullptr;  // Char, VarChar, Blob: the database's bytes
        int size = 0;

        bool isNumber() const;
        double toDouble() const;  // numbers with their scale
        QString text() const;     // text, or the bytes of binary columns as Latin-1
        // As Row gives it (see fb::Row): a timestamp becomes a QDateTime of the local time here.
        QVariant toVariant() const;
    };

    // The columns of the messages that follow; clears the rows.
    void setColumns(const std::vector<fb::MessageColumn> &columns);
    void clear();

    // Appends the message the cursor gave last (blob columns are read through the cursor).
    void append(const unsigned char *message, const fb::Cursor &cursor);
    // Reads up to `count` further rows of the cursor; false when it has no more rows.
    bool appendFrom(fb::Cursor &cursor, int count);

    int size() const { return int(m_starts.size()); }
    int columnCount() const { return int(m_columns.size()); }
    Kind kind(int column) const { return m_columns.at(size_t(column)).kind; }
    bool isText(int column) const;

    Cell cell(int row, int column) const;
    bool isNull(int row, int column) const;
    QVariant value(int row, int column) const { return cell(row, column).toVariant(); }
    QVariantList values(int row) const;
    // The bytes the rows take (the block and the row starts).
    qsizetype bytes() const;

private:
    struct Free
    {
        void operator()(char *block) const;
    };
    const char *rowData(int row) const { return m_block.get() + m_starts[size_t(row)]; }
    void reserveMore(size_t bytes);

    std::vector<fb::MessageColumn> m_columns;
    size_t m_nullBytes = 0;
    size_t m_mostPerRow = 0;  // without blobs
    std::unique_ptr<char[], Free> m_block;
    size_t m_capacity = 0;
    size_t m_used = 0;
    std::vector<size_t> m_starts;
};

}
