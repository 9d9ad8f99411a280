/*
 * Builds three material lists as band reports: the stock or order list, the goods journal grouped
 * by material, and the plain material list. Each layout queries its rows once and defines its
 * columns. It puts a heading and, where fitting, column heads into the page headers, and adds one
 * detail band whose paint lambda draws row c.row of those rows. The lambdas capture rows, columns
 * and masks by value, so they stay valid after the function returns, and report.run gets the row
 * count they index. The stock list writes its own snapshot into MATBESTAND before reading it back.
 */
#include "books/stocksnapshot.h"
#include "data/datamodule.h"
#include "reports/listlayouts.h"

#include <QDateTime>

namespace velmo {

namespace {

// One material of the snapshot, already in printable form; stock is a derived quantity, not a
// column of its own.
struct StockRow {
    QString nr, bezeichnung, lieferant, meKrz;
    double ekPreis = 0, minimum = 0, stock = 0;
};

// Reads this session's snapshot rows, ordered by material number. Stock is goods received minus
// sold minus goodwill, e.g. WEA 10, VERKAUF 3 and KULANZ 1 give 6. The unit join is a left join,
// so a material without a unit still appears, with an empty unit text.
QList<StockRow> readStock(const ListContext &context)
{
    QList<StockRow> rows;
    for (const fb::Row &row : context.data.db().query(
             QStringLiteral("SELECT B.NR, B.BEZEICHNUNG, B.EKPREIS, B.LIEFERANT, B.MINDESTBESTAND, MB.WEA, MB.VERKAUF, "
                            "MB.KULANZ, ME.KRZ FROM MATBESTAND MB JOIN BEB B ON MB.ARTIKELSATZNR = B.SATZNR "
                            "LEFT JOIN MENGENEINHEITEN ME ON B.MENR = ME.NR WHERE (MB.GUID = ?) ORDER BY B.NR"),
             {context.sessionGuid}))
        rows << StockRow{row["NR"].toString(), row["BEZEICHNUNG"].toString(), row["LIEFERANT"].toString(),
                         row["KRZ"].toString(), row["EKPREIS"].toDouble(), row["MINDESTBESTAND"].toDouble(),
                         row["WEA"].toDouble() - row["VERKAUF"].toDouble() - row["KULANZ"].toDouble()};
    return rows;
}

}

// Stock list and order list: the stock is gathered first (MATBESTAND under the session GUID). The stock
// list marks each material "OK", "Vormerken" or "Bestellen" on white, silver or yellow; the order list
// prints only what is at or below its minimum, with the quantity missing.
ReportDocument layoutStockList(const ListContext &context, bool orderList)
{
    // The snapshot must be written under the session GUID before readStock runs, because readStock
    // only sees rows of that GUID.
    MaterialStockSnapshot(context.data).make(context.sessionGuid);
    QList<StockRow> rows = readStock(context);
    if (orderList)
        rows.removeIf([](const StockRow &r) { return stockStatus(r.stock, r.minimum).text != QLatin1String("Bestellen"); });
    // Copied so the paint lambda can own its masks.
    const ReportMasks masks = context.settings.masks;
    const QList<ReportColumn> columns{
        {QStringLiteral("Nr"), mm(16)},
        {QStringLiteral("Bezeichnung"), mm(50)},
        {QStringLiteral("Lieferant"), mm(22)},
        {QStringLiteral("EK-Preis"), mm(18), Qt::AlignRight},
        {QStringLiteral("Akt. Bestand"), mm(22), Qt::AlignRight},
        {QStringLiteral("Min-Bestand"), mm(20), Qt::AlignRight},
        {orderList ? QStringLiteral("Bestell-Menge") : QStringLiteral("Status"), 0, orderList ? Qt::AlignRight : Qt::AlignLeft},
    };
    ListFrame frame(context);
    BandReport &report = frame.report;
    const QString title = (orderList ? QStringLiteral(" Materialbestellliste: ") : QStringLiteral(" Materialbestandsliste: "))
                          + context.lab.name;
    // Page headers repeat on every page: title with lab name and date, then the column heads.
    report.pageHeaders << headingBand({title, QStringLiteral("Stand: ") + context.settings.date(context.settings.today)});
    report.pageHeaders << columnHeadsBand(columns);
    Band line;
    line.height = [](const BandContext &) { return cellHeight(); };
    // Paints row c.row of the captured rows; that index stays in range only because run gets
    // rows.size() as its count.
    line.paint = [rows, columns, masks, orderList](BandCanvas &canvas, const BandContext &c) {
        const StockRow &r = rows.at(c.row);
        const StockStatus status = stockStatus(r.stock, r.minimum);
        // Only the stock list shades the whole row in the status colour; the order list stays
        // unshaded.
        if (!orderList)
            canvas.fill(QRectF(0, 0, canvas.width(), cellHeight()), status.colour);
        // On the order list the last cell is the missing quantity with its unit, e.g. minimum 10
        // and stock 4 give 6. On the stock list it is the status text.
        const QString last = orderList ? masks.quantity(r.minimum - r.stock) + QLatin1Char(' ') + r.meKrz : status.text;
        // Values and role names pair by position; an empty role leaves that cell untagged.
        paintCells(canvas, 0, columns,
                   {r.nr, r.bezeichnung, r.lieferant, masks.amount(r.ekPreis), masks.quantity(r.stock) + QLatin1Char(' ') + r.meKrz,
                    masks.quantity(r.minimum), last},
                   fonts::kBody,
                   {QStringLiteral("stockNr"), QString(), QString(), QString(), QStringLiteral("stock"), QString(),
                    orderList ? QStringLiteral("orderQuantity") : QStringLiteral("stockStatus")});
    };
    report.details << line;
    return report.run(int(rows.size()), orderList ? QStringLiteral("Materialbestellliste") : QStringLiteral("Materialbestandsliste"));
}

// The goods journal: per material its movements in the period, the last day included.
ReportDocument layoutGoodsJournal(const ListContext &context, const ListArguments &a)
{
    // Only materials of group 1 are read; the period test is half-open so that the upper bound can
    // be a midnight.
    QString sql = QStringLiteral(
        "SELECT W.ARTIKELSATZNR, W.DATUM, W.MENGE, W.TEXT, B.NR, B.BEZEICHNUNG, ME.KRZ FROM WARENEINAUSGANG W "
        "JOIN BEB B ON W.ARTIKELSATZNR = B.SATZNR LEFT JOIN MENGENEINHEITEN ME ON B.MENR = ME.NR "
        "WHERE (B.GRPNR = 1) AND (W.DATUM >= ?) AND (W.DATUM < ?)");
    // The upper bound is midnight after the last day. From 1 March to 31 March queries DATUM >= 1
    // March 00:00 and < 1 April 00:00, so every movement on the 31st is included.
    QVariantList values{QDateTime(a.from, QTime(0, 0)), QDateTime(a.to.addDays(1), QTime(0, 0))};
    // A blank or whitespace-only bound adds no condition; values are appended in the same order as
    // their placeholders.
    if (!a.numberFrom.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND (B.NR >= CAST(? AS VARCHAR(10)))");
        values << a.numberFrom.trimmed();
    }
    if (!a.numberTo.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND (B.NR <= CAST(? AS VARCHAR(10)))");
        values << a.numberTo.trimmed();
    }
    // Sorting by number first keeps each material's movements together, which the group below
    // relies on, since its key changes only where NR changes.
    sql += QStringLiteral(" ORDER BY B.NR, W.DATUM");
    const QList<fb::Row> rows = context.data.db().query(sql, values);
    const ReportMasks masks = context.settings.masks;
    const QList<ReportColumn> columns{{QStringLiteral("Datum"), mm(30)}, {QStringLiteral("Text"), mm(110)},
                                    {QStringLiteral("Menge"), 0, Qt::AlignRight}};
    ListFrame frame(context);
    BandReport &report = frame.report;
    report.pageHeaders << headingBand({QStringLiteral("Waren-Ein-/Ausgangs-Journal")});
    BandGroup material;
    // A new group, with its header bands, starts at each change of material number.
    material.key = [rows](int row) { return rows.at(row)["NR"].toString(); };
    // The 7 mm group header shows number and name in bold, then repeats the column heads for that
    // material.
    material.headers << Band::fixed(mm(7), [rows](BandCanvas &canvas, const BandContext &c) {
        const fb::Row &r = rows.at(c.row);
        canvas.textAt(0, mm(2), mm(30), r["NR"].toString(), fonts::kBodyBold).role = QStringLiteral("journalMaterial");
        canvas.textAt(mm(30), mm(2), canvas.width() - mm(30), r["BEZEICHNUNG"].toString(), fonts::kBodyBold);
    });
    material.headers << columnHeadsBand(columns);
    report.groups << material;
    Band line;
    line.height = [](const BandContext &) { return cellHeight(); };
    line.paint = [rows, columns, masks](BandCanvas &canvas, const BandContext &c) {
        const fb::Row &r = rows.at(c.row);
        paintCells(canvas, 0, columns,
                   {r["DATUM"].toDateTime().date().toString(QStringLiteral("dd.MM.yyyy")), r["TEXT"].toString(),
                    masks.quantity(r["MENGE"].toDouble()) + QLatin1Char(' ') + r["KRZ"].toString()},
                   fonts::kBody, {QStringLiteral("journalDate"), QStringLiteral("journalText"), QStringLiteral("journalQuantity")});
    };
    report.details << line;
    return report.run(int(rows.size()), QStringLiteral("Waren-Ein-/Ausgangs-Journal"));
}

// The material list: every material with supplier, purchase price and what the certificates need.
ReportDocument layoutMaterialList(const ListContext &context)
{
    // Every group 1 material, ordered by number; this list reads no stock.
    const QList<fb::Row> rows = context.data.db().query(
        QStringLiteral("SELECT NR, BEZEICHNUNG, LIEFERANT, EKPREIS, CHARGENNR, INHALTSSTOFFE, ZUSATZTEXT FROM BEB "
                       "WHERE (GRPNR = 1) ORDER BY NR"));
    const ReportMasks masks = context.settings.masks;
    const QList<ReportColumn> columns{
        {QStringLiteral("Nr"), mm(16)},           {QStringLiteral("Bezeichnung"), mm(40)},
        {QStringLiteral("Lieferant"), mm(26)},    {QStringLiteral("EK-Preis"), mm(20), Qt::AlignRight},
        {QStringLiteral("Chargen-Nr"), mm(20)},   {QStringLiteral("Inhaltsstoffe"), mm(30)},
        {QStringLiteral("Zusatztext"), 0},
    };
    ListFrame frame(context);
    BandReport &report = frame.report;
    report.pageHeaders << headingBand({QStringLiteral("Materialliste ") + context.lab.name,
                                       QStringLiteral("Stand: ") + context.settings.date(context.settings.today)});
    report.pageHeaders << columnHeadsBand(columns);
    Band line;
    // Rows are printed in the small font, so the row height is measured for that font too.
    line.height = [](const BandContext &) { return cellHeight(fonts::kSmall); };
    line.paint = [rows, columns, masks](BandCanvas &canvas, const BandContext &c) {
        const fb::Row &r = rows.at(c.row);
        paintCells(canvas, 0, columns,
                   {r["NR"].toString(), r["BEZEICHNUNG"].toString(), r["LIEFERANT"].toString(), masks.amount(r["EKPREIS"].toDouble()),
                    r["CHARGENNR"].toString(), r["INHALTSSTOFFE"].toString(), r["ZUSATZTEXT"].toString().simplified()},
                   fonts::kSmall);
    };
    report.details << line;
    return report.run(int(rows.size()), QStringLiteral("Materialliste"));
}

}
