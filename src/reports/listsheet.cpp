/*
 * Builds the pieces the list layouts share: the page frame with the logo header and numbered
 * footer, heading and column-head bands, a row painter that lays cells out left to right and
 * elides them to fit, and the stock-status rule. The band lambdas capture their lines or columns
 * by value, so the bands can be painted after the caller's lists are gone.
 */
#include "reports/listlayouts.h"

#include <memory>

namespace velmo {

ListFrame::ListFrame(const ListContext &c) : furniture(c.lab, c.settings), context(c)
{
    report.page = c.settings.page;
    report.pageHeaders << furniture.logoBand();
    // The counter is shared by the footer text and its afterPrint hook, so each footer shows the
    // current number and then advances it; starting at 1 gives "Seite 1" on the first page.
    auto page = std::make_shared<int>(1);
    Band footer = furniture.footerBand([page] { return FooterLine{QStringLiteral("Seite %1").arg(*page), {}}; }, true);
    footer.afterPrint = [page](const BandContext &) { ++*page; };
    report.pageFooters << footer;
}

QString elided(const QString &text, const FontStyle &font, double width)
{
    if (width <= 0 || textWidth(font, text) <= width)
        return text;
    QString shortened = text;
    // Each try chops an eighth of the remaining text, at least one character, down to a single
    // character, so long texts need few measurements; 40 characters lose 5, then 35 lose 4.
    while (shortened.size() > 1 && textWidth(font, shortened + QStringLiteral("…")) > width)
        shortened.chop(qMax<qsizetype>(1, shortened.size() / 8));
    return shortened + QStringLiteral("…");
}

Band headingBand(const QStringList &lines)
{
    double height = mm(3);
    for (int i = 0; i < lines.size(); ++i)
        height += lineHeight(i == 0 ? fonts::kSubtitle : fonts::kBody) + mm(1);
    return Band::fixed(height, [lines](BandCanvas &canvas, const BandContext &) {
        double y = 0;
        for (int i = 0; i < lines.size(); ++i) {
            const FontStyle font = i == 0 ? fonts::kSubtitle : fonts::kBody;
            canvas.textAt(0, y, canvas.width(), lines.at(i), font).role =
                i == 0 ? QStringLiteral("listTitle") : QStringLiteral("listHeading");
            y += lineHeight(font) + mm(1);
        }
    });
}

Band columnHeadsBand(const QList<ReportColumn> &columns)
{
    // The height is one head line plus room for the rule drawn under it.
    return Band::fixed(cellHeight(fonts::kHead) + mm(1.5), [columns](BandCanvas &canvas, const BandContext &) {
        QStringList heads;
        for (const ReportColumn &c : columns)
            heads << c.head;
        paintCells(canvas, 0, columns, heads, fonts::kHead, QStringList(columns.size(), QStringLiteral("columnHead")));
        const double y = cellHeight(fonts::kHead);
        canvas.line(0, y, canvas.width(), y, mm(0.3));
    });
}

void paintCells(BandCanvas &canvas, double y, const QList<ReportColumn> &columns, const QStringList &cells,
                const FontStyle &font, const QStringList &roles)
{
    double x = 0;
    for (int i = 0; i < columns.size(); ++i) {
        const ReportColumn &column = columns.at(i);
        // A column without a width takes what is left of the canvas width after the columns before
        // it.
        const double width = column.width > 0 ? column.width : canvas.width() - x;
        const QString cell = i < cells.size() ? cells.at(i) : QString();
        if (!cell.isEmpty()) {
            PaintItem &item = canvas.textAt(x + mm(0.5), y + mm(0.5), width - mm(1), elided(cell, font, width - mm(1.5)),
                                            font, column.align);
            if (i < roles.size())
                item.role = roles.at(i);
        }
        x += width;
    }
}

StockStatus stockStatus(double stock, double minimum)
{
    // Quantities are compared to a millionth, so that 11 is not above 1.1 × 10 by a rounding error.
    constexpr double eps = 1e-6;
    if (stock - 1.1 * minimum > eps)
        return {QStringLiteral("OK"), QColor(Qt::white)};
    if (stock - minimum > eps)
        return {QStringLiteral("Vormerken"), QColor(0xC0, 0xC0, 0xC0)};
    return {QStringLiteral("Bestellen"), QColor(0xFF, 0xFF, 0x00)};
}

}
