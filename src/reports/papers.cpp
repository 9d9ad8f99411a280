/*
 * Lays out the papers that accompany an invoice's prosthesis: the conformity declaration, the
 * material certificate and the guarantee. All three go through PaperLayout, which turns invoice
 * headers and their lines into a grouped band report. build indexes the headers by number, picks
 * the rows, and groups them by document number, each group starting a new page. Opening a group
 * resets the page counter and points m_current at its header, which the head, continuation and
 * closing bands read; the footer counts the page up after each one is printed. The three public
 * functions differ in their columns, head fields, closing text and signer.
 */
#include "reports/documentlayouts.h"

#include <QHash>
#include <QRegularExpression>

namespace velmo {

namespace {

// The blank in the sentence is left on the paper for the years to be filled in.
const char *const kGuaranteeText = "Wir gewähren Ihnen auf Ihren Zahnersatz einen Garantieanspruch von _______ Jahren.";

struct PaperColumn {
    QString head;
    double width;
    std::function<QString(const DocumentLine &)> value;
};

// A labelled value of a paper's head ("Patient:", the name); the value wraps under its label's column.
struct PaperField {
    QString label;
    QString value;
    QString role;
};
using PaperFields = std::function<QList<PaperField>(const DocumentHeader &)>;

// Given in millimetres: values start this far right of their labels, both in paint and in the
// height estimate.
constexpr double kFieldLabelWidth = 32;  // mm

// Date, patient, dentist and telephone: the head of the material certificate and the guarantee.
QList<PaperField> standardFields(const LayoutContext &context, const DocumentHeader &h)
{
    // Only the date carries a role, so headerBand prints it on a single line; the other values
    // wrap.
    return {{QStringLiteral("Datum:"), context.settings.date(h.dateToPrint(context.settings.today)), QStringLiteral("printDate")},
            {QStringLiteral("Patient:"), h.patientenName, {}},
            {QStringLiteral("Verordnet durch:"), (h.titel + QLatin1Char(' ') + h.name).trimmed(), {}},
            {QStringLiteral("Tel.:"), h.tel1, {}}};
}

// The papers that go with an invoice's prosthesis: one group of pages per invoice, headed by the paper's
// title with the invoice number, the date and the patient, then the material lines, then the closing text
// with place, date and signature. Each invoice's paper counts its own pages.
class PaperLayout
{
public:
    // The bands capture this and m_context by reference, so the layout and the context must stay
    // alive while build's report.run paints. The default fields also capture context by reference.
    PaperLayout(LayoutContext &context, QString titlePrefix, QString continuationPrefix, QList<PaperColumn> columns,
                QString closingText)
        : m_context(context), m_furniture(context.lab, context.settings), m_titlePrefix(std::move(titlePrefix)),
          m_continuationPrefix(std::move(continuationPrefix)), m_columns(std::move(columns)),
          m_closingText(std::move(closingText)),
          m_fields([&context](const DocumentHeader &h) { return standardFields(context, h); })
    {
    }

    // Other fields in the head than date, patient, dentist and telephone.
    PaperLayout &withFields(PaperFields fields)
    {
        m_fields = std::move(fields);
        // Returning *this lets the setters chain on a temporary before build.
        return *this;
    }
    // A line under the signature naming who signs ("Verantwortliche Person: …").
    PaperLayout &withSigner(QString signer)
    {
        // Setting a signer makes closingBand add room for it and paint it under the signature.
        m_signer = std::move(signer);
        return *this;
    }

