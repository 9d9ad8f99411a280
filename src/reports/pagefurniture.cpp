/*
 * Paints the parts shared by the layouts, using the laboratory data and report settings that
 * PageFurniture holds by reference. These parts are a logo or name-and-address letterhead, a page
 * footer with an optional subtotal, a page label and a grid of laboratory texts, a sender line,
 * the customer address block, a three-stripe mark, and a place, date and signature block. The band
 * builders return bands whose paint lambdas capture this, so a PageFurniture must outlive the
 * bands it hands out. The paint helpers draw at a given position, and several of them return the
 * height used so that callers can stack further content below.
 */
#include "reports/pagefurniture.h"

#include <QRegularExpression>

namespace velmo {

Band PageFurniture::logoBand() const
{
    return Band::fixed(kLogoHeight, [this](BandCanvas &canvas, const BandContext &) {
        const QRectF box(0, 0, canvas.width(), kLogoHeight - mm(4));
        // A logo takes precedence over the text letterhead, which is drawn only when there is no
        // logo.
        if (!m_lab.logo.isNull()) {
            canvas.image(box, m_lab.logo, !m_lab.logoStretch, Qt::AlignRight | Qt::AlignTop);
            return;
        }
        // On preprinted paper, or when the name is blank, nothing is painted, but the band still
        // takes its fixed height.
        if (m_settings.vordruckVerwenden || m_lab.name.trimmed().isEmpty())
            return;
        canvas.textAt(0, mm(4), canvas.width(), m_lab.name.trimmed(), FontStyle{16, true}, Qt::AlignRight);
        // Blank parts are dropped by the \S filter before joining with a middle dot, so an empty
        // street with "12345 Ort" yields just "12345 Ort".
        const QString address = QStringList{m_lab.strasse.trimmed(), (m_lab.plz.trimmed() + QLatin1Char(' ') + m_lab.ort.trimmed()).trimmed()}
                                    .filter(QRegularExpression(QStringLiteral("\\S")))
                                    .join(QStringLiteral(" · "));
        canvas.textAt(0, mm(11), canvas.width(), address, fonts::kBody, Qt::AlignRight, kGrey);
        canvas.line(0, mm(17), canvas.width(), mm(17), mm(0.3), kRuleGrey);
    });
}

namespace {

constexpr double kSmallestFooterPt = 5.5;

}

Band PageFurniture::footerBand(std::function<FooterLine()> line, bool column4) const
{
    const double height = mm(21);
    return Band::fixed(height, [this, line, column4](BandCanvas &canvas, const BandContext &) {
        // A null callback paints an empty FooterLine, which leaves only the rule and the text
        // grid.
        const FooterLine shown = line ? line() : FooterLine{};
        const double w = canvas.width();
        const double pageWidth = mm(40);
        // With the page number on the right, the subtotal block ends 40 mm short of the edge; its
        // amount is right-aligned in the last 50 mm before subtotalEnd.
        const double subtotalEnd = shown.pageOnTheRight ? w - pageWidth : w;
        if (!shown.subtotal.isEmpty()) {
            canvas.textAt(subtotalEnd - mm(85), 0, mm(45), QStringLiteral("Zwischensumme:"), fonts::kBodyBold, Qt::AlignLeft);
            canvas.textAt(subtotalEnd - mm(50), 0, mm(50), shown.subtotal, fonts::kBodyBold, Qt::AlignRight).role =
                QStringLiteral("footerSubtotal");
        }
        if (!shown.page.isEmpty()) {
            const double x = shown.pageOnTheRight ? w - pageWidth : 0;
            canvas.textAt(x, 0, pageWidth, shown.page, fonts::kBody, shown.pageOnTheRight ? Qt::AlignRight : Qt::AlignLeft)
                .role = QStringLiteral("pageNumber");
        }
        const double top = mm(7);
        canvas.line(0, top, w, top, mm(0.2), kRuleGrey);
        // Preprinted paper keeps the subtotal, the page number and the rule, but omits the
        // laboratory texts.
        if (m_settings.vordruckVerwenden)
            return;
        // Four equal columns of three rows read footers at column*3+row. at() therefore needs
        // indices up to 11, or up to 8 when column 4 is skipped.
        const double columnWidth = w / 4;
        const double step = lineHeight(fonts::kFooter);
        for (int column = 0; column < 4; ++column) {
            if (column == 3 && !column4)
                continue;
            for (int row = 0; row < 3; ++row) {
                const QString text = m_lab.footers.at(column * 3 + row).trimmed();
                // A text longer than its column prints smaller, down to a size still legible, and is cut only
                // beyond that: it never runs into its neighbour.
                const double width = columnWidth - mm(2);
                FontStyle font = fonts::kFooter;
                // The font shrinks in 0.25 pt steps from 7 pt, at most six steps down to 5.5 pt;
                // elidedText then cuts whatever still does not fit.
                while (font.pt > kSmallestFooterPt && textWidth(font, text) > width)
                    font.pt -= 0.25;
                // A blank text is skipped, but its row slot stays, so the texts below it keep
                // their position.
                if (!text.isEmpty())
                    canvas.textAt(column * columnWidth, top + mm(1.5) + row * step, width, elidedText(text, font, width),
                                  font, Qt::AlignLeft, kGrey)
                        .role = QStringLiteral("footerText");
            }
        }
    });
}

QString PageFurniture::taxNumberLine() const
{
    // The VAT id wins over the tax number when both are set.
    if (!m_lab.ustIdNr.trimmed().isEmpty())
        return QStringLiteral("USt-IdNr.: ") + m_lab.ustIdNr.trimmed();
    if (!m_lab.steuerNr.trimmed().isEmpty())
        return QStringLiteral("Steuernummer: ") + m_lab.steuerNr.trimmed();
    return {};
}

void PageFurniture::paintOwnAddress(BandCanvas &canvas, double x, double y, double width) const
{
    if (!m_settings.eigeneAdresse)
        return;
    // The parts are joined as they are, without dropping blank ones as the letterhead does.
    const QString text = m_lab.name.trimmed() + QStringLiteral(" - ") + m_lab.strasse.trimmed() + QStringLiteral(" - ")
                         + m_lab.plz.trimmed() + QLatin1Char(' ') + m_lab.ort.trimmed();
    canvas.textAt(x, y, width, text, fonts::kOwnAddress, Qt::AlignLeft, kGrey).role = QStringLiteral("ownAddress");
}

QStringList PageFurniture::customerLines(const DocumentHeader &header)
{
    QStringList lines;
    // Anrede and Titel share the first line, which is dropped only when both are blank. The name,
    // street and PLZ-Ort lines are always added, even when empty, so the block has at least three
    // lines.
    const QString salutation = (header.anrede + QLatin1Char(' ') + header.titel).trimmed();
    if (!salutation.isEmpty())
        lines << salutation;
    lines << header.name << header.strasse << (header.plz + QLatin1Char(' ') + header.ort).trimmed();
    return lines;
}

double PageFurniture::paintCustomerBlock(BandCanvas &canvas, double x, double y, const DocumentHeader &header,
                                         const FontStyle &font) const
{
    const double step = lineHeight(font);
    double top = y;
    for (const QString &line : customerLines(header)) {
        canvas.textAt(x, top, mm(85), line, font).role = QStringLiteral("customer");
        top += step;
    }
    // The height is the number of lines times the line height of the font; for example, four lines
    // give 4 × step.
    return top - y;
}

void PageFurniture::paintMadeInGermany(BandCanvas &canvas, double x, double y) const
{
    // There are three stripes, each 6 mm wide and 1.6 mm high; the label is centred vertically on
    // their 4.8 mm total.
    const double stripe = mm(1.6);
    canvas.fill(QRectF(x, y, mm(6), stripe), QColor(0, 0, 0));
    canvas.fill(QRectF(x, y + stripe, mm(6), stripe), QColor(0xdd, 0, 0));
    canvas.fill(QRectF(x, y + 2 * stripe, mm(6), stripe), QColor(0xff, 0xcc, 0));
    canvas.textAt(x + mm(8), y + (3 * stripe - lineHeight(fonts::kSmallBold)) / 2, mm(40), QStringLiteral("Made in Germany"),
                  fonts::kSmallBold)
        .role = QStringLiteral("madeInGermany");
}

double PageFurniture::paintPlaceDateSignature(BandCanvas &canvas, double y) const
{
    const QString place = m_lab.ort.trimmed();
    const QString date = m_settings.date(m_settings.today);
    // Without a place, only the date is printed.
    canvas.textAt(0, y + mm(12), mm(80), (place.isEmpty() ? QString() : place + QStringLiteral(", den ")) + date, fonts::kBody);
    canvas.line(mm(100), y + mm(16), canvas.width(), y + mm(16), mm(0.2));
    canvas.textAt(mm(100), y + mm(17), canvas.width() - mm(100), QStringLiteral("Unterschrift"), fonts::kSmall, Qt::AlignLeft, kGrey);
    // The fixed 22 mm covers the date at 12 mm, the rule at 16 mm and the caption at 17 mm below
    // y.
    return mm(22);
}

}
