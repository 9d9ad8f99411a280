#pragma once
#include <QString>

namespace velmo {

class PositionList;
namespace fb {
class Database;
}

// The rows of POSITIONEN of one document: position rows first, combination rows after them.
namespace PositionStore {

// A row with quantity 0 or status 90/91 comes back as a combination row.
PositionList load(fb::Database &db, const QString &belegNr);

// Replaces the stored rows of the document by the list's filled rows. The caller makes it all or
// nothing and commits. `hinweis` is the document's note, written into each position row.
void store(fb::Database &db, const QString &belegNr, const PositionList &list, const QString &hinweis);

}

}
