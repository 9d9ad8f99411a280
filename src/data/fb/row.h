#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace velmo::fb {

// One row of a result: values by position or by column name (the column's alias, upper case unless quoted;
// names are matched case-insensitively).
//
// Value types: SMALLINT, INTEGER → int; BIGINT → qint64; FLOAT, DOUBLE PRECISION, scaled NUMERIC and
// DECIMAL → double; CHAR (trailing blanks removed), VARCHAR, text BLOB → QString; binary BLOB and OCTETS
// text → QByteArray; DATE → QDate; TIME → QTime; TIMESTAMP → QDateTime (local time); BOOLEAN → bool;
// NULL → an invalid QVariant.
class Row
{
public:
    Row() = default;
    Row(std::shared_ptr<const QStringList> columnNames, QVariantList values);

    int size() const { return int(m_values.size()); }
    QStringList columnNames() const;
    int indexOf(const QString &columnName) const;  // -1 when there is no such column

    // Both throw an Error for a column that does not exist.
    const QVariant &value(int index) const;
    const QVariant &value(const QString &columnName) const;

    const QVariant &operator[](int index) const { return value(index); }
    const QVariant &operator[](const QString &columnName) const { return value(columnName); }

    const QVariantList &values() const { return m_values; }

private:
    std::shared_ptr<const QStringList> m_columnNames;
    QVariantList m_values;
};

}
