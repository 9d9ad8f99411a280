/*
 * Builds one statement that sums invoice positions per catalogue entry, for invoices created
 * within the request's days and outside catalogue group 1, and maps each result row to a
 * ServiceRevenueLine. The optional number bounds, the statutory or private choice and the ordering
 * are appended as text, and their values are bound in the order their marks appear.
 */
#include "books/revenueservices.h"
#include "data/fb/database.h"
#include "data/fb/row.h"

namespace velmo {

QList<ServiceRevenueLine> serviceRevenue(fb::Database &db, const ServiceRevenueRequest &request)
{
    QString sql = QStringLiteral(
        "SELECT B.SATZNR AS BEBSATZNR, B.NR, B.BEZEICHNUNG, B.GRPNR, B.ISTPRIVAT, G.BEZEICHNUNG AS GRPBEZ, "
        "SUM(P.MENGE) AS MENGE, SUM(P.PREIS) AS PREIS FROM RECHNUNG R JOIN POSITIONEN P ON P.BELEGNR = R.NR "
        "JOIN BEB B ON B.SATZNR = P.BEBSATZNR LEFT JOIN BEBGRP G ON G.NR = B.GRPNR "
        "WHERE B.GRPNR <> 1 AND R.ANGELEGTAM >= ? AND R.ANGELEGTAM <= ?");
    // The two days bind the two marks of the base statement; each bound added below appends its
    // value in the same order as its mark.
    QVariantList params{request.from, request.to};
    if (!request.bebFrom.isEmpty()) {
        sql += QStringLiteral(" AND B.NR >= ?");
        params << request.bebFrom;
    }
    if (!request.bebTo.isEmpty()) {
        sql += QStringLiteral(" AND B.NR <= ?");
        params << request.bebTo;
    }
    // An entry without the private mark is a statutory one.
    if (request.selection == ServiceSelection::Statutory)
        sql += QStringLiteral(" AND B.ISTPRIVAT IS DISTINCT FROM 'T'");
    else if (request.selection == ServiceSelection::Private)
        sql += QStringLiteral(" AND B.ISTPRIVAT = 'T'");
    // HAVING drops entries whose summed price is zero or negative.
    sql += QStringLiteral(" GROUP BY B.SATZNR, B.NR, B.BEZEICHNUNG, B.GRPNR, B.ISTPRIVAT, G.BEZEICHNUNG "
                          "HAVING SUM(P.PREIS) > 0 ORDER BY ");
    const QString direction = request.ascending ? QString() : QStringLiteral(" DESC");
    switch (request.order) {
    case ServiceOrder::Services:
        // The groups keep their order; the numbers inside a group run as chosen.
        sql += QStringLiteral("B.GRPNR, B.NR") + direction;
        break;
    case ServiceOrder::Quantity:
        // 7 and 8 are the positions of the MENGE and PREIS columns in the select list; B.NR breaks
        // ties and always runs ascending.
        sql += QStringLiteral("7") + direction + QStringLiteral(", B.NR");
        break;
    case ServiceOrder::Revenue:
        sql += QStringLiteral("8") + direction + QStringLiteral(", B.NR");
        break;
    }
    QList<ServiceRevenueLine> result;
    // Values are read by position in select order, which matches the field order of
    // ServiceRevenueLine; an ISTPRIVAT of 'T' becomes privat.
    for (const fb::Row &row : db.query(sql, params))
        result.append({row.value(0).toInt(), row.value(1).toString(), row.value(2).toString(), row.value(3).toInt(),
                       row.value(4).toString() == QLatin1String("T"), row.value(5).toString(), row.value(6).toDouble(),
                       row.value(7).toDouble()});
    return result;
}

}
