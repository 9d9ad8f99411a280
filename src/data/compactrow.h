#pragma once
#include <QByteArray>
#include <QVariant>
#include <QVariantList>

namespace velmo {

// A row of a list kept in one byte array: a type byte per value followed by its bytes (whole numbers and
// floating numbers as 8 bytes, dates as their day number, date-times as milliseconds, text as UTF-8 with
// its length). A list of 100,000 invoices holds about a quarter of what the same rows take as QVariants.
namespace CompactRow {

QByteArray encode(const QVariantList &values);
QVariantList decode(const QByteArray &row);
// One value, without decoding the others.
QVariant value(const QByteArray &row, int column);

}

}
