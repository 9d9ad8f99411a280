/*
 * Builds the open-items list as a band report. The invoices of each customer are flattened into a
 * list of lines, each customer's run followed by a sum line, and a single detail band paints
 * whichever line its row index points at. Page headers carry the title with the reference date and
 * the column heads, and a fixed summary band lists the amount per age band and the grand total.
 * TfrmQReps::openItemsReport gathers the laboratory data and settings into a ListContext, and
 * showOpenItems hands the resulting document to output with a print job titled after it.
 */
#include "reports/openitemsreport.h"
#include "books/dunning.h"
#include "data/datamodule.h"
#include "reports/tfrmqreps.h"

namespace velmo {

ReportDocument layoutOpenItems(const ListContext &context, const OpenItemsReport &report, const QHash<QString, int> &levels)
{
    // One line per invoice and one per customer's sum.
    struct Line {
        int customer;
        int item;  // -1: the customer's sum
    };
    // Report rows index into this list, so its order is the print order: a customer with two
    // invoices gives rows 0 and 1 for the invoices and row 2 for the sum (item -1).
    QList<Line> lines;
    for (int c = 0; c < report.customers.size(); ++c) {
        for (int i = 0; i < report.customers.at(c).items.size(); ++i)
            lines << Line{c, i};
        // The sum line is appended even when the customer has no items, so such a customer still
        // prints a sum line.
        lines << Line{c, -1};
    }
    ListFrame frame(context);
    BandReport &bands = frame.report;
    const QList<ReportColumn> columns{{QStringLiteral("Kunde"), mm(28)},      {QStringLiteral("Rechnung"), mm(30)},
                                      {QStringLiteral("Datum"), mm(20)},      {QStringLiteral("Fällig"), mm(20)},
                                      {QStringLiteral("Tage"), mm(12), Qt::AlignRight}, {QStringLiteral("Offen"), mm(24), Qt::AlignRight},
                                      {QStringLiteral("  Mahnstufe"), 0}};
    bands.pageHeaders << headingBand({QStringLiteral("Offene Posten"), QStringLiteral("Stichtag: ") + context.settings.date(report.asOf)})
                      << columnHeadsBand(columns);
    Band line;
    // Sum lines are 2 mm taller than invoice lines, which leaves room for the rule painted 0.5 mm
    // below their cell.
    line.height = [lines](const BandContext &c) { return cellHeight() + (lines.at(c.row).item < 0 ? mm(2) : 0); };
    // lines, report, levels and columns are captured by value, so the band keeps its own copies;
    // context is captured by reference and must still be alive when the band paints.
    line.paint = [lines, report, levels, columns, &context](BandCanvas &canvas, const BandContext &c) {
        const CustomerOpenItems &customer = report.customers.at(lines.at(c.row).customer);
        const int i = lines.at(c.row).item;
        if (i < 0) {
            // Sum line in bold: the short name and the name take the first two columns, and the
            // total goes into the open-amount column.
            paintCells(canvas, 0, columns,
                       {QStringLiteral("Summe ") + customer.krz, customer.name, QString(), QString(), QString(),
                        centsText(customer.total), QString()},
                       fonts::kBodyBold, {QString(), QString(), QString(), QString(), QString(), QStringLiteral("customerTotal")});
            canvas.line(0, cellHeight() + mm(0.5), canvas.width(), cellHeight() + mm(0.5), mm(0.1), kRuleGrey);
            return;
        }
        const OpenItem &item = customer.items.at(i);
        // levels.value returns 0 for an invoice number missing from the hash, so such an invoice
        // prints whatever dunningLevelText gives for level 0.
        paintCells(canvas, 0, columns,
                   {customer.krz, item.invoice.printedNr, context.settings.date(item.invoice.datum),
                    context.settings.date(item.invoice.dueDate()), QString::number(item.daysOverdue),
                    centsText(item.invoice.open()), QStringLiteral("  ") + dunningLevelText(levels.value(item.invoice.nr))},
                   fonts::kBody,
                   {QStringLiteral("customer"), QStringLiteral("invoice"), QStringLiteral("date"), QStringLiteral("dueDate"),
                    QStringLiteral("daysOverdue"), QStringLiteral("open"), QStringLiteral("level")});
    };
    bands.details << line;
    // The height reserves one row per age band plus two more, which covers the 2 mm top offset and
    // the bold total line.
    bands.summaries << Band::fixed((kAgeBands + 2) * cellHeight(), [report](BandCanvas &canvas, const BandContext &) {
        double y = mm(2);
        const double labelWidth = mm(60);
        for (int band = 0; band < kAgeBands; ++band) {
            canvas.textAt(0, y, labelWidth, ageBandText(AgeBand(band)), fonts::kBody);
            canvas.textAt(labelWidth, y, mm(40), centsText(report.bands[band]), fonts::kBody, Qt::AlignRight).role =
                QStringLiteral("band");
            y += cellHeight();
        }
        canvas.textAt(0, y, labelWidth, QStringLiteral("Gesamt (%1 Rechnungen)").arg(report.invoiceCount()), fonts::kBodyBold);
        canvas.textAt(labelWidth, y, mm(40), centsText(report.total), fonts::kBodyBold, Qt::AlignRight).role =
            QStringLiteral("total");
    });
    // The row count is lines.size(), which is the number of invoices plus one row per customer.
    return bands.run(int(lines.size()), QStringLiteral("Offene Posten"));
}

ReportDocument TfrmQReps::openItemsReport(const OpenItemsReport &report, const QHash<QString, int> &levels)
{
    // The laboratory data is read from the database afresh on each call.
    const ReportLabData lab = readReportLabData(m_data.db());
    const ReportSettings s = settings();
    const ListContext context{lab, s, m_data, m_data.sessionGuid()};
    return layoutOpenItems(context, report, levels);
}

ReportOutcome TfrmQReps::showOpenItems(const OpenItemsReport &report, const QHash<QString, int> &levels, int mode)
{
    ReportDocument document = openItemsReport(report, levels);
    PrintJob job;
    job.title = document.title;
    return output(std::move(document), std::move(job), mode);
}

}
