#pragma once
#include <QString>

namespace velmo {

// The German heading of a database column shown in a grid: "Nr.", "Kürzel", "Beleg-Nr." …; a column
// not in the table is shown as a word ("PATIENT" → "Patient"). An alias with lower-case letters (a
// heading the query already gives) stays as it is.
QString columnHeading(const QString &column);

}
