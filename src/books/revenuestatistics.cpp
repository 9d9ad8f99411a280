/*
 * Fills work tables keyed by session() with revenue figures and reads them back for display. Each
 * compute method deletes the session's rows of its table, inserts fresh rows with one INSERT ...
 * SELECT inside fb::allOrNothing, and commits. The read methods query the same table filtered by
 * session(), so they only show data after the matching compute call. Customer and technician
 * period figures share KDUMSATZ; year figures go to KDUMSATZRPT or TKUMSATZRPT, and technician
 * chart figures to TKUMSATZDIAG.
 */
#include "books/revenuestatistics.h"
#include "common/dates.h"
#include "common/textutils.h"
#include "common/progress.h"
#include "data/datamodule.h"
#include "data/fb/database.h"
#include "data/fb/row.h"
#include "data/fb/savepointguard.h"

#include <QLocale>
#include <numeric>

namespace velmo {

namespace {

// Target column names in month order: index 0 is January, matching M01 in monthSums and months[0]
// in yearLines.
const char *const kMonthColumns[12] = {"JANUAR", "FEBRUAR", "MAERZ",     "APRIL",   "MAI",      "JUNI",
                                       "JULI",   "AUGUST",  "SEPTEMBER", "OKTOBER", "NOVEMBER", "DEZEMBER"};

// The short-name bounds of `column` as a condition that starts with " WHERE" (empty without bounds).
QString krzCondition(const QString &column, const RevenueRange &range, QVariantList &params)
{
    // Values are appended after those already in params; the condition always ends the statement,
    // so callers add it last and marks and values stay in the same order.
    QStringList parts;
    if (!range.krzFrom.isEmpty()) {
        parts << column + QStringLiteral(" >= ?");
        params << range.krzFrom;
    }
    if (!range.krzTo.isEmpty()) {
        parts << column + QStringLiteral(" <= ?");
        params << range.krzTo;
    }
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

// The sum of P.PREIS per month of the invoice number ("R" + yyyymm…), and the month columns taken from the
// grouped rows S with 0 for a month without revenue.
QString monthSums()
{
    // The month digits are characters 6 and 7 of the number, because "R" is character 1 and the
    // year fills characters 2 to 5. m is padded to two digits, so month 3 compares with '03' and
    // is named M03.
    QStringList sums;
    for (int m = 1; m <= 12; ++m)
        sums << QStringLiteral("SUM(IIF(SUBSTRING(P.BELEGNR FROM 6 FOR 2) = '%1', P.PREIS, 0)) AS M%1")
                    .arg(m, 2, 10, QLatin1Char('0'));
    return sums.join(QStringLiteral(", "));
}

QString monthValues()
{
    QStringList values;
    // COALESCE gives 0 for a customer or technician without position rows in the year, for whom
    // the LEFT JOIN yields NULL.
    for (int m = 1; m <= 12; ++m)
        values << QStringLiteral("COALESCE(S.M%1, 0)").arg(m, 2, 10, QLatin1Char('0'));
    return values.join(QStringLiteral(", "));
}

// The prefix qualifies each name with a table alias, as yearLines does with "U.".
QString monthColumns(const QString &prefix = QString())
{
    QStringList columns;
    for (const char *column : kMonthColumns)
        columns << prefix + QLatin1String(column);
    return columns.join(QStringLiteral(", "));
}

// The first invoice number of a day and the first one after the last day: numbers are "R" + yyyyMMdd + a
// counter of three or more digits, so the numbers of the days lie between the two.
QString invoiceNumberOfDay(const QDate &day)
{
    // Without a counter the string sorts before every number of that day, and the day after the
    // last one gives the exclusive upper bound.
    return QStringLiteral("R") + day.toString(QStringLiteral("yyyyMMdd"));
}

RevenueSums sums(const QVariant &a, const QVariant &b, const QVariant &c)
{
    return {a.toDouble(), b.toDouble(), c.toDouble()};
}

}

// Each missing bound is filled on its own from today's year, so a range with only from set ends on
// the last day of today's year.
RevenueRange RevenueRange::withDefaultDays(const QDate &today) const
{
    RevenueRange range = *this;
    if (!range.from.isValid())
        range.from = QDate(today.year(), 1, 1);
    if (!range.to.isValid())
        range.to = QDate(today.year(), 12, 31);
    return range;
}

RevenueRange RevenueRange::monthOf(const QDate &day)
{
    // The short-name bounds stay empty, so month and year ranges cover every customer or
    // technician.
    return {{}, {}, monthBounds(day).firstOfMonth, lastOfMonth(day)};
}

RevenueRange RevenueRange::yearOf(const QDate &day)
{
    return {{}, {}, QDate(day.year(), 1, 1), QDate(day.year(), 12, 31)};
}

double YearRevenueLine::total() const
{
    // Starting from 0.0 keeps the sum in double; an int start would truncate at each step.
    return std::accumulate(months.begin(), months.end(), 0.0);
}

RevenueFigures::RevenueFigures(TdmAllData &data) : m_data(data) {}

// Removes the session's rows from all four work tables in one transaction, then commits.
void RevenueFigures::clearSession()
{
    fb::Database &db = m_data.db();
    fb::allOrNothing(db, [&] {
        for (const char *table : {"KDUMSATZ", "KDUMSATZRPT", "TKUMSATZRPT", "TKUMSATZDIAG"})
            db.execute(QStringLiteral("DELETE FROM %1 WHERE GUID = ?").arg(QLatin1String(table)), {session()});
    });
    m_data.CommitChanges();
}

qint64 RevenueFigures::session() const
{
    return m_data.sessionGuid();
}

QString RevenueFigures::periodProgressText(RevenueSubject subject)
{
    return subject == RevenueSubject::Customers ? QStringLiteral("Kundenumsätze werden berechnet...")
                                                : QStringLiteral("Technikerumsätze werden berechnet...");
}

QString RevenueFigures::yearProgressText(RevenueSubject subject)
{
    return subject == RevenueSubject::Customers ? QStringLiteral("Kundenjahresumsätze werden berechnet...")
                                                : QStringLiteral("Technikerjahresumsätze werden berechnet...");
}

// periodSums returns Leistung, Material and Gesamt in that order, so the texts read them in
// reverse, Gesamt first.
QStringList RevenueFigures::periodDisplayTexts(const RevenueSums &sums)
{
    return {labelledAmountText(QStringLiteral("Gesamt"), sums.third), labelledAmountText(QStringLiteral("Material"), sums.second),
            labelledAmountText(QStringLiteral("Leistung"), sums.first)};
}

// Amounts use the default locale with two decimals and its currency symbol, in the order
// technicianSums returns them: Gesamt, Reklamation, Kulanz.
QStringList RevenueFigures::technicianDisplayTexts(const RevenueSums &sums)
{
    const QLocale locale;
    auto text = [&](const char *label, double value) {
        return QLatin1String(label) + locale.toString(value, 'f', 2) + QLatin1Char(' ') + locale.currencySymbol();
    };
    return {text("Gesamt: ", sums.first), text("Reklamation: ", sums.second), text("Kulanz: ", sums.third)};
}

void RevenueFigures::computePeriod(RevenueSubject subject, const RevenueRange &given, Progress &progress)
{
    // The day that fills missing bounds comes from the data module's current day, not from the
    // clock.
    const RevenueRange range = given.withDefaultDays(m_data.values().currentDay());
    fb::Database &db = m_data.db();
    progress.setMaximum(2);
    QString sql;
    QVariantList params{session()};
    // Customers: positions of invoices created within the days are split into catalogue group 1
    // (material) and the rest; a CASE without ELSE leaves NULL, which COALESCE turns into 0. The
    // LEFT JOIN from KUNDEN gives every customer within the short-name bounds a row, even one
    // without revenue.
    if (subject == RevenueSubject::Customers) {
        sql = QStringLiteral(
            "INSERT INTO KDUMSATZ (GUID, KUNDENNR, KUNDENKRZ, UMSATZLEISTUNG, UMSATZMATERIAL, UMSATZGESAMT) "
            "SELECT CAST(? AS INTEGER), K.NR, K.KRZ, COALESCE(S.LEISTUNG, 0), COALESCE(S.MATERIAL, 0), "
            "COALESCE(S.LEISTUNG, 0) + COALESCE(S.MATERIAL, 0) FROM KUNDEN K LEFT JOIN ("
            "SELECT R.KUNDENNR, SUM(CASE WHEN B.GRPNR <> 1 THEN P.PREIS END) AS LEISTUNG, "
            "SUM(CASE WHEN B.GRPNR = 1 THEN P.PREIS END) AS MATERIAL "
            "FROM RECHNUNG R JOIN POSITIONEN P ON P.BELEGNR = R.NR JOIN BEB B ON B.SATZNR = P.BEBSATZNR "
            "WHERE R.ANGELEGTAM >= ? AND R.ANGELEGTAM <= ? GROUP BY R.KUNDENNR) S ON S.KUNDENNR = K.NR");
        params << range.from << range.to;
        sql += krzCondition(QStringLiteral("K.KRZ"), range, params);
    } else {
        // Technicians are written into KDUMSATZ too, with their number in KUNDENNR and material
        // fixed at 0, so a customer run and a technician run in one session replace each other.
        // Days are matched through invoice numbers, not creation dates.
        sql = QStringLiteral(
            "INSERT INTO KDUMSATZ (GUID, KUNDENNR, KUNDENKRZ, UMSATZLEISTUNG, UMSATZMATERIAL, UMSATZGESAMT) "
            "SELECT CAST(? AS INTEGER), T.NR, T.KRZ, COALESCE(S.LEISTUNG, 0), 0, COALESCE(S.LEISTUNG, 0) "
            "FROM TECHNIKER T LEFT JOIN ("
            "SELECT P.TECHNIKERNR, SUM(P.PREIS) AS LEISTUNG FROM POSITIONEN P JOIN BEB B ON B.SATZNR = P.BEBSATZNR "
            "WHERE B.GRPNR <> 1 AND P.TECHNIKERNR IS NOT NULL AND P.BELEGNR >= ? AND P.BELEGNR < ? "
            "GROUP BY P.TECHNIKERNR) S ON S.TECHNIKERNR = T.NR");
        // The bounds are the first number of the first day and the first number of the day after
        // the last, so every number of the last day falls below the upper bound.
        params << invoiceNumberOfDay(range.from) << invoiceNumberOfDay(range.to.addDays(1));
        sql += krzCondition(QStringLiteral("T.KRZ"), range, params);
    }
    // The delete runs first, so a repeated run replaces rows instead of adding to them; progress
    // advances once per statement up to its maximum of 2.
    fb::allOrNothing(db, [&] {
        db.execute(QStringLiteral("DELETE FROM KDUMSATZ WHERE GUID = ?"), {session()});
        progress.step();
        db.execute(sql, params);
        progress.step();
    });
    m_data.CommitChanges();
}

int RevenueFigures::removeWithoutRevenue()
{
    // Removes rows without service or material revenue, which the LEFT JOIN leaves for idle
    // customers or technicians; returns what execute reports and commits at once.
    const int removed = m_data.db().execute(QStringLiteral("DELETE FROM KDUMSATZ WHERE UMSATZMATERIAL = 0 AND "
                                                           "UMSATZLEISTUNG = 0 AND GUID = ?"),
                                            {session()});
    m_data.CommitChanges();
    return removed;
}

// Ordered by short name; after a technician run the first field holds technician numbers.
QList<PeriodRevenue> RevenueFigures::periodRevenue()
{
    QList<PeriodRevenue> result;
    const auto rows = m_data.db().query(QStringLiteral("SELECT KUNDENNR, KUNDENKRZ, UMSATZLEISTUNG, UMSATZMATERIAL, "
                                                       "UMSATZGESAMT FROM KDUMSATZ WHERE GUID = ? ORDER BY KUNDENKRZ"),
                                        {session()});
    for (const fb::Row &row : rows)
        result.append({row.value(0).toInt(), row.value(1).toString(), row.value(2).toDouble(), row.value(3).toDouble(),
                       row.value(4).toDouble()});
    return result;
}

RevenueSums RevenueFigures::periodSums()
{
    // An aggregate without GROUP BY returns one row, so rows.first() exists even for an empty
    // session.
    const auto rows = m_data.db().query(QStringLiteral("SELECT SUM(UMSATZLEISTUNG), SUM(UMSATZMATERIAL), "
                                                       "SUM(UMSATZGESAMT) FROM KDUMSATZ WHERE GUID = ?"),
                                        {session()});
    return sums(rows.first().value(0), rows.first().value(1), rows.first().value(2));
}

QList<PeriodRevenueLine> RevenueFigures::periodLines(RevenueSubject subject)
{
    // The inner join keeps only rows whose number exists in the chosen table, so the subject
    // should match the last computePeriod run.
    const QString sql = subject == RevenueSubject::Customers
        ? QStringLiteral("SELECT N.NAME, U.UMSATZLEISTUNG, U.UMSATZMATERIAL, U.UMSATZGESAMT FROM KDUMSATZ U "
                         "JOIN KUNDEN N ON N.NR = U.KUNDENNR WHERE U.GUID = ? ORDER BY N.NAME, U.KUNDENKRZ")
        : QStringLiteral("SELECT N.NAME, U.UMSATZLEISTUNG, U.UMSATZMATERIAL, U.UMSATZGESAMT FROM KDUMSATZ U "
                         "JOIN TECHNIKER N ON N.NR = U.KUNDENNR WHERE U.GUID = ? ORDER BY N.NAME, U.KUNDENKRZ");
    QList<PeriodRevenueLine> result;
    for (const fb::Row &row : m_data.db().query(sql, {session()}))
        result.append({row.value(0).toString(), row.value(1).toDouble(), row.value(2).toDouble(), row.value(3).toDouble()});
    return result;
}

void RevenueFigures::computeYear(RevenueSubject subject, const RevenueRange &given, Progress &progress)
{
    // Only the year of from is used below; to takes no part in the year figures.
    const RevenueRange range = given.withDefaultDays(m_data.values().currentDay());
    // "R" followed by the year padded to four digits, which STARTING WITH matches against the
    // invoice numbers.
    const QString year = QStringLiteral("R%1").arg(range.from.year(), 4, 10, QLatin1Char('0'));
    fb::Database &db = m_data.db();
    progress.setMaximum(2);
    QString table, sql;
    // Parameters in mark order: the session, the year for P.BELEGNR, for customers the year again
    // for R.NR, and the short-name bounds last.
    QVariantList params{session(), year};
    if (subject == RevenueSubject::Customers) {
        table = QStringLiteral("KDUMSATZRPT");
        // The year on the invoices too: the database then reads only the year's invoices.
        params << year;
        sql = QStringLiteral("INSERT INTO KDUMSATZRPT (GUID, KUNDENNR, %1) SELECT CAST(? AS INTEGER), K.NR, %2 "
                             "FROM KUNDEN K LEFT JOIN (SELECT R.KUNDENNR, %3 FROM POSITIONEN P "
                             "JOIN RECHNUNG R ON R.NR = P.BELEGNR WHERE P.BELEGNR STARTING WITH ? "
                             "AND R.NR STARTING WITH ? GROUP BY R.KUNDENNR) S ON S.KUNDENNR = K.NR")
                  .arg(monthColumns(), monthValues(), monthSums());
        sql += krzCondition(QStringLiteral("K.KRZ"), range, params);
    } else {
        table = QStringLiteral("TKUMSATZRPT");
        // Technicians need no invoice join: positions are taken by the prefix of their own
        // BELEGNR, and only those that name a technician.
        sql = QStringLiteral("INSERT INTO TKUMSATZRPT (GUID, TECHNIKERNR, %1) SELECT CAST(? AS INTEGER), T.NR, %2 "
                             "FROM TECHNIKER T LEFT JOIN (SELECT P.TECHNIKERNR, %3 FROM POSITIONEN P "
                             "WHERE P.BELEGNR STARTING WITH ? AND P.TECHNIKERNR IS NOT NULL "
                             "GROUP BY P.TECHNIKERNR) S ON S.TECHNIKERNR = T.NR")
                  .arg(monthColumns(), monthValues(), monthSums());
        sql += krzCondition(QStringLiteral("T.KRZ"), range, params);
    }
    fb::allOrNothing(db, [&] {
        db.execute(QStringLiteral("DELETE FROM %1 WHERE GUID = ?").arg(table), {session()});
        progress.step();
        db.execute(sql, params);
        progress.step();
    });
    m_data.CommitChanges();
}

QList<YearRevenueLine> RevenueFigures::yearLines(RevenueSubject subject)
{
    const QString sql = subject == RevenueSubject::Customers
        ? QStringLiteral("SELECT N.NAME, %1 FROM KDUMSATZRPT U JOIN KUNDEN N ON N.NR = U.KUNDENNR "
                         "WHERE U.GUID = ? ORDER BY N.NAME, N.KRZ")
        : QStringLiteral("SELECT N.NAME, %1 FROM TKUMSATZRPT U JOIN TECHNIKER N ON N.NR = U.TECHNIKERNR "
                         "WHERE U.GUID = ? ORDER BY N.NAME, N.KRZ");
    QList<YearRevenueLine> result;
    // Column 0 is the name, and columns 1 to 12 are the months in kMonthColumns order.
    for (const fb::Row &row : m_data.db().query(sql.arg(monthColumns(QStringLiteral("U."))), {session()})) {
        YearRevenueLine line;
        line.name = row.value(0).toString();
        for (int m = 0; m < 12; ++m)
            line.months[m] = row.value(m + 1).toDouble();
        result.append(line);
    }
    return result;
}

void RevenueFigures::computeTechnicianChart(const RevenueRange &given, Progress &progress)
{
    const RevenueRange range = given.withDefaultDays(m_data.values().currentDay());
    fb::Database &db = m_data.db();
    // Ten steps, five for each statement.
    progress.setMaximum(10);
    // Two pairs of days: the first bounds invoice creation, the second the KULANZ documents; the
    // short-name bounds are appended last.
    QVariantList params{session(), range.from, range.to, range.from, range.to};
    // GESAMT counts only positions not marked as reclaimed, REKLAMATION sums the negated prices of
    // reclaimed ones, and KULANZ sums the unreclaimed positions of KULANZ documents created within
    // the same days.
    QString sql = QStringLiteral(
        "INSERT INTO TKUMSATZDIAG (GUID, TECHNIKERNR, TECHNIKERKRZ, GESAMT, REKLAMATION, KULANZ) "
        "SELECT CAST(? AS INTEGER), T.NR, T.KRZ, COALESCE(I.GESAMT, 0), COALESCE(I.REKLAMATION, 0), "
        "COALESCE(G.KULANZ, 0) FROM TECHNIKER T "
        "LEFT JOIN (SELECT P.TECHNIKERNR, SUM(IIF(P.ISTREKLAMIERT = 'T', 0, P.PREIS)) AS GESAMT, "
        "SUM(IIF(P.ISTREKLAMIERT = 'T', -P.PREIS, 0)) AS REKLAMATION "
        "FROM RECHNUNG R JOIN POSITIONEN P ON P.BELEGNR = R.NR WHERE R.ANGELEGTAM >= ? AND R.ANGELEGTAM <= ? "
        "GROUP BY P.TECHNIKERNR) I ON I.TECHNIKERNR = T.NR "
        "LEFT JOIN (SELECT P.TECHNIKERNR, SUM(P.PREIS) AS KULANZ "
        "FROM KULANZ K JOIN POSITIONEN P ON P.BELEGNR = K.NR WHERE K.ANGELEGTAM >= ? AND K.ANGELEGTAM <= ? "
        "AND P.ISTREKLAMIERT IS DISTINCT FROM 'T' GROUP BY P.TECHNIKERNR) G ON G.TECHNIKERNR = T.NR");
    sql += krzCondition(QStringLiteral("T.KRZ"), range, params);
    fb::allOrNothing(db, [&] {
        db.execute(QStringLiteral("DELETE FROM TKUMSATZDIAG WHERE GUID = ?"), {session()});
        progress.step(5);
        db.execute(sql, params);
        progress.step(5);
    });
    m_data.CommitChanges();
}

QList<TechnicianRevenue> RevenueFigures::technicianRevenue()
{
    QList<TechnicianRevenue> result;
    const auto rows = m_data.db().query(QStringLiteral("SELECT TECHNIKERNR, TECHNIKERKRZ, GESAMT, REKLAMATION, KULANZ "
                                                       "FROM TKUMSATZDIAG WHERE GUID = ? ORDER BY TECHNIKERKRZ"),
                                        {session()});
    // Fields follow the select order: number, short name, Gesamt, Reklamation, Kulanz.
    for (const fb::Row &row : rows)
        result.append({row.value(0).toInt(), row.value(1).toString(), row.value(2).toDouble(), row.value(3).toDouble(),
                       row.value(4).toDouble()});
    return result;
}

RevenueSums RevenueFigures::technicianSums()
{
    const auto rows = m_data.db().query(QStringLiteral("SELECT SUM(GESAMT), SUM(REKLAMATION), SUM(KULANZ) "
                                                       "FROM TKUMSATZDIAG WHERE GUID = ?"),
                                        {session()});
    // As in periodSums, the aggregate yields one row, and NULL sums become 0.
    return sums(rows.first().value(0), rows.first().value(1), rows.first().value(2));
}

// Removes only the chart rows; the session's other work tables stay as they are.
void RevenueFigures::clearTechnicianChart()
{
    m_data.db().execute(QStringLiteral("DELETE FROM TKUMSATZDIAG WHERE GUID = ?"), {session()});
    m_data.CommitChanges();
}

}
