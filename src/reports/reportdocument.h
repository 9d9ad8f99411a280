#pragma once
#include "exchange/facturxpdf.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;

namespace velmo {

// Reports are laid out in a unit of their own, 1/720 inch: fine enough for whole-number font sizes
// in tenths of a point, the same on paper, in the preview and in a PDF.
inline constexpr double kReportUnitsPerInch = 720.0;
constexpr double mm(double millimetres) { return millimetres * kReportUnitsPerInch / 25.4; }

// A4 in report units.
inline constexpr double kA4Width = mm(210.0);
inline constexpr double kA4Height = mm(297.0);

// The one type face of the reports (DejaVu Sans) in a size and weight.
struct FontStyle {
    double pt = 9.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};
QFont reportFont(const FontStyle &style);
// The height of one line of text in the font, in report units.
double lineHeight(const FontStyle &style);
double textWidth(const FontStyle &style, const QString &text);
// The text cut at the end ("…") so that it is no wider than `width`; unchanged when it fits.
QString elidedText(const QString &text, const FontStyle &style, double width);
// The text broken into lines no wider than `width` (at blanks where possible; its own line breaks kept).
QStringList wrapText(const QString &text, const FontStyle &style, double width);

// One thing painted on a page. Together the items are the record tests read: where (rect, in report
// units from the paper's top left corner), what (text) and in which colour; `role` names what a field
// stands for ("linePrice", "carriedTotal" …) where a test needs to find it.
struct PaintItem {
    enum Kind { Text, Line, Frame, Fill, Image, RichText };
    Kind kind = Text;
    QRectF rect;
    QString text;             // Text: one line; RichText: the text as shown (plain)
    QString html;             // RichText given as HTML (empty: `text` is plain text)
    FontStyle font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    QColor colour = Qt::black;
    double penWidth = mm(0.2);
    QImage image;
    bool keepAspect = true;   // Image: scaled into rect keeping its proportions (else stretched)
    QString role;
};

struct ReportPage {
    QSizeF size{kA4Width, kA4Height};
    QList<PaintItem> items;
};

// A laid-out report: its pages with everything painted on them. The same pages go to the preview, the
// printer and a PDF file (paintPage), and tests read them.
class ReportDocument
{
public:
    QString title;
    QList<ReportPage> pages;

    // The e-invoice a PDF of this report carries (an invoice whose laboratory embeds it): the CII XML,
    // empty for none, and what the PDF says about itself. `eInvoiceProblem` tells why an invoice that
    // should carry one does not (a missing field); the PDF is then written without it.
    QByteArray eInvoiceXml;
    FacturXInfo eInvoiceInfo;
    QString eInvoiceProblem;

    int pageCount() const { return int(pages.size()); }
    bool landscape() const;
    // Another report's pages after these (a composite job).
    void append(const ReportDocument &other);

    // Paints page `index` on a device whose resolution is `dpiX` × `dpiY`, with the paper's top left
    // corner at the painter's origin.
    void paintPage(QPainter &painter, int index, double dpiX, double dpiY) const;

    // The record: the texts of a page (text and rich-text items, in painting order).
    QStringList texts(int page) const;
    // Items of a page with the role.
    QList<PaintItem> itemsWithRole(int page, const QString &role) const;
    // Index of the first page that has an item with exactly this text; -1 when none.
    int pageWithText(const QString &text) const;
};

}
