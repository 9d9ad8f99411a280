/*
 * Builds the planner print and the reminder list as ReportDocument pages of placed paint items.
 * plannerReport first sizes the header and footer bands and splits the view's time slots over
 * pages. It then lays out each day's appointments into lanes through layOutItems once. On every
 * page it draws the captions, grid and hour labels, and the part of each appointment that falls
 * within that page's rows. reminderReport writes one row per entry and opens a new page, with the
 * heading and column captions again, when the next row would pass the bottom margin.
 */
#include "calendar/plannerprint.h"

#include "calendar/itemlayout.h"
#include "common/colours.h"
#include "common/dates.h"

#include <QtMath>

namespace velmo {

namespace {

// All measures are report units through mm(); the time column holds the hour labels to the left of
// the day columns.
constexpr double kMargin = mm(10.0);
constexpr double kTimeColumn = mm(14.0);
constexpr double kCaptionHeight = mm(7.0);
const FontStyle kHeaderFont{10.0, true};
const FontStyle kFooterFont{8.0};
const FontStyle kCaptionFont{8.0, true};
const FontStyle kTimeFont{7.0};
const FontStyle kItemFont{7.0};

// Fills only the fields a text item needs; role tags the item as header, footer, time and so on.
PaintItem text(const QRectF &rect, const QString &value, const FontStyle &font, Qt::Alignment align, const QString &role = {})
{
    PaintItem item;
    item.kind = PaintItem::Text;
    item.rect = rect;
    item.text = value;
    item.font = font;
    item.align = align;
    item.role = role;
    return item;
}

// Fill, line or frame item; lines take their two points as the rectangle's corners.
PaintItem shape(PaintItem::Kind kind, const QRectF &rect, const QColor &colour, double pen = mm(0.2))
{
    PaintItem item;
    item.kind = kind;
    item.rect = rect;
    item.colour = colour;
    item.penWidth = pen;
    return item;
}

// Lines of text from the top of a band; returns the height they took.
double addLines(ReportPage &page, const QStringList &lines, double left, double top, double width, const FontStyle &font,
                const QString &role)
{
    // Every line gets the same height, so the band is lines × lineHeight and is zero when there
    // are no lines.
    const double height = lineHeight(font);
    double y = top;
    for (const QString &line : lines) {
        page.items << text(QRectF(left, y, width, height), line, font, Qt::AlignLeft | Qt::AlignVCenter, role);
        y += height;
    }
    return y - top;
}

// A memo that is empty or only whitespace gives no lines, so its band takes no room, including the
// 3 mm gap.
QStringList linesOf(const QString &memo, const FontStyle &font, double width)
{
    QStringList result;
    if (memo.trimmed().isEmpty())
        return result;
    // CRLF is folded to LF first so each line is split once; every line is then wrapped to the
    // width and can become several lines.
    for (const QString &line : QString(memo).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n')))
        result << wrapText(line, font, width);
    return result;
}

}

QString plannerDayCaption(const QDate &day)
{
    return germanWeekdayName(day).left(2) + QStringLiteral(", ") + day.toString(QStringLiteral("dd.MM.yyyy"));
}

ReportDocument plannerReport(const QList<PlannerItem> &items, const PlannerView &view, const PlannerPrintOptions &options)
{
    const QSizeF paper = options.landscape ? QSizeF(kA4Height, kA4Width) : QSizeF(kA4Width, kA4Height);
    const double width = paper.width() - 2 * kMargin;
    const QStringList header = linesOf(options.header, kHeaderFont, width);
    const QStringList footer = linesOf(options.footer, kFooterFont, width);
    // The 3 mm gap below the header or above the footer is added only when that band has lines.
    const double headerHeight = header.size() * lineHeight(kHeaderFont) + (header.isEmpty() ? 0 : mm(3));
    const double footerHeight = footer.size() * lineHeight(kFooterFont) + (footer.isEmpty() ? 0 : mm(3));
    const double gridTop = kMargin + headerHeight;
    const double rowsTop = gridTop + kCaptionHeight;
    // The height left for the slot rows between the day captions and the footer band.
    const double rowsRoom = paper.height() - kMargin - footerHeight - rowsTop;

    const int totalSlots = qMax(1, view.slotCount());
    const int days = qMax(1, view.days);
    // Clamped to 1 … totalSlots so every page gets at least one row. Rounding up: 48 slots on 5
    // pages gives 10 rows per page, and the last page has 8.
    const int wantedPages = qBound(1, options.pages, totalSlots);
    int slotsPerPage = (totalSlots + wantedPages - 1) / wantedPages;
    // Fit mode: the rows stretch to fill the room left on each page.
    double rowHeight = rowsRoom / slotsPerPage;
    if (!options.fitToPage) {
        // The planner's row height (pixels at 96 dpi); what does not fit goes on further pages.
        rowHeight = view.rowHeightPixels * kReportUnitsPerInch / 96.0;
        // slotsPerPage can only shrink here, so a print may take more pages than options.pages
        // when the planner's rows do not fit, but never fewer.
        slotsPerPage = qMin(slotsPerPage, qMax(1, int(rowsRoom / rowHeight)));
    }
    const double dayWidth = (width - kTimeColumn) / days;
    const QDateTime viewStart(view.firstDay, QTime(0, 0));

    // The items per day with their lanes.
    struct Placed { const PlannerItem *item; int day; ItemPlace place; };
    QList<Placed> placed;
    // An item goes into the column of its start date only, and items starting outside the view's
    // days are not placed. The stored pointers refer into `items`, which is not changed during the
    // call.
    for (int d = 0; d < days; ++d) {
        const QDate day = view.firstDay.addDays(d);
        QList<const PlannerItem *> ofDay;
        QList<TimeSpan> spans;
        for (const PlannerItem &item : items)
            if (item.start.date() == day) {
                ofDay << &item;
                spans << TimeSpan{item.start, item.end};
            }
        // layOutItems returns places in the order of the spans, so places[i] belongs to ofDay[i].
        const QList<ItemPlace> places = layOutItems(spans);
        for (int i = 0; i < ofDay.size(); ++i)
            placed << Placed{ofDay[i], d, places[i]};
    }

    ReportDocument document;
    document.title = kPlannerPrintTitle;
    // Each page takes the rows firstSlot … firstSlot + pageSlots − 1; only the last page can hold
    // fewer rows.
    for (int firstSlot = 0; firstSlot < totalSlots; firstSlot += slotsPerPage) {
        const int pageSlots = qMin(slotsPerPage, totalSlots - firstSlot);
        ReportPage page;
        page.size = paper;
        addLines(page, header, kMargin, kMargin, width, kHeaderFont, QStringLiteral("header"));
        addLines(page, footer, kMargin, paper.height() - kMargin - footer.size() * lineHeight(kFooterFont), width, kFooterFont,
                 QStringLiteral("footer"));

        // Day captions and the grid.
        for (int d = 0; d < days; ++d) {
            const QRectF caption(kMargin + kTimeColumn + d * dayWidth, gridTop, dayWidth, kCaptionHeight);
            page.items << shape(PaintItem::Fill, caption, QColor(0xE0, 0xE8, 0xF8));
            page.items << text(caption, plannerDayCaption(view.firstDay.addDays(d)), kCaptionFont, Qt::AlignCenter,
                               QStringLiteral("dayCaption"));
        }
        const double rowsBottom = rowsTop + pageSlots * rowHeight;
        // pageSlots + 1 lines, the last one forming the bottom edge; hour labels are drawn only
        // for rows that start on the page (s < pageSlots).
        for (int s = 0; s <= pageSlots; ++s) {
            const double y = rowsTop + s * rowHeight;
            // Counted from firstHour, which is a whole hour, so this matches the clock; with
            // 30-minute slots, slot 3 is 90 minutes and gets the light line.
            const bool fullHour = ((firstSlot + s) * view.slotMinutes) % 60 == 0;
            page.items << shape(PaintItem::Line, QRectF(QPointF(kMargin, y), QPointF(kMargin + width, y)),
                                fullHour ? QColor(0x80, 0x80, 0x80) : QColor(0xC8, 0xC8, 0xC8), fullHour ? mm(0.25) : mm(0.1));
            // For example, firstHour 7 and slot 4 of 30 minutes give 420 + 120 = 540 minutes,
            // which is labelled 09:00.
            const int minutes = view.firstHour * 60 + (firstSlot + s) * view.slotMinutes;
            if (s < pageSlots && fullHour)
                page.items << text(QRectF(kMargin, y, kTimeColumn - mm(1), qMin(rowHeight, lineHeight(kTimeFont))),
                                   QTime(minutes / 60, 0).toString(QStringLiteral("HH:mm")), kTimeFont, Qt::AlignRight | Qt::AlignTop,
                                   QStringLiteral("time"));
        }
        for (int d = 0; d <= days; ++d) {
            const double x = kMargin + kTimeColumn + d * dayWidth;
            page.items << shape(PaintItem::Line, QRectF(QPointF(x, gridTop), QPointF(x, rowsBottom)), QColor(0x80, 0x80, 0x80));
        }
        // The frame encloses the caption row as well as the slot rows.
        page.items << shape(PaintItem::Frame, QRectF(kMargin, gridTop, width, rowsBottom - gridTop), Qt::black, mm(0.3));

        // The appointments of the rows on this page.
        const double pageFrom = (view.firstHour * 60 + firstSlot * view.slotMinutes) * 60.0;
        const double pageTo = pageFrom + pageSlots * view.slotMinutes * 60.0;
        const double unitsPerSecond = rowHeight / (view.slotMinutes * 60.0);
        for (const Placed &p : placed) {
            const QDateTime dayStart = viewStart.addDays(p.day);
            // Clipped to the page's first row, so an item that started on an earlier page
            // continues at the top of this one.
            const double from = qMax<double>(pageFrom, dayStart.secsTo(p.item->start));
            // The box lasts at least 15 minutes and is clipped to the page's end. For an item from
            // 10:00 to 10:05 on a page from 08:00 to 12:00, from is 36000 and to is max(36300,
            // 36900) = 36900. An item wholly outside the page ends with to ≤ from and is skipped.
            const double to = qMin<double>(pageTo, qMax<double>(dayStart.secsTo(p.item->end), dayStart.secsTo(p.item->start) + 60 * 15));
            if (to <= from)
                continue;
            // The lanes share the day's width equally; the box is inset by 0.5 mm on each side of
            // its lane.
            const double laneWidth = dayWidth / p.place.lanes;
            const QRectF box(kMargin + kTimeColumn + p.day * dayWidth + p.place.lane * laneWidth + mm(0.5),
                             rowsTop + (from - pageFrom) * unitsPerSecond, laneWidth - mm(1), (to - from) * unitsPerSecond);
            page.items << shape(PaintItem::Fill, box, colourFromWindows(p.item->baseColor));
            // A 1 mm strip in the track colour along the box's left edge.
            page.items << shape(PaintItem::Fill, QRectF(box.topLeft(), QSizeF(mm(1), box.height())),
                                colourFromWindows(p.item->trackColor));
            page.items << shape(PaintItem::Frame, box, QColor(Qt::blue));
            PaintItem content;
            content.kind = PaintItem::RichText;
            // The text starts 1.3 mm in, past the track strip.
            content.rect = box.adjusted(mm(1.3), 0, 0, 0);
            content.font = kItemFont;
            // "HH:mm-HH:mm subject", followed by the notes on the next line when there are any.
            content.text = QStringLiteral("%1-%2 %3").arg(p.item->start.toString(QStringLiteral("HH:mm")),
                                                          p.item->end.toString(QStringLiteral("HH:mm")), p.item->subject);
            if (!p.item->notes.isEmpty())
                content.text += QLatin1Char('\n') + p.item->notes;
            content.role = QStringLiteral("appointment");
            page.items << content;
        }
        document.pages << page;
    }
    return document;
}

ReportDocument reminderReport(const QList<ReminderEntry> &entries, const DayPeriod &period)
{
    ReportDocument document;
    document.title = QStringLiteral("Termine");
    const double width = kA4Width - 2 * kMargin;
    const double dateWidth = mm(40);
    const FontStyle body{9.0};
    // Rows are 1.3 times the body line height.
    const double line = lineHeight(body) * 1.3;
    ReportPage page;
    double y = kMargin;
    // Resets the page and y, then repeats the period heading, the column captions and a rule under
    // them on every page.
    const auto startPage = [&] {
        page = ReportPage();
        y = kMargin;
        page.items << text(QRectF(kMargin, y, width, lineHeight(kHeaderFont)),
                           QStringLiteral("Termine %1 - %2").arg(period.first.toString(QStringLiteral("dd/MM/yyyy")),
                                                                  period.last.toString(QStringLiteral("dd/MM/yyyy"))),
                           kHeaderFont, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("header"));
        y += lineHeight(kHeaderFont) + mm(3);
        page.items << text(QRectF(kMargin, y, dateWidth, line), QStringLiteral("Datum"), kCaptionFont, Qt::AlignLeft | Qt::AlignVCenter);
        page.items << text(QRectF(kMargin + dateWidth, y, width - dateWidth, line), QStringLiteral("Beschreibung"), kCaptionFont,
                           Qt::AlignLeft | Qt::AlignVCenter);
        y += line;
        page.items << shape(PaintItem::Line, QRectF(QPointF(kMargin, y), QPointF(kMargin + width, y)), Qt::black);
    };
    startPage();
    for (const ReminderEntry &entry : entries) {
        // The full page is stored before startPage replaces it, so no rows are lost at a page
        // break.
        if (y + line > kA4Height - kMargin) {
            document.pages << page;
            startPage();
        }
        page.items << text(QRectF(kMargin, y, dateWidth, line), entry.datum, body, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("datum"));
        page.items << text(QRectF(kMargin + dateWidth, y, width - dateWidth, line), entry.beschreibung, body,
                           Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("beschreibung"));
        y += line;
    }
    // The last page is always added, so an empty list still prints one page with its heading.
    document.pages << page;
    return document;
}

}
