/*
 * Builds the collective statement report. For each chosen customer it loads the period's invoices
 * and prints them as a paged list with subtotals and carried amounts, then an end amount with an
 * optional cash discount, then a summary page. statementRows turns query rows into StatementRow
 * values and appends one summary marker row per customer. CollectiveStatement registers page
 * bands, two page-breaking groups and a detail band on the frame's BandReport, then runs it over
 * the row indices. The bands share running state: afterPrint callbacks update the sums, the page
 * number and the list flags, which later beforePrint, height and paint callbacks read, so the
 * bands depend on being called in printing order.
 */
#include "common/paymentterms.h"
#include "data/datamodule.h"
#include "reports/listlayouts.h"

#include <algorithm>
#include <cmath>

namespace velmo {

namespace {

// One printable row. It is either an invoice with its amounts and its customer's address and
// discount terms, or, with summary set, the marker for the customer's summary page.
struct StatementRow {
    bool summary = false;  // the customer's summary page, no invoice
    int kundenNr = 0;
    QString nummer, patient;
    QDate datum;
    // Gross, net and VAT are the invoice totals. The services and material fields split gross and
    // VAT into the two parts on which the cash discount is computed separately.
    double gross = 0, net = 0, vat = 0, servicesGross = 0, materialGross = 0, servicesVat = 0, materialVat = 0;
    QString anrede, titel, name, strasse, plz, ort;
    // The cash discount percent and the payment days come from the customer record. They feed the
    // discount block and the payment terms text.
    double skonto = 0;
    int zahlungsziel = 0;
};

// Printed on a list's first page, on each continuation page, under the summary totals and below
// the discount block.
const char *const kNote = "Dies ist keine Rechnung - die Aufstellung dient lediglich als Abrechnungshilfe.";

// An invoice belongs to the period by its voucher date, or without one by its creation date; both days
// count whole.
const char *const kInvoices =
    "SELECT R.NR, R.SCHEINNR, R.SCHEINDATUM, R.GEDRUCKTAM, R.ANGELEGTAM, R.PATIENTENNAME, R.BRUTTOSUMME, R.NETTOSUMME, "
    "R.MWSTSUMME, R.LEIBRUTTOSUMME, R.MATBRUTTOSUMME, R.LEIMWSTSUMME, R.MATMWSTSUMME, A.BEZEICHNUNG AS ANREDE, "
    "T.BEZEICHNUNG AS TITEL, K.NAME, K.STRASSE, K.PLZ, K.ORT, K.SKONTO, K.ZAHLUNGSZIEL, K.NR AS KUNDENNR "
    "FROM RECHNUNG R JOIN KUNDEN K ON R.KUNDENNR = K.NR LEFT JOIN ANREDEN A ON K.ANREDE = A.NR "
    "LEFT JOIN TITEL T ON K.TITEL = T.NR "
    "WHERE (K.NR = ?) AND (((R.SCHEINDATUM IS NULL) AND (R.ANGELEGTAM >= ?) AND (R.ANGELEGTAM < ?)) "
    "   OR ((R.SCHEINDATUM >= ?) AND (R.SCHEINDATUM < ?))) ORDER BY K.NR, R.NR";

// Maps one query row. The shown date falls back from the voucher date to the printed date to the
// creation date. The period filter uses only the voucher and creation dates, so an invoice without
// a voucher date is chosen by its creation date but may show its printed date.
StatementRow statementRow(const fb::Row &r)
{
    StatementRow row;
    row.kundenNr = r["KUNDENNR"].toInt();
    row.nummer = documentNumberToPrint(r["NR"].toString(), r["SCHEINNR"].toString());
    row.datum = r["SCHEINDATUM"].isValid() ? r["SCHEINDATUM"].toDate()
                : r["GEDRUCKTAM"].isValid() ? r["GEDRUCKTAM"].toDate()
                                            : r["ANGELEGTAM"].toDate();
    row.patient = r["PATIENTENNAME"].toString();
    row.gross = r["BRUTTOSUMME"].toDouble();
    row.net = r["NETTOSUMME"].toDouble();
    row.vat = r["MWSTSUMME"].toDouble();
    row.servicesGross = r["LEIBRUTTOSUMME"].toDouble();
    row.materialGross = r["MATBRUTTOSUMME"].toDouble();
    row.servicesVat = r["LEIMWSTSUMME"].toDouble();
    row.materialVat = r["MATMWSTSUMME"].toDouble();
    row.anrede = r["ANREDE"].toString();
    row.titel = r["TITEL"].toString();
    row.name = r["NAME"].toString();
    row.strasse = r["STRASSE"].toString();
    row.plz = r["PLZ"].toString();
    row.ort = r["ORT"].toString();
    row.skonto = r["SKONTO"].toDouble();
    row.zahlungsziel = r["ZAHLUNGSZIEL"].toInt();
    return row;
}

// Per chosen customer the period's invoices, then a summary row (a copy of the last invoice's row) for
// the customer's summary page; customers without invoices in the period get nothing.
QList<StatementRow> statementRows(TdmAllData &data, const ListArguments &a)
{
    // Sorting and removing duplicates prints each customer once, in ascending number order; for
    // example, ids 7, 3, 7 become 3, 7.
    QList<int> customers = a.ids;
    std::sort(customers.begin(), customers.end());
    customers.erase(std::unique(customers.begin(), customers.end()), customers.end());
    QList<StatementRow> rows;
    for (int customer : customers) {
        // The parameters follow the placeholders: the customer, then the creation-date range, then
        // the voucher-date range. The upper bound is the day after `to`, used with a strict
        // less-than, so a period ending on the 31st compares against the 1st of the next month.
        const QList<fb::Row> invoices =
            data.db().query(QString::fromLatin1(kInvoices), {customer, a.from, a.to.addDays(1), a.from, a.to.addDays(1)});
        for (const fb::Row &r : invoices)
            rows << statementRow(r);
        // The summary row supplies the address and discount fields that the summary band prints.
        // Its own amounts are not shown there; the summary prints the running sums instead.
        if (!invoices.isEmpty()) {
            StatementRow summary = rows.last();
            summary.summary = true;
            rows << summary;
        }
    }
    return rows;
}

// Lays out the collective statement on the list frame. The bands share the running sums of the
// customer's list; each band is built by a method of its own.
class CollectiveStatement
{
public:
    // titleOf and m_today read m_settings, which is declared before m_title and m_today and so is
    // initialized first; keep that member order. m_dateAlign puts the date line left or right by
    // the statementDateRight option.
    CollectiveStatement(const ListContext &context, const ListArguments &a)
        : m_rows(statementRows(context.data, a)), m_settings(context.settings), m_masks(context.settings.masks),
          m_terms(context.lab.zahlungsbedingungen), m_title(titleOf(a)), m_today(m_settings.date(m_settings.today)),
          m_dateAlign(m_settings.statementDateRight ? Qt::AlignRight : Qt::AlignLeft), m_frame(context)
    {
    }

