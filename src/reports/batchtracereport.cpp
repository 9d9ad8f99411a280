/*
 * Builds the batch-trace list as a BandReport with two-line column heads and one two-line detail
 * band per batch use, then runs it over the uses. TfrmQReps gathers the lab data and the settings
 * into a ListContext, lays the list out and hands the document to output.
 */
#include "reports/batchtracereport.h"
#include "data/datamodule.h"
#include "reports/tfrmqreps.h"

#include <QLocale>

namespace velmo {

ReportDocument layoutBatchTrace(const ListContext &context, const QStringList &heading, const QList<BatchUse> &uses)
{
    ListFrame frame(context);
    BandReport &report = frame.report;
    // Two lines a use: the document with its date, patient and dentist; under it the kind of document, the
    // material, the batch and the quantity.
    const QList<ReportColumn> first{{QStringLiteral("Beleg"), mm(34)},
                                    {QStringLiteral("Datum"), mm(22)},
                                    {QStringLiteral("Patient"), mm(62)},
                                    {QStringLiteral("Zahnarzt"), 0}};
    const QList<ReportColumn> second{{QString(), mm(34)},
                                     {QStringLiteral("Material"), mm(84)},
                                     {QStringLiteral("Charge"), mm(40)},
                                     {QStringLiteral("Menge"), 0, Qt::AlignRight}};
    const auto heads = [](const QList<ReportColumn> &columns) {
        QStringList texts;
        for (const ReportColumn &c : columns)
            texts << c.head;
        return texts;
    };
    report.pageHeaders << headingBand(heading)
                       << Band::fixed(2 * cellHeight(fonts::kHead) + mm(1.5), [=](BandCanvas &canvas, const BandContext &) {
                              paintCells(canvas, 0, first, heads(first), fonts::kHead);
                              paintCells(canvas, cellHeight(fonts::kHead), second, heads(second), fonts::kHead);
                              const double y = 2 * cellHeight(fonts::kHead);
                              canvas.line(0, y, canvas.width(), y, mm(0.3));
                          });
    Band line;
    line.height = [](const BandContext &) { return 2 * cellHeight() + mm(1); };
    // The band keeps its own copies of uses and the columns, but holds context by reference, which
    // run below uses before this function returns.
    line.paint = [uses, first, second, &context](BandCanvas &canvas, const BandContext &c) {
        const BatchUse &u = uses.at(c.row);
        // Name and number both present give "A (12)"; if either is missing, whichever one is
        // present is shown, the name first.
        const QString patient = u.patientenNr.isEmpty() || u.patient.isEmpty()
                                    ? (u.patient.isEmpty() ? u.patientenNr : u.patient)
                                    : u.patient + QStringLiteral(" (") + u.patientenNr + QLatin1Char(')');
        paintCells(canvas, 0, first, {u.number, context.settings.date(u.datum), patient, u.zahnarzt},
                   fonts::kBody, {QStringLiteral("document"), QStringLiteral("date"), QStringLiteral("patient")});
        // Trimming drops the separating space when the material number or name is empty; the
        // quantity uses the default locale with two decimals.
        paintCells(canvas, cellHeight(), second,
                   {u.kind, (u.materialNr + QLatin1Char(' ') + u.material).trimmed(), u.charge,
                    QLocale().toString(u.menge, 'f', 2)});
        const double y = 2 * cellHeight() + mm(0.5);
        canvas.line(0, y, canvas.width(), y, mm(0.1), kRuleGrey);
    };
    report.details << line;
    // With no uses, run places no detail band, and this summary, called with row -1, prints the
    // notice instead.
    if (uses.isEmpty())
        report.summaries << Band::fixed(cellHeight(), [](BandCanvas &canvas, const BandContext &) {
            canvas.textAt(0, mm(1), canvas.width(), QStringLiteral("Keine Belege gefunden."), fonts::kBody);
        });
    return report.run(int(uses.size()), QStringLiteral("Chargenrückverfolgung"));
}

ReportDocument TfrmQReps::batchTraceReport(const QStringList &heading, const QList<BatchUse> &uses)
{
    const ReportLabData lab = readReportLabData(m_data.db());
    // Lab data and settings are read once for each report and passed on in the context.
    const ReportSettings s = settings();
    const ListContext context{lab, s, m_data, m_data.sessionGuid()};
    return layoutBatchTrace(context, heading, uses);
}

ReportOutcome TfrmQReps::showBatchTrace(const QStringList &heading, const QList<BatchUse> &uses, int mode)
{
    ReportDocument document = batchTraceReport(heading, uses);
    PrintJob job;
    // The title is copied before the document is moved into output.
    job.title = document.title;
    return output(std::move(document), std::move(job), mode);
}

}
