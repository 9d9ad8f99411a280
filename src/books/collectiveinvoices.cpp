/*
 * Finds the customers with invoices in a period, and sets or clears the SRGEDRUCKTAMUM stamp on
 * those invoices for a collective run. kInPeriod is the shared period test, and periodParams fills
 * its four placeholders. mark makes a timestamp later than any stored one and passes it to
 * setMark. setMark updates the invoices customer by customer inside one all-or-nothing step and
 * then commits. unmark reuses setMark with NULL.
 */
#include "books/collectiveinvoices.h"
#include "common/dates.h"
#include "data/datamodule.h"
#include "data/fb/database.h"
#include "data/fb/row.h"
#include "data/fb/savepointguard.h"

namespace velmo {

namespace {

// The invoices of a period (parameters: from, to, from, to).
const QString kInPeriod = QStringLiteral("((R.SCHEINDATUM IS NULL AND R.ANGELEGTAM >= ? AND R.ANGELEGTAM <= ?) "
                                         "OR (R.SCHEINDATUM >= ? AND R.SCHEINDATUM <= ?))");

// The order follows kInPeriod: first the creation-date pair, then the voucher-date pair.
QVariantList periodParams(const CollectivePeriod &period) { return {period.from, period.to, period.from, period.to}; }

}

CollectivePeriod CollectivePeriod::monthOf(const QDate &day)
{
    return {monthBounds(day).firstOfMonth, lastOfMonth(day)};
}

CollectiveInvoices::CollectiveInvoices(TdmAllData &data) : m_data(data) {}

QList<CollectiveCustomer> CollectiveInvoices::customers(const CollectivePeriod &period, const QString &krzFrom,
                                                        const QString &krzTo)
{
    // Each given bound adds its condition and its parameter before the period's, so placeholders
    // and values stay in the same order.
    QString sql = QStringLiteral("SELECT K.NR, K.KRZ, K.NAME, K.ORT FROM KUNDEN K WHERE ");
    QVariantList params;
    if (!krzFrom.isEmpty()) {
        sql += QStringLiteral("K.KRZ >= ? AND ");
        params << krzFrom;
    }
    if (!krzTo.isEmpty()) {
        sql += QStringLiteral("K.KRZ <= ? AND ");
        params << krzTo;
    }
    sql += QStringLiteral("EXISTS (SELECT 1 FROM RECHNUNG R WHERE R.KUNDENNR = K.NR AND ") + kInPeriod +
           QStringLiteral(") ORDER BY K.KRZ");
    params += periodParams(period);
    QList<CollectiveCustomer> result;
    for (const fb::Row &row : m_data.db().query(sql, params))
        result.append({row.value(0).toInt(), row.value(1).toString(), row.value(2).toString(), row.value(3).toString()});
    return result;
}

int CollectiveInvoices::setMark(const CollectiveRun &run, const QVariant &timestamp)
{
    fb::Database &db = m_data.db();
    // Either every customer's invoices are updated or none are. The count adds up the rows each
    // update touched.
    const int marked = fb::allOrNothing(db, [&] {
        int count = 0;
        for (int customer : run.customers)
            count += db.execute(QStringLiteral("UPDATE RECHNUNG R SET R.SRGEDRUCKTAMUM = ? WHERE R.KUNDENNR = ? AND ") + kInPeriod,
                                QVariantList{timestamp, customer} + periodParams(run.period));
        return count;
    });
    m_data.CommitChanges();
    return marked;
}

int CollectiveInvoices::mark(const CollectiveRun &run, const QDateTime &now)
{
    // The run's time, to the second, and later than the last run's: the undo takes the latest time.
    QDateTime at = now;
    // Drops the milliseconds, e.g. 10:15:30.700 becomes 10:15:30. If the latest stored stamp is
    // 10:15:30 or later, the run takes one second after that stamp.
    at.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    const QDateTime last = m_data.db().scalar(QStringLiteral("SELECT MAX(SRGEDRUCKTAMUM) FROM RECHNUNG")).toDateTime();
    if (last.isValid() && at <= last)
        at = last.addSecs(1);
    return setMark(run, at);
}

// Binding a null QVariant writes NULL to the run's invoices, whichever run stamped them.
int CollectiveInvoices::unmark(const CollectiveRun &run) { return setMark(run, QVariant()); }

}