    ReportDocument layout()
    {
        BandReport &report = m_frame.report;
        // The frame's page footers are replaced by this report's own footer, while the
        // continuation header is added alongside any page headers already set.
        report.pageFooters.clear();
        report.pageFooters << footerBand();
        report.pageHeaders << continuedHeaderBand();

        BandGroup customer;
        // The outer group breaks the page whenever the customer number changes.
        customer.key = [this](int row) { return QString::number(m_rows.at(row).kundenNr); };
        customer.startsNewPage = true;
        report.groups << customer;

        // A customer's list of invoices, then the customer's summary page: each starts a page.
        BandGroup part;
        // The inner key splits a customer's rows into a list part and a summary part. Customer 17,
        // for example, gives "17L" for its invoices and "17S" for its summary row, so the summary
        // starts its own page.
        part.key = [this](int row) {
            return QString::number(m_rows.at(row).kundenNr) + (m_rows.at(row).summary ? u'S' : u'L');
        };
        part.startsNewPage = true;
        // Opening a list part resets sums, page number and flags. Opening the summary part keeps
        // the sums, which the summary page then prints.
        part.opened = [this](int row) {
            if (!m_rows.at(row).summary)
                startList();
        };
        // Both headers belong to the part group; their beforePrint tests leave exactly one of them
        // printing for any part.
        part.headers << listHeadBand() << summaryBand();
        part.footers << endAmountBand();
        report.groups << part;
        report.details << invoiceLineBand();
        // Every band callback captures this, so the report must run while this object lives, as it
        // does inside layout().
        return report.run(int(m_rows.size()), m_title);
    }

private:
    // The running state of the customer's list being printed.
    struct Sums {
        // Totals of the list's invoices summed so far. vatAfterDiscount holds the VAT reduced by
        // each part's discount share.
        Money4 services, material, net, gross, vat, vatAfterDiscount;
        Money4 printed;  // the amounts of the lines printed so far
    };

