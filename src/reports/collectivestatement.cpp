#include "common/paymentterms.h"
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "reports/listlayouts.h"

#include <QRegularExpression>
#include <algorithm>
#include <memory>

namespace velmo {

namespace {

struct StatementRow {
    bool summary = false;  // the customer's summary page, no invoice
    int kundenNr = 0;
    QString nummer, patient;
    QDate datum;
    double gross = 0, net = 0, vat = 0, servicesGross = 0, materialGross = 0, servicesVat = 0, materialVat = 0;
    QString anrede, titel, name, strasse, plz, ort;
    double skonto = 0;
    int zahlungsziel = 0;
};

const char *const kNote = "Dies ist keine Rechnung - die Aufstellung dient lediglich als Abrechnungshilfe.";

// An invoice belongs to the period by its voucher date, or without one by its creation date; both days
// count whole.
const char *const kInvoices =
    "SELECT R.NR, R.SCHEINNR, R.SCHEINDATUM, R.GEDRUCKTAM, R.ANGELEGTAM, R.PATIENTENNAME, R.BRUTTOSUMME, R.NETTOSUMME, "
    "R.MWSTSUMME, R.LEIBRUTTOSUMME, R.MATBRUTTOSUMME, R.LEIMWSTSUMME, R.MATMWSTSUMME, A.BEZEICHNUNG, T.BEZEICHNUNG, "
    "K.NAME, K.STRASSE, K.PLZ, K.ORT, K.SKONTO, K.ZAHLUNGSZIEL, K.NR "
    "FROM RECHNUNG R JOIN KUNDEN K ON R.KUNDENNR = K.NR LEFT JOIN ANREDEN A ON K.ANREDE = A.NR "
    "LEFT JOIN TITEL T ON K.TITEL = T.NR "
    "WHERE (K.NR = ?) AND (((R.SCHEINDATUM IS NULL) AND (R.ANGELEGTAM >= ?) AND (R.ANGELEGTAM < ?)) "
    "   OR ((R.SCHEINDATUM >= ?) AND (R.SCHEINDATUM < ?))) ORDER BY K.NR, R.NR";

}

// The collective statement: per customer the period's invoices with page subtotals and carried
// amounts, the final amount, the cash discount where the options grant one, and a summary page.
ReportDocument layoutCollectiveStatement(const ListContext &context, const ListArguments &a)
{
    QList<int> customers = a.ids;
    std::sort(customers.begin(), customers.end());
    customers.erase(std::unique(customers.begin(), customers.end()), customers.end());
    QList<StatementRow> rows;
    for (int customer : customers) {
        StatementRow last;
        bool any = false;
        for (const fb::Row &r : context.data.db().query(QString::fromLatin1(kInvoices),
                                                       {customer, a.from, a.to.addDays(1), a.from, a.to.addDays(1)})) {
            StatementRow row;
            row.kundenNr = r[21].toInt();
            row.nummer = documentNumberToPrint(r[0].toString(), r[1].toString());
            row.datum = r[2].isValid() ? r[2].toDate() : r[3].isValid() ? r[3].toDate() : r[4].toDate();
            row.patient = r[5].toString();
            row.gross = r[6].toDouble();
            row.net = r[7].toDouble();
            row.vat = r[8].toDouble();
            row.servicesGross = r[9].toDouble();
            row.materialGross = r[10].toDouble();
            row.servicesVat = r[11].toDouble();
            row.materialVat = r[12].toDouble();
            row.anrede = r[13].toString();
            row.titel = r[14].toString();
            row.name = r[15].toString();
            row.strasse = r[16].toString();
            row.plz = r[17].toString();
            row.ort = r[18].toString();
            row.skonto = r[19].toDouble();
            row.zahlungsziel = r[20].toInt();
            rows << row;
            last = row;
            any = true;
        }
        if (any) {
            last.summary = true;
            rows << last;
        }
    }

    const OptionReader options = run().optionReader();
    const bool rightAlign = options.readSwitch(QStringLiteral("SRDatePageNrRightAlign"));
    const bool onService = options.readSwitch(QStringLiteral("DiscountOnService"));
    const bool onMaterial = options.readSwitch(QStringLiteral("DiscountOnMaterial"));
    const ReportSettings &settings = context.settings;
    const ReportMasks masks = settings.masks;
    const QString title = a.from.year() == a.to.year() && a.from.month() == a.to.month()
                              ? QStringLiteral("Sammelaufstellung für den Monat %1.%2").arg(a.from.month()).arg(a.from.year())
                              : QStringLiteral("Sammelaufstellung  von ") + settings.date(a.from) + QStringLiteral(" bis ")
                                    + settings.date(a.to);
    const QString today = settings.date(settings.today);

    struct State {
        int page = 1;
        bool inList = false;
        bool continuation = false;
        Money4 services, material, net, gross, vat, vatAfterDiscount;
        Money4 printed;  // the amounts of the lines printed so far
        int lastRow = -1;
    };
    auto s = std::make_shared<State>();
    const auto discountRates = [onService, onMaterial](const StatementRow &r) {
        return std::pair<double, double>{onService ? r.skonto : 0.0, onMaterial ? r.skonto : 0.0};
    };
    const auto discount = [s, discountRates](const StatementRow &r) {
        const auto [sr, mr] = discountRates(r);
        return std::round((sr / 100.0 * s->services.value() + mr / 100.0 * s->material.value()) * 10000.0) / 10000.0;
    };
    const bool discountOn = onService || onMaterial;
    const QString terms = context.lab.zahlungsbedingungen;
    const auto paymentTerms = [terms, today, &settings](const StatementRow &r) {
        if (terms.trimmed().isEmpty())
            return QStringLiteral("Bei Zahlung innerhalb 14 Tagen gewähren wir Ihnen folgendes Skonto:");
        return fillPaymentTerms(terms, r.zahlungsziel, settings.date(settings.today.addDays(r.zahlungsziel)), r.skonto);
    };

    ListFrame frame(context);
    BandReport &report = frame.report;
    const PageFurniture *furniture = &frame.furniture;
    // The page footer: "Seite n" and, inside a list that goes on, the subtotal.
    report.pageFooters.clear();
    const int rowCount = int(rows.size());
    Band footer = furniture->footerBand(
        [s, masks, rowCount, rightAlign] {
            FooterLine line{QStringLiteral("Seite %1").arg(s->page), {}, rightAlign};
            if (s->inList && s->gross.value() > 0 && s->lastRow + 1 < rowCount)
                line.subtotal = masks.amount(s->printed.value());
            return line;
        },
        true);
    footer.afterPrint = [s](const BandContext &) { ++s->page; };
    report.pageFooters << footer;

    const QList<ReportColumn> columns{{QStringLiteral("Auftragsnummer"), mm(40)}, {QStringLiteral("Datum"), mm(30)},
                                    {QStringLiteral("Patient"), mm(75)}, {QStringLiteral("Betrag"), 0, Qt::AlignRight}};
    const Qt::Alignment dateAlign = rightAlign ? Qt::AlignRight : Qt::AlignLeft;
    const auto paintAddress = [furniture, rows](BandCanvas &canvas, int row) {
        const StatementRow &r = rows.at(row);
        furniture->paintOwnAddress(canvas, 0, 0, mm(85));
        double y = mm(5);
        for (const QString &line : {(r.anrede + QLatin1Char(' ') + r.titel).trimmed(), r.name, r.strasse,
                                    (r.plz + QLatin1Char(' ') + r.ort).trimmed()}) {
            canvas.textAt(0, y, mm(85), line, fonts::kAddress).role = QStringLiteral("customer");
            y += lineHeight(fonts::kAddress);
        }
    };

    Band continued;
    continued.beforePrint = [s](const BandContext &) { return s->continuation; };
    continued.height = [](const BandContext &) { return mm(24); };
    continued.paint = [s, title, columns, masks](BandCanvas &canvas, const BandContext &) {
        canvas.textAt(0, 0, canvas.width(), title, fonts::kSubtitle);
        canvas.textAt(0, mm(7), canvas.width(), QString::fromUtf8(kNote), fonts::kSmall);
        canvas.textAt(0, mm(11), canvas.width(),
                      QStringLiteral("Übertrag von Seite %1: ").arg(s->page - 1) + masks.amount(s->printed.value()),
                      fonts::kBodyBold)
            .role = QStringLiteral("carried");
        QStringList heads;
        for (const ReportColumn &c : columns)
            heads << c.head;
        paintCells(canvas, mm(17), columns, heads, fonts::kHead);
        canvas.line(0, mm(17) + cellHeight(fonts::kHead), canvas.width(), mm(17) + cellHeight(fonts::kHead), mm(0.3));
    };
    report.pageHeaders << continued;

    BandGroup customer;
    customer.key = [rows](int row) { return QString::number(rows.at(row).kundenNr); };
    customer.startsNewPage = true;
    report.groups << customer;
    BandGroup part;
    part.key = [rows](int row) { return QString::number(rows.at(row).kundenNr) + (rows.at(row).summary ? u'S' : u'L'); };
    part.startsNewPage = true;
    part.opened = [s, rows](int row) {
        if (rows.at(row).summary)
            return;
        for (Money4 *m : {&s->services, &s->material, &s->net, &s->gross, &s->vat, &s->vatAfterDiscount, &s->printed})
            m->clear();
        s->continuation = false;
        s->inList = true;
        s->page = 1;
    };
    Band head;
    head.beforePrint = [rows](const BandContext &c) { return !rows.at(c.row).summary; };
    head.height = [](const BandContext &) { return mm(62); };
    head.paint = [paintAddress, title, today, columns, dateAlign, furniture](BandCanvas &canvas, const BandContext &c) {
        paintAddress(canvas, c.row);
        // The laboratory's tax number, as on every invoice.
        const QString tax = furniture->taxNumberLine();
        if (!tax.isEmpty())
            canvas.textAt(mm(110), mm(10), canvas.width() - mm(110), tax, fonts::kSmall, Qt::AlignRight, kGrey).role =
                QStringLiteral("taxNumber");
        canvas.textAt(0, mm(35), canvas.width(), title, fonts::kSubtitle).role = QStringLiteral("listTitle");
        canvas.textAt(0, mm(42), canvas.width(), QStringLiteral("Datum: ") + today, fonts::kBody, dateAlign);
        canvas.textAt(0, mm(48), canvas.width(), QString::fromUtf8(kNote), fonts::kSmall);
        QStringList heads;
        for (const ReportColumn &col : columns)
            heads << col.head;
        paintCells(canvas, mm(55), columns, heads, fonts::kHead);
        canvas.line(0, mm(55) + cellHeight(fonts::kHead), canvas.width(), mm(55) + cellHeight(fonts::kHead), mm(0.3));
    };
    head.afterPrint = [s](const BandContext &) {
        s->page = 1;
        s->continuation = true;
    };
    part.headers << head;

    report.groups << part;

    // The invoice lines; the summary marker prints none.
    Band line;
    line.beforePrint = [rows](const BandContext &c) { return !rows.at(c.row).summary; };
    line.height = [](const BandContext &) { return cellHeight(); };
    line.paint = [rows, columns, masks, &settings](BandCanvas &canvas, const BandContext &c) {
        const StatementRow &r = rows.at(c.row);
        paintCells(canvas, 0, columns, {r.nummer, settings.date(r.datum), r.patient, masks.amount(r.gross)}, fonts::kBody,
                   {QStringLiteral("statementNr"), QString(), QString(), QStringLiteral("statementAmount")});
    };
    line.afterPrint = [s, rows, discountRates](const BandContext &c) {
        const StatementRow &r = rows.at(c.row);
        const auto [sr, mr] = discountRates(r);
        s->services.add(r.servicesGross);
        s->material.add(r.materialGross);
        s->net.add(r.net);
        s->gross.add(r.gross);
        s->vat.add(r.vat);
        s->vatAfterDiscount.add(r.servicesVat * (1 - sr / 100.0) + r.materialVat * (1 - mr / 100.0));
        s->printed.add(r.gross);
        s->lastRow = c.row;
    };
    report.details << line;

    const auto discountBlock = [s, masks, discount, paymentTerms](BandCanvas &canvas, const StatementRow &r, double y,
                                                                  bool afterSummary) {
        const double d = discount(r);
        canvas.wrapped(0, y, canvas.width(), QStringLiteral("Wir bedanken uns für Ihre Aufträge und verbleiben mit freundlichen Grüßen."),
                       fonts::kBody);
        canvas.wrapped(0, y + mm(6), canvas.width(),
                       QStringLiteral("Die genannten Beträge sind Bruttobeträge . Die hierin enthaltene Umsatzsteuer ist in den "
                                      "einzelnen Rechnungen ausgewiesen. "),
                       fonts::kSmall);
        QList<QPair<QString, double>> lines{{QStringLiteral("Summe vor Skonto:"), s->gross.value()},
                                            {QStringLiteral("Abzugfähiges Skonto:"), d},
                                            {QStringLiteral("Skontierter Endbetrag:"), s->gross.value() - d}};
        if (afterSummary) {
            lines << qMakePair(QStringLiteral("Summe nach Skonto:"), s->gross.value() - d);
            lines << qMakePair(QStringLiteral("Enthaltener MwSt:"), s->vatAfterDiscount.value());
        }
        double top = y + mm(16);
        canvas.wrapped(0, top, canvas.width(), paymentTerms(r), fonts::kBody);
        top += mm(7);
        for (const auto &[label, value] : lines) {
            canvas.textAt(mm(60), top, mm(60), label, fonts::kBody);
            canvas.textAt(mm(120), top, canvas.width() - mm(120), masks.amount(value), fonts::kBody, Qt::AlignRight).role =
                QStringLiteral("discount") + label;
            top += mm(5.5);
        }
        canvas.textAt(0, top + mm(2), canvas.width(), QString::fromUtf8(kNote), fonts::kSmall);
    };
    const auto grantsDiscount = [discountOn](const StatementRow &r) { return discountOn && r.skonto > 0; };

    Band endAmount;
    endAmount.beforePrint = [rows](const BandContext &c) { return !rows.at(c.row).summary; };
    endAmount.height = [rows, grantsDiscount](const BandContext &c) {
        return mm(9) + (grantsDiscount(rows.at(c.row)) ? mm(55) : 0);
    };
    endAmount.paint = [s, rows, masks, grantsDiscount, discountBlock](BandCanvas &canvas, const BandContext &c) {
        canvas.line(mm(120), mm(1), canvas.width(), mm(1), mm(0.3));
        canvas.textAt(mm(90), mm(2), mm(40), QStringLiteral("Endbetrag:"), fonts::kBodyBold);
        canvas.textAt(mm(130), mm(2), canvas.width() - mm(130), masks.amount(s->gross.value()), fonts::kBodyBold, Qt::AlignRight)
            .role = QStringLiteral("statementTotal");
        if (grantsDiscount(rows.at(c.row)))
            discountBlock(canvas, rows.at(c.row), mm(10), false);
    };
    endAmount.afterPrint = [s](const BandContext &) {
        s->continuation = false;
        s->inList = false;
    };
    part.footers << endAmount;

    Band summary;
    summary.beforePrint = [rows](const BandContext &c) { return rows.at(c.row).summary; };
    summary.height = [rows, grantsDiscount](const BandContext &c) { return mm(110) + (grantsDiscount(rows.at(c.row)) ? mm(55) : 0); };
    summary.paint = [s, rows, paintAddress, title, today, masks, dateAlign, grantsDiscount,
                     discountBlock](BandCanvas &canvas, const BandContext &c) {
        const StatementRow &r = rows.at(c.row);
        paintAddress(canvas, c.row);
        canvas.textAt(0, mm(35), canvas.width(), title, fonts::kSubtitle).role = QStringLiteral("listTitle");
        canvas.textAt(0, mm(42), canvas.width(), QStringLiteral("Datum: ") + today, fonts::kBody, dateAlign);
        canvas.textAt(0, mm(50), canvas.width(),
                      QStringLiteral("Zusammenstellung der für Sie erbrachten zahntechnischen Leistungen:"), fonts::kBodyBold);
        const QList<QPair<QString, double>> sums{{QStringLiteral("Summe der Leistungen:"), s->services.value()},
                                                 {QStringLiteral("Summe der Materialien:"), s->material.value()},
                                                 {QStringLiteral("Nettogesamtsumme:"), s->net.value()},
                                                 {QStringLiteral("Enthaltener MwSt:"), s->vat.value()},
                                                 {QStringLiteral("Bruttogesamtsumme:"), s->gross.value()}};
        double y = mm(58);
        for (const auto &[label, value] : sums) {
            const FontStyle font = label == QLatin1String("Bruttogesamtsumme:") ? fonts::kBodyBold : fonts::kBody;
            canvas.textAt(mm(40), y, mm(70), label, font);
            canvas.textAt(mm(110), y, mm(40), masks.amount(value), font, Qt::AlignRight).role = QStringLiteral("summary") + label;
            y += mm(6);
        }
        canvas.textAt(0, y + mm(3), canvas.width(), QString::fromUtf8(kNote), fonts::kSmall);
        if (grantsDiscount(r))
            discountBlock(canvas, r, y + mm(12), true);
    };
    summary.afterPrint = [s](const BandContext &) {
        s->inList = false;
        s->continuation = false;
    };
    part.headers << summary;
    report.groups.last() = part;
    return report.run(rowCount, title);
}

}