    // With lines: a group per invoice that has lines; without columns: one group per header.
    ReportDocument build(const QList<DocumentHeader> &headers, const QList<DocumentLine> &lines, const QString &title)
    {
        // A duplicate number keeps the last header that was inserted.
        for (const DocumentHeader &h : headers)
            m_headers.insert(h.nr, h);
        // Without columns (the guarantee), each header gets an empty line carrying only its
        // number, so every header still forms a group; the lines passed in are ignored.
        if (m_columns.isEmpty()) {
            for (const DocumentHeader &h : headers) {
                DocumentLine placeholder;
                placeholder.belegNr = h.nr;
                m_rows << placeholder;
            }
        } else {
            // Lines whose document number has no header are dropped, and a header without any
            // lines gets no paper.
            for (const DocumentLine &l : lines)
                if (m_headers.contains(l.belegNr))
                    m_rows << l;
        }

        BandReport report;
        report.page = m_context.settings.page;
        report.pageHeaders << m_furniture.logoBand() << continuationBand();
        // The callback reads m_pageCounter at paint time, so the footer shows the page number
        // within the current invoice's paper.
        Band footer = m_furniture.footerBand([this] { return FooterLine{QStringLiteral("Seite %1").arg(m_pageCounter), {}}; },
                                             true);
        // Counting up after the footer prints makes the next page of the same group show n+1;
        // group.opened resets the counter to 1.
        footer.afterPrint = [this](const BandContext &) { ++m_pageCounter; };
        report.pageFooters << footer;

        BandGroup group;
        group.key = [this](int row) { return m_rows.at(row).belegNr; };
        group.startsNewPage = true;
        // Every row number was inserted into m_headers above, so operator[] finds an existing
        // entry and inserts nothing; m_current thus points at a stored header.
        group.opened = [this](int row) {
            m_pageCounter = 1;
            m_current = &m_headers[m_rows.at(row).belegNr];
        };
        group.headers << headerBand();
        group.footers << closingBand();
        report.groups << group;
        // Without columns there is no detail band, and the placeholder rows only drive the groups.
        if (!m_columns.isEmpty())
            report.details << detailBand();
        return report.run(int(m_rows.size()), title);
    }

private:
    // The paper is titled with scheinNr when it is set, otherwise with the invoice number.
    QString numberOf(const DocumentHeader &h) const { return h.scheinNr.isEmpty() ? h.nr : h.scheinNr; }

    // Returns the height used: the head line, 0.8 mm down to the rule, and 1.2 mm below the rule.
    double paintHeads(BandCanvas &canvas, double y) const
    {
        double x = 0;
        for (const PaperColumn &column : m_columns) {
            canvas.textAt(x, y, column.width - mm(2), column.head, fonts::kHead);
            x += column.width;
        }
        const double bottom = y + lineHeight(fonts::kHead) + mm(0.8);
        canvas.line(0, bottom, canvas.width(), bottom, mm(0.3));
        return bottom - y + mm(1.2);
    }

    // Each field takes at least one line, with its value wrapped in the width right of the label,
    // plus 1 mm.
    double fieldsHeight(double width) const
    {
        double height = 0;
        for (const PaperField &f : m_fields(*m_current))
            height += qMax<qsizetype>(1, wrapText(f.value, fonts::kBody, width - mm(kFieldLabelWidth)).size())
                          * lineHeight(fonts::kBody)
                      + mm(1);
        return height;
    }

    Band headerBand()
    {
        Band band;
        band.height = [this](const BandContext &) {
            const PageSetup &page = m_context.settings.page;
            const double width = page.size.width() - page.left - page.right;
            // The head is at least 40 mm, else 16 mm plus the fields, plus room for the column
            // heads when there are columns. For example, 30 mm of fields gives max(40, 46) = 46 mm
            // before the heads.
            return qMax(mm(40), mm(16) + fieldsHeight(width)) + (m_columns.isEmpty() ? 0 : lineHeight(fonts::kHead) + mm(2));
        };
        band.paint = [this](BandCanvas &canvas, const BandContext &) {
            const DocumentHeader &h = *m_current;
            canvas.textAt(0, mm(4), canvas.width(), m_titlePrefix + numberOf(h), fonts::kSubtitle).role =
                QStringLiteral("title");
            double y = mm(14);
            for (const PaperField &f : m_fields(h)) {
                canvas.textAt(0, y, mm(kFieldLabelWidth), f.label, fonts::kBody, Qt::AlignLeft, kGrey);
                const double width = canvas.width() - mm(kFieldLabelWidth);
                // A field without a role wraps; a field with a role prints as one text so that the
                // role tags it.
                if (f.role.isEmpty())
                    y += canvas.wrapped(mm(kFieldLabelWidth), y, width, f.value, fonts::kBody);
                else {
                    canvas.textAt(mm(kFieldLabelWidth), y, width, f.value, fonts::kBody).role = f.role;
                    y += lineHeight(fonts::kBody);
                }
                y += mm(1);
            }
            // The heads are placed at least 40 mm down, matching the band's minimum height.
            if (!m_columns.isEmpty())
                paintHeads(canvas, qMax(mm(40), y + mm(2)));
        };
        return band;
    }

