#pragma once
#include "reports/reportdocument.h"

#include <QList>
#include <functional>

namespace velmo {

// Paints one band: coordinates are relative to the band's top left corner (the left page margin), in
// report units. Everything painted is kept on the page as PaintItems.
class BandCanvas
{
public:
    BandCanvas(ReportPage &page, QPointF origin, double width) : m_page(page), m_origin(origin), m_width(width) {}

    double width() const { return m_width; }

    // One line of text in the rectangle (not wrapped, not clipped).
    PaintItem &text(const QRectF &rect, const QString &text, const FontStyle &font = {},
                    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, const QColor &colour = Qt::black);
    // One line of text whose top is at (x, y), one line high.
    PaintItem &textAt(double x, double y, double width, const QString &text, const FontStyle &font = {},
                      Qt::Alignment align = Qt::AlignLeft, const QColor &colour = Qt::black);
    // The text wrapped into lines of `width`; returns the height used.
    double wrapped(double x, double y, double width, const QString &text, const FontStyle &font = {},
                   const QColor &colour = Qt::black, const QString &role = QString());
    void line(double x1, double y1, double x2, double y2, double penWidth = mm(0.2), const QColor &colour = Qt::black);
    void frame(const QRectF &rect, double penWidth = mm(0.2), const QColor &colour = Qt::black);
    void fill(const QRectF &rect, const QColor &colour);
    void image(const QRectF &rect, const QImage &image, bool keepAspect, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop);
    // Text laid out by QTextDocument (plain text, or HTML when `html` is set) in the width.
    void richText(const QRectF &rect, const QString &plain, const QString &html, const FontStyle &font = {},
                  const QColor &colour = Qt::black);

private:
    PaintItem &add(PaintItem item);

    ReportPage &m_page;
    QPointF m_origin;
    double m_width;
};

// The height QTextDocument needs for the text in the width (report units).
double richTextHeight(const QString &plain, const QString &html, const FontStyle &font, double width);

// What a band is told when it prints: the data row it belongs to (-1 for page bands without a row) and
// the page (0 = the report's first page).
struct BandContext {
    int row = -1;
    int page = 0;
};

// A horizontal strip of a page. `beforePrint` may hide it (false); `height` says how much room it needs;
// `paint` draws it; `afterPrint` runs once it stands on its page: running sums belong there, so a band
// that moves to the next page is not counted on the page it left.
struct Band {
    std::function<bool(const BandContext &)> beforePrint;
    std::function<double(const BandContext &)> height;
    std::function<void(BandCanvas &, const BandContext &)> paint;
    std::function<void(const BandContext &)> afterPrint;

    static Band fixed(double height, std::function<void(BandCanvas &, const BandContext &)> paint)
    {
        Band band;
        band.height = [height](const BandContext &) { return height; };
        band.paint = std::move(paint);
        return band;
    }
};

// Rows that share a key form a group. Its header bands print before the first row (on a new page when
// `startsNewPage`), its footer bands after the last. `opened` runs before the header, `closed` after the
// footer.
struct BandGroup {
    std::function<QString(int row)> key;
    bool startsNewPage = false;
    std::function<void(int row)> opened;
    QList<Band> headers;
    QList<Band> footers;
    std::function<void(int row)> closed;
};

struct PageSetup {
    QSizeF size{kA4Width, kA4Height};
    double left = mm(20);
    double right = mm(10);
    double top = mm(10);
    double bottom = mm(10);
};

// The band engine. Pages are filled band by band: page headers at the top of every page (first-page
// headers only on the report's first page), then group headers, detail bands (once per row), group
// footers and at the end the summary bands; the page footers stand at the bottom of every page, the
// last page included. A band that does not fit on the rest of the page moves to the next one, whole:
// first the page is finished (its footers print with the state as it is), then the new page starts.
class BandReport
{
public:
    PageSetup page;
    QList<Band> firstPageHeaders;
    QList<Band> pageHeaders;
    QList<Band> pageFooters;
    QList<BandGroup> groups;  // outermost first
    QList<Band> details;
    QList<Band> summaries;

    // Lays out `rowCount` rows; an empty report still has one page with its headers and footers.
    ReportDocument run(int rowCount, const QString &title = QString());

private:
    void place(const Band &band, int row);
    bool show(const Band &band, const BandContext &context) const;
    void startPage();
    void finishPage();
    void openGroup(int level, int row);
    void closeGroup(int level, int row);
    double footerHeight() const;
    double contentWidth() const { return page.size.width() - page.left - page.right; }

    ReportDocument m_document;
    bool m_pageOpen = false;
    bool m_pageHasBody = false;
    double m_y = 0;
    double m_limit = 0;
};

}
