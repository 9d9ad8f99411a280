/*
 * Lays out the sheets built on a document header: the difference-cost and patient-share sheets,
 * the short document and the technician's job sheet. The two sums sheets share SumsSheet. Its
 * build indexes the headers by number, keeps only the lines whose document has a header, and lists
 * the documents in the order the lines bring them. It then runs a BandReport with one detail row
 * per document, each opening a group that starts a page with the document header and restarts the
 * page count. The compute function runs twice per document, once to measure the band and once to
 * paint it, so it must give the same rows both times.
 */
#include "catalogue/pricelookup.h"
#include "reports/documentlayouts.h"

#include <QHash>

namespace velmo {

namespace {

const char *const kPatientShareClosing =
    "Diese Aufstellung ist keine Rechnung - Sie dient ausschließlich dem Patient als Abrechnungshilfe.";

double listPrice(LayoutContext &context, const DocumentHeader &header, const DocumentLine &line)
{
    // Without a price lookup in the context, every list price is 0.
    return context.prices ? context.prices->storedPrice(header.preislistenNr, line.bebSatzNr) : 0;
}

double grossFactor(const DocumentLine &line)
{
    // Net to gross with the line's VAT rate in percent: 19 gives 1.19.
    return 1.0 + line.mwstSatz / 100.0;
}

// One row of a sums table: a label, optional middle text and the amount.
struct SumRow {
    QString label;
    QString middle;
    double value = 0;
    bool bold = false;
    // Draws a rule from 100 mm to the right edge just above the row, under the amounts.
    bool ruleAbove = false;
};

// A sheet that prints only sums: a group of pages per document with the document's header, its rows
// computed from the positions, and a closing line.
class SumsSheet
{
public:
    using Compute = std::function<QList<SumRow>(const DocumentHeader &, const QList<DocumentLine> &)>;

    SumsSheet(LayoutContext &context, QString title, QString intro, Compute compute, QString closing)
        : m_context(context), m_furniture(context.lab, context.settings), m_title(std::move(title)),
          m_intro(std::move(intro)), m_compute(std::move(compute)), m_closing(std::move(closing))
    {
    }