    Band continuationBand()
    {
        Band band;
        // Returns true only from the second page of a group onward, once a header is current, and
        // when there is a continuation prefix; the guarantee has none.
        band.beforePrint = [this](const BandContext &) { return m_pageCounter > 1 && m_current && !m_continuationPrefix.isEmpty(); };
        band.height = [this](const BandContext &) { return lineHeight(fonts::kBodyBold) + mm(3) + lineHeight(fonts::kHead) + mm(2); };
        band.paint = [this](BandCanvas &canvas, const BandContext &) {
            canvas.textAt(0, 0, canvas.width(), m_continuationPrefix + numberOf(*m_current), fonts::kBodyBold).role =
                QStringLiteral("continuation");
            paintHeads(canvas, lineHeight(fonts::kBodyBold) + mm(3));
        };
        return band;
    }

    Band detailBand()
    {
        Band band;
        band.height = [this](const BandContext &context) {
            // The row height is the tallest wrapped column (at least one line) plus 1.2 mm; paint
            // starts text 0.6 mm down, splitting that margin.
            qsizetype lines = 1;
            for (const PaperColumn &column : m_columns)
                lines = qMax(lines, wrapText(column.value(m_rows.at(context.row)), fonts::kBody, column.width - mm(2)).size());
            return lines * lineHeight(fonts::kBody) + mm(1.2);
        };
        band.paint = [this](BandCanvas &canvas, const BandContext &context) {
            double x = 0;
            for (const PaperColumn &column : m_columns) {
                canvas.wrapped(x, mm(0.6), column.width - mm(2), column.value(m_rows.at(context.row)), fonts::kBody);
                x += column.width;
            }
        };
        return band;
    }

    // The signature stands right of the place and date (PageFurniture::paintPlaceDateSignature).
    static constexpr double kSignerLeft = 100;
    static constexpr double kSignerWidth = 80;
    // The height of the signer text wrapped to 80 mm.
    double signerHeight() const { return wrapText(m_signer, fonts::kBody, mm(kSignerWidth)).size() * lineHeight(fonts::kBody); }

    Band closingBand()
    {
        Band band;
        band.height = [this](const BandContext &) {
            // The height is a 6 mm top offset, then the closing text, then 26 mm for the place,
            // date and signature block, then the signer plus 2 mm when one is set.
            return mm(6) + richTextHeight(m_closingText, QString(), fonts::kBody, mm(180)) + mm(26)
                   + (m_signer.isEmpty() ? 0 : signerHeight() + mm(2));
        };
        band.paint = [this](BandCanvas &canvas, const BandContext &) {
            canvas.line(0, mm(2), canvas.width(), mm(2), mm(0.2), kRuleGrey);
            const double height = richTextHeight(m_closingText, QString(), fonts::kBody, canvas.width());
            canvas.richText(QRectF(0, mm(6), canvas.width(), height), m_closingText, QString(), fonts::kBody);
            // Place, date and signature follow directly under the closing text, and the signer
            // goes under them at 100 mm, below the signature rule.
            const double signature = m_furniture.paintPlaceDateSignature(canvas, mm(6) + height);
            if (!m_signer.isEmpty())
                canvas.wrapped(mm(kSignerLeft), mm(6) + height + signature, mm(kSignerWidth), m_signer, fonts::kBody);
        };
        return band;
    }

