/*
 * Lays out invoices and credit notes, quotes, orders and goodwill cases, and cost statements as
 * band reports that share one engine, differing only in a Family value. build indexes the headers
 * by number, keeps the lines of selected documents, and wires up the bands: logo and continuation
 * page headers, a footer with the page number and running total, a document group keyed by
 * document number, a section group per status group (or per document on the cost statement), and
 * one detail band per line. Detail bands add each printed price to running sums. The sums,
 * continuation and footer bands read those sums, and the sums band clears them afterwards. Section
 * and document "opened" callbacks reset this state, and the section callback also sets m_current,
 * which later bands read.
 */
#include "catalogue/pricelookup.h"
#include "common/vattotals.h"
#include "reports/documentlayouts.h"
#include "exchange/bankaccount.h"
#include "reports/girocode.h"

#include <QHash>
#include <QSet>

namespace velmo {

namespace {

// Printed once after the last group of an offer-family document, and only when at least one blue
// line (see isBlue) was printed in it.
const char *const kBlueNote =
    "Die blau dargestellten Positionen sind Qualitätsverbessernde Arbeiten, im Bereich Ästhetik, Funktion und "
    "Technologie, die Ihren Zahnersatz natürlicher erscheinen lassen. Diese Positionen können Sie frei wählen.";
// Printed by closingBand after every cost-statement section.
const char *const kCostStatementClosing =
    "Diese Aufstellung ist keine Rechnung - Sie dient ausschließlich der gesetzlichen Krankenversicherung als "
    "Ermittlungsgrundlage für den Versichertenzuschuss.";

// The columns of the position table (x and width).
struct Column {
    double x;
    double width;
};
// The columns run from 0 to 180 mm, matching the 180 mm wrap widths used below; most columns leave
// a 1 mm gap before the next one, e.g. Nr ends at 16 mm and Text starts at 17 mm.
const Column kNr{0, mm(16)};
const Column kText{mm(17), mm(70)};
const Column kQuantity{mm(88), mm(15)};
const Column kUnit{mm(104), mm(9)};
const Column kUnitPrice{mm(113), mm(22)};
const Column kMaterial{mm(136), mm(22)};
const Column kService{mm(158), mm(22)};

// Offer covers quotes, orders and goodwill cases; each Family chooses its footers, separator
// texts, title and pricing.
enum class Family { Invoice, Offer, CostStatement };

}

// Only status-91 rows are repriced; every other row keeps its stored unit price. A material row of
// type 4 is worth nothing, and without a price lookup in the context the row is valued at 0. For
// example, a list price of 12.50 with quantity 2 gives priceOf 25.00.
double costStatementUnitPrice(LayoutContext &context, const DocumentHeader &header, const DocumentLine &line)
{
    if (line.status != 91)
        return line.einzelpreis;
    if (line.isMaterial() && line.bebMatTyp == 4)
        return 0;
    return context.prices ? context.prices->storedPrice(header.preislistenNr, line.bebSatzNr) : 0;
}

// The header always takes a fixed 62 mm, whatever it contains, and headerBand's height assumes
// this figure. Anything painted below 62 mm here would overlap the separator or the column heads.
double paintDocumentHeader(BandCanvas &canvas, const PageFurniture &furniture, const ReportSettings &settings,
                           const DocumentHeader &h, const QString &title)
{
    {
        furniture.paintOwnAddress(canvas, 0, mm(5), mm(85));
        furniture.paintCustomerBlock(canvas, 0, mm(10), h);
        const double infoX = mm(110);
        // The info rows sit at 10 mm, 10 mm + step, 10 mm + 2·step, and the invoice-only rows
        // start at 10 mm + 3·step.
        const double step = lineHeight(fonts::kBody) + mm(0.6);
        canvas.textAt(infoX, mm(10), canvas.width() - infoX, h.numberLine(), fonts::kBodyBold).role =
            QStringLiteral("numberLine");
        canvas.textAt(infoX, mm(10) + step, mm(20), QStringLiteral("Kunde:"), fonts::kBody, Qt::AlignLeft, kGrey);
        canvas.textAt(infoX + mm(22), mm(10) + step, mm(50), h.kundenKrz, fonts::kBody);
        canvas.textAt(infoX, mm(10) + 2 * step, mm(20), QStringLiteral("Datum:"), fonts::kBody, Qt::AlignLeft, kGrey);
        canvas.textAt(infoX + mm(22), mm(10) + 2 * step, mm(50), settings.date(h.dateToPrint(settings.today)), fonts::kBody)
            .role = QStringLiteral("printDate");
        // Only numbers starting with 'R' get the supply date, tax number and corrected-invoice
        // lines; offer-family numbers skip them.
        if (h.nr.startsWith(QLatin1Char('R'))) {
            // What § 14 UStG asks of an invoice: the date of supply, the laboratory's tax number and, for a credit
            // note, the invoice it corrects.
            double y = mm(10) + 3 * step;
            // A credit note without a corrected number prints neither the reference nor the
            // delivery date, so y is not advanced and the tax number moves up one row.
            if (h.isCreditNote() && !h.correctedNumber.isEmpty()) {
                const QString reference =
                    QStringLiteral("zur Rechnung %1 vom %2").arg(h.correctedNumber, settings.date(h.correctedDate));
                const double width = canvas.width() - infoX;
                // The reference drops to the small font only when it is wider than the space from
                // infoX to the right edge in body font.
                canvas.textAt(infoX, y, width, reference,
                              textWidth(fonts::kBody, reference) <= width ? fonts::kBody : fonts::kSmall)
                    .role = QStringLiteral("correctedInvoice");
                y += step;
            } else if (!h.isCreditNote()) {
                canvas.textAt(infoX, y, mm(22), QStringLiteral("Lieferdatum:"), fonts::kBody, Qt::AlignLeft, kGrey);
                canvas.textAt(infoX + mm(22), y, mm(48), settings.date(h.deliveryDate(settings.today)), fonts::kBody).role =
                    QStringLiteral("deliveryDate");
                y += step;
            }
            // An empty tax number line prints nothing.
            const QString tax = furniture.taxNumberLine();
            if (!tax.isEmpty())
                canvas.textAt(infoX, y, canvas.width() - infoX, tax, fonts::kSmall, Qt::AlignLeft, kGrey).role =
                    QStringLiteral("taxNumber");
        }
        canvas.textAt(0, mm(38), mm(140), title, fonts::kTitle).role = QStringLiteral("title");
        const double y = mm(49);
        const double step2 = lineHeight(fonts::kBody) + mm(0.8);
        // Each field is a 19 mm grey label followed directly by its value at the given width.
        auto field = [&](double x, double yy, const QString &label, const QString &value, double valueWidth) {
            canvas.textAt(x, yy, mm(19), label, fonts::kBody, Qt::AlignLeft, kGrey);
            canvas.textAt(x + mm(19), yy, valueWidth, value, fonts::kBody);
        };
        field(0, y, QStringLiteral("Patient:"), h.patientenName, mm(70));
        field(mm(92), y, QStringLiteral("Kasse:"), h.kasse, mm(45));
        field(0, y + step2, QStringLiteral("Zahnfarbe:"), h.zahnfarben(), mm(70));
        field(mm(92), y + step2, QStringLiteral("Arbeit:"), h.arbeitsart, mm(45));
        // The image fills the top-right box from 150 mm to the right edge, 36 to 60 mm down, so it
        // stays clear of the info column's 70 mm width.
        if (!h.bild.isNull())
            canvas.image(QRectF(mm(150), mm(36), canvas.width() - mm(150), mm(24)), h.bild, true, Qt::AlignRight | Qt::AlignTop);
    }
    return mm(62);
}


namespace {

// Paints the column heads at y; returns their height.
double paintColumnHeads(BandCanvas &canvas, double y)
{
    const FontStyle &f = fonts::kHead;
    canvas.textAt(kNr.x, y, kNr.width, QStringLiteral("Nr"), f);
    canvas.textAt(kText.x, y, kText.width, QStringLiteral("Bezeichnung"), f);
    // The Menge head spans the quantity and unit columns, so it ends right-aligned at 113 mm above
    // the unit abbreviations.
    canvas.textAt(kQuantity.x, y, kQuantity.width + kUnit.width, QStringLiteral("Menge"), f, Qt::AlignRight);
    canvas.textAt(kUnitPrice.x, y, kUnitPrice.width, QStringLiteral("Einzelpreis"), f, Qt::AlignRight);
    canvas.textAt(kMaterial.x, y, kMaterial.width, QStringLiteral("Material"), f, Qt::AlignRight);
    canvas.textAt(kService.x, y, kService.width, QStringLiteral("Leistung"), f, Qt::AlignRight);
    const double bottom = y + lineHeight(f) + mm(0.8);
    canvas.line(0, bottom, canvas.width(), bottom, mm(0.3));
    return bottom - y + mm(1.2);
}

// Holds the rows and all running state of one report; the layout functions create a fresh instance
// for each build. build appends to m_headers and m_lines, so a second call on the same instance
// would also keep the first call's rows.
class DocumentFamilyLayout
{
public:
    // The context is held by reference and reached from the band lambdas, so it must outlive
    // build.
    DocumentFamilyLayout(Family family, LayoutContext &context, const QString &title)
        : m_family(family), m_context(context), m_furniture(context.lab, context.settings), m_title(title)
    {
    }

