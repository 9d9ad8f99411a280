#pragma once

// Which column a parameter of a statement is written to or compared with; internal to src/data/fb,
// used to name the field in messages about a value the database refused.

#include <QString>

namespace velmo::fb::detail {

// The column of the "?" at `index` (counted from 0) in `sql`:
//   INSERT INTO T (A, B) VALUES (?, ?)            / INSERT … SELECT ?, ? FROM …   → by position
//   UPDATE OR INSERT INTO T (A, B) VALUES (?, ?)  → by position
//   UPDATE T SET A = ?, B = UPPER(?) WHERE …      → by assignment
//   … WHERE X.NAME = ? / NAME LIKE ? / NAME STARTING WITH ?   → the compared column
// An empty string when the statement says nothing about it.
QString parameterColumn(const QString &sql, int index);

}
