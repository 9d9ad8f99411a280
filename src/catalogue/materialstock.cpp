/*
 * Computes a material's stock on demand from three summing queries and formats it for display. The
 * invoice and goodwill queries share one text built by usedOn, which takes the table name and
 * counts only documents created on or after the day of the material's first goods movement.
 */
#include "catalogue/materialstock.h"
#include "data/datamodule.h"

#include <QLocale>

namespace velmo {

namespace {

// Sums of the quantities of one material's movements and of its positions on invoices and goodwill
// documents; each 0 when there is no row.
const QString kMovements = QStringLiteral(
    "SELECT ARTIKELSATZNR, SUM (MENGE) FROM   WARENEINAUSGANG WHERE  (ARTIKELSATZNR = ?) GROUP BY ARTIKELSATZNR");

// Both placeholders take the material's number, one for the positions and one for the subquery
// finding its first movement.
QString usedOn(const char *table)
{
    return QStringLiteral(
               "SELECT P.BEBSATZNR, SUM (P.MENGE) FROM   %1 D, POSITIONEN P "
               "WHERE  (D.NR = P.BELEGNR) AND        (P.BEBSATZNR = ?) AND "
               "       (D.ANGELEGTAM >= (SELECT MIN (CAST (WEA.DATUM AS DATE) ) "
               "                         FROM   WARENEINAUSGANG WEA "
               "                         WHERE  WEA.ARTIKELSATZNR = ?)) "
               "GROUP BY P.BEBSATZNR")
        .arg(QLatin1String(table));
}

}

double MaterialStock::GetBestandFor(int satzNr)
{
    fb::Database &db = m_data.db();
    const auto secondColumn = [](const QList<fb::Row> &rows) {
        return rows.isEmpty() ? 0.0 : rows.first().value(1).toDouble();
    };
    // Built on the first call only; the texts do not depend on the material.
    static const QString invoiced = usedOn("RECHNUNG");
    static const QString goodwill = usedOn("KULANZ");
    // Example: 10 received, 3 invoiced and 1 on goodwill gives a stock of 6.
    return secondColumn(db.query(kMovements, {satzNr})) - secondColumn(db.query(invoiced, {satzNr, satzNr}))
           - secondColumn(db.query(goodwill, {satzNr, satzNr}));
}

QString materialStockText(double stock, const QString &unitKrz)
{
    return QLocale().toString(stock, 'f', 2) + QLatin1Char(' ') + unitKrz;
}

bool isStockWarning(const QString &stockText) { return stockText.startsWith(QLatin1Char('-')); }

}
