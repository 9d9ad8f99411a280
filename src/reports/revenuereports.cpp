/*
 * Lays out the revenue lists as banded reports: the period list, the annual list and the services
 * statistics. Each layout defines its columns and lets a ListFrame add the logo, the page number
 * and the footer. It then adds a title band and a column-heads band, one detail band that
 * BandReport prints per input row, and, for the two customer/technician lists, a summary band. The
 * detail and summary bands capture the layout function's locals (lines, masks, sums) by reference.
 * report.run is called before each function returns.
 */
#include "reports/revenuereports.h"

#include <memory>

namespace velmo {

namespace {

// A column of a list: its head and width (0: the rest of the line); amounts stand on the right.
struct Column {
    QString head;
    double width;
    bool right;
};

// Where each column begins and how wide it is on a line of `width`.
QList<QRectF> columnBoxes(const QList<Column> &columns, double width, double height)
{
    // The fixed widths are summed so that a zero-width column gets what is left. On a 180 mm line
    // with three 32 mm columns, Name gets 180 − 96 = 84 mm, and never less than 10 mm.
    double fixed = 0;
    for (const Column &c : columns)
        fixed += c.width;
    QList<QRectF> boxes;
    double x = 0;
    for (const Column &c : columns) {
        const double w = c.width > 0 ? c.width : qMax(mm(10), width - fixed);
        boxes << QRectF(x, 0, w, height);
        x += w;
    }
    return boxes;
}

void paintCells(BandCanvas &canvas, const QList<Column> &columns, const QStringList &texts, const FontStyle &font,
                double y = 0, const QString &role = QString())
{
    const QList<QRectF> boxes = columnBoxes(columns, canvas.width(), lineHeight(font));
    // Texts and columns are paired only as far as both lists go, so extra texts are dropped.
    for (int i = 0; i < columns.size() && i < texts.size(); ++i) {
        const QRectF box = boxes.at(i);
        // Each cell keeps 1 mm free on both sides, so adjacent right- and left-aligned texts do
        // not touch.
        const double inset = mm(1);
        PaintItem &item = canvas.textAt(box.x() + inset, y, box.width() - 2 * inset, texts.at(i), font,
                                        columns.at(i).right ? Qt::AlignRight : Qt::AlignLeft);
        // The first column (name or number) never gets the role, so tests find only the value
        // cells under it.
        if (!role.isEmpty() && i > 0)
            item.role = role;
    }
}

Band headsBand(const QList<Column> &columns, const FontStyle &font)
{
    // A line of heads plus 2 mm. The heads are painted 0.5 mm down and the rule sits 0.8 mm above
    // the band's bottom.
    const double height = lineHeight(font) + mm(2);
    // Columns and font are captured by value, so the band does not refer back to the caller's
    // list.
    return Band::fixed(height, [columns, font, height](BandCanvas &canvas, const BandContext &) {
        QStringList heads;
        for (const Column &c : columns)
            heads << c.head;
        paintCells(canvas, columns, heads, font, mm(0.5));
        canvas.line(0, height - mm(0.8), canvas.width(), height - mm(0.8), mm(0.3));
    });
}

Band titleBand(const QString &title)
{
    // The subtitle line plus 5 mm of space below. The text carries the role "title".
    return Band::fixed(lineHeight(fonts::kSubtitle) + mm(5), [title](BandCanvas &canvas, const BandContext &) {
        canvas.textAt(0, mm(1), canvas.width(), title, fonts::kSubtitle).role = QStringLiteral("title");
    });
}

// The bands every list has: the logo on the first page, "Seite n" and the laboratory's footer texts.
struct ListFrame {
    PageFurniture furniture;
    // Page number read by the footer when it paints and incremented after it has printed, so pages
    // count 1, 2, 3… through the whole list.
    int page = 1;

