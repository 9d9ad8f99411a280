#include "books/stocksnapshot.h"
#include "common/progress.h"
#include "data/datamodule.h"
#include "data/fb/savepointguard.h"

namespace velmo {

namespace {

// One pass over the movements gives each material's sum and the day of its first movement; the
// document quantities are then summed per material from that day on. A missing sum is 0.
const char *const kInsert =
    "INSERT INTO MATBESTAND (GUID, ARTIKELSATZNR, WEA, VERKAUF, KULANZ) "
    "SELECT CAST(? AS INTEGER), S.ARTIKELSATZNR, S.WEA, "
    "       COALESCE((SELECT SUM(P.MENGE) FROM POSITIONEN P JOIN RECHNUNG R ON R.NR = P.BELEGNR "
    "                 WHERE P.BEBSATZNR = S.ARTIKELSATZNR AND R.ANGELEGTAM >= S.ERSTERTAG), 0), "
    "       COALESCE((SELECT SUM(P.MENGE) FROM POSITIONEN P JOIN KULANZ U ON U.NR = P.BELEGNR "
    "                 WHERE P.BEBSATZNR = S.ARTIKELSATZNR AND U.ANGELEGTAM >= S.ERSTERTAG), 0) "
    "FROM (SELECT W.ARTIKELSATZNR, SUM(W.MENGE) AS WEA, MIN(CAST(W.DATUM AS DATE)) AS ERSTERTAG "
    "      FROM WARENEINAUSGANG W WHERE W.ARTIKELSATZNR IS NOT NULL GROUP BY W.ARTIKELSATZNR) S";

}

void MaterialStockSnapshot::make(qint64 guid, Progress *progress)
{
    NoProgress none;
    Progress &bar = progress ? *progress : none;
    bar.setMaximum(2);
    fb::Database &db = m_data.db();
    fb::allOrNothing(db, [&] {
        db.execute(QStringLiteral("DELETE FROM MATBESTAND WHERE (GUID = ?)"), {guid});
        bar.step();
        db.execute(QString::fromLatin1(kInsert), {guid});
        bar.step();
    });
    m_data.CommitChanges();
}

}