    ReportDocument build(const QList<DocumentHeader> &headers, const QList<DocumentLine> &lines)
    {
        // Headers are keyed by number; a duplicate number keeps the last header given.
        for (const DocumentHeader &h : headers)
            m_headers.insert(h.nr, h);
        QList<DocumentLine> rows;
        for (const DocumentLine &l : lines)
            if (m_headers.contains(l.belegNr))
                rows << l;
        // Lines are expected to come ordered by document. A number that reappears after another
        // document gets a second row, showing all of its lines again.
        m_documents.clear();
        for (const DocumentLine &l : rows)
            if (m_documents.isEmpty() || m_documents.last() != l.belegNr)
                m_documents << l.belegNr;
        for (const DocumentLine &l : rows)
            m_linesOf[l.belegNr] << l;

        BandReport report;
        report.page = m_context.settings.page;
        // The logo repeats on every page here, not only the first.
        report.pageHeaders << m_furniture.logoBand();
        // m_pageCounter is reset to 1 when a document's group opens and incremented after each
        // footer, so each document counts its own pages.
        Band footer = m_furniture.footerBand([this] { return FooterLine{QStringLiteral("Seite %1").arg(m_pageCounter), {}}; },
                                             m_context.settings.spalte4Fusszeile);
        footer.afterPrint = [this](const BandContext &) { ++m_pageCounter; };
        report.pageFooters << footer;

        BandGroup group;
        // Each row is one document, so every row opens its own group and therefore its own page.
        group.key = [this](int row) { return m_documents.at(row); };
        group.startsNewPage = true;
        group.opened = [this](int) { m_pageCounter = 1; };
        Band header;
        // Fixed 64 mm for the document header; the rule under it is drawn at 62 mm.
        header.height = [](const BandContext &) { return mm(64); };
        header.paint = [this](BandCanvas &canvas, const BandContext &context) {
            const DocumentHeader &h = m_headers[m_documents.at(context.row)];
            paintDocumentHeader(canvas, m_furniture, m_context.settings, h, m_title);
            canvas.line(0, mm(62), canvas.width(), mm(62), mm(0.3));
        };
        group.headers << header;
        report.groups << group;

        Band sums;
        sums.height = [this](const BandContext &context) {
            const QString nr = m_documents.at(context.row);
            // Reserves 10 mm for the intro and 14 mm for the closing, then adds each row. Three
            // single-line regular rows give 24 mm + 3 × (one line + 2.2 mm).
            double height = mm(10) + mm(14);
            for (const SumRow &row : m_compute(m_headers[nr], m_linesOf[nr]))
                height += rowHeight(row);
            return height;
        };
        sums.paint = [this](BandCanvas &canvas, const BandContext &context) {
            const QString nr = m_documents.at(context.row);
            const QList<SumRow> rows = m_compute(m_headers[nr], m_linesOf[nr]);
            double y = mm(2);
            if (!m_intro.isEmpty()) {
                canvas.textAt(0, y, canvas.width(), m_intro, fonts::kBodyBold);
                y += mm(8);
            }
            for (const SumRow &row : rows) {
                const FontStyle font = row.bold ? fonts::kBodyBold : fonts::kBody;
                if (row.ruleAbove)
                    canvas.line(mm(100), y - mm(0.8), canvas.width(), y - mm(0.8), mm(0.3));
                // A row with a middle text narrows its label from 140 mm to 95 mm. The middle text
                // stands at 97 mm, and the amount runs right-aligned from 140 mm to the edge.
                const double labelWidth = row.middle.isEmpty() ? mm(140) : mm(95);
                canvas.wrapped(0, y, labelWidth, row.label, font);
                if (!row.middle.isEmpty())
                    canvas.textAt(mm(97), y, mm(45), row.middle, font);
                canvas.textAt(mm(140), y, canvas.width() - mm(140), m_context.settings.masks.amount(row.value), font,
                              Qt::AlignRight)
                    .role = QStringLiteral("sheetValue");
                y += rowHeight(row);
            }
            // The closing text goes 6 mm below the last row in 8 pt italic. The difference sheet
            // passes none.
            canvas.wrapped(0, y + mm(6), canvas.width(), m_closing, FontStyle{8, false, true});
        };
        report.details << sums;
        return report.run(int(m_documents.size()), m_title);
    }

private:
    static double rowHeight(const SumRow &row)
    {
        const FontStyle font = row.bold ? fonts::kBodyBold : fonts::kBody;
        // Wraps at the same widths as the painting code, so the measured band height matches the
        // height painted; an empty label still counts as one line.
        const qsizetype lines = wrapText(row.label, font, row.middle.isEmpty() ? mm(140) : mm(95)).size();
        return qMax<qsizetype>(1, lines) * lineHeight(font) + mm(2.2);
    }