    ReportDocument build(const QList<DocumentHeader> &headers, const QList<DocumentLine> &lines)
    {
        // QHash::insert replaces on a duplicate number, so the last header with a given number
        // wins.
        for (const DocumentHeader &h : headers)
            m_headers.insert(h.nr, h);
        // Lines of documents that are not selected (a range catches other kinds' numbers never, but a
        // header may be missing) are left out.
        for (const DocumentLine &l : lines)
            if (m_headers.contains(l.belegNr))
                m_lines << l;
        // Counts distinct section keys per document. For example, lines of R1 with statuses 10, 10
        // and 20 give the keys R1/10 and R1/20, so m_sectionCount["R1"] is 2 and the document
        // total prints after them. On the cost statement the key is the number alone, so the count
        // is 1.
        QSet<QString> sections;
        for (int row = 0; row < m_lines.size(); ++row)
            if (!sections.contains(sectionKey(row))) {
                sections.insert(sectionKey(row));
                ++m_sectionCount[m_lines.at(row).belegNr];
            }

        BandReport report;
        report.page = m_context.settings.page;
        report.pageHeaders << m_furniture.logoBand() << continuationBand();
        // The amount shows the running net of the open group and is blank between a sums band and
        // the next section.
        Band footer = m_furniture.footerBand(
            [this] {
                return FooterLine{QStringLiteral("Seite %1").arg(m_pageCounter),
                                  m_groupOpen ? masks().amount(m_services + m_material) : QString()};
            },
            m_context.settings.spalte4Fusszeile);
        // The counter is bumped after each footer, and section.opened resets it to 1, so each
        // status group numbers its own pages from one.
        footer.afterPrint = [this](const BandContext &) { ++m_pageCounter; };
        report.pageFooters << footer;

        BandGroup document;
        document.key = [this](int row) { return m_lines.at(row).belegNr; };
        document.opened = [this](int) {
            // Per-document state: the blue-line count and the VAT totals behind the document total
            // and the GiroCode amount.
            m_blue = 0;
            m_documentVat = VatTotals();
        };
        // Invoices get the total and payment footers, offers get the total and blue note, and cost
        // statements get no document footers.
        if (m_family != Family::CostStatement)
            document.footers << documentTotalBand();
        if (m_family == Family::Offer)
            document.footers << blueNoteBand();
        if (m_family == Family::Invoice)
            document.footers << paymentBand();
        report.groups << document;

        BandGroup section;
        section.key = [this](int row) { return sectionKey(row); };
        section.startsNewPage = true;
        // Resets the running sums and page count for the new group. m_headers[] never inserts here
        // because build kept only lines whose number is a key, so the pointer into the hash stays
        // valid.
        section.opened = [this](int row) {
            m_pageCounter = 1;
            m_groupOpen = true;
            clearSums();
            m_current = &m_headers[m_lines.at(row).belegNr];
            m_status = m_lines.at(row).status;
        };
        section.headers << headerBand();
        // The cost statement prints no payment terms.
        auto terms = [this]() -> QString {
            return m_family == Family::CostStatement || !m_current ? QString() : printedPaymentTerms(m_context, *m_current);
        };
        // konformitaetNachSumme places the conformity and terms text either before or after the
        // sums block; only one of the two branches adds it.
        if (!m_context.settings.konformitaetNachSumme)
            section.footers << conformityBand(m_context, terms);
        section.footers << sumsBand();
        if (m_context.settings.konformitaetNachSumme)
            section.footers << conformityBand(m_context, terms);
        if (m_family == Family::CostStatement)
            section.footers << closingBand();
        report.groups << section;

        report.details << detailBand();
        // The report runs over the filtered lines; for invoices m_title is empty, since titleOf
        // builds their titles itself.
        return report.run(int(m_lines.size()), m_title);
    }

private:
    const ReportMasks &masks() const { return m_context.settings.masks; }

