/*
 * Defines the catalogue's record searches as function-local statics, each built once on first call
 * and returned by reference, so every caller shares one instance. Each holds a select over the
 * catalogue tables. Only catalogueAllGroups fills the second string argument, a variant of the
 * same select. The remaining fields stay empty, zero or false.
 */
#include "catalogue/searches.h"

namespace velmo::searchdefs {

const TOpenRecordData &bundles()
{
    static const TOpenRecordData d{
        QStringLiteral("SELECT   J.NR, G.BEZEICHNUNG AS GRUPPE, J.BEZEICHNUNG FROM     JUMBO J, JUMBOGRP G "
                       "WHERE    (J.GRPNR = G.NR) ORDER BY G.BEZEICHNUNG, J.BEZEICHNUNG"),
        {}, {}, 0, false, false};
    return d;
}

const TOpenRecordData &material()
{
    static const TOpenRecordData d{
        QStringLiteral("SELECT   SATZNR, NR, BEZEICHNUNG, INHALTSSTOFFE, BESTAND, MINDESTBESTAND FROM     BEB "
                       "WHERE    (GRPNR = 1) ORDER BY NR"),
        {}, {}, 0, false, false};
    return d;
}

const TOpenRecordData &catalogueAllGroups()
{
    // The second select adds STARTING WITH on B.NR, a prefix match on the item number, with its
    // single parameter cast to VARCHAR(1000).
    static const TOpenRecordData d{
        QStringLiteral("SELECT   B.SATZNR, B.NR, B.BEZEICHNUNG, G.BEZEICHNUNG AS GRUPPE FROM     BEB B, BEBGRP G "
                       "WHERE    (B.GRPNR = G.NR) ORDER BY B.NR "),
        QStringLiteral("SELECT   B.SATZNR, B.NR, B.BEZEICHNUNG, G.BEZEICHNUNG AS GRUPPE FROM     BEB B, BEBGRP G "
                       "WHERE    (B.GRPNR = G.NR) AND          (B.NR STARTING WITH CAST(? AS VARCHAR(1000))) ORDER BY B.NR "),
        {}, 0, false, false};
    return d;
}

}
