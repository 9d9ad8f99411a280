/*
 * Lists invoices and their positions for the complaints window and flips a position's complaint
 * mark. toggle only runs the update; nothing is committed until finish. A caller can therefore
 * toggle any number of positions and then call finish once.
 */
#include "books/complaints.h"
#include "common/textutils.h"
#include "data/datamodule.h"
#include "data/fb/database.h"
#include "data/fb/row.h"


namespace velmo {

ComplaintMarks::ComplaintMarks(TdmAllData &data) : m_data(data) {}

ListQuery ComplaintMarks::invoiceList()
{
    ListQuery query;
    // The inner joins leave out invoices with no positions or with no matching customer.
    query.select = QStringLiteral("SELECT R.NR, K.KRZ, SUM(P.PREIS) AS SUMME FROM RECHNUNG R "
                                  "JOIN POSITIONEN P ON P.BELEGNR = R.NR JOIN KUNDEN K ON K.NR = R.KUNDENNR "
                                  "GROUP BY R.NR, K.KRZ");
    query.defaultOrder = QStringLiteral("R.NR");
    query.columns = {{QStringLiteral("NR"), QStringLiteral("Nr")},
                     {QStringLiteral("KRZ"), QStringLiteral("KRZ")},
                     {QStringLiteral("SUMME"), QStringLiteral("Summe"), ColumnFormat::Amount}};
    return query;
}

QList<ComplaintPosition> ComplaintMarks::positions(const QString &invoiceNr)
{
    QList<ComplaintPosition> result;
    const auto rows = m_data.db().query(
        QStringLiteral("SELECT P.POSNR, B.NR, B.BEZEICHNUNG, T.KRZ, P.MENGE, P.PREIS, P.ISTREKLAMIERT "
                       "FROM POSITIONEN P JOIN BEB B ON B.SATZNR = P.BEBSATZNR "
                       "LEFT JOIN TECHNIKER T ON T.NR = P.TECHNIKERNR "
                       "WHERE P.BELEGNR = ? ORDER BY P.POSNR"),
        {invoiceNr});
    // A position is under complaint only when the value is exactly 'T'; 'F' and any other value
    // read as false.
    for (const fb::Row &row : rows)
        result.append({row.value(0).toInt(), row.value(1).toString(), row.value(2).toString(), row.value(3).toString(),
                       row.value(4).toDouble(), row.value(5).toDouble(), row.value(6).toString() == QLatin1String("T")});
    return result;
}

void ComplaintMarks::toggle(const QString &invoiceNr, int posNr)
{
    // The new value is computed from the column's current value. A NULL fails the = 'T' test and
    // so becomes 'T'.
    m_data.db().execute(QStringLiteral("UPDATE POSITIONEN SET ISTREKLAMIERT = IIF(ISTREKLAMIERT = 'T', 'F', 'T') "
                                       "WHERE BELEGNR = ? AND POSNR = ?"),
                        {invoiceNr, posNr});
}

// Commits every toggle made since the last commit.
void ComplaintMarks::finish() { m_data.CommitChanges(); }

QString ComplaintMarks::sumText(double sum) { return labelledAmountText(QStringLiteral("Rechnungssumme"), sum); }

}
