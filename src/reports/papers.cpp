#include "reports/documentlayouts.h"

#include <QHash>

namespace velmo {

namespace {

const char *const kGuaranteeText = "Wir gewähren Ihnen auf Ihren Zahnersatz einen Garantieanspruch von _______ Jahren.";

struct PaperColumn {
    QString head;
    double width;
    std::function<QString(const DocumentLine &)> value;
};

// The papers that go with an invoice's prosthesis: one group of pages per invoice, headed by the paper's
// title with the invoice number, the date and the patient, then the material lines, then the closing text
// with place, date and signature. Each invoice's paper counts its own pages.
class PaperLayout
{
public:
    PaperLayout(LayoutContext &context, QString titlePrefix, QString continuationPrefix, QList<PaperColumn> columns,
                QString closingText)
        : m_context(context), m_furniture(context.lab, context.settings), m_titlePrefix(std::move(titlePrefix)),
          m_continuationPrefix(std::move(continuationPrefix)), m_columns(std::move(columns)),
          m_closingText(std::move(closingText))
    {
    }

    // With lines: a group per invoice that has lines; without columns: one group per header.
    ReportDocument build(const QList<DocumentHeader> &headers, const QList<DocumentLine> &lines, const QString &title)
    {
        for (const DocumentHeader &h : headers)
            m_headers.insert(h.nr, h);
        if (m_columns.isEmpty()) {
            for (const DocumentHeader &h : headers) {
                DocumentLine placeholder;
                placeholder.belegNr = h.nr;
                m_rows << placeholder;
            }
        } else {
            for (const DocumentLine &l : lines)
                if (m_headers.contains(l.belegNr))
                    m_rows << l;
        }

        BandReport report;
        report.page = m_context.settings.page;
        report.pageHeaders << m_furniture.logoBand() << continuationBand();
        Band footer = m_furniture.footerBand([this] { return FooterLine{QStringLiteral("Seite %1").arg(m_pageCounter), {}}; },
                                             true);
        footer.afterPrint = [this](const BandContext &) { ++m_pageCounter; };
        report.pageFooters << footer;

        BandGroup group;
        group.key = [this](int row) { return m_rows.at(row).belegNr; };
        group.startsNewPage = true;
        group.opened = [this](int row) {
            m_pageCounter = 1;
            m_current = &m_headers[m_rows.at(row).belegNr];
        };
        group.headers << headerBand();
        group.footers << closingBand();
        report.groups << group;
        if (!m_columns.isEmpty())
            report.details << detailBand();
        return report.run(int(m_rows.size()), title);
    }

private:
    QString numberOf(const DocumentHeader &h) const { return h.scheinNr.isEmpty() ? h.nr : h.scheinNr; }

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

    Band headerBand()
    {
        Band band;
        band.height = [this](const BandContext &) {
            return mm(40) + (m_columns.isEmpty() ? 0 : lineHeight(fonts::kHead) + mm(2));
        };
        band.paint = [this](BandCanvas &canvas, const BandContext &) {
            const DocumentHeader &h = *m_current;
            canvas.textAt(0, mm(4), canvas.width(), m_titlePrefix + numberOf(h), fonts::kSubtitle).role =
                QStringLiteral("title");
            const double step = lineHeight(fonts::kBody) + mm(1);
            double y = mm(14);
            auto field = [&](const QString &label, const QString &value, const QString &role = QString()) {
                canvas.textAt(0, y, mm(32), label, fonts::kBody, Qt::AlignLeft, kGrey);
                canvas.textAt(mm(32), y, canvas.width() - mm(32), value, fonts::kBody).role = role;
                y += step;
            };
            field(QStringLiteral("Datum:"), m_context.settings.date(h.dateToPrint(m_context.settings.today)),
                  QStringLiteral("printDate"));
            field(QStringLiteral("Patient:"), h.patientenName);
            field(QStringLiteral("Verordnet durch:"), (h.titel + QLatin1Char(' ') + h.name).trimmed());
            field(QStringLiteral("Tel.:"), h.tel1);
            if (!m_columns.isEmpty())
                paintHeads(canvas, mm(40));
        };
        return band;
    }

    Band continuationBand()
    {
        Band band;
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

    Band closingBand()
    {
        Band band;
        band.height = [this](const BandContext &) {
            return mm(6) + richTextHeight(m_closingText, QString(), fonts::kBody, mm(180)) + mm(26);
        };
        band.paint = [this](BandCanvas &canvas, const BandContext &) {
            canvas.line(0, mm(2), canvas.width(), mm(2), mm(0.2), kRuleGrey);
            const double height = richTextHeight(m_closingText, QString(), fonts::kBody, canvas.width());
            canvas.richText(QRectF(0, mm(6), canvas.width(), height), m_closingText, QString(), fonts::kBody);
            m_furniture.paintPlaceDateSignature(canvas, mm(6) + height);
        };
        return band;
    }

    LayoutContext &m_context;
    PageFurniture m_furniture;
    QString m_titlePrefix;
    QString m_continuationPrefix;
    QList<PaperColumn> m_columns;
    QString m_closingText;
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
                                const QList<DocumentLine> &materialLines)
{
    QList<PaperColumn> columns{
        {QStringLiteral("Bezeichnung"), mm(72), [](const DocumentLine &l) { return l.bebBezeichnung; }},
        {QStringLiteral("Hersteller"), mm(45), [](const DocumentLine &l) { return l.hersteller; }},
        {QStringLiteral("Chargen-Nr"), mm(38), [](const DocumentLine &l) { return l.chargenNr; }},
        {QStringLiteral("CE-Kennz."), mm(25), [](const DocumentLine &l) { return l.ceKennzeichen; }},
    };
    return PaperLayout(context, QStringLiteral("Konformitätserklärung für Rechnung-Nr.: "),
                       QStringLiteral("Fortsetzung der Konformitätserklärung-Nr: "), columns, sentenceWithBreaks(context.lab))
        .build(headers, materialLines, QStringLiteral("Konformitätserklärung"));
}

ReportDocument layoutMaterialCertificate(LayoutContext &context, const QList<DocumentHeader> &headers,
                                         const QList<DocumentLine> &materialLines)
{
    QList<PaperColumn> columns{
        {QStringLiteral("Bezeichnung"), mm(62), [](const DocumentLine &l) { return l.bebBezeichnung; }},
        {QStringLiteral("Hersteller"), mm(38), [](const DocumentLine &l) { return l.hersteller; }},
        {QStringLiteral("Inhaltsstoffe"), mm(58), [](const DocumentLine &l) { return l.inhaltsstoffe; }},
        {QStringLiteral("CE-Kennz."), mm(22), [](const DocumentLine &l) { return l.ceKennzeichen; }},
    };
    return PaperLayout(context, QStringLiteral("Materialnachweis für Rechnung-Nr.: "),
                       QStringLiteral("Fortsetzung des Materialnachweises: "), columns, sentenceWithBreaks(context.lab))
        .build(headers, materialLines, QStringLiteral("Materialnachweis"));
}

ReportDocument layoutGuarantee(LayoutContext &context, const QList<DocumentHeader> &headers)
{
    return PaperLayout(context, QStringLiteral("Garantieerklärung für Rechnung-Nr.: "), QString(), {},
                       QString::fromUtf8(kGuaranteeText))
        .build(headers, {}, QStringLiteral("Garantieerklärung"));
}

}