    LayoutContext &m_context;
    PageFurniture m_furniture;
    QString m_titlePrefix;
    QString m_continuationPrefix;
    QList<PaperColumn> m_columns;
    QString m_closingText;
    PaperFields m_fields;
    QString m_signer;
    QHash<QString, DocumentHeader> m_headers;
    QList<DocumentLine> m_rows;
    const DocumentHeader *m_current = nullptr;
    int m_pageCounter = 1;
};

QString sentenceWithBreaks(const ReportLabData &lab)
{
    // The papers set the sentence apart by a line break before and after it.
    return QStringLiteral("\n") + lab.conformitySentence() + QStringLiteral("\n");
}

}

ReportDocument layoutConformity(LayoutContext &context, const QList<DocumentHeader> &headers,
                                const QList<DocumentLine> &materialLines, const QList<DocumentLine> &serviceLines)
{
    QList<PaperColumn> columns{
        {QStringLiteral("Bezeichnung"), mm(72), [](const DocumentLine &l) { return l.bebBezeichnung; }},
        {QStringLiteral("Hersteller"), mm(45), [](const DocumentLine &l) { return l.hersteller; }},
        {QStringLiteral("Chargen-Nr"), mm(38), [](const DocumentLine &l) { return l.batchToPrint(); }},
        {QStringLiteral("CE-Kennz."), mm(25), [](const DocumentLine &l) { return l.ceKennzeichen; }},
    };
    // The device: the kind of work and the services of the document, each named once.
    QHash<QString, QStringList> services;
    // Material lines and unnamed lines are skipped; the contains check keeps each name once per
    // document, in first-seen order.
    for (const DocumentLine &l : serviceLines)
        if (!l.isMaterial() && !l.bebBezeichnung.isEmpty() && !services[l.belegNr].contains(l.bebBezeichnung))
            services[l.belegNr] << l.bebBezeichnung;
    const ReportLabData &lab = context.lab;
    // Blank parts are filtered out before joining with commas.
    const QString manufacturer =
        QStringList{lab.name, lab.strasse, (lab.plz + QLatin1Char(' ') + lab.ort).trimmed()}.filter(QRegularExpression(QStringLiteral("\\S")))
            .join(QStringLiteral(", "));
    // services and manufacturer are captured by value, and context by reference.
    PaperFields fields = [&context, services, manufacturer](const DocumentHeader &h) {
        QList<PaperField> list{{QStringLiteral("Hersteller:"), manufacturer, {}}};
        if (!context.lab.registrierNr.isEmpty())
            list << PaperField{QStringLiteral("Registrier-Nr.:"), context.lab.registrierNr, {}};
        list << PaperField{QStringLiteral("Datum:"), context.settings.date(h.dateToPrint(context.settings.today)),
                           QStringLiteral("printDate")}
             << PaperField{QStringLiteral("Patient:"), h.patientenName.isEmpty() ? h.patientenNr : h.patientenName, {}};
        if (!h.patientenName.isEmpty() && !h.patientenNr.isEmpty())
            list << PaperField{QStringLiteral("Patienten-Nr.:"), h.patientenNr, {}};
        list << PaperField{QStringLiteral("Verordnet durch:"), (h.titel + QLatin1Char(' ') + h.name).trimmed(), {}}
             << PaperField{QStringLiteral("Tel.:"), h.tel1, {}};
        if (!h.arbeitsart.isEmpty())
            list << PaperField{QStringLiteral("Art der Arbeit:"), h.arbeitsart, {}};
        if (!services.value(h.nr).isEmpty())
            list << PaperField{QStringLiteral("Leistungen:"), services.value(h.nr).join(QStringLiteral(", ")), {}};
        return list;
    };
    // A blank name or function is dropped. Because the prefix is never empty, the signer line is
    // always painted, even when both parts are blank.
    const QString responsible = QStringList{lab.verantwortlicher, lab.verantwortlichFunktion}
                                    .filter(QRegularExpression(QStringLiteral("\\S")))
                                    .join(QStringLiteral(", "));
    return PaperLayout(context, QStringLiteral("Konformitätserklärung für Rechnung-Nr.: "),
                       QStringLiteral("Fortsetzung der Konformitätserklärung-Nr: "), columns, sentenceWithBreaks(context.lab))
        .withFields(fields)
        .withSigner(QStringLiteral("Verantwortliche Person: ") + responsible)
        .build(headers, materialLines, QStringLiteral("Konformitätserklärung"));
}

ReportDocument layoutMaterialCertificate(LayoutContext &context, const QList<DocumentHeader> &headers,
                                         const QList<DocumentLine> &materialLines)
{
    QList<PaperColumn> columns{
        {QStringLiteral("Bezeichnung"), mm(46), [](const DocumentLine &l) { return l.bebBezeichnung; }},
        {QStringLiteral("Hersteller"), mm(30), [](const DocumentLine &l) { return l.hersteller; }},
        {QStringLiteral("Charge"), mm(26), [](const DocumentLine &l) { return l.batchToPrint(); }},
        {QStringLiteral("Inhaltsstoffe"), mm(56), [](const DocumentLine &l) { return l.inhaltsstoffe; }},
        {QStringLiteral("CE-Kennz."), mm(22), [](const DocumentLine &l) { return l.ceKennzeichen; }},
    };
    // Uses the default head fields and no signer line.
    return PaperLayout(context, QStringLiteral("Materialnachweis für Rechnung-Nr.: "),
                       QStringLiteral("Fortsetzung des Materialnachweises: "), columns, sentenceWithBreaks(context.lab))
        .build(headers, materialLines, QStringLiteral("Materialnachweis"));
}

ReportDocument layoutGuarantee(LayoutContext &context, const QList<DocumentHeader> &headers)
{
    // With no columns and no continuation prefix, each header gets a head and the guarantee
    // sentence, but no detail rows and no continuation head.
    return PaperLayout(context, QStringLiteral("Garantieerklärung für Rechnung-Nr.: "), QString(), {},
                       QString::fromUtf8(kGuaranteeText))
        .build(headers, {}, QStringLiteral("Garantieerklärung"));
}

}