    // Called when a section opens and again after its sums print, so the footer and continuation
    // totals restart at zero.
    void clearSums()
    {
        m_services = m_material = m_metal = m_teeth = m_other = 0;
        m_sectionVat = VatTotals();
    }

    // A status group of a document on invoices, quotes, orders and goodwill cases; the whole document on the
    // cost statement.
    QString sectionKey(int row) const
    {
        const DocumentLine &l = m_lines.at(row);
        return m_family == Family::CostStatement ? l.belegNr : l.belegNr + QLatin1Char('/') + QString::number(l.status);
    }
    // Reads m_current, so it is false before the first section opens.
    bool severalSections() const { return m_current && m_sectionCount.value(m_current->nr) > 1; }

    // "Rechnungsendbetrag:" or "Gutschriftsbetrag:".
    QString finalAmountLabel() const
    {
        return m_current && m_current->isCreditNote() ? QStringLiteral("Gutschriftsbetrag:") : QStringLiteral("Rechnungsendbetrag:");
    }

    // Only offers use the caller's title; invoices choose between Gutschrift and Rechnung, and
    // cost statements use the configured title.
    QString titleOf(const DocumentHeader &h) const
    {
        if (m_family == Family::Invoice)
            return h.isCreditNote() ? QStringLiteral("Gutschrift") : QStringLiteral("Rechnung");
        if (m_family == Family::CostStatement)
            return m_context.settings.kostennachweisTitel;
        return m_title;
    }

