/*
 * Builds the cash book of a period as a BandReport over the KASSENBUCH rows between two dates. All
 * bands share one State through a shared_ptr: the entry band's afterPrint adds each printed amount
 * to the balance and to the income or expense total, and the final summary band reads those
 * totals. The opening balance rides as the header of a single group whose key never changes, so it
 * prints once, under the column heads of the first page.
 */
#include "books/cashbookfigures.h"
#include "data/datamodule.h"
#include "reports/listlayouts.h"

#include <QLocale>

namespace velmo {

namespace {

struct CashRow {
    QDate datum;
    double betrag = 0;
    QString gegenkonto, belegNr, text;
    double ustSatz = 0;
};

// Einnahmen, Ausgaben, Bestand, Gegenkonto, Beleg-Nr, Datum, USt, Text.
const QList<ReportColumn> &cashColumns()
{
    // Built once and shared by the column heads, the opening line and every entry, so all rows
    // line up.
    static const QList<ReportColumn> columns{
        {QStringLiteral("Einnahmen "), mm(21), Qt::AlignRight},
        {QStringLiteral("Ausgaben "), mm(21), Qt::AlignRight},
        {QStringLiteral("Bestand "), mm(23), Qt::AlignRight},
        {QStringLiteral("Gegenkonto"), mm(22)},
        {QStringLiteral(" Beleg-Nr"), mm(17)},
        {QStringLiteral(" Datum"), mm(21)},
        {QStringLiteral("USt "), mm(11), Qt::AlignRight},
        {QStringLiteral(" Text"), 0},
    };
    return columns;
}

// The eight-point font used by every row of this list.
const FontStyle kCash{8.0};

}

// The cash book of a period: the balance carried into it, every entry with the running balance, the
// totals, the closing balance and the check sums. Totals add up in four-decimal fixed point.
ReportDocument layoutCashBook(const ListContext &context, const ListArguments &a)
{
    struct State {
        double opening = 0;
        Money4 balance, income, expenses;
        QList<CashRow> rows;
    };
    // The bands are copied into the report's lists, so their lambdas share this State through the
    // pointer instead of each holding its own copy.
    auto s = std::make_shared<State>();
    s->opening = cashBookFigures(context.data, a.from, a.to).carriedForward;
    // The range is half-open up to the day after a.to, so every entry of the last day is included;
    // SATZNR orders the entries within one day.
    for (const fb::Row &row : context.data.db().query(
             QStringLiteral("SELECT KB.DATUM, KB.BETRAG, KB.GEGENKONTO, KB.BELEGNR, KB.USTSATZ, KB.TEXT FROM KASSENBUCH KB "
                            "WHERE (KB.DATUM >= ?) AND (KB.DATUM < ?) ORDER BY KB.DATUM, KB.SATZNR"),
             {a.from, a.to.addDays(1)}))
        s->rows << CashRow{row["DATUM"].toDate(), row["BETRAG"].toDouble(), row["GEGENKONTO"].toString(),
                           row["BELEGNR"].toString(), row["TEXT"].toString(), row["USTSATZ"].toDouble()};
    // The running balance starts at the carried-forward amount.
    s->balance.add(s->opening);

    const ReportMasks &masks = context.settings.masks;
    // Every amount goes through the amount mask and gets a trailing space, like the right-aligned
    // headings.
    const auto money = [&masks](double v) { return masks.amount(v) + QLatin1Char(' '); };
    const QLocale locale;
    const QString period = locale.toString(a.from, QStringLiteral("dd.MMMM.yyyy")) + QStringLiteral(" bis ")
                           + locale.toString(a.to, QStringLiteral("dd.MMMM.yyyy"));

    ListFrame frame(context);
    BandReport &report = frame.report;
    const QString labName = context.lab.name;
    report.pageHeaders << Band::fixed(mm(16), [labName, period](BandCanvas &canvas, const BandContext &c) {
        canvas.textAt(0, 0, mm(60), QStringLiteral("Kassenbuch"), fonts::kTitle).role = QStringLiteral("listTitle");
        canvas.textAt(mm(70), mm(1), canvas.width() - mm(70), labName, fonts::kBodyBold, Qt::AlignRight);
        const double y = mm(9);
        canvas.textAt(0, y, mm(20), QStringLiteral("Zeitraum"), fonts::kBodyBold);
        canvas.textAt(mm(20), y, mm(80), period, fonts::kBody).role = QStringLiteral("cashPeriod");
        canvas.textAt(mm(105), y, mm(20), QStringLiteral("Mand-Nr"), fonts::kBodyBold);
        canvas.textAt(mm(145), y, mm(15), QStringLiteral("Blatt"), fonts::kBodyBold);
        // The sheet number is the page index plus one.
        canvas.textAt(mm(160), y, canvas.width() - mm(160), QString::number(c.page + 1), fonts::kBody, Qt::AlignRight);
    });
    report.pageHeaders << columnHeadsBand(cashColumns());

    // Cleared, so only the page headers above print on the first page.
    report.firstPageHeaders.clear();
    // The opening balance once, on the first page, under the column heads.
    Band opening = Band::fixed(cellHeight(kCash), [s, money](BandCanvas &canvas, const BandContext &) {
        paintCells(canvas, 0, cashColumns(),
                   {QString(), QString(), money(s->opening), QString(), QString(), QString(), QString(),
                    QStringLiteral(" Anfangsbestand/Übertrag >")},
                   kCash, {QString(), QString(), QStringLiteral("cashOpening")});
    });
    BandGroup once;
    // The key is always the same empty string, so run opens this group only at row 0 and, since it
    // has no footers, merely closes it after the last row.
    once.key = [](int) { return QString(); };
    once.headers << opening;
    report.groups << once;

    Band entry;
    entry.height = [](const BandContext &) { return cellHeight(kCash); };
    entry.paint = [s, money](BandCanvas &canvas, const BandContext &c) {
        const CashRow &row = s->rows.at(c.row);
        // The shown balance is computed on a copy; the stored balance only grows in afterPrint.
        // Example: a balance of 100 and an amount of -30 show 30 under Ausgaben and 70 as Bestand.
        Money4 after = s->balance;
        after.add(row.betrag);
        // Amounts of zero or less go to the expense column, negated.
        const bool income = row.betrag > 0;
        paintCells(canvas, 0, cashColumns(),
                   {income ? money(row.betrag) : QString(), income ? QString() : money(-row.betrag), money(after.value()),
                    QLatin1Char(' ') + row.gegenkonto, QLatin1Char(' ') + row.belegNr,
                    QLatin1Char(' ') + row.datum.toString(QStringLiteral("dd.MM.yyyy")),
                    ReportMasks::rate(row.ustSatz) + QStringLiteral("% "), QLatin1Char(' ') + row.text},
                   kCash,
                   {QStringLiteral("cashIncome"), QStringLiteral("cashExpense"), QStringLiteral("cashBalance"), QString(),
                    QString(), QStringLiteral("cashDate")});
    };
    // The sums advance once for each placed entry, after it stands on its page.
    entry.afterPrint = [s](const BandContext &c) {
        const CashRow &row = s->rows.at(c.row);
        s->balance.add(row.betrag);
        if (row.betrag > 0)
            s->income.add(row.betrag);
        else
            s->expenses.add(-row.betrag);
    };
    report.details << entry;

    Band end;
    end.height = [](const BandContext &) { return mm(48); };
    end.paint = [s, money](BandCanvas &canvas, const BandContext &) {
        const double w = canvas.width();
        canvas.line(0, mm(0.5), mm(65), mm(0.5), mm(0.3));
        const double step = cellHeight(kCash) + mm(1);
        const double opening = s->opening;
        const double income = s->income.value();
        const double expenses = s->expenses.value();
        // Example: opening 100, income 50 and expenses 30 give a closing balance of 120 and the
        // check sums 150 and 150.
        const double closing = opening + income - expenses;
        const QList<ReportColumn> two{{QString(), mm(21), Qt::AlignRight}, {QString(), mm(21), Qt::AlignRight},
                                    {QString(), 0}};
        paintCells(canvas, mm(1.5), two, {money(income), money(expenses), QStringLiteral(" < Summen (Einnahmen/ Ausgaben)")}, kCash,
                   {QStringLiteral("cashTotalIncome"), QStringLiteral("cashTotalExpense")});
        paintCells(canvas, mm(1.5) + step, two,
                   {money(opening), money(closing), QStringLiteral(" < Anfangsbestand / Endbestand")}, kCash,
                   {QStringLiteral("cashOpeningTotal"), QStringLiteral("cashClosing")});
        // Opening + receipts on the one side, payments + closing balance on the other: the same sum.
        paintCells(canvas, mm(1.5) + 2 * step, two,
                   {money(opening + income), money(expenses + closing), QStringLiteral(" < Summenkontrolle")}, kCash,
                   {QStringLiteral("cashCheckSum"), QStringLiteral("cashCheckSum")});
        const double y = mm(36);
        // The signature rules split the width into thirds, each rule inset 2 mm on the left and 4
        // mm on the right.
        const double third = w / 3;
        const QStringList labels{QStringLiteral(" Unterschrift"), QStringLiteral(" Geprüft"), QStringLiteral(" Gebucht")};
        for (int i = 0; i < 3; ++i) {
            canvas.line(i * third + mm(2), y, (i + 1) * third - mm(4), y, mm(0.2));
            canvas.textAt(i * third + mm(2), y + mm(1), third - mm(6), labels.at(i), fonts::kSmall);
        }
    };
    report.summaries << end;
    const int rows = int(s->rows.size());
    // The opening line belongs to the first group; an empty period still shows it.
    if (rows == 0) {
        report.groups.clear();
        report.summaries.prepend(opening);
    }
    return report.run(rows, QStringLiteral("Kassenbuch - ") + period);
}

}
