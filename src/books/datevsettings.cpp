/*
 * Supplies the DATEV settings: the default accounts of the two charts, conversion between a chart
 * and its stored code, the choice of an account by VAT rate, debtor accounts, the fiscal-year
 * start and a validity check. DatevSettingsStore keeps them in the single row of DATEVEINSTELLUNG
 * with ID 1. load starts from the defaults of the stored chart and overwrites only the columns
 * that are not null. save writes every field back in the same column order that load reads.
 */
#include "books/datevsettings.h"
#include "data/datamodule.h"
#include "data/fb/database.h"
#include "data/fb/savepointguard.h"

#include <cmath>

namespace velmo {

namespace {

// One row of account defaults per chart; the member order is the order of the initializers in
// kCharts, so a new account needs a new member here and a new value in each row.
struct ChartEntry
{
    DatevChart chart;
    const char *code;
    int revenue19, revenue7, revenueTaxFree, bank, cash, offset, discount19, discount7, discountTaxFree, cashCounter;
};

// SKR03: 8400/8300 revenue, 8120 tax-free revenue (§ 4 Nr. 1a UStG), 1200 bank, 1000 cash, 1590 transit items
// (Durchlaufende Posten) for offsets, 8736/8731/8730 discounts granted, 1360 money in transit (Geldtransit)
// for cash-book entries without a counter account. SKR04: the same accounts of its own numbering.
constexpr ChartEntry kCharts[] = {
    {DatevChart::Skr03, "SKR03", 8400, 8300, 8120, 1200, 1000, 1590, 8736, 8731, 8730, 1360},
    {DatevChart::Skr04, "SKR04", 4400, 4300, 4120, 1800, 1600, 1370, 4736, 4731, 4730, 1460},
};

// Linear search of kCharts; a chart value that is not in the table gets the first (SKR03) entry
// instead of failing.
const ChartEntry &entryOf(DatevChart chart)
{
    for (const ChartEntry &entry : kCharts)
        if (entry.chart == chart)
            return entry;
    return kCharts[0];
}

// Compares with a tolerance of half a hundredth, so a computed 18.999999 still counts as 19, while
// 18.99 (off by 0.01) does not.
bool isRate(double ratePercent, double rate) { return std::abs(ratePercent - rate) < 0.005; }

// The column order is fixed: load reads the result by position (0 is the chart code, 15 is the
// cash counter account) and save binds its 16 parameters in this order, so a new column must be
// added in all three places.
const QString kColumns = QStringLiteral(
    "KONTENRAHMEN, BERATERNR, MANDANTENNR, WJBEGINNMONAT, SACHKONTENLAENGE, DEBITORENBASIS, KTOERLOES19, "
    "KTOERLOES7, KTOERLOESFREI, KTOBANK, KTOKASSE, KTOVERRECHNUNG, KTOSKONTO19, KTOSKONTO7, KTOSKONTOFREI, "
    "KTOKASSEGEGEN");

}

QString datevChartCode(DatevChart chart) { return QLatin1String(entryOf(chart).code); }

// Trimmed and case-insensitive, so " skr04 " gives Skr04; an unknown code gives nullopt, which
// load turns into SKR03.
std::optional<DatevChart> datevChartFromCode(const QString &code)
{
    for (const ChartEntry &entry : kCharts)
        if (code.trimmed().compare(QLatin1String(entry.code), Qt::CaseInsensitive) == 0)
            return entry.chart;
    return std::nullopt;
}

// The last two characters of the stored code: "SKR04" becomes "04".
QString datevChartHeaderCode(DatevChart chart) { return datevChartCode(chart).right(2); }

// Sets the chart and its ten default accounts; every other field keeps its value.
void DatevSettings::applyChartDefaults(DatevChart newChart)
{
    const ChartEntry &e = entryOf(newChart);
    chart = newChart;
    revenue19 = e.revenue19;
    revenue7 = e.revenue7;
    revenueTaxFree = e.revenueTaxFree;
    bank = e.bank;
    cash = e.cash;
    offset = e.offset;
    discount19 = e.discount19;
    discount7 = e.discount7;
    discountTaxFree = e.discountTaxFree;
    cashCounter = e.cashCounter;
}

DatevSettings DatevSettings::defaults(DatevChart chart)
{
    DatevSettings s;
    s.applyChartDefaults(chart);
    return s;
}

// Example: 7.0 gives revenue7, 0.0 gives revenueTaxFree, and 16.0 gives 0, which callers must
// treat as "no account".
int DatevSettings::revenueAccount(double ratePercent) const
{
    if (isRate(ratePercent, 19))
        return revenue19;
    if (isRate(ratePercent, 7))
        return revenue7;
    return isRate(ratePercent, 0) ? revenueTaxFree : 0;
}

int DatevSettings::discountAccount(double ratePercent) const
{
    if (isRate(ratePercent, 19))
        return discount19;
    if (isRate(ratePercent, 7))
        return discount7;
    return isRate(ratePercent, 0) ? discountTaxFree : 0;
}

// An own account wins only when it is positive; otherwise base plus number, so 10000 + 42 gives
// 10042, summed as qint64.
qint64 DatevSettings::debtorAccount(int kundenNr, std::optional<int> own) const
{
    if (own && *own > 0)
        return *own;
    return qint64(debtorBase) + kundenNr;
}

// Example: with start month 7 and a day of 15 March, 1 July of the same year lies after that day,
// so the result is 1 July of the year before.
QDate DatevSettings::fiscalYearStart(const QDate &day) const
{
    const int month = qBound(1, fiscalYearStartMonth, 12);
    const QDate start(day.year(), month, 1);
    return start <= day ? start : start.addYears(-1);
}

// Returns the first failing check in this order (advisor, client, account length), so one call
// reports only one problem.
QString DatevSettings::problem() const
{
    if (advisor < 1001 || advisor > 9999999)
        return QStringLiteral("Die Beraternummer fehlt oder ist ungültig (1001 bis 9999999).");
    if (client < 1 || client > 99999)
        return QStringLiteral("Die Mandantennummer fehlt oder ist ungültig (1 bis 99999).");
    if (accountLength < 4 || accountLength > 8)
        return QStringLiteral("Die Sachkontenlänge muss zwischen 4 und 8 liegen.");
    return {};
}

DatevSettings DatevSettingsStore::load()
{
    const QList<fb::Row> rows = m_data.db().query(QStringLiteral("SELECT %1 FROM DATEVEINSTELLUNG WHERE ID = 1").arg(kColumns));
    // With no stored row, the result is the SKR03 defaults.
    if (rows.isEmpty())
        return DatevSettings::defaults();
    const fb::Row &row = rows.first();
    // The chart is read first so that every account starts from that chart's defaults before the
    // stored columns overwrite them.
    DatevSettings s = DatevSettings::defaults(datevChartFromCode(row[0].toString()).value_or(DatevChart::Skr03));
    // A null column keeps the default already in the target.
    const auto take = [&row](int column, int &target) {
        if (!row[column].isNull())
            target = row[column].toInt();
    };
    take(1, s.advisor);
    take(2, s.client);
    take(3, s.fiscalYearStartMonth);
    take(4, s.accountLength);
    take(5, s.debtorBase);
    take(6, s.revenue19);
    take(7, s.revenue7);
    take(8, s.revenueTaxFree);
    take(9, s.bank);
    take(10, s.cash);
    take(11, s.offset);
    take(12, s.discount19);
    take(13, s.discount7);
    take(14, s.discountTaxFree);
    take(15, s.cashCounter);
    return s;
}

void DatevSettingsStore::save(const DatevSettings &s)
{
    fb::Database &db = m_data.db();
    // UPDATE OR INSERT ... MATCHING (ID) updates row 1 if it exists and inserts it otherwise, so
    // there is never more than this one row.
    fb::allOrNothing(db, [&] {
        db.execute(QStringLiteral("UPDATE OR INSERT INTO DATEVEINSTELLUNG (ID, %1) "
                                  "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) MATCHING (ID)")
                       .arg(kColumns),
                   {datevChartCode(s.chart), s.advisor, s.client, s.fiscalYearStartMonth, s.accountLength, s.debtorBase,
                    s.revenue19, s.revenue7, s.revenueTaxFree, s.bank, s.cash, s.offset, s.discount19, s.discount7,
                    s.discountTaxFree, s.cashCounter});
    });
    // When a caller's all-or-nothing step is running, committing is left to that caller.
    if (!db.insideAllOrNothing())
        m_data.CommitChanges();
}

}