    // Invoices and offers look the status up in different separator tables; cost statements never
    // print a separator.
    QString separatorOf(int status) const
    {
        if (m_family == Family::CostStatement)
            return QString();
        return separatorText(m_family == Family::Invoice ? m_context.settings.separators : m_context.settings.aarkSeparators,
                             status);
    }

    // Blue lines exist only on offers: numbers beginning with 'K' in group 15.
    bool isBlue(const DocumentLine &l) const
    {
        return m_family == Family::Offer && l.bebNr.startsWith(QLatin1Char('K')) && l.bebGrp == 15;
    }

    // Unit price and price as printed; the cost statement values its combination rows at list prices.
    double unitPriceOf(const DocumentLine &l) const
    {
        return m_family == Family::CostStatement ? costStatementUnitPrice(m_context, *m_current, l) : l.einzelpreis;
    }
    // Outside status-91 cost-statement rows this returns the stored line price, not unit price ×
    // quantity.
    double priceOf(const DocumentLine &l) const
    {
        if (m_family == Family::CostStatement && l.status == 91)
            return unitPriceOf(l) * l.menge;
        return l.preis;
    }

    Band headerBand()
    {
        Band band;
        // Must mirror paint: the 62 mm header, plus 8 mm when a non-blank separator prints (a 6 mm
        // shaded bar and a 2 mm gap), plus the column heads.
        band.height = [this](const BandContext &context) {
            const DocumentLine &l = m_lines.at(context.row);
            double h = mm(62);
            if (!separatorOf(l.status).trimmed().isEmpty())
                h += mm(8);
            return h + lineHeight(fonts::kHead) + mm(2);
        };
        band.paint = [this](BandCanvas &canvas, const BandContext &context) {
            const DocumentLine &l = m_lines.at(context.row);
            // Looks the header up from the row itself rather than m_current, so it does not depend
            // on the order in which opened and header painting run.
            const DocumentHeader &h = m_headers[l.belegNr];
            double y = paintDocumentHeader(canvas, m_furniture, m_context.settings, h, titleOf(h));
            const QString separator = separatorOf(l.status).trimmed();
            if (!separator.isEmpty()) {
                canvas.fill(QRectF(0, y, canvas.width(), mm(6)), kShade);
                canvas.text(QRectF(mm(2), y, canvas.width() - mm(4), mm(6)), separator, FontStyle{10, true}).role =
                    QStringLiteral("separator");
                y += mm(8);
            }
            paintColumnHeads(canvas, y);
        };
        return band;
    }

    Band continuationBand()
    {
        Band band;
        // Appears only from a section's second page on, and only once some section has set
        // m_current.
        band.beforePrint = [this](const BandContext &) { return m_pageCounter > 1 && m_current; };
        band.height = [this](const BandContext &) {
            // Reserves the number line and four body lines for the customer block; the open-group
            // part adds the Zwischensumme line and the column heads.
            double h = lineHeight(fonts::kBodyBold) + mm(1) + 4 * lineHeight(fonts::kBody) + mm(3);
            if (m_groupOpen)
                h += lineHeight(fonts::kBodyBold) + mm(1) + lineHeight(fonts::kHead) + mm(3);
            return h;
        };
        band.paint = [this](BandCanvas &canvas, const BandContext &) {
            canvas.textAt(0, 0, canvas.width(), QStringLiteral("Fortsetzung: ") + m_current->numberLine(), fonts::kBodyBold)
                .role = QStringLiteral("continuation");
            double y = lineHeight(fonts::kBodyBold) + mm(1);
            y += m_furniture.paintCustomerBlock(canvas, 0, y, *m_current, fonts::kBody) + mm(3);
            // Between groups only the number and customer block repeat, with no carried total or
            // column heads.
            if (!m_groupOpen)
                return;
            canvas.textAt(mm(95), y, mm(45), QStringLiteral("Zwischensumme:"), fonts::kBodyBold);
            // The carried total is services + material, the same figure as the page footer.
            canvas.textAt(kMaterial.x, y, canvas.width() - kMaterial.x, masks().amount(m_services + m_material),
                          fonts::kBodyBold, Qt::AlignRight)
                .role = QStringLiteral("carriedTotal");
            y += lineHeight(fonts::kBodyBold) + mm(1);
            paintColumnHeads(canvas, y);
        };
        return band;
    }