    // The footer lambdas capture `this`, so the frame must stay in place until report.run has
    // finished. Each layout keeps it as a local for that reason.
    ListFrame(LayoutContext &context, BandReport &report) : furniture(context.lab, context.settings)
    {
        report.page = context.settings.page;
        // The logo goes only on the first page, unlike the document sheets, which repeat it on
        // every page.
        report.firstPageHeaders << furniture.logoBand();
        Band footer = furniture.footerBand([this] { return FooterLine{QStringLiteral("Seite %1").arg(page), {}}; }, true);
        footer.afterPrint = [this](const BandContext &) { ++page; };
        report.pageFooters << footer;
    }
};

Band sumsBand(const QList<Column> &columns, std::function<QStringList()> texts, const FontStyle &font)
{
    const double height = lineHeight(font) + mm(3);
    return Band::fixed(height, [columns, texts, font](BandCanvas &canvas, const BandContext &) {
        canvas.line(0, mm(0.5), canvas.width(), mm(0.5), mm(0.3));
        paintCells(canvas, columns, texts(), font, mm(1.5), QStringLiteral("sum"));
    });
}

QString period(const LayoutContext &context, const QDate &from, const QDate &to)
{
    // Both dates are printed in the user's date format.
    return QStringLiteral("von %1 bis %2").arg(from.toString(context.settings.dateFormat), to.toString(context.settings.dateFormat));
}

}

QString revenueReportTitle(RevenueSubject subject)
{
    return subject == RevenueSubject::Customers ? QStringLiteral("Kundenumsätze") : QStringLiteral("Technikerumsätze");
}

ReportDocument layoutPeriodRevenue(LayoutContext &context, RevenueSubject subject, const QList<PeriodRevenueLine> &lines,
                                   const QDate &from, const QDate &to)
{
    const ReportMasks &masks = context.settings.masks;
    // Name takes the rest of the line; the three amounts are right-aligned in 32 mm each.
    const QList<Column> columns{{QStringLiteral("Name"), 0, false},
                                {QStringLiteral("LEISTUNG"), mm(32), true},
                                {QStringLiteral("MATERIAL"), mm(32), true},
                                {QStringLiteral("GESAMT"), mm(32), true}};
    BandReport report;
    ListFrame frame(context, report);
    const QString heading = (subject == RevenueSubject::Customers ? QStringLiteral("Kundenumsatzübersicht ")
                                                                  : QStringLiteral("Technikerumsatzübersicht ")) +
                            period(context, from, to);
    report.firstPageHeaders << titleBand(heading);
    // The column heads repeat on every page, the title only on the first.
    report.pageHeaders << headsBand(columns, fonts::kHead);

    // The sums are added up before the run. total is summed from each line's own total, not from
    // services plus material.
    PeriodRevenueLine sums;
    for (const PeriodRevenueLine &l : lines) {
        sums.services += l.services;
        sums.material += l.material;
        sums.total += l.total;
    }
    // c.row indexes `lines`, matching the row count passed to report.run.
    report.details << Band::fixed(lineHeight(fonts::kBody) + mm(1), [&](BandCanvas &canvas, const BandContext &c) {
        const PeriodRevenueLine &l = lines.at(c.row);
        paintCells(canvas, columns, {l.name, masks.amount(l.services), masks.amount(l.material), masks.amount(l.total)},
                   fonts::kBody, mm(0.5), QStringLiteral("amount"));
    });
    report.summaries << sumsBand(
        columns,
        [&] { return QStringList{QString(), masks.amount(sums.services), masks.amount(sums.material), masks.amount(sums.total)}; },
        fonts::kBodyBold);
    return report.run(int(lines.size()), revenueReportTitle(subject));
}

ReportDocument layoutYearRevenue(LayoutContext &context, RevenueSubject subject, const QList<YearRevenueLine> &lines,
                                 int year)
{
    const ReportMasks &masks = context.settings.masks;
    // Name plus twelve months plus "Gesamt" gives 14 columns. The 13 fixed ones take 13 × 17.5 =
    // 227.5 mm, and Name gets the rest of the landscape width, at least 10 mm.
    QList<Column> columns{{QStringLiteral("Name"), 0, false}};
    for (const char *month : {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September",
                              "Oktober", "November", "Dezember", "Gesamt"})
        columns << Column{QString::fromUtf8(month), mm(17.5), true};
    BandReport report;
    ListFrame frame(context, report);
    // Landscape.
    report.page.size = QSizeF(kA4Height, kA4Width);
    report.firstPageHeaders << titleBand(revenueReportTitle(subject) + QLatin1Char(' ') + QString::number(year));
    report.pageHeaders << headsBand(columns, fonts::kSmallBold);

    // Builds the 14 texts matching the 14 columns: the name, each month as an amount, then the
    // total.
    auto texts = [&masks](const QString &name, const std::array<double, 12> &months, double total) {
        QStringList t{name};
        for (double m : months)
            t << masks.amount(m);
        t << masks.amount(total);
        return t;
    };
    // Only the months are summed here. The summary's last column comes from sums.total().
    YearRevenueLine sums;
    for (const YearRevenueLine &l : lines)
        for (int m = 0; m < 12; ++m)
            sums.months[m] += l.months[m];
    report.details << Band::fixed(lineHeight(fonts::kSmall) + mm(1), [&](BandCanvas &canvas, const BandContext &c) {
        const YearRevenueLine &l = lines.at(c.row);
        paintCells(canvas, columns, texts(l.name, l.months, l.total()), fonts::kSmall, mm(0.5), QStringLiteral("amount"));
    });
    report.summaries << sumsBand(columns, [&] { return texts(QString(), sums.months, sums.total()); }, fonts::kSmallBold);
    return report.run(int(lines.size()), revenueReportTitle(subject));
}

ReportDocument layoutServiceRevenue(LayoutContext &context, const ServiceRevenueRequest &request,
                                    const QList<ServiceRevenueLine> &lines)
{
    const ReportMasks &masks = context.settings.masks;
    const bool byGroups = request.breaksByGroup();
    const bool shade = request.shadesPrivate();
    const QList<Column> columns{{QStringLiteral("Nr"), mm(22), false},
                                {QStringLiteral("Bezeichnung"), 0, false},
                                {QStringLiteral("Menge"), mm(28), true},
                                {QStringLiteral("Umsatz"), mm(32), true}};
    BandReport report;
    ListFrame frame(context, report);
    const QString heading = QStringLiteral("Umsatzstatistik ") + period(context, request.from, request.to);

    // While a group runs: whether its first page is done, so that the next pages say they continue it.
    auto state = std::make_shared<std::pair<int, bool>>(-1, false);  // row of the group's first line, page passed
    Band headingBand = titleBand(heading);
    // When broken by groups, the title stands only on the first page. The continuation line and
    // the column heads repeat on every page.
    if (byGroups) {
        report.firstPageHeaders << headingBand;
        Band continuation;
        // Returns the flag that is cleared when a group opens and set once the group header has
        // printed. The "Fortsetzung..." line therefore appears on the group's later pages.
        continuation.beforePrint = [state](const BandContext &) { return state->second; };
        continuation.height = [](const BandContext &) { return lineHeight(fonts::kBodyBold) + mm(2); };
        continuation.paint = [state, &lines](BandCanvas &canvas, const BandContext &) {
            // Names the group from the line that opened it, not from the current row.
            canvas.textAt(0, mm(0.5), canvas.width(), lines.at(state->first).grpBez + QStringLiteral(" Fortsetzung..."),
                          fonts::kBodyBold)
                .role = QStringLiteral("continuation");
        };
        report.pageHeaders << continuation << headsBand(columns, fonts::kHead);
        BandGroup group;
        // Rows are grouped by grpNr. startsNewPage gives each group its own first page.
        group.key = [&lines](int row) { return QString::number(lines.at(row).grpNr); };
        group.startsNewPage = true;
        group.opened = [state](int row) { *state = {row, false}; };
        group.headers << Band::fixed(lineHeight(fonts::kBodyBold) + mm(2), [&lines](BandCanvas &canvas, const BandContext &c) {
            canvas.textAt(0, mm(0.5), canvas.width(), lines.at(c.row).grpBez, fonts::kBodyBold).role = QStringLiteral("group");
        });
        group.headers.last().afterPrint = [state](const BandContext &) { state->second = true; };
        report.groups << group;
    } else {
        report.pageHeaders << headingBand << headsBand(columns, fonts::kHead);
    }

    // shade is copied; lines and masks are referenced. Every row is filled, white unless shading
    // is on and the entry is private.
    report.details << Band::fixed(lineHeight(fonts::kBody) + mm(1), [&, shade](BandCanvas &canvas, const BandContext &c) {
        const ServiceRevenueLine &l = lines.at(c.row);
        canvas.fill(QRectF(0, 0, canvas.width(), lineHeight(fonts::kBody) + mm(1)),
                    shade && l.privat ? kPrivateShade : QColor(Qt::white));
        paintCells(canvas, columns, {l.nr, l.bezeichnung, masks.quantity(l.menge), masks.amount(l.preis)}, fonts::kBody,
                   mm(0.5), QStringLiteral("amount"));
    });
    // This list has no summary band.
    return report.run(int(lines.size()), QStringLiteral("Umsatzstatistik"));
}

}
