/*
 * Holds the record search definition for the user list, sorted by short name.
 */
#include "shell/searches.h"

namespace velmo::searchdefs {

const TOpenRecordData &users()
{
    static const TOpenRecordData d{
        QStringLiteral("SELECT   NR, KRZ, NAME FROM     BENUTZER ORDER BY KRZ"), {}, {}, 0, false, false};
    return d;
}

}