    Band detailBand()
    {
        Band band;
        band.height = [this](const BandContext &context) {
            // For example, a description wrapping to three lines is 3 × lineHeight + 1.2 mm tall.
            // qMax keeps an empty description one line high.
            const qsizetype count = wrapText(m_lines.at(context.row).bebBezeichnung, fonts::kBody, kText.width).size();
            return qMax<qsizetype>(1, count) * lineHeight(fonts::kBody) + mm(1.2);
        };
        band.paint = [this](BandCanvas &canvas, const BandContext &context) {
            const DocumentLine &l = m_lines.at(context.row);
            // Only the number and description take the blue colour; quantity and prices stay
            // black.
            const QColor colour = isBlue(l) ? kBlue : QColor(Qt::black);
            const double y = mm(0.6);
            canvas.textAt(kNr.x, y, kNr.width, l.bebNr, fonts::kBody, Qt::AlignLeft, colour);
            canvas.wrapped(kText.x, y, kText.width, l.bebBezeichnung, fonts::kBody, colour);
            canvas.textAt(kQuantity.x, y, kQuantity.width, masks().quantity(l.menge), fonts::kBody, Qt::AlignRight);
            canvas.textAt(kUnit.x + mm(1), y, kUnit.width - mm(1), l.meKrz, fonts::kSmall, Qt::AlignLeft, kGrey);
            // The prices are hidden here, but afterPrint still adds the line to every sum.
            if (m_context.settings.privatePreiseNichtDrucken && l.isPrivate())
                return;
            canvas.textAt(kUnitPrice.x, y, kUnitPrice.width, masks().unitPrice(unitPriceOf(l)), fonts::kBody, Qt::AlignRight)
                .role = QStringLiteral("unitPrice");
            const Column &column = l.isMaterial() ? kMaterial : kService;
            canvas.textAt(column.x, y, column.width, masks().amount(priceOf(l)), fonts::kBody, Qt::AlignRight).role =
                QStringLiteral("linePrice");
        };
        // m_material and both VAT totals take priceOf's value, while the metal, teeth and other
        // splits take the stored preis. The two differ only for status-91 cost-statement rows.
        band.afterPrint = [this](const BandContext &context) {
            const DocumentLine &l = m_lines.at(context.row);
            const double value = priceOf(l);
            if (l.isMaterial()) {
                m_material += value;
                // Material type 0 counts as precious metal, type 1 as teeth, and any other type as
                // other material.
                if (l.bebMatTyp == 0)
                    m_metal += l.preis;
                else if (l.bebMatTyp == 1)
                    m_teeth += l.preis;
                else
                    m_other += l.preis;
            } else {
                m_services += value;
            }
            // Both totals get the same value; the section totals clear with the sums, the document
            // totals when the next document opens.
            m_sectionVat.add(value, l.mwstSatz, l.isMaterial());
            m_documentVat.add(value, l.mwstSatz, l.isMaterial());
            if (isBlue(l))
                ++m_blue;
        };
        return band;
    }

    Band sumsBand()
    {
        Band band;
        // Snapshots the running sums into m_sums before height and paint read them; the band
        // always prints.
        band.beforePrint = [this](const BandContext &) {
            m_sums.metal = m_metal;
            m_sums.teeth = m_teeth;
            m_sums.other = m_other;
            m_sums.services = m_services;
            m_sums.material = m_material;
            if (m_family == Family::CostStatement) {
                // The statement is no invoice: it shows the VAT and the gross total of the whole document.
                m_sums.vat = m_context.reader.vatBreakdown(m_current->nr);
                m_sums.gross = m_current->bruttoSumme;
                m_sums.grossLabel = QStringLiteral("Rechnungsendbetrag:");
            } else {
                // A group's own amounts: its net, the VAT per rate on it, its gross; the document's whole
                // amount follows once after its last group.
                m_sums.vat = vatLinesOf(m_sectionVat);
                m_sums.gross = m_sectionVat.gross();
                // With several groups the document total follows, so each group shows a plain
                // gross; a single group's gross is the final amount.
                m_sums.grossLabel = severalSections() ? QStringLiteral("Summe brutto:") : finalAmountLabel();
            }
            return true;
        };
        band.height = [this](const BandContext &) { return sumsBlockHeight(m_sums, m_context.settings.madeInGermany); };
        band.paint = [this](BandCanvas &canvas, const BandContext &) {
            paintSumsBlock(canvas, m_sums, m_context.settings, m_furniture);
        };
        // Closing the group blanks the footer amount and the continuation's carried total until
        // the next section opens.
        band.afterPrint = [this](const BandContext &) {
            clearSums();
            m_groupOpen = false;
        };
        return band;
    }

    Band closingBand()
    {
        Band band;
        const QString text = QString::fromUtf8(kCostStatementClosing);
        // Reserves the wrapped lines at 180 mm plus 5 mm, of which 3 mm sit above the text.
        band.height = [text](const BandContext &) {
            return wrapText(text, FontStyle{8, false, true}, mm(180)).size() * lineHeight(FontStyle{8, false, true}) + mm(5);
        };
        band.paint = [text](BandCanvas &canvas, const BandContext &) {
            canvas.wrapped(0, mm(3), canvas.width(), text, FontStyle{8, false, true});
        };
        return band;
    }

