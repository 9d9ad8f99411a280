/*
 * Prints the gold book for the alloys in a.ids. The query fetches every GOLDBUCH row of the
 * session, and the loop keeps only the rows whose BEBSATZNR was chosen. A single Section, shared
 * through a shared_ptr by the group, detail and page-header callbacks, holds the alloy's opening
 * stock, the sum of the lines printed so far, and whether its closing band is still to come. The
 * group opening fills it, each printed line adds to it, the closing band marks it closed, and the
 * page header reads it.
 */
#include "books/goldbook.h"
#include "data/datamodule.h"
#include "reports/listlayouts.h"

#include <QSet>
#include <memory>

namespace velmo {

// The gold book: a section per chosen alloy with what it had before the period, every receipt and
// every invoice's consumption, and what it has at the end; a page that goes on with a section repeats
// its heads with the subtotal so far.
ReportDocument layoutGoldBook(const ListContext &context, const ListArguments &a)
{
    // The ORDER BY starts with the alloy, so each alloy's rows stay next to each other under the
    // BEBSATZNR group key.
    const QSet<int> chosen(a.ids.cbegin(), a.ids.cend());
    QList<fb::Row> rows;
    for (const fb::Row &row : context.data.db().query(
             QStringLiteral("SELECT B.NR AS BEBNR, B.BEZEICHNUNG, G.DATUM, G.RECHNUNGSNR, G.KUNDENNR, K.NAME AS KUNDENNAME, "
                            "G.PATIENT, G.TEXT, G.MENGE, G.BEBSATZNR, ME.KRZ AS MEKRZ FROM GOLDBUCH G "
                            "LEFT JOIN BEB B ON G.BEBSATZNR = B.SATZNR LEFT JOIN KUNDEN K ON G.KUNDENNR = K.NR "
                            "LEFT JOIN MENGENEINHEITEN ME ON B.MENR = ME.NR WHERE (G.GUID = ?) "
                            "ORDER BY B.NR, G.DATUM, K.NR, G.PATIENT"),
             {context.sessionGuid}))
        if (chosen.contains(row["BEBSATZNR"].toInt()))
            rows << row;

    // closed starts true, so the first page, before any alloy has printed a line, gets no
    // continuation header. row is the row whose alloy name and unit the continuation header shows.
    struct Section {
        double opening = 0;
        double running = 0;
        bool closed = true;
        int row = 0;
    };
    auto s = std::make_shared<Section>();
    const ReportMasks masks = context.settings.masks;
    const auto quantity = [masks](double v, const QString &unit) { return masks.quantity(v) + unit; };
    const QString period = QStringLiteral("Goldbuch: ") + context.settings.date(a.from) + QStringLiteral(" - ")
                           + context.settings.date(a.to);
    const QList<ReportColumn> columns{{QStringLiteral("Datum"), mm(20)},    {QStringLiteral("Lieferant/Kunde"), mm(48)},
                                    {QStringLiteral("Rechnung"), mm(28)}, {QStringLiteral("Patient"), mm(34)},
                                    {QStringLiteral("Verbrauch"), mm(25), Qt::AlignRight},
                                    {QStringLiteral("Zugang"), 0, Qt::AlignRight}};
    ListFrame frame(context);
    BandReport &report = frame.report;
    TdmAllData *data = &context.data;
    const QDate from = a.from;

    Band continuation;
    // closed is false from an alloy's first printed line until its closing band has printed. Only
    // in that stretch does a new page repeat the material, the subtotal and the column heads.
    continuation.beforePrint = [s](const BandContext &) { return !s->closed; };
    continuation.height = [](const BandContext &) { return mm(14) + cellHeight(fonts::kHead) + mm(1.5); };
    // The subtotal is the opening stock plus the MENGE of every line printed so far. With an
    // opening of 100 and lines of +20 and -35 it shows 85.
    continuation.paint = [s, rows, columns, quantity](BandCanvas &canvas, const BandContext &) {
        const fb::Row &r = rows.at(s->row);
        canvas.textAt(0, 0, mm(120), QStringLiteral("Fortsetzung: ") + r["BEBNR"].toString() + QStringLiteral(" / ") + r["BEZEICHNUNG"].toString(),
                      fonts::kBodyBold)
            .role = QStringLiteral("goldContinued");
        canvas.textAt(0, mm(6), canvas.width(),
                      QStringLiteral("Zwischensumme: ") + quantity(s->opening + s->running, r["MEKRZ"].toString()), fonts::kBody)
            .role = QStringLiteral("goldSubtotal");
        QStringList heads;
        for (const ReportColumn &c : columns)
            heads << c.head;
        paintCells(canvas, mm(13), columns, heads, fonts::kHead);
        canvas.line(0, mm(13) + cellHeight(fonts::kHead), canvas.width(), mm(13) + cellHeight(fonts::kHead), mm(0.3));
    };
    report.pageHeaders << continuation;

    BandGroup alloy;
    alloy.key = [rows](int row) { return rows.at(row)["BEBSATZNR"].toString(); };
    alloy.startsNewPage = a.pageBreak;
    // Runs once per alloy, before its lines. The running sum restarts at 0, and the opening stock
    // is what GoldBook::openingStock returns for that alloy and the first day of the period.
    alloy.opened = [s, rows, data, from](int row) {
        s->running = 0;
        s->row = row;
        s->opening = GoldBook::openingStock(*data, rows.at(row)["BEBSATZNR"].toInt(), from);
    };
    // Heads start 23 mm down, their rule lies one head cell below them, and 1.5 mm is left beneath
    // the rule. The continuation header uses the same plan shifted up by 10 mm.
    alloy.headers << Band::fixed(mm(24) + cellHeight(fonts::kHead) + mm(1.5),
                                 [s, rows, columns, period, quantity](BandCanvas &canvas, const BandContext &c) {
        const fb::Row &r = rows.at(c.row);
        canvas.textAt(0, mm(2), canvas.width(), period, fonts::kSubtitle).role = QStringLiteral("listTitle");
        canvas.textAt(0, mm(9), canvas.width(), QStringLiteral("Material: ") + r["BEBNR"].toString() + QStringLiteral(" / ") + r["BEZEICHNUNG"].toString(),
                      fonts::kBodyBold)
            .role = QStringLiteral("goldMaterial");
        canvas.textAt(0, mm(15), canvas.width(), QStringLiteral("Übertrag: ") + quantity(s->opening, r["MEKRZ"].toString()), fonts::kBody)
            .role = QStringLiteral("goldOpening");
        QStringList heads;
        for (const ReportColumn &col : columns)
            heads << col.head;
        paintCells(canvas, mm(23), columns, heads, fonts::kHead);
        canvas.line(0, mm(23) + cellHeight(fonts::kHead), canvas.width(), mm(23) + cellHeight(fonts::kHead), mm(0.3));
    });
    Band end;
    end.height = [](const BandContext &) { return mm(10); };
    end.paint = [s, rows, quantity](BandCanvas &canvas, const BandContext &c) {
        const fb::Row &r = rows.at(c.row);
        canvas.line(0, mm(1), canvas.width(), mm(1), mm(0.2));
        canvas.textAt(0, mm(2), canvas.width(), QStringLiteral("Endbestand: ") + quantity(s->opening + s->running, r["MEKRZ"].toString()),
                      fonts::kBodyBold)
            .role = QStringLiteral("goldClosing");
    };
    // Setting closed here stops a page break that comes after an alloy's closing band from
    // printing a continuation for that finished alloy.
    end.afterPrint = [s](const BandContext &) { s->closed = true; };
    alloy.footers << end;
    report.groups << alloy;

    Band line;
    line.height = [](const BandContext &) { return cellHeight(); };
    line.paint = [rows, columns, quantity, &context](BandCanvas &canvas, const BandContext &c) {
        const fb::Row &r = rows.at(c.row);
        const double menge = r["MENGE"].toDouble();
        const QString unit = r["MEKRZ"].toString();
        // A row with a customer number shows the customer's name; a row without one shows its own
        // TEXT.
        const QString who = r["KUNDENNR"].isValid() ? r["KUNDENNAME"].toString() : r["TEXT"].toString();
        // A negative MENGE is consumption and is printed without its sign under Verbrauch. Zero or
        // a positive value is a receipt under Zugang. So -2.5 shows as 2.5 in the fifth column,
        // and the sixth column stays empty.
        paintCells(canvas, 0, columns,
                   {context.settings.date(r["DATUM"].toDateTime().date()), who, r["RECHNUNGSNR"].toString(), r["PATIENT"].toString(),
                    menge < 0 ? quantity(-menge, unit) : QString(), menge >= 0 ? quantity(menge, unit) : QString()},
                   fonts::kBody,
                   {QStringLiteral("goldDate"), QStringLiteral("goldWho"), QString(), QString(), QStringLiteral("goldUsed"),
                    QStringLiteral("goldReceived")});
    };
    // Runs after each printed line, so the subtotal that a following page header shows includes
    // every line above the break.
    line.afterPrint = [s, rows](const BandContext &c) {
        s->running += rows.at(c.row)["MENGE"].toDouble();
        s->closed = false;
        s->row = c.row;
    };
    report.details << line;
    return report.run(int(rows.size()), QStringLiteral("Goldbuch"));
}

}
