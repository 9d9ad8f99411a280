/*
 * Defines the customer and technician record searches as function-local statics, built on first
 * use and each listing its records ordered by short name.
 */
#include "masterdata/searches.h"

namespace velmo::searchdefs {

const TOpenRecordData &customers()
{
    static const TOpenRecordData d{
        QStringLiteral("SELECT K.NR, K.KRZ, T.BEZEICHNUNG, K.NAME FROM   KUNDEN K "
                       "LEFT OUTER JOIN TITEL T ON K.TITEL = T.NR ORDER BY K.KRZ"),
        {}, {}, 0, false, false};
    return d;
}

const TOpenRecordData &technicians()
{
    // The technician search also carries a query for short names starting with the bound text; the
    // customer search leaves that field empty.
    static const TOpenRecordData d{
        QStringLiteral("SELECT NR, KRZ, NAME, VORNAME FROM TECHNIKER ORDER BY KRZ"),
        QStringLiteral("SELECT NR, KRZ, NAME, VORNAME FROM TECHNIKER WHERE (KRZ STARTING WITH CAST(? AS VARCHAR(1000))) ORDER BY KRZ"),
        {}, 0, false, false};
    return d;
}

}