    // The whole amount of a document of several status groups, once after its last group.
    Band documentTotalBand()
    {
        Band band;
        // Printed only when the current document has more than one status group.
        band.beforePrint = [this](const BandContext &) { return severalSections(); };
        band.height = [this](const BandContext &) {
            // The heading, net and gross rows plus one row per VAT rate, plus 6 mm. For example,
            // two rates give 5 × step + 6 mm.
            return mm(6) + (3 + m_documentVat.byRate().size()) * (lineHeight(fonts::kBody) + mm(0.8));
        };
        band.paint = [this](BandCanvas &canvas, const BandContext &) {
            const double w = canvas.width();
            const double labelX = mm(95);
            const double step = lineHeight(fonts::kBody) + mm(0.8);
            double y = mm(3);
            canvas.textAt(labelX, y, w - labelX, m_current->isCreditNote() ? QStringLiteral("Gesamtbetrag der Gutschrift")
                                                                          : QStringLiteral("Gesamtbetrag des Belegs"),
                          fonts::kBodyBold);
            y += step;
            auto row = [&](const QString &label, double value, const FontStyle &font, const QString &role) {
                canvas.textAt(labelX, y, mm(50), label, font);
                canvas.textAt(mm(130), y, w - mm(130), masks().amount(value), font, Qt::AlignRight).role = role;
                y += step;
            };
            row(QStringLiteral("Gesamtbetrag netto:"), m_documentVat.net(), fonts::kBody, QStringLiteral("documentNet"));
            for (const VatRateTotal &rate : m_documentVat.byRate())
                row(QStringLiteral("Zzgl. MwSt ") + ReportMasks::rate(rate.rate) + QStringLiteral("%:"), rate.vat, fonts::kBody,
                    QStringLiteral("documentVat"));
            // The rule sits just above the gross row, which is pushed 0.6 mm lower to clear it.
            canvas.line(labelX, y - mm(0.3), w, y - mm(0.3), mm(0.3));
            y += mm(0.6);
            row(finalAmountLabel(), m_documentVat.gross(), FontStyle{10, true}, QStringLiteral("documentGross"));
        };
        return band;
    }

    // The payment part of an invoice (not of a credit note) after its last sums: the laboratory's bank
    // account, and the GiroCode when the laboratory prints it — a banking app reads the transfer of the whole
    // amount with the invoice number.
    Band paymentBand()
    {
        Band band;
        // Skipped for credit notes and when the lab has no IBAN. The code image is cleared each
        // time so a previous document's code cannot carry over.
        band.beforePrint = [this](const BandContext &) {
            const ReportLabData &lab = m_context.lab;
            if (!m_current || m_current->isCreditNote() || lab.iban.isEmpty())
                return false;
            m_giroCode = QImage();
            const double amount = m_documentVat.gross();
            // The code is made only when the lab enables it and giroCodeAmountFits accepts the
            // document's gross total.
            if (lab.giroCode && giroCodeAmountFits(amount)) {
                GiroCodeTransfer transfer{lab.bic, lab.name, lab.iban, amount, m_current->numberToPrint()};
                m_giroCode = qrCodeImage(giroCodePayload(transfer));
            }
            return true;
        };
        band.height = [this](const BandContext &) {
            // Without a code the band holds three small lines below 4 mm; with one it is the 30 mm
            // code plus 6 mm.
            return m_giroCode.isNull() ? mm(4) + 3 * (lineHeight(fonts::kSmall) + mm(0.6)) : kGiroCodeSize + mm(6);
        };
        band.paint = [this](BandCanvas &canvas, const BandContext &) {
            const ReportLabData &lab = m_context.lab;
            const double step = lineHeight(fonts::kSmall) + mm(0.6);
            double x = 0;
            double y = mm(4);
            // With a code, the texts start 34 mm in, beside the image, and the bank line follows
            // the three code lines; otherwise the bank line sits at the left, 4 mm down.
            if (!m_giroCode.isNull()) {
                canvas.image(QRectF(0, mm(4), kGiroCodeSize, kGiroCodeSize), m_giroCode, true);
                x = kGiroCodeSize + mm(4);
                y = mm(8);
                canvas.textAt(x, y, mm(100), QStringLiteral("Bequem bezahlen mit GiroCode"), fonts::kSmallBold).role =
                    QStringLiteral("giroCodeTitle");
                y += step;
                canvas.textAt(x, y, mm(100), QStringLiteral("Scannen Sie den Code mit Ihrer Banking-App."), fonts::kSmall,
                              Qt::AlignLeft, kGrey);
                y += step;
                canvas.textAt(x, y, mm(120),
                              QStringLiteral("Betrag: ") + masks().amount(m_documentVat.gross())
                                  + QStringLiteral(", Verwendungszweck: ") + m_current->numberToPrint(),
                              fonts::kSmall, Qt::AlignLeft, kGrey);
                y += step;
            }
            QString account = QStringLiteral("Bankverbindung: ");
            // Bank name and BIC are optional. For example, "Bankverbindung: IBAN …" prints when
            // both are empty.
            if (!lab.bank.isEmpty())
                account += lab.bank + QStringLiteral(", ");
            account += QStringLiteral("IBAN ") + formattedIban(lab.iban);
            if (!lab.bic.isEmpty())
                account += QStringLiteral(", BIC ") + lab.bic;
            canvas.textAt(x, y, canvas.width() - x, account, fonts::kSmall).role = QStringLiteral("bankAccount");
        };
        return band;
    }

