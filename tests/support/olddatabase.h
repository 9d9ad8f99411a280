#pragma once
// A database of the versions 3.x and 4.x of the program, made with their older structure.
#include <QString>

namespace velmo::test {

// The old laboratory (see olddatabase.cpp for its rows) as "VELMODENTAL.GDB" in `folder` (ending with '/'), in
// the character set of the old versions; its path.
QString makeOldDatabase(const QString &folder);
// A gbak backup of the database beside it (what the old installation's gbak writes); its path, empty when
// it cannot be written.
QString backupOf(const QString &database);

}