    QString titleOf(const ListArguments &a) const
    {
        // A single calendar month gives the month form, with the month number unpadded. Any other
        // period gives both dates formatted by the settings; the double space belongs to the text.
        if (a.from.year() == a.to.year() && a.from.month() == a.to.month())
            return QStringLiteral("Sammelaufstellung für den Monat %1.%2").arg(a.from.month()).arg(a.from.year());
        return QStringLiteral("Sammelaufstellung  von ") + m_settings.date(a.from) + QStringLiteral(" bis ")
               + m_settings.date(a.to);
    }

    bool isSummary(const BandContext &c) const { return m_rows.at(c.row).summary; }

    void startList()
    {
        m_sums = Sums();
        m_continuation = false;
        m_inList = true;
        m_page = 1;
    }

    // Returns the discount percent per part, services first. A part whose option is off gets 0.
    std::pair<double, double> discountRates(const StatementRow &r) const
    {
        return {m_settings.discountOnService ? r.skonto : 0.0, m_settings.discountOnMaterial ? r.skonto : 0.0};
    }

    bool grantsDiscount(const StatementRow &r) const
    {
        // Both an enabled option and a positive percent are needed, so a customer with a discount
        // of 0 never gets the discount block.
        return (m_settings.discountOnService || m_settings.discountOnMaterial) && r.skonto > 0;
    }

    double discount(const StatementRow &r) const
    {
        const auto [services, material] = discountRates(r);
        // Applies each part's percent to the list's summed gross services and material, rounded to
        // four decimals. For example, 2 percent on 500.00 services and 100.00 material gives 10 +
        // 2 = 12 with both options on, and 10 with only the services option.
        return std::round((services / 100.0 * m_sums.services.value() + material / 100.0 * m_sums.material.value()) * 10000.0)
               / 10000.0;
    }

    QString paymentTerms(const StatementRow &r) const
    {
        // An empty or blank terms text falls back to a fixed sentence. Otherwise fillPaymentTerms
        // gets the customer's days, today plus those days formatted by the settings, and the
        // discount percent.
        if (m_terms.trimmed().isEmpty())
            return QStringLiteral("Bei Zahlung innerhalb 14 Tagen gewähren wir Ihnen folgendes Skonto:");
        return fillPaymentTerms(m_terms, r.zahlungsziel, m_settings.date(m_settings.today.addDays(r.zahlungsziel)), r.skonto);
    }

    void paintColumnHeads(BandCanvas &canvas, double y) const
    {
        QStringList heads;
        for (const ReportColumn &c : m_columns)
            heads << c.head;
        paintCells(canvas, y, m_columns, heads, fonts::kHead);
        // A rule under the heads, placed at the head font's cell height.
        canvas.line(0, y + cellHeight(fonts::kHead), canvas.width(), y + cellHeight(fonts::kHead), mm(0.3));
    }

    void paintAddress(BandCanvas &canvas, const StatementRow &r) const
    {
        // The laboratory's own address is painted first. The customer's four lines start 5 mm
        // down; salutation and title are joined and trimmed, so a missing title leaves no stray
        // space.
        m_frame.furniture.paintOwnAddress(canvas, 0, 0, mm(85));
        double y = mm(5);
        for (const QString &line : {(r.anrede + QLatin1Char(' ') + r.titel).trimmed(), r.name, r.strasse,
                                    (r.plz + QLatin1Char(' ') + r.ort).trimmed()}) {
            canvas.textAt(0, y, mm(85), line, fonts::kAddress).role = QStringLiteral("customer");
            y += lineHeight(fonts::kAddress);
        }
    }

