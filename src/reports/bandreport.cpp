/*
 * Lays out a banded report as a ReportDocument of PaintItems instead of painting directly.
 * BandReport::run walks the rows, detects group key changes and sends every band through place,
 * which opens pages, moves bands that do not fit and advances the cursor m_y against the body
 * limit m_limit. startPage and finishPage bracket each page with its header and footer bands, and
 * m_pageOpen and m_pageHasBody record what the current page holds. Band callbacks draw through a
 * BandCanvas, which shifts their band-relative coordinates onto the page.
 */
#include "reports/bandreport.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

namespace velmo {

// Band-relative coordinates become page coordinates here; the returned reference lets callers set
// fields such as role on the stored item.
PaintItem &BandCanvas::add(PaintItem item)
{
    item.rect.translate(m_origin);
    m_page.items.append(std::move(item));
    return m_page.items.last();
}

PaintItem &BandCanvas::text(const QRectF &rect, const QString &text, const FontStyle &font, Qt::Alignment align,
                            const QColor &colour)
{
    PaintItem item;
    item.kind = PaintItem::Text;
    item.rect = rect;
    item.text = text;
    item.font = font;
    item.align = align;
    item.colour = colour;
    return add(std::move(item));
}

PaintItem &BandCanvas::textAt(double x, double y, double width, const QString &text, const FontStyle &font,
                              Qt::Alignment align, const QColor &colour)
{
    // Only the horizontal bits of align survive, and the text is always centred vertically in a
    // box one line high: AlignRight | AlignBottom becomes AlignRight | AlignVCenter.
    return this->text(QRectF(x, y, width, lineHeight(font)), text, font, (align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter,
                      colour);
}

double BandCanvas::wrapped(double x, double y, double width, const QString &text, const FontStyle &font,
                           const QColor &colour, const QString &role)
{
    const double step = lineHeight(font);
    const QStringList lines = wrapText(text, font, width);
    // Every line advances by one line height, blank ones included, but blank lines add no item;
    // three lines of height 4 return 12.
    double top = y;
    for (const QString &line : lines) {
        if (!line.isEmpty())
            textAt(x, top, width, line, font, Qt::AlignLeft, colour).role = role;
        top += step;
    }
    return top - y;
}

void BandCanvas::line(double x1, double y1, double x2, double y2, double penWidth, const QColor &colour)
{
    PaintItem item;
    item.kind = PaintItem::Line;
    // The two end points are kept as the rect's corners, so add's translation moves both of them.
    item.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    item.penWidth = penWidth;
    item.colour = colour;
    add(std::move(item));
}

void BandCanvas::frame(const QRectF &rect, double penWidth, const QColor &colour)
{
    PaintItem item;
    item.kind = PaintItem::Frame;
    item.rect = rect;
    item.penWidth = penWidth;
    item.colour = colour;
    add(std::move(item));
}

void BandCanvas::fill(const QRectF &rect, const QColor &colour)
{
    PaintItem item;
    item.kind = PaintItem::Fill;
    item.rect = rect;
    item.colour = colour;
    add(std::move(item));
}

void BandCanvas::image(const QRectF &rect, const QImage &image, bool keepAspect, Qt::Alignment align)
{
    PaintItem item;
    item.kind = PaintItem::Image;
    item.rect = rect;
    item.image = image;
    item.keepAspect = keepAspect;
    item.align = align;
    add(std::move(item));
}

void BandCanvas::richText(const QRectF &rect, const QString &plain, const QString &html, const FontStyle &font,
                          const QColor &colour)
{
    PaintItem item;
    item.kind = PaintItem::RichText;
    item.rect = rect;
    item.text = plain;
    item.html = html;
    item.font = font;
    item.colour = colour;
    add(std::move(item));
}

double richTextHeight(const QString &plain, const QString &html, const FontStyle &font, double width)
{
    QTextDocument document;
    // With a zero margin the height covers the text alone; HTML wins over the plain text when it
    // is given.
    document.setDocumentMargin(0);
    document.setDefaultFont(reportFont(font));
    if (html.isEmpty())
        document.setPlainText(plain);
    else
        document.setHtml(html);
    document.setTextWidth(width);
    return document.size().height();
}

bool BandReport::show(const Band &band, const BandContext &context) const
{
    // A band without beforePrint always shows.
    return !band.beforePrint || band.beforePrint(context);
}

double BandReport::footerHeight() const
{
    double height = 0;
    for (const Band &band : pageFooters)
        height += band.height ? band.height(BandContext{}) : 0;
    return height;
}

void BandReport::startPage()
{
    ReportPage newPage;
    newPage.size = page.size;
    m_document.pages.append(newPage);
    m_pageOpen = true;
    m_pageHasBody = false;
    // Header bands are not checked against m_limit and do not set m_pageHasBody, so the first body
    // band on a page is never pushed off it.
    m_y = page.top;
    m_limit = page.size.height() - page.bottom - footerHeight();
    const int index = m_document.pageCount() - 1;
    auto printHeaders = [&](const QList<Band> &bands) {
        for (const Band &band : bands) {
            const BandContext context{-1, index};
            if (!show(band, context))
                continue;
            const double height = band.height ? band.height(context) : 0;
            BandCanvas canvas(m_document.pages.last(), QPointF(page.left, m_y), contentWidth());
            if (band.paint)
                band.paint(canvas, context);
            m_y += height;
            if (band.afterPrint)
                band.afterPrint(context);
        }
    };
    // First-page headers print above the ordinary page headers, on page index 0 only.
    if (index == 0)
        printHeaders(firstPageHeaders);
    printHeaders(pageHeaders);
}

void BandReport::finishPage()
{
    if (!m_pageOpen)
        return;
    const int index = m_document.pageCount() - 1;
    // Footers start where the body limit ends; each one advances y by its height even when hidden,
    // so the later footers keep their places.
    double y = page.size.height() - page.bottom - footerHeight();
    for (const Band &band : pageFooters) {
        const BandContext context{-1, index};
        const double height = band.height ? band.height(context) : 0;
        if (show(band, context)) {
            BandCanvas canvas(m_document.pages.last(), QPointF(page.left, y), contentWidth());
            if (band.paint)
                band.paint(canvas, context);
            if (band.afterPrint)
                band.afterPrint(context);
        }
        y += height;
    }
    m_pageOpen = false;
}

void BandReport::place(const Band &band, int row)
{
    // Before a page is open, the context names the page that would be opened next, so a hidden
    // band never opens a page.
    BandContext context{row, m_pageOpen ? m_document.pageCount() - 1 : m_document.pageCount()};
    if (!show(band, context))
        return;
    if (!m_pageOpen)
        startPage();
    context.page = m_document.pageCount() - 1;
    double height = band.height ? band.height(context) : 0;
    // A band taller than a whole page stays where it is: moving it would never end.
    if (m_y + height > m_limit + 0.01 && m_pageHasBody) {
        finishPage();
        startPage();
        context.page = m_document.pageCount() - 1;
        // The page number has changed, so visibility and height are asked again for the new page.
        if (!show(band, context))
            return;
        height = band.height ? band.height(context) : 0;
    }
    BandCanvas canvas(m_document.pages.last(), QPointF(page.left, m_y), contentWidth());
    if (band.paint)
        band.paint(canvas, context);
    m_y += height;
    // From here on the page holds body content, so a later band that does not fit may leave it.
    m_pageHasBody = true;
    if (band.afterPrint)
        band.afterPrint(context);
}

void BandReport::openGroup(int level, int row)
{
    const BandGroup &group = groups.at(level);
    // Only a page with body content is finished, and the next place opens the fresh page, so a
    // group at the very start leaves no empty page.
    if (group.startsNewPage && m_pageOpen && m_pageHasBody)
        finishPage();
    if (group.opened)
        group.opened(row);
    for (const Band &band : group.headers)
        place(band, row);
}

void BandReport::closeGroup(int level, int row)
{
    const BandGroup &group = groups.at(level);
    for (const Band &band : group.footers)
        place(band, row);
    if (group.closed)
        group.closed(row);
}

ReportDocument BandReport::run(int rowCount, const QString &title)
{
    m_document = ReportDocument();
    m_document.title = title;
    m_pageOpen = false;
    m_pageHasBody = false;
    const int levels = int(groups.size());
    // keys holds each level's key for the previous row, starting as one empty string per level.
    QStringList keys(levels);
    for (int row = 0; row < rowCount; ++row) {
        // changed ends as the outermost level whose key differs; row 0 counts as a change at level
        // 0, so every group opens. A level without key yields an empty string and never triggers a
        // change itself.
        int changed = levels;
        for (int level = 0; level < levels; ++level) {
            const QString key = groups.at(level).key ? groups.at(level).key(row) : QString();
            if (row == 0 || key != keys.at(level)) {
                changed = level;
                break;
            }
        }
        // Groups close innermost first, down to the changed level, with the previous row; with
        // keys ("A","x") followed by ("A","y"), changed is 1, so only level 1 closes and reopens.
        if (row > 0)
            for (int level = levels - 1; level >= changed; --level)
                closeGroup(level, row - 1);
        for (int level = changed; level < levels; ++level) {
            keys[level] = groups.at(level).key ? groups.at(level).key(row) : QString();
            openGroup(level, row);
        }
        for (const Band &band : details)
            place(band, row);
    }
    // With no rows no group was opened, so none is closed, and the summaries get row -1.
    if (rowCount > 0)
        for (int level = levels - 1; level >= 0; --level)
            closeGroup(level, rowCount - 1);
    for (const Band &band : summaries)
        place(band, rowCount - 1);
    // A report that placed nothing still gets one page with its headers; finishPage then adds the
    // last page's footers.
    if (!m_pageOpen && m_document.pages.isEmpty())
        startPage();
    finishPage();
    return std::move(m_document);
}

}
