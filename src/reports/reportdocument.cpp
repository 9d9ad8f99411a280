/*
 * Turns laid-out reports into drawing: the report font, text measurement and wrapping in report
 * units, the painting of a page's PaintItems onto any QPainter, and lookups of a page's texts and
 * roles. reportFont is the single place a FontStyle becomes a QFont, so the measuring helpers and
 * paintPage agree on every width and line height. paintPage scales report units to the device's
 * dots per inch, so a page laid out once paints the same on screen, printer and PDF.
 */
#include "reports/reportdocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>

namespace velmo {

// The size is pt/72 inch expressed in report units, rounded and at least 1. Turning hinting off
// keeps the glyph advances the same on every device, so measured widths match what gets painted.
QFont reportFont(const FontStyle &style)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // Pixel sizes in report units: the same size on every device, the painter's scale does the rest.
    font.setPixelSize(qMax(1, qRound(style.pt * kReportUnitsPerInch / 72.0)));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

double lineHeight(const FontStyle &style)
{
    return QFontMetricsF(reportFont(style)).lineSpacing();
}

double textWidth(const FontStyle &style, const QString &text)
{
    return QFontMetricsF(reportFont(style)).horizontalAdvance(text);
}

QString elidedText(const QString &text, const FontStyle &style, double width)
{
    return QFontMetricsF(reportFont(style)).elidedText(text, Qt::ElideRight, width);
}

// CR LF and lone CR both become LF before splitting. An empty paragraph yields one empty line, so
// "a\r\n\r\nb" gives "a", "", "b". Words wider than width break anywhere, and each line is
// trimmed.
QStringList wrapText(const QString &text, const FontStyle &style, double width)
{
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QFont font = reportFont(style);
    QStringList lines;
    for (const QString &paragraph : normalised.split(QLatin1Char('\n'))) {
        if (paragraph.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return lines;
}

// Judged by the first page only; a document without pages counts as portrait.
bool ReportDocument::landscape() const
{
    return !pages.isEmpty() && pages.first().size.width() > pages.first().size.height();
}

// Only the pages are taken over from other, appended after this document's own.
void ReportDocument::append(const ReportDocument &other)
{
    pages += other.pages;
}

namespace {

// With keepAspect, the image is scaled to fit the rect and then placed by align, defaulting to
// left and top. A 200x100 image in a 100x100 rect becomes 100x50, and AlignVCenter moves it down
// by 25.
QRectF imageTarget(const PaintItem &item)
{
    if (!item.keepAspect || item.image.isNull())
        return item.rect;
    QSizeF size = QSizeF(item.image.size()).scaled(item.rect.size(), Qt::KeepAspectRatio);
    double x = item.rect.left();
    if (item.align & Qt::AlignRight)
        x = item.rect.right() - size.width();
    else if (item.align & Qt::AlignHCenter)
        x = item.rect.left() + (item.rect.width() - size.width()) / 2;
    double y = item.rect.top();
    if (item.align & Qt::AlignBottom)
        y = item.rect.bottom() - size.height();
    else if (item.align & Qt::AlignVCenter)
        y = item.rect.top() + (item.rect.height() - size.height()) / 2;
    return QRectF(QPointF(x, y), size);
}

// html wins over text when both are set. The layout wraps at the rect's width, and the clip cuts
// off whatever runs below the rect. save/restore keep the translation and clip from leaking into
// later items.
void paintRichText(QPainter &painter, const PaintItem &item)
{
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(reportFont(item.font));
    if (item.html.isEmpty())
        document.setPlainText(item.text);
    else
        document.setHtml(item.html);
    document.setTextWidth(item.rect.width());
    painter.save();
    painter.translate(item.rect.topLeft());
    painter.setClipRect(QRectF(QPointF(0, 0), item.rect.size()));
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, item.colour);
    document.documentLayout()->draw(&painter, context);
    painter.restore();
}

}

// An index outside the pages paints nothing. All item rects are in report units; the scale maps
// them to device pixels.
void ReportDocument::paintPage(QPainter &painter, int index, double dpiX, double dpiY) const
{
    if (index < 0 || index >= pages.size())
        return;
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(dpiX / kReportUnitsPerInch, dpiY / kReportUnitsPerInch);
    for (const PaintItem &item : pages.at(index).items) {
        switch (item.kind) {
        case PaintItem::Text:
            painter.setFont(reportFont(item.font));
            painter.setPen(item.colour);
            painter.drawText(item.rect, int(item.align) | Qt::TextSingleLine | Qt::TextDontClip, item.text);
            break;
        case PaintItem::Line:
            painter.setPen(QPen(item.colour, item.penWidth, Qt::SolidLine, Qt::FlatCap));
            // For a Line, the rect holds its two end points, so a horizontal line is a rect of
            // height 0.
            painter.drawLine(item.rect.topLeft(), item.rect.bottomRight());
            break;
        case PaintItem::Frame:
            painter.setPen(QPen(item.colour, item.penWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(item.rect);
            break;
        case PaintItem::Fill:
            painter.fillRect(item.rect, item.colour);
            break;
        case PaintItem::Image:
            if (!item.image.isNull())
                painter.drawImage(imageTarget(item), item.image);
            break;
        case PaintItem::RichText:
            paintRichText(painter, item);
            break;
        }
    }
    painter.restore();
}

// RichText items count only through their plain text field, so an item that sets html alone is not
// listed.
QStringList ReportDocument::texts(int page) const
{
    QStringList result;
    if (page < 0 || page >= pages.size())
        return result;
    for (const PaintItem &item : pages.at(page).items)
        if ((item.kind == PaintItem::Text || item.kind == PaintItem::RichText) && !item.text.isEmpty())
            result << item.text;
    return result;
}

QList<PaintItem> ReportDocument::itemsWithRole(int page, const QString &role) const
{
    QList<PaintItem> result;
    if (page < 0 || page >= pages.size())
        return result;
    for (const PaintItem &item : pages.at(page).items)
        if (item.role == role)
            result << item;
    return result;
}

// An item's text must equal the whole argument; parts of a text do not match. Returns the first
// such page, or -1 when there is none.
int ReportDocument::pageWithText(const QString &text) const
{
    for (int p = 0; p < pages.size(); ++p)
        if (texts(p).contains(text))
            return p;
    return -1;
}

}