    void paintTitleAndDate(BandCanvas &canvas) const
    {
        canvas.textAt(0, mm(35), canvas.width(), m_title, fonts::kSubtitle).role = QStringLiteral("listTitle");
        canvas.textAt(0, mm(42), canvas.width(), QStringLiteral("Datum: ") + m_today, fonts::kBody, m_dateAlign);
    }

    // "Seite n" and, inside a list that goes on, the subtotal of the lines printed so far.
    Band footerBand()
    {
        // Copied into the footer lambda so it can tell whether rows follow the last printed line.
        const int rowCount = int(m_rows.size());
        Band footer = m_frame.furniture.footerBand(
            [this, rowCount] {
                FooterLine line{QStringLiteral("Seite %1").arg(m_page), {}, m_settings.statementDateRight};
                // The subtotal shows only while a list is open with a positive gross and the last
                // printed line is not the report's final row.
                if (m_inList && m_sums.gross.value() > 0 && m_lastRow + 1 < rowCount)
                    line.subtotal = m_masks.amount(m_sums.printed.value());
                return line;
            },
            true);
        // The page counter advances after each footer, so the next page's header and footer see
        // the new number.
        footer.afterPrint = [this](const BandContext &) { ++m_page; };
        return footer;
    }

    // On every further page of a list: the title, the amount carried over and the column heads.
    Band continuedHeaderBand()
    {
        Band continued;
        // m_continuation is set by the list head's afterPrint and cleared when the list or summary
        // ends, so this header appears only on pages a list runs onto.
        continued.beforePrint = [this](const BandContext &) { return m_continuation; };
        continued.height = [](const BandContext &) { return mm(24); };
        continued.paint = [this](BandCanvas &canvas, const BandContext &) {
            canvas.textAt(0, 0, canvas.width(), m_title, fonts::kSubtitle);
            canvas.textAt(0, mm(7), canvas.width(), QString::fromUtf8(kNote), fonts::kSmall);
            // The amount carried over is the printed sum so far, labeled with the previous page's
            // number.
            canvas.textAt(0, mm(11), canvas.width(),
                          QStringLiteral("Übertrag von Seite %1: ").arg(m_page - 1) + m_masks.amount(m_sums.printed.value()),
                          fonts::kBodyBold)
                .role = QStringLiteral("carried");
            paintColumnHeads(canvas, mm(17));
        };
        return continued;
    }

    // The first page of a customer's list: addresses, the laboratory's tax number, title, date, heads.
    Band listHeadBand()
    {
        Band head;
        // Printed only for a list part; the summary part has its own page layout.
        head.beforePrint = [this](const BandContext &c) { return !isSummary(c); };
        head.height = [](const BandContext &) { return mm(62); };
        head.paint = [this](BandCanvas &canvas, const BandContext &c) {
            paintAddress(canvas, m_rows.at(c.row));
            const QString tax = m_frame.furniture.taxNumberLine();  // as on every invoice
            if (!tax.isEmpty())
                canvas.textAt(mm(110), mm(10), canvas.width() - mm(110), tax, fonts::kSmall, Qt::AlignRight, kGrey).role =
                    QStringLiteral("taxNumber");
            paintTitleAndDate(canvas);
            canvas.textAt(0, mm(48), canvas.width(), QString::fromUtf8(kNote), fonts::kSmall);
            paintColumnHeads(canvas, mm(55));
        };
        // After the first page's head, the page count restarts at 1 and the continuation header is
        // switched on for the list's further pages.
        head.afterPrint = [this](const BandContext &) {
            m_page = 1;
            m_continuation = true;
        };
        return head;
    }

