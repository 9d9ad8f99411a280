#include "letters/searches.h"

namespace velmo::searchdefs {

// Builds the letters' search once and keeps it; the newest date comes first.
const TOpenRecordData &letters()
{
    static const TOpenRecordData d{
        QStringLiteral("SELECT NR, DATUM, BEZEICHNUNG, BETREFF FROM BRIEFE ORDER BY DATUM DESCENDING"),
        {}, {}, 0, true, false};
    return d;
}

}