    LayoutContext &m_context;
    PageFurniture m_furniture;
    QString m_title;
    QString m_intro;
    Compute m_compute;
    QString m_closing;
    QHash<QString, DocumentHeader> m_headers;
    QStringList m_documents;
    QHash<QString, QList<DocumentLine>> m_linesOf;
    int m_pageCounter = 1;
};

}

ReportDocument layoutDifferenceSheet(LayoutContext &context, const QList<DocumentHeader> &headers,
                                     const QList<DocumentLine> &lines)
{
    // All values are gross. Lines with status 91 count only toward the cost statement, as quantity
    // × costStatementUnitPrice × factor. Every other line counts as material or service by
    // isMaterial, and also toward the cost statement when not private. A 100 net service at 19 %
    // adds 119 to both totals, so the difference is 0. A private 50 net service adds 59.50 to
    // services only.
    auto compute = [&context](const DocumentHeader &h, const QList<DocumentLine> &lines) {
        double services = 0, material = 0, kn = 0;
        for (const DocumentLine &l : lines) {
            const double factor = grossFactor(l);
            if (l.status == 91) {
                kn += l.menge * costStatementUnitPrice(context, h, l) * factor;
                continue;
            }
            if (!l.isPrivate())
                kn += l.preis * factor;
            (l.isMaterial() ? material : services) += l.preis * factor;
        }
        // The difference row is bold with a rule above it.
        return QList<SumRow>{
            {QStringLiteral("Summe der Leistungen"), {}, services},
            {QStringLiteral("+   Summe der Materialien"), {}, material},
            {QStringLiteral("-   Summe des Kostennachweises (inkl. Kosten für NEM-Legierung)"), {}, kn},
            {QStringLiteral("Differenz"), {}, services + material - kn, true, true},
        };
    };
    return SumsSheet(context, QStringLiteral("DIFFERENZKOSTEN"), QString(), compute, QString())
        .build(headers, lines);
}

ReportDocument layoutPatientShare(LayoutContext &context, const QList<DocumentHeader> &headers,
                                  const QList<DocumentLine> &lines)
{
    // Lines with status 90 are ignored. A line without a price is valued at quantity × list price.
    auto compute = [&context](const DocumentHeader &h, const QList<DocumentLine> &lines) {
        double invoice = 0, subsidisable = 0, alloy = 0, nemRefund = 0;
        for (const DocumentLine &l : lines) {
            if (l.status == 90)
                continue;
            const double factor = grossFactor(l);
            const double value = l.preis != 0 ? l.preis * factor : l.menge * listPrice(context, h, l) * factor;
            // Status 91 adds its refund to the NEM share and its value to the subsidisable sum,
            // but not to the invoice.
            if (l.status == 91) {
                nemRefund += l.menge * l.kassenZuschuss * factor;
                subsidisable += value;
                continue;
            }
            invoice += value;
            if (l.isMaterial() && l.bebMatTyp == 0)
                alloy += value;
            if (!l.isPrivate())
                subsidisable += value;
        }
        // With 500 subsidisable and a patient share of 40 %, the insurer pays 300. An invoice of
        // 800 leaves 500 to the patient. An alloy of 120 with a 20 refund adds 100, so the
        // estimate is 600.
        const double share = h.patientenAnteil;
        const double insurer = subsidisable * (100.0 - share) / 100.0;
        return QList<SumRow>{
            {QStringLiteral("Leistungen gesamt"), QStringLiteral("Rechnungssumme:"), invoice},
            {QStringLiteral("Anteil der bezuschußbaren Leistungen"), {}, subsidisable},
            {QString::asprintf("Davon werden %3.0f%% von der Kasse erstattet", 100.0 - share), {}, insurer},
            {QStringLiteral("Die Kosten der verwendeten Legierung"), {}, alloy},
            {QStringLiteral("NEM-Anteil Kassenerstattung"), {}, nemRefund},
            {QStringLiteral("Patientenanteil der GesamtRechnung"), {}, invoice - insurer, false, true},
            {QStringLiteral("Patientenanteil der Legierung"), {}, alloy - nemRefund},
            {QStringLiteral("Ihr Kostenanteil für unsere Zahntechnische Leistungen beträgt voraussichtlich:"), {},
             (invoice - insurer) + (alloy - nemRefund), true, true},
        };
    };
    return SumsSheet(context, QStringLiteral("PATIENTENANTEIL"), QStringLiteral("Alle Preise inkl. ges. MwSt."), compute,
                     QString::fromUtf8(kPatientShareClosing))
        .build(headers, lines);
}

// Prints one page group per header: the document header with column heads, the trimmed short text
// with the net total, and then the conformity and totals blocks. pageCounter, sums and shown are
// locals captured by reference by the band lambdas, all used within report.run below.
ReportDocument layoutShortDocument(LayoutContext &context, const QList<DocumentHeader> &headers, const QString &title)
{
    PageFurniture furniture(context.lab, context.settings);
    int pageCounter = 1;
    SumsBlock sums;

    BandReport report;
    report.page = context.settings.page;
    report.pageHeaders << furniture.logoBand();
    Band footer = furniture.footerBand([&pageCounter] { return FooterLine{QStringLiteral("Seite %1").arg(pageCounter), {}}; },
                                       context.settings.spalte4Fusszeile);
    footer.afterPrint = [&pageCounter](const BandContext &) { ++pageCounter; };
    report.pageFooters << footer;

    BandGroup group;
    group.key = [&headers](int row) { return headers.at(row).nr; };
    group.startsNewPage = true;
    // Set when a group opens and read by the conformity band for the payment terms. Before any
    // group has opened it is null, and the terms are empty.
    const DocumentHeader *shown = nullptr;
    group.opened = [&pageCounter, &shown, &headers](int row) {
        pageCounter = 1;
        shown = &headers.at(row);
    };
    Band header;
    // The document header takes 62 mm. paintDocumentHeader returns the y at which the heads line
    // is drawn.
    header.height = [](const BandContext &) { return mm(62) + lineHeight(fonts::kHead) + mm(2); };
    header.paint = [&](BandCanvas &canvas, const BandContext &c) {
        const double y = paintDocumentHeader(canvas, furniture, context.settings, headers.at(c.row), title);
        canvas.textAt(0, y, mm(120), QStringLiteral("Bezeichnung"), fonts::kHead);
        canvas.textAt(mm(120), y, mm(25), QStringLiteral("Menge"), fonts::kHead, Qt::AlignRight);
        canvas.textAt(mm(145), y, canvas.width() - mm(145), QStringLiteral("Preis"), fonts::kHead, Qt::AlignRight);
        const double bottom = y + lineHeight(fonts::kHead) + mm(0.8);
        canvas.line(0, bottom, canvas.width(), bottom, mm(0.3));
    };
    group.headers << header;

    Band conformity = conformityBand(context, [&] { return shown ? printedPaymentTerms(context, *shown) : QString(); });
    Band totals;
    // Fills the shared SumsBlock for this row's document from the header's totals and the reader,
    // and always returns true. The height and paint below read the block filled here.
    totals.beforePrint = [&](const BandContext &c) {
        const DocumentHeader &h = headers.at(c.row);
        sums.metal = context.reader.materialTypeSum(h.nr, 0);
        sums.teeth = context.reader.materialTypeSum(h.nr, 1);
        sums.other = context.reader.materialTypeSum(h.nr, 2);
        sums.services = h.leiNettoSumme;
        sums.material = h.matNettoSumme;
        sums.gross = h.bruttoSumme;
        sums.vat = context.reader.vatBreakdown(h.nr);
        // Credit notes label the gross amount "Gutschriftsbetrag:", everything else
        // "Rechnungsendbetrag:".
        sums.grossLabel = h.isCreditNote() ? QStringLiteral("Gutschriftsbetrag:") : QStringLiteral("Rechnungsendbetrag:");
        return true;
    };
    totals.height = [&](const BandContext &) { return sumsBlockHeight(sums, context.settings.madeInGermany); };
    totals.paint = [&](BandCanvas &canvas, const BandContext &) { paintSumsBlock(canvas, sums, context.settings, furniture); };
    // The conformity band goes before the totals unless KonformitaetPosition is 1, then after
    // them.
    if (!context.settings.konformitaetNachSumme)
        group.footers << conformity;
    group.footers << totals;
    if (context.settings.konformitaetNachSumme)
        group.footers << conformity;
    report.groups << group;

    // The short text, and the net total on its last line.
    Band body;
    body.height = [&](const BandContext &c) {
        // Wraps at 118 mm like the painting code; an empty text still counts as one line, plus 3
        // mm.
        const qsizetype lines = wrapText(headers.at(c.row).kurzText.trimmed(), fonts::kBody, mm(118)).size();
        return qMax<qsizetype>(1, lines) * lineHeight(fonts::kBody) + mm(3);
    };
    body.paint = [&](BandCanvas &canvas, const BandContext &c) {
        const DocumentHeader &h = headers.at(c.row);
        const double used = canvas.wrapped(0, mm(1), mm(118), h.kurzText.trimmed(), fonts::kBody);
        // Takes the value returned by wrapped as the height used and steps back one line, so the
        // price stands on the text's last line. For three lines it lands at 1 mm + 2 lines; for
        // empty text the clamp keeps it at the top.
        const double lastLine = qMax(0.0, used - lineHeight(fonts::kBody));
        canvas.textAt(mm(145), mm(1) + lastLine, canvas.width() - mm(145), context.settings.masks.amount(h.nettoSumme),
                      fonts::kBody, Qt::AlignRight)
            .role = QStringLiteral("linePrice");
    };
    report.details << body;
    return report.run(int(headers.size()), title);
}

// Prints one order's lines for the technicians: a heading with order data on the first page,
// column heads on every page, and one ruled row per line with its last three columns left blank.
// No sums are printed.
ReportDocument layoutJobSheet(LayoutContext &context, const DocumentHeader &order, const QList<DocumentLine> &lines)
{
    PageFurniture furniture(context.lab, context.settings);
    struct Col {
        const char *head;
        double x, width;
    };
    // x and width in report units, computed once for every call.
    static const Col kCols[] = {{"Nr", 0, mm(16)},          {"Bezeichnung", mm(16), mm(58)}, {"Menge", mm(74), mm(16)},
                                {"Techniker", mm(92), mm(18)}, {"Ausgeführt", mm(110), mm(20)}, {"Datum", mm(130), mm(20)},
                                {"Bemerkung", mm(150), mm(30)}};

    BandReport report;
    report.page = context.settings.page;
    Band heading;
    heading.height = [](const BandContext &) { return mm(34); };
    heading.paint = [&](BandCanvas &canvas, const BandContext &) {
        canvas.textAt(0, mm(2), canvas.width(), QStringLiteral("Technikerlaufzettel : ") + order.nr, fonts::kTitle).role =
            QStringLiteral("title");
        const double step = lineHeight(fonts::kBody) + mm(1);
        auto field = [&](double x, double y, const QString &label, const QString &value) {
            canvas.textAt(x, y, mm(24), label, fonts::kBody, Qt::AlignLeft, kGrey);
            canvas.textAt(x + mm(24), y, mm(60), value, fonts::kBody);
        };
        field(0, mm(13), QStringLiteral("Kunde:"), order.kundenKrz);
        field(mm(92), mm(13), QStringLiteral("Patient:"), order.patientenName);
        field(0, mm(13) + step, QStringLiteral("Zahnfarbe:"),
              order.zahnfarbe1 + QLatin1Char(' ') + order.zahnfarbe2 + QLatin1Char(' ') + order.zahnfarbe3);
        field(mm(92), mm(13) + step, QStringLiteral("Arbeitsart:"), order.arbeitsart);
    };
    report.firstPageHeaders << heading;
    Band heads = Band::fixed(lineHeight(fonts::kHead) + mm(3), [](BandCanvas &canvas, const BandContext &) {
        for (const Col &c : kCols)
            canvas.textAt(c.x, 0, c.width - mm(1), QString::fromUtf8(c.head), fonts::kHead);
        canvas.line(0, lineHeight(fonts::kHead) + mm(0.8), canvas.width(), lineHeight(fonts::kHead) + mm(0.8), mm(0.3));
    });
    report.pageHeaders << heads;
    // The footer gets no text provider. Its paint function is then replaced by one that calls the
    // original, captured by copy, and adds the page number.
    report.pageFooters << furniture.footerBand(nullptr, true);
    report.pageFooters.first().paint = [&, paint = report.pageFooters.first().paint](BandCanvas &canvas, const BandContext &c) {
        paint(canvas, c);
        // c.page + 1 is printed, so page index 0 shows as "Seite 1".
        canvas.textAt(0, 0, mm(60), QStringLiteral("Seite %1").arg(c.page + 1), fonts::kBody).role = QStringLiteral("pageNumber");
    };

    Band row;
    row.height = [&](const BandContext &c) {
        // Wraps at 57 mm, 1 mm less than the column, plus 2 mm above and below. paint recomputes
        // the same height for its rules.
        const qsizetype n = wrapText(lines.at(c.row).bebBezeichnung, fonts::kBody, mm(57)).size();
        return qMax<qsizetype>(1, n) * lineHeight(fonts::kBody) + mm(4);
    };
    row.paint = [&](BandCanvas &canvas, const BandContext &c) {
        const DocumentLine &l = lines.at(c.row);
        const double h = qMax<qsizetype>(1, wrapText(l.bebBezeichnung, fonts::kBody, mm(57)).size()) * lineHeight(fonts::kBody) + mm(4);
        canvas.textAt(kCols[0].x, mm(2), kCols[0].width, l.bebNr, fonts::kBody);
        canvas.wrapped(kCols[1].x, mm(2), mm(57), l.bebBezeichnung, fonts::kBody);
        canvas.textAt(kCols[2].x, mm(2), kCols[2].width - mm(2), context.settings.masks.quantity(l.menge), fonts::kBody,
                      Qt::AlignRight);
        canvas.textAt(kCols[3].x, mm(2), kCols[3].width, l.technikerKrz, fonts::kBody);
        canvas.line(0, h, canvas.width(), h, mm(0.15), kRuleGrey);
        // Draws vertical rules 1 mm left of "Ausgeführt", "Datum" and "Bemerkung". Nothing is
        // printed in those columns.
        for (int i = 4; i < 7; ++i)
            canvas.line(kCols[i].x - mm(1), 0, kCols[i].x - mm(1), h, mm(0.15), kRuleGrey);
    };
    report.details << row;
    return report.run(int(lines.size()), QStringLiteral("Technikerlaufzettel"));
}

}