    // One invoice of the list; the summary marker prints none.
    Band invoiceLineBand()
    {
        Band line;
        line.beforePrint = [this](const BandContext &c) { return !isSummary(c); };
        line.height = [](const BandContext &) { return cellHeight(); };
        line.paint = [this](BandCanvas &canvas, const BandContext &c) {
            const StatementRow &r = m_rows.at(c.row);
            paintCells(canvas, 0, m_columns, {r.nummer, m_settings.date(r.datum), r.patient, m_masks.amount(r.gross)},
                       fonts::kBody, {QStringLiteral("statementNr"), QString(), QString(), QStringLiteral("statementAmount")});
        };
        // Sums are updated only after painting, so the footer of the page holding this line
        // includes it. For the VAT after discount, 19.00 of services VAT with a 2 percent services
        // discount adds 19.00 × 0.98 = 18.62.
        line.afterPrint = [this](const BandContext &c) {
            const StatementRow &r = m_rows.at(c.row);
            const auto [services, material] = discountRates(r);
            m_sums.services.add(r.servicesGross);
            m_sums.material.add(r.materialGross);
            m_sums.net.add(r.net);
            m_sums.gross.add(r.gross);
            m_sums.vat.add(r.vat);
            m_sums.vatAfterDiscount.add(r.servicesVat * (1 - services / 100.0) + r.materialVat * (1 - material / 100.0));
            m_sums.printed.add(r.gross);
            // Kept for the footer's test of whether more rows follow.
            m_lastRow = c.row;
        };
        return line;
    }

    // The closing words, the payment terms and the discount's amounts.
    void paintDiscountBlock(BandCanvas &canvas, const StatementRow &r, double y, bool afterSummary) const
    {
        // Discount and gross come from the running sums, so this block must be painted before the
        // next list's startList resets them.
        const double d = discount(r);
        const double gross = m_sums.gross.value();
        canvas.wrapped(0, y, canvas.width(),
                       QStringLiteral("Wir bedanken uns für Ihre Aufträge und verbleiben mit freundlichen Grüßen."), fonts::kBody);
        canvas.wrapped(0, y + mm(6), canvas.width(),
                       QStringLiteral("Die genannten Beträge sind Bruttobeträge . Die hierin enthaltene Umsatzsteuer ist in den "
                                      "einzelnen Rechnungen ausgewiesen. "),
                       fonts::kSmall);
        QList<QPair<QString, double>> lines{{QStringLiteral("Summe vor Skonto:"), gross},
                                            {QStringLiteral("Abzugfähiges Skonto:"), d},
                                            {QStringLiteral("Skontierter Endbetrag:"), gross - d}};
        // Only the summary page adds the amount after discount again and the VAT reduced by the
        // discount.
        if (afterSummary) {
            lines << qMakePair(QStringLiteral("Summe nach Skonto:"), gross - d);
            lines << qMakePair(QStringLiteral("Enthaltener MwSt:"), m_sums.vatAfterDiscount.value());
        }
        // Terms start 16 mm below y. The amount lines start 7 mm under the terms and are spaced
        // 5.5 mm apart.
        double top = y + mm(16);
        canvas.wrapped(0, top, canvas.width(), paymentTerms(r), fonts::kBody);
        top += mm(7);
        for (const auto &[label, value] : lines) {
            canvas.textAt(mm(60), top, mm(60), label, fonts::kBody);
            canvas.textAt(mm(120), top, canvas.width() - mm(120), m_masks.amount(value), fonts::kBody, Qt::AlignRight).role =
                QStringLiteral("discount") + label;
            top += mm(5.5);
        }
        canvas.textAt(0, top + mm(2), canvas.width(), QString::fromUtf8(kNote), fonts::kSmall);
    }

    // After the list: its end amount, with the discount where the customer gets one.
    Band endAmountBand()
    {
        Band endAmount;
        endAmount.beforePrint = [this](const BandContext &c) { return !isSummary(c); };
        // Reserves 55 mm more only when the discount block will be painted, using the same test as
        // paint.
        endAmount.height = [this](const BandContext &c) { return mm(9) + (grantsDiscount(m_rows.at(c.row)) ? mm(55) : 0); };
        endAmount.paint = [this](BandCanvas &canvas, const BandContext &c) {
            canvas.line(mm(120), mm(1), canvas.width(), mm(1), mm(0.3));
            canvas.textAt(mm(90), mm(2), mm(40), QStringLiteral("Endbetrag:"), fonts::kBodyBold);
            canvas.textAt(mm(130), mm(2), canvas.width() - mm(130), m_masks.amount(m_sums.gross.value()), fonts::kBodyBold,
                          Qt::AlignRight)
                .role = QStringLiteral("statementTotal");
            if (grantsDiscount(m_rows.at(c.row)))
                paintDiscountBlock(canvas, m_rows.at(c.row), mm(10), false);
        };
        // Ending the list switches off the continuation header and the footer subtotal, so the
        // summary page after it shows neither.
        endAmount.afterPrint = [this](const BandContext &) {
            m_continuation = false;
            m_inList = false;
        };
        return endAmount;
    }