    Band blueNoteBand()
    {
        Band band;
        const QString text = QString::fromUtf8(kBlueNote);
        // Prints only if a blue line was counted since the document opened.
        band.beforePrint = [this](const BandContext &) { return m_blue > 0; };
        band.height = [text](const BandContext &) {
            return wrapText(text, fonts::kBody, mm(180)).size() * lineHeight(fonts::kBody) + mm(5);
        };
        band.paint = [text](BandCanvas &canvas, const BandContext &) {
            canvas.wrapped(0, mm(3), canvas.width(), text, fonts::kBody, kBlue, QStringLiteral("blueNote"));
        };
        // Cleared after printing; document.opened also clears it for the next document.
        band.afterPrint = [this](const BandContext &) { m_blue = 0; };
        return band;
    }

    Family m_family;
    LayoutContext &m_context;
    PageFurniture m_furniture;
    QString m_title;
    // Keyed by document number; m_current points into this hash.
    QHash<QString, DocumentHeader> m_headers;
    QList<DocumentLine> m_lines;

    QHash<QString, int> m_sectionCount;  // status groups of each document
    // Page number within the open section, shown as "Seite n" and tested by the continuation band.
    int m_pageCounter = 1;
    // True from a section's opening until its sums band prints; it drives the footer amount and
    // continuation total.
    bool m_groupOpen = false;
    const DocumentHeader *m_current = nullptr;
    int m_status = 0;
    // Running net sums of the open section, fed by detail afterPrint and cleared by clearSums.
    double m_services = 0, m_material = 0, m_metal = 0, m_teeth = 0, m_other = 0;
    VatTotals m_sectionVat;   // the printed amounts of the running group
    VatTotals m_documentVat;  // the printed amounts of the whole document
    int m_blue = 0;
    // Snapshot of the sums taken when the sums band is about to print.
    SumsBlock m_sums;
    // Set in paymentBand's beforePrint; a null image means no code prints.
    QImage m_giroCode;
    static constexpr double kGiroCodeSize = mm(30);
};

}

QString printedPaymentTerms(const LayoutContext &context, const DocumentHeader &header)
{
    // The terms come from the header, the lab's data, the discount settings and today's date.
    const PaymentTermsFacts facts = paymentTermsOf(header, context.lab, context.settings.discountOnService,
                                                   context.settings.discountOnMaterial, context.settings.today);
    // Numbers starting with 'R' get the full invoice terms; all others get the discount sentence
    // alone.
    return header.nr.startsWith(QLatin1Char('R')) ? invoicePaymentTerms(facts) : discountSentence(facts);
}

QString conformityAndDiscountText(const LayoutContext &context, const QString &terms)
{
    // The conformity sentence is included only when the setting prints it on the document.
    QString text = context.settings.konformitaetAufRechnung ? context.lab.conformitySentence() : QString();
    const QString discount = terms.trimmed();
    // Terms are trimmed; two non-empty parts are joined with a blank line, and two empty parts
    // give an empty string.
    if (!discount.isEmpty())
        text = text.isEmpty() ? discount : text + QStringLiteral("\n\n") + discount;
    return text;
}

Band conformityBand(LayoutContext &context, std::function<QString()> terms)
{
    Band band;
    // The text is rebuilt at each call so it follows the current document; context is held by
    // reference, so it must outlive the band.
    auto text = [&context, terms] { return conformityAndDiscountText(context, terms ? terms() : QString()); };
    // A blank text suppresses the band entirely.
    band.beforePrint = [text](const BandContext &) { return !text().trimmed().isEmpty(); };
    band.height = [text](const BandContext &) { return richTextHeight(text(), QString(), fonts::kSmall, mm(174)) + mm(8); };
    band.paint = [&context, text](BandCanvas &canvas, const BandContext &) {
        const QString shown = text();
        const double width = canvas.width() - mm(6);
        const double height = richTextHeight(shown, QString(), fonts::kSmall, width);
        canvas.richText(QRectF(mm(3), mm(4), width, height), shown, QString(), fonts::kSmall);
        // The frame is drawn only when the conformity sentence is printed and the border setting
        // is on.
        if (context.settings.konformitaetAufRechnung && context.settings.konformitaetBorder)
            canvas.frame(QRectF(0, mm(2), canvas.width(), height + mm(4)), mm(0.3));
    };
    return band;
}

double sumsBlockHeight(const SumsBlock &sums, bool madeInGermany)
{
    const double step = lineHeight(fonts::kBody) + mm(0.8);
    // The right column has services, material, net, one row per VAT line and gross, giving 4 + n
    // steps. For example, one VAT rate gives 5 steps + 10 mm, plus 8 mm for the Made in Germany
    // mark.
    return mm(4) + (4 + sums.vat.size()) * step + mm(6) + (madeInGermany ? mm(8) : 0);
}

void paintSumsBlock(BandCanvas &canvas, const SumsBlock &sums, const ReportSettings &settings, const PageFurniture &furniture)
{
    const ReportMasks &masks = settings.masks;
    const double w = canvas.width();
    const double step = lineHeight(fonts::kBody) + mm(0.8);
    canvas.line(0, mm(1), w, mm(1), mm(0.3));
    const double y = mm(3);
    // The three left-hand material rows sit at fixed row positions beside the first right-hand
    // rows.
    auto left = [&](int row, const QString &label, double value) {
        canvas.textAt(0, y + row * step, mm(32), label, fonts::kBody, Qt::AlignLeft, kGrey);
        canvas.textAt(mm(32), y + row * step, mm(30), masks.amount(value), fonts::kBody, Qt::AlignRight);
    };
    left(0, QStringLiteral("Edelmetall:"), sums.metal);
    left(1, QStringLiteral("Zähne:"), sums.teeth);
    left(2, QStringLiteral("Sonst. Material:"), sums.other);

    const double labelX = mm(95);
    double ry = y;
    auto right = [&](const QString &label, double value, const FontStyle &font, const QString &role) {
        canvas.textAt(labelX, ry, mm(50), label, font);
        canvas.textAt(mm(130), ry, w - mm(130), masks.amount(value), font, Qt::AlignRight).role = role;
        ry += step;
    };
    right(QStringLiteral("Summe Leistung:"), sums.services, fonts::kBody, QStringLiteral("sumServices"));
    right(QStringLiteral("Summe Material:"), sums.material, fonts::kBody, QStringLiteral("sumMaterial"));
    canvas.line(labelX, ry - mm(0.3), w, ry - mm(0.3), mm(0.2), kRuleGrey);
    // The net is always services + material, the same figure as the running footer total.
    right(QStringLiteral("Gesamtbetrag:"), sums.services + sums.material, fonts::kBodyBold, QStringLiteral("sumNet"));
    for (const VatLine &vat : sums.vat)
        right(QStringLiteral("Zzgl. MwSt ") + ReportMasks::rate(vat.rate) + QStringLiteral("%:"), vat.amount, fonts::kBody,
              QStringLiteral("vatLine"));
    canvas.line(labelX, ry - mm(0.3), w, ry - mm(0.3), mm(0.3));
    ry += mm(0.6);
    right(sums.grossLabel, sums.gross, FontStyle{10, true}, QStringLiteral("sumGross"));
    // Two rules under the gross row give it a double underline.
    canvas.line(labelX, ry - mm(0.2), w, ry - mm(0.2), mm(0.3));
    canvas.line(labelX, ry + mm(0.5), w, ry + mm(0.5), mm(0.3));
    // The mark sits 2 mm below the last rule, in the 8 mm that sumsBlockHeight reserves for it.
    if (settings.madeInGermany)
        furniture.paintMadeInGermany(canvas, 0, ry + mm(2));
}

ReportDocument layoutInvoice(LayoutContext &context, const QList<DocumentHeader> &headers, const QList<DocumentLine> &lines)
{
    // Invoices pass an empty title because titleOf builds their titles.
    return DocumentFamilyLayout(Family::Invoice, context, QString()).build(headers, lines);
}

ReportDocument layoutQuoteOrderGoodwill(LayoutContext &context, const QList<DocumentHeader> &headers,
                                        const QList<DocumentLine> &lines, const QString &title)
{
    return DocumentFamilyLayout(Family::Offer, context, title).build(headers, lines);
}

ReportDocument layoutCostStatement(LayoutContext &context, const QList<DocumentHeader> &headers,
                                   const QList<DocumentLine> &lines)
{
    // The configured cost-statement title is used both as the report title and, through titleOf,
    // on each page header.
    return DocumentFamilyLayout(Family::CostStatement, context, context.settings.kostennachweisTitel).build(headers, lines);
}

}