    // The customer's summary page: services, material, net, VAT and gross of the list.
    Band summaryBand()
    {
        Band summary;
        // Only the summary marker row prints this band.
        summary.beforePrint = [this](const BandContext &c) { return isSummary(c); };
        summary.height = [this](const BandContext &c) { return mm(110) + (grantsDiscount(m_rows.at(c.row)) ? mm(55) : 0); };
        summary.paint = [this](BandCanvas &canvas, const BandContext &c) {
            const StatementRow &r = m_rows.at(c.row);
            paintAddress(canvas, r);
            paintTitleAndDate(canvas);
            canvas.textAt(0, mm(50), canvas.width(),
                          QStringLiteral("Zusammenstellung der für Sie erbrachten zahntechnischen Leistungen:"), fonts::kBodyBold);
            // These are the totals of the list just before this summary. They survive because
            // opening the summary part does not call startList.
            const QList<QPair<QString, double>> sums{{QStringLiteral("Summe der Leistungen:"), m_sums.services.value()},
                                                     {QStringLiteral("Summe der Materialien:"), m_sums.material.value()},
                                                     {QStringLiteral("Nettogesamtsumme:"), m_sums.net.value()},
                                                     {QStringLiteral("Enthaltener MwSt:"), m_sums.vat.value()},
                                                     {QStringLiteral("Bruttogesamtsumme:"), m_sums.gross.value()}};
            double y = mm(58);
            for (const auto &[label, value] : sums) {
                // Only the gross total is bold, chosen by comparing the label text.
                const FontStyle font = label == QLatin1String("Bruttogesamtsumme:") ? fonts::kBodyBold : fonts::kBody;
                canvas.textAt(mm(40), y, mm(70), label, font);
                canvas.textAt(mm(110), y, mm(40), m_masks.amount(value), font, Qt::AlignRight).role =
                    QStringLiteral("summary") + label;
                y += mm(6);
            }
            canvas.textAt(0, y + mm(3), canvas.width(), QString::fromUtf8(kNote), fonts::kSmall);
            if (grantsDiscount(r))
                paintDiscountBlock(canvas, r, y + mm(12), true);
        };
        // Clears the list flags again, so no continuation header or subtotal follows the summary.
        summary.afterPrint = [this](const BandContext &) {
            m_inList = false;
            m_continuation = false;
        };
        return summary;
    }

    const QList<StatementRow> m_rows;
    const ReportSettings &m_settings;
    // m_masks is held by value, while m_settings refers into the context, which must outlive this
    // object.
    const ReportMasks m_masks;
    const QString m_terms;
    const QString m_title;
    const QString m_today;
    const Qt::Alignment m_dateAlign;
    // Widths for number, date and patient are in millimetres; the amount column is right-aligned.
    const QList<ReportColumn> m_columns{{QStringLiteral("Auftragsnummer"), mm(40)},
                                        {QStringLiteral("Datum"), mm(30)},
                                        {QStringLiteral("Patient"), mm(75)},
                                        {QStringLiteral("Betrag"), 0, Qt::AlignRight}};
    ListFrame m_frame;
    Sums m_sums;
    // m_page counts pages within the current list and is reset by startList and by the list head.
    // m_lastRow stays -1 until a line has printed.
    int m_page = 1;
    bool m_inList = false;
    bool m_continuation = false;
    int m_lastRow = -1;
};

}

// The collective statement: per customer the period's invoices with page subtotals and carried
// amounts, the final amount, the cash discount where the options grant one, and a summary page.
ReportDocument layoutCollectiveStatement(const ListContext &context, const ListArguments &a)
{
    // The statement object lives only for this call. That is enough because layout() runs the
    // whole report before returning.
    return CollectiveStatement(context, a).layout();
}

}
