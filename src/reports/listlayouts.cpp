/*
 * Lays out the stored lists on BandReport: customers, technicians, bundles, a bundle's job sheet,
 * the catalogue and price lists, the commission statement and letters. Each function queries its
 * rows once, copies them into the band callbacks, and lets report.run walk the rows by index.
 * Groups keyed on a column bring page breaks and headers, and detail bands paint one row each.
 * Band heights are computed apart from painting, so each height must match the positions its paint
 * uses. Both price lists go through GroupedPriceList, whose callbacks track the last printed group
 * so that column heads repeat on continued pages.
 */
#include "data/datamodule.h"
#include "exchange/bankaccount.h"
#include "reports/listlayouts.h"

#include <memory>

namespace velmo {

namespace {

QString dateText(const ListContext &context, const QVariant &value)
{
    // A NULL column gives an invalid QVariant and so an empty text instead of a date.
    return value.isValid() ? context.settings.date(value.toDate()) : QString();
}

QString standText(const ListContext &context)
{
    return QStringLiteral("Stand: ") + context.settings.date(context.settings.today);
}

// Labelled values in four columns, row after row; returns the height used.
double paintLabelled(BandCanvas &canvas, double y, const QList<QPair<QString, QString>> &values, int perRow = 4)
{
    // Each column gets an equal share of the width. The label takes its first 18 mm, and the value
    // takes the rest less 1 mm, elided to fit.
    const double columnWidth = canvas.width() / perRow;
    const double step = lineHeight(fonts::kSmall) + mm(0.6);
    for (int i = 0; i < values.size(); ++i) {
        const double x = (i % perRow) * columnWidth;
        const double top = y + (i / perRow) * step;
        canvas.textAt(x, top, mm(18), values.at(i).first, fonts::kSmallBold);
        canvas.textAt(x + mm(18), top, columnWidth - mm(19), elided(values.at(i).second, fonts::kSmall, columnWidth - mm(19)),
                      fonts::kSmall);
    }
    // Rounds the number of rows up: nine values at four to a row take (9 + 3) / 4 = 3 rows of one
    // step each.
    return ((int(values.size()) + perRow - 1) / perRow) * step;
}

double labelledHeight(int count, int perRow = 4)
{
    // Must use the same step as paintLabelled, so that a band's height can be worked out before it
    // paints.
    return ((count + perRow - 1) / perRow) * (lineHeight(fonts::kSmall) + mm(0.6));
}

}

// ----- customers and technicians -----

ReportDocument layoutCustomerList(const ListContext &context)
{
    // Salutation and title come in through LEFT JOINs, so a customer without them is still listed.
    const QList<fb::Row> rows = context.data.db().query(QStringLiteral(
        "SELECT K.KRZ, A.BEZEICHNUNG AS ANREDENBEZ, T.BEZEICHNUNG AS TITELBEZ, K.NAME, K.STRASSE, K.PLZ, K.ORT, K.LAND, "
        "K.GEBURTSTAG, K.SKONTO, K.TEL1, K.FAX, K.TEL2, K.TEL3, K.TEL4, K.EMAIL, K.BANK, K.BLZ, K.KONTONR, K.IBAN, K.BIC "
        "FROM KUNDEN K LEFT JOIN ANREDEN A ON K.ANREDE = A.NR LEFT JOIN TITEL T ON K.TITEL = T.NR ORDER BY K.KRZ"));
    const ReportMasks masks = context.settings.masks;
    ListFrame frame(context);
    BandReport &report = frame.report;
    report.pageHeaders << headingBand({QStringLiteral("Kundenliste"), standText(context)});
    // Short values four to a row; addresses and bank data, which are long, two to a row.
    constexpr int kShort = 9;
    // kShort and kLong must equal the number of values in the first two paintLabelled calls below.
    // A value added there without changing them makes the painted rows outgrow the band.
    constexpr int kLong = 3;
    // Nine values at four to a row take 3 rows, three at two to a row take 2, and the email takes
    // 1.
    const double labelled = labelledHeight(kShort) + labelledHeight(kLong, 2) + labelledHeight(1, 1);
    Band line;
    // Covers the name cells, the labelled blocks and 2.5 mm below them, which leaves room for the
    // grey rule drawn 1.2 mm under the blocks.
    line.height = [labelled](const BandContext &) { return cellHeight(fonts::kBodyBold) + labelled + mm(2.5); };
    // context is captured by reference; report.run calls this callback before the function
    // returns.
    line.paint = [rows, masks, &context, labelled](BandCanvas &canvas, const BandContext &c) {
        const fb::Row &r = rows.at(c.row);
        const auto text = [&r](const char *column) { return r[QLatin1String(column)].toString(); };
        const QList<ReportColumn> columns{{QString(), mm(20)}, {QString(), mm(14)}, {QString(), mm(62)},
                                        {QString(), mm(40)}, {QString(), mm(35)}, {QString(), 0}};
        // Title and name, and postal code and town, are joined with a space and trimmed, so a
        // missing title or town leaves no stray blank. Only the first cell gets a role.
        paintCells(canvas, 0, columns,
                   {text("KRZ"), text("ANREDENBEZ"), (text("TITELBEZ") + QLatin1Char(' ') + text("NAME")).trimmed(),
                    text("STRASSE"), (text("PLZ") + QLatin1Char(' ') + text("ORT")).trimmed(), text("LAND")},
                   fonts::kBodyBold, {QStringLiteral("customerKrz")});
        double y = cellHeight(fonts::kBodyBold);
        y += paintLabelled(canvas, y,
                           {{QStringLiteral("Geburtstag:"), dateText(context, r[QStringLiteral("GEBURTSTAG")])},
                            {QStringLiteral("Skonto:"), masks.quantity(r[QStringLiteral("SKONTO")].toDouble())},
                            {QStringLiteral("Tel. Praxis:"), text("TEL1")},
                            {QStringLiteral("Fax Praxis:"), text("FAX")},
                            {QStringLiteral("Tel. Mobil:"), text("TEL2")},
                            {QStringLiteral("Tel. Privat:"), text("TEL3")},
                            {QStringLiteral("Tel. Sonst:"), text("TEL4")},
                            {QStringLiteral("BLZ:"), text("BLZ")},
                            {QStringLiteral("Konto-Nr.:"), text("KONTONR")}});
        y += paintLabelled(canvas, y,
                           {{QStringLiteral("IBAN:"), formattedIban(text("IBAN"))},
                            {QStringLiteral("BIC:"), text("BIC")},
                            {QStringLiteral("Bank:"), text("BANK")}},
                           2);
        paintLabelled(canvas, y, {{QStringLiteral("Email:"), text("EMAIL")}}, 1);
        // Uses the precomputed labelled height rather than y, because y stops before the email
        // row, and the rule has to lie under all three blocks.
        const double rule = cellHeight(fonts::kBodyBold) + labelled + mm(1.2);
        canvas.line(0, rule, canvas.width(), rule, mm(0.1), kRuleGrey);
    };
    report.details << line;
    return report.run(int(rows.size()), QStringLiteral("Kundenliste"));
}

// The department is a catalogue group: the list shows the group's name.
ReportDocument layoutTechnicianList(const ListContext &context)
{
    const QList<fb::Row> rows = context.data.db().query(QStringLiteral(
        "SELECT T.KRZ, A.BEZEICHNUNG AS ANREDENBEZ, T.NAME, T.VORNAME, T.STRASSE, T.PLZ, T.ORT, G.BEZEICHNUNG AS ABTEILUNG, "
        "T.GEBURTSTAG, T.TEL1, T.FAX, T.TEL2, T.BANKNAME, T.BANKKONTONR, T.BLZ "
        "FROM TECHNIKER T LEFT JOIN ANREDEN A ON T.ANREDENR = A.NR LEFT JOIN BEBGRP G ON T.ABTEILUNGSNR = G.NR "
        "ORDER BY T.KRZ"));
    ListFrame frame(context);
    BandReport &report = frame.report;
    report.pageHeaders << headingBand({QStringLiteral("Technikerliste"), standText(context)});
    // Short values four to a row; the department and the bank, which are long, two to a row.
    const double labelled = labelledHeight(6) + labelledHeight(2, 2);
    Band line;
    line.height = [labelled](const BandContext &) { return cellHeight(fonts::kBodyBold) + labelled + mm(2.5); };
    line.paint = [rows, &context, labelled](BandCanvas &canvas, const BandContext &c) {
        const fb::Row &r = rows.at(c.row);
        const auto text = [&r](const char *column) { return r[QLatin1String(column)].toString(); };
        const QList<ReportColumn> columns{{QString(), mm(22)}, {QString(), mm(18)}, {QString(), mm(55)},
                                        {QString(), mm(45)}, {QString(), 0}};
        paintCells(canvas, 0, columns,
                   {text("KRZ"), text("ANREDENBEZ"), (text("NAME") + QLatin1Char(' ') + text("VORNAME")).trimmed(),
                    text("STRASSE"), (text("PLZ") + QLatin1Char(' ') + text("ORT")).trimmed()},
                   fonts::kBodyBold, {QStringLiteral("technicianKrz")});
        double y = cellHeight(fonts::kBodyBold);
        y += paintLabelled(canvas, y,
                           {{QStringLiteral("Geburtstag:"), dateText(context, r[QStringLiteral("GEBURTSTAG")])},
                            {QStringLiteral("Tel 1:"), text("TEL1")},
                            {QStringLiteral("Fax:"), text("FAX")},
                            {QStringLiteral("Tel 2:"), text("TEL2")},
                            {QStringLiteral("Konto-Nr:"), text("BANKKONTONR")},
                            {QStringLiteral("BLZ:"), text("BLZ")}});
        paintLabelled(canvas, y, {{QStringLiteral("Abteilung:"), text("ABTEILUNG")}, {QStringLiteral("Bank:"), text("BANKNAME")}},
                      2);
        const double rule = cellHeight(fonts::kBodyBold) + labelled + mm(1.2);
        canvas.line(0, rule, canvas.width(), rule, mm(0.1), kRuleGrey);
    };
    report.details << line;
    return report.run(int(rows.size()), QStringLiteral("Technikerliste"));
}

// ----- bundles -----

ReportDocument layoutBundleList(const ListContext &context)
{
    // Inner joins leave out bundles without a group or without positions, and positions whose
    // catalogue item is missing. The ORDER BY keeps each bundle's rows together under the JUMBONR
    // key and lists the groups by name.
    const QList<fb::Row> rows = context.data.db().query(QStringLiteral(
        "SELECT J.BEZEICHNUNG AS JUMBOBEZEICHNUNG, J.NR AS JUMBONR, G.BEZEICHNUNG AS GRPBEZEICHNUNG, JP.MENGE, "
        "B.BEZEICHNUNG AS BEBBEZEICHNUNG, B.NR AS BEBNR, ME.KRZ AS MEKRZ "
        "FROM JUMBO J JOIN JUMBOGRP G ON J.GRPNR = G.NR JOIN JPOSITIONEN JP ON JP.JUMBONR = J.NR "
        "JOIN BEB B ON JP.BEBSATZNR = B.SATZNR LEFT JOIN MENGENEINHEITEN ME ON B.MENR = ME.NR "
        "ORDER BY G.BEZEICHNUNG, J.BEZEICHNUNG, J.NR, JP.POSNR"));
    const ReportMasks masks = context.settings.masks;
    const QList<ReportColumn> columns{{QStringLiteral("Nr."), mm(25)}, {QStringLiteral("Bezeichnung"), mm(115)},
                                    {QStringLiteral("Menge"), 0, Qt::AlignRight}};
    ListFrame frame(context);
    BandReport &report = frame.report;
    const QString today = context.settings.date(context.settings.today);
    BandGroup bundle;
    bundle.key = [rows](int row) { return rows.at(row)["JUMBONR"].toString(); };
    // Each bundle starts a page, headed by its name, its group and today's date, followed by the
    // column heads.
    bundle.startsNewPage = true;
    bundle.headers << Band::fixed(mm(20), [rows, today](BandCanvas &canvas, const BandContext &c) {
        const fb::Row &r = rows.at(c.row);
        const QList<QPair<QString, QString>> lines{{QStringLiteral("Jumbo:"), r["JUMBOBEZEICHNUNG"].toString()},
                                                   {QStringLiteral("Gruppe:"), r["GRPBEZEICHNUNG"].toString()},
                                                   {QStringLiteral("Datum:"), today}};
        double y = 0;
        // The three lines lie 6 mm apart, at 0, 6 and 12 mm, inside the 20 mm header. Only the
        // bundle's name uses the subtitle font.
        for (const auto &[label, value] : lines) {
            canvas.textAt(0, y, mm(20), label, fonts::kBodyBold);
            canvas.textAt(mm(20), y, canvas.width() - mm(20), value, label == QLatin1String("Jumbo:") ? fonts::kSubtitle : fonts::kBody)
                .role = QStringLiteral("bundleHead");
            y += mm(6);
        }
    });
    bundle.headers << columnHeadsBand(columns);
    report.groups << bundle;
    Band line;
    line.height = [](const BandContext &) { return cellHeight(); };
    line.paint = [rows, columns, masks](BandCanvas &canvas, const BandContext &c) {
        const fb::Row &r = rows.at(c.row);
        // Unlike the gold book, the quantity and the unit are separated by a space here.
        paintCells(canvas, 0, columns,
                   {r["BEBNR"].toString(), r["BEBBEZEICHNUNG"].toString(),
                    masks.quantity(r["MENGE"].toDouble()) + QLatin1Char(' ') + r["MEKRZ"].toString()});
    };
    report.details << line;
    return report.run(int(rows.size()), QStringLiteral("Jumbos"));
}

// The job sheet of a bundle: its positions with empty columns to fill in by hand.
ReportDocument layoutBundleJobSheet(const ListContext &context, int jumboNr)
{
    // At most one bundle: the WHERE takes a single number. A bundle without positions gives no
    // rows, because the joins are inner.
    const QList<fb::Row> rows = context.data.db().query(
        QStringLiteral("SELECT J.BEZEICHNUNG AS JUMBOBEZEICHNUNG, J.NR AS JUMBONR, JP.MENGE, B.BEZEICHNUNG AS BEBBEZEICHNUNG, "
                       "B.NR AS BEBNR FROM JUMBO J "
                       "JOIN JPOSITIONEN JP ON JP.JUMBONR = J.NR JOIN BEB B ON JP.BEBSATZNR = B.SATZNR "
                       "WHERE (J.NR = ?) ORDER BY J.NR, JP.POSNR"),
        {jumboNr});
    const ReportMasks masks = context.settings.masks;
    const QList<ReportColumn> columns{{QStringLiteral("Nr"), mm(16)},         {QStringLiteral("Bezeichnung"), mm(62)},
                                    {QStringLiteral("Menge"), mm(14), Qt::AlignRight}, {QStringLiteral("Techniker"), mm(20)},
                                    {QStringLiteral("Ausgeführt"), mm(20)}, {QStringLiteral("Datum"), mm(18)},
                                    {QStringLiteral("Bemerkung"), 0}};
    ListFrame frame(context);
    BandReport &report = frame.report;
    BandGroup bundle;
    bundle.key = [rows](int row) { return rows.at(row)["JUMBONR"].toString(); };
    bundle.startsNewPage = true;
    bundle.headers << Band::fixed(mm(42), [rows](BandCanvas &canvas, const BandContext &c) {
        canvas.textAt(0, 0, canvas.width(), QStringLiteral("Technikerlaufzettel : ") + rows.at(c.row)["JUMBOBEZEICHNUNG"].toString(),
                      fonts::kSubtitle)
            .role = QStringLiteral("listTitle");
        // Six fields in two columns, 9 mm per row, starting 9 mm down. i = 0..5 gives rows at 9,
        // 18 and 27 mm, on the left for even i and on the right for odd i.
        const QStringList fields{QStringLiteral("Kunde:"), QStringLiteral("Datum:"), QStringLiteral("Patient:"),
                                 QStringLiteral("Zahnfarbe:"), QStringLiteral("Arbeit:"), QStringLiteral("Kasse  /  Privat")};
        for (int i = 0; i < fields.size(); ++i) {
            const double x = (i % 2) * (canvas.width() / 2);
            const double y = mm(9) + (i / 2) * mm(9);
            canvas.textAt(x, y, mm(25), fields.at(i), fonts::kBodyBold);
            // The first five fields get a writing line that ends 5 mm before their column's end.
            // The sixth, "Kasse  /  Privat", gets none.
            if (i < 5)
                canvas.line(x + mm(25), y + mm(4.5), x + canvas.width() / 2 - mm(5), y + mm(4.5), mm(0.2), kRuleGrey);
        }
    });
    bundle.headers << columnHeadsBand(columns);
    report.groups << bundle;
    Band line;
    line.height = [](const BandContext &) { return mm(8); };
    // Each row is 8 mm high, with the text 1.5 mm down and a grey rule at the bottom. Only number,
    // name and quantity are filled in; the other four columns stay empty.
    line.paint = [rows, columns, masks](BandCanvas &canvas, const BandContext &c) {
        const fb::Row &r = rows.at(c.row);
        paintCells(canvas, mm(1.5), columns,
                   {r["BEBNR"].toString(), r["BEBBEZEICHNUNG"].toString(), masks.quantity(r["MENGE"].toDouble())});
        canvas.line(0, mm(8), canvas.width(), mm(8), mm(0.1), kRuleGrey);
    };
    report.details << line;
    return report.run(int(rows.size()), QStringLiteral("Technikerlaufzettel"));
}

// ----- catalogue and price lists -----

namespace {

// A list per catalogue group (rows with NR, BEZEICHNUNG, PREIS, GRPNR and ISTPRIVAT; private and statutory
// items apart), each group on a new page; at the top of a page that goes on with the group of the last line
// printed the column heads are repeated.
struct GroupedPriceList {
    QList<ReportColumn> columns;
    QList<fb::Row> rows;
    // Returns the heading lines for the group a row opens; the first line prints in the subtitle
    // font.
    std::function<QStringList(int row)> groupHeading;
    QString title;

    ReportDocument build(const ListContext &context) const
    {
        // Local copies are captured by value, so the callbacks never reach back into the list
        // object.
        const QList<fb::Row> rows = this->rows;
        const auto groupKey = [rows](int row) {
            // The key joins ISTPRIVAT and GRPNR, so the private items and the other items of one
            // group form separate groups, each on its own page. This needs the rows sorted by
            // these two columns.
            return rows.at(row)["ISTPRIVAT"].toString() + QLatin1Char('/') + rows.at(row)["GRPNR"].toString();
        };
        const ReportMasks masks = context.settings.masks;
        const auto cells = [rows, masks](int row) {
            const fb::Row &r = rows.at(row);
            return QStringList{r["NR"].toString(), r["BEZEICHNUNG"].toString(), masks.amount(r["PREIS"].toDouble())};
        };
        ListFrame frame(context);
        BandReport &report = frame.report;
        struct Place {
            int next = -1;          // the row that prints next
            QString lastPrinted;    // the group of the last line printed; none at the start
            bool printedAny = false;
        };
        // Shared through a shared_ptr by the page header, group and detail callbacks, so all of
        // them see the same place.
        auto place = std::make_shared<Place>();
        const auto key = groupKey;
        Band continued = columnHeadsBand(columns);
        continued.beforePrint = [place, key](const BandContext &) {
            // Heads repeat only on a page that continues a group: at least one line has printed,
            // and the row about to print has the same key as the last printed one. A page opened
            // by a new group gets its heads from the group header instead, so heads never print
            // twice.
            return place->printedAny && place->next >= 0 && key(place->next) == place->lastPrinted;
        };
        report.pageHeaders << continued;
        BandGroup group;
        group.key = key;
        group.startsNewPage = true;
        // next follows the row about to print: it is set when a group opens and again before each
        // line.
        group.opened = [place](int row) { place->next = row; };
        const auto heading = groupHeading;
        Band head;
        head.height = [heading](const BandContext &c) {
            // 3 mm above, then one body line plus 1 mm for each heading line, then 2 mm below:
            // three lines take 5 mm plus three line steps.
            return mm(3) + heading(c.row).size() * (lineHeight(fonts::kBody) + mm(1)) + mm(2);
        };
        head.paint = [heading](BandCanvas &canvas, const BandContext &c) {
            const QStringList lines = heading(c.row);
            double y = 0;
            for (int i = 0; i < lines.size(); ++i) {
                const FontStyle font = i == 0 ? fonts::kSubtitle : fonts::kBody;
                canvas.textAt(0, y, canvas.width(), lines.at(i), font).role = i == 0 ? QStringLiteral("groupTitle")
                                                                                     : QStringLiteral("groupHeading");
                y += lineHeight(font) + mm(1);
            }
        };
        group.headers << head;
        Band heads = columnHeadsBand(columns);
        group.headers << heads;
        report.groups << group;
        Band line;
        const auto cellsOf = cells;
        const QList<ReportColumn> cols = columns;
        line.beforePrint = [place](const BandContext &c) {
            // Always lets the line print; it only records the row, so that a page break before
            // this line compares this row's group.
            place->next = c.row;
            return true;
        };
        line.height = [](const BandContext &) { return cellHeight(); };
        line.paint = [cellsOf, cols](BandCanvas &canvas, const BandContext &c) {
            paintCells(canvas, 0, cols, cellsOf(c.row), fonts::kBody, {QStringLiteral("itemNr")});
        };
        // Recorded only after printing, so lastPrinted is always the group of a line that actually
        // reached a page.
        line.afterPrint = [place, key](const BandContext &c) {
            place->lastPrinted = key(c.row);
            place->printedAny = true;
        };
        report.details << line;
        return report.run(int(rows.size()), title);
    }
};

}

ReportDocument layoutCatalogueList(const ListContext &context)
{
    GroupedPriceList list;
    // The ORDER BY matches the GroupedPriceList key, ISTPRIVAT and then GRPNR, so each group's
    // rows come together. Rows of group 1 are excluded by the WHERE.
    list.rows = context.data.db().query(QStringLiteral(
        "SELECT B.NR, B.BEZEICHNUNG, B.PREIS, B.GRPNR, B.ISTPRIVAT, G.BEZEICHNUNG AS GRPBEZEICHNUNG "
        "FROM BEB B LEFT JOIN BEBGRP G ON B.GRPNR = G.NR "
        "WHERE (B.GRPNR <> 1) ORDER BY B.ISTPRIVAT, B.GRPNR, B.NR"));
    const QList<fb::Row> rows = list.rows;
    const QString stand = standText(context);
    list.columns = {{QStringLiteral("Nr."), mm(25)}, {QStringLiteral("Bezeichnung"), mm(125)},
                    {QStringLiteral("Preis"), 0, Qt::AlignRight}};
    list.groupHeading = [rows, stand](int row) {
        // Only "T" marks private items; any other value, NULL included, is listed as Leistungen.
        const bool privat = rows.at(row)["ISTPRIVAT"].toString() == QLatin1String("T");
        return QStringList{rows.at(row)["GRPBEZEICHNUNG"].toString(),
                           privat ? QStringLiteral("Privatleistungen") : QStringLiteral("Leistungen"), stand};
    };
    list.title = QStringLiteral("BEB-Liste");
    return list.build(context);
}

// The price list from a first to a last catalogue number (each compared left-padded with "0" to 20
// characters, so "20" lies between "3" and "100"); an empty bound is open.
ReportDocument layoutPriceList(const ListContext &context, const ListArguments &a)
{
    QString sql = QStringLiteral(
        "SELECT B.NR, B.BEZEICHNUNG, P.PREIS, B.GRPNR, B.ISTPRIVAT, BG.BEZEICHNUNG AS GRPBEZEICHNUNG, "
        "PL.BEZEICHNUNG AS PLBEZEICHNUNG FROM PREISE P JOIN BEB B ON P.BEBSATZNR = B.SATZNR "
        "LEFT JOIN BEBGRP BG ON B.GRPNR = BG.NR JOIN PREISLST PL ON P.PREISLISTENNR = PL.NR WHERE (PL.NR = ?)");
    // The bound values follow the placeholders: the price list number first, then the lower bound
    // and the upper bound, each only when it is given.
    QVariantList values{a.number};
    // Both sides are trimmed and left-padded to 20, in SQL and here, so strings of equal length
    // compare like numbers. A number longer than 20 is not cut by rightJustified.
    const auto padded = [](const QString &nr) { return nr.trimmed().rightJustified(20, QLatin1Char('0')); };
    if (!a.numberFrom.trimmed().isEmpty()) {
        // The CAST gives the parameter a string type for the comparison.
        sql += QStringLiteral(" AND (LPAD(TRIM(B.NR), 20, '0') >= CAST(? AS VARCHAR(20)))");
        values << padded(a.numberFrom);
    }
    if (!a.numberTo.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND (LPAD(TRIM(B.NR), 20, '0') <= CAST(? AS VARCHAR(20)))");
        values << padded(a.numberTo);
    }
    sql += QStringLiteral(" ORDER BY PL.NR, B.ISTPRIVAT, B.GRPNR, B.NR");
    GroupedPriceList list;
    // Prices come from PREISE for the chosen list, not from the catalogue's own PREIS. The inner
    // joins drop prices whose item or list is missing.
    list.rows = context.data.db().query(sql, values);
    const QList<fb::Row> rows = list.rows;
    const QString stand = standText(context);
    list.columns = {{QStringLiteral("Kenn-Nr"), mm(25)}, {QStringLiteral("Bezeichnung"), mm(125)},
                    {QStringLiteral("Preis"), 0, Qt::AlignRight}};
    list.groupHeading = [rows, stand](int row) {
        const bool privat = rows.at(row)["ISTPRIVAT"].toString() == QLatin1String("T");
        // Four heading lines: the list's name in the subtitle font, then the group, the date and
        // whether the items are private.
        return QStringList{rows.at(row)["PLBEZEICHNUNG"].toString(), rows.at(row)["GRPBEZEICHNUNG"].toString(), stand,
                           privat ? QStringLiteral("Privat: Ja") : QStringLiteral("Privat: Nein")};
    };
    list.title = QStringLiteral("Preisliste");
    return list.build(context);
}

// ----- commission statement -----

// One page per technician: turnover of the period's invoices, goodwill, reclaimed positions, the
// target and the commission on what lies above it. Documents count by the date in their numbers,
// both days of the period whole.
ReportDocument layoutCommissionStatement(const ListContext &context, const ListArguments &a)
{
    const QString rFrom = QStringLiteral("R") + a.from.toString(QStringLiteral("yyyyMMdd"));
    // The upper bound is the next day's prefix used with <, so every number from the last day is
    // included. R followed by the last day's digits and then anything sorts below R followed by
    // the next day's digits.
    const QString rTo = QStringLiteral("R") + a.to.addDays(1).toString(QStringLiteral("yyyyMMdd"));
    const QString uFrom = QStringLiteral("U") + a.from.toString(QStringLiteral("yyyyMMdd"));
    const QString uTo = QStringLiteral("U") + a.to.addDays(1).toString(QStringLiteral("yyyyMMdd"));
    // REKLAMATION and LEISTUNG sum the positions of R documents, split by ISTREKLAMIERT: 'T' on
    // one side, anything else, NULL included, on the other. KULANZ sums every position of U
    // documents.
    QString sql = QStringLiteral(
        "SELECT T.NR, T.KRZ, T.VORNAME, T.NAME, T.STRASSE, T.PLZ, T.ORT, T.PROVISIONSFAKTOR, T.SOLLUMSATZPROMONAT, "
        "(SELECT SUM(P.PREIS) FROM POSITIONEN P WHERE P.TECHNIKERNR = T.NR AND P.ISTREKLAMIERT = 'T' "
        "   AND P.BELEGNR >= CAST(? AS VARCHAR(20)) AND P.BELEGNR < CAST(? AS VARCHAR(20))) AS REKLAMATION, "
        "(SELECT SUM(P.PREIS) FROM POSITIONEN P WHERE P.TECHNIKERNR = T.NR AND P.ISTREKLAMIERT IS DISTINCT FROM 'T' "
        "   AND P.BELEGNR >= CAST(? AS VARCHAR(20)) AND P.BELEGNR < CAST(? AS VARCHAR(20))) AS LEISTUNG, "
        "(SELECT SUM(P.PREIS) FROM POSITIONEN P WHERE P.TECHNIKERNR = T.NR "
        "   AND P.BELEGNR >= CAST(? AS VARCHAR(20)) AND P.BELEGNR < CAST(? AS VARCHAR(20))) AS KULANZ "
        "FROM TECHNIKER T");
    // The order must match the six placeholders above; the filters below append their values after
    // these.
    QVariantList values{rFrom, rTo, rFrom, rTo, uFrom, uTo};
    // One technician, or those between two short names (an empty bound is no bound).
    QStringList conditions;
    // A number picks one technician. The short-name bounds compare as strings and can be combined
    // with the number, all joined with AND.
    if (a.number != 0) {
        conditions << QStringLiteral("T.NR = ?");
        values << a.number;
    }
    if (!a.numberFrom.isEmpty()) {
        conditions << QStringLiteral("T.KRZ >= ?");
        values << a.numberFrom;
    }
    if (!a.numberTo.isEmpty()) {
        conditions << QStringLiteral("T.KRZ <= ?");
        values << a.numberTo;
    }
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY T.NR");
    const QList<fb::Row> rows = context.data.db().query(sql, values);
    const ReportMasks masks = context.settings.masks;
    const QString from = context.settings.date(a.from);
    const QString to = context.settings.date(a.to);
    const QString today = context.settings.date(context.settings.today);
    ListFrame frame(context);
    BandReport &report = frame.report;
    const PageFurniture *furniture = &frame.furniture;
    BandGroup technician;
    technician.key = [rows](int row) { return rows.at(row)["NR"].toString(); };
    // Each technician's row is its own group, so every technician starts a new page.
    technician.startsNewPage = true;
    report.groups << technician;
    Band page;
    page.height = [](const BandContext &) { return mm(150); };
    page.paint = [rows, masks, from, to, today, furniture](BandCanvas &canvas, const BandContext &c) {
        const fb::Row &r = rows.at(c.row);
        // The laboratory's own address from the page furniture is painted at the top, above the
        // technician's address.
        furniture->paintOwnAddress(canvas, 0, 0, mm(85));
        const QStringList address{(r["VORNAME"].toString() + QLatin1Char(' ') + r["NAME"].toString()).trimmed(),
                                  r["STRASSE"].toString(), (r["PLZ"].toString() + QLatin1Char(' ') + r["ORT"].toString()).trimmed()};
        double y = mm(5);
        for (const QString &line : address) {
            canvas.textAt(0, y, mm(85), line, fonts::kAddress);
            y += lineHeight(fonts::kAddress);
        }
        canvas.textAt(mm(120), mm(5), mm(25), QStringLiteral("Techniker:"), fonts::kBodyBold);
        canvas.textAt(mm(145), mm(5), canvas.width() - mm(145), r["KRZ"].toString(), fonts::kBody);
        canvas.textAt(mm(120), mm(11), canvas.width() - mm(120), QStringLiteral("Datum: ") + today, fonts::kBody);
        canvas.textAt(0, mm(35), canvas.width(), QStringLiteral("Provisionsabrechnung   von: ") + from + QStringLiteral(" bis: ") + to,
                      fonts::kSubtitle)
            .role = QStringLiteral("listTitle");
        const double leistung = r["LEISTUNG"].toDouble(), kulanz = r["KULANZ"].toDouble();
        const double reklamation = r["REKLAMATION"].toDouble();
        const double soll = r["SOLLUMSATZPROMONAT"].toDouble(), faktor = r["PROVISIONSFAKTOR"].toDouble();
        // Worked through: Umsatz 5000, Kulanz 200 and Reklamation 300 give a Basis of 4900. Less a
        // Sollumsatz of 4000 that leaves 900, and a factor of 10 makes a Provision of 90. Below
        // the target, Mehrleistung and Provision come out negative.
        const double basis = leistung + kulanz - reklamation;
        const double mehr = basis - soll;
        struct Line {
            QString sign, label, value;
            bool bold = false;
        };
        const QList<Line> lines{
            {QString(), QStringLiteral("Umsatz"), masks.amount(leistung)},
            {QStringLiteral("+"), QStringLiteral("Kulanz"), masks.amount(kulanz)},
            {QStringLiteral("-"), QStringLiteral("Reklamation"), masks.amount(reklamation)},
            {QStringLiteral("="), QStringLiteral("Basis"), masks.amount(basis)},
            {QStringLiteral("-"), QStringLiteral("Sollumsatz"), masks.amount(soll)},
            {QStringLiteral("="), QStringLiteral("Mehrleistung"), masks.amount(mehr)},
            {QStringLiteral("x"), QStringLiteral("Provisionsfaktor in %"), masks.quantity(faktor)},
            {QString(), QStringLiteral("Provision"), masks.amount(mehr * faktor / 100.0), true},
        };
        y = mm(48);
        for (const Line &l : lines) {
            const FontStyle font = l.bold ? fonts::kBodyBold : fonts::kBody;
            if (l.bold)
                canvas.line(mm(10), y - mm(1), mm(120), y - mm(1), mm(0.3));
            canvas.textAt(0, y, mm(8), l.sign, font);
            canvas.textAt(mm(10), y, mm(60), l.label, font);
            canvas.textAt(mm(70), y, mm(50), l.value, font, Qt::AlignRight).role = QStringLiteral("commission") + l.label;
            y += mm(7);
        }
    };
    report.details << page;
    return report.run(int(rows.size()), QStringLiteral("Provisionsabrechnung"));
}

// ----- letter -----

// The letter: recipient, subject, sender and date, then its text over as many pages as it needs.
ReportDocument layoutLetter(const ListContext &context, int letterNr)
{
    // At most one letter is read. With none, lines stays empty and run gets 0 rows.
    const QList<fb::Row> letters = context.data.db().query(
        QStringLiteral("SELECT ADRESSAT, BETREFF, ABSENDER, DATUM, TEXT FROM BRIEFE WHERE NR = ?"), {letterNr});
    struct Line {
        int letter;
        QString text;
    };
    QList<Line> lines;
    const double width = context.settings.page.size.width() - context.settings.page.left - context.settings.page.right;
    for (int i = 0; i < letters.size(); ++i) {
        // The text is wrapped before the report runs, with FontStyle{10}, the same style the
        // detail band measures and paints with. Each wrapped line becomes one detail row.
        const QStringList wrapped = wrapText(letters.at(i)["TEXT"].toString(), FontStyle{10}, width);
        for (const QString &l : wrapped)
            lines << Line{i, l};
        // A letter with empty text still gets one blank row, because a letter with no rows would
        // never open its group and its header would not print.
        if (wrapped.isEmpty())
            lines << Line{i, QString()};
    }
    const QString senderDefault;
    ListFrame frame(context);
    BandReport &report = frame.report;
    BandGroup letter;
    // The key is the letter's index in letters, so each letter starts a new page with its own
    // header.
    letter.key = [lines](int row) { return QString::number(lines.at(row).letter); };
    letter.startsNewPage = true;
    letter.headers << Band::fixed(mm(80), [letters, lines, &context](BandCanvas &canvas, const BandContext &c) {
        const fb::Row &l = letters.at(lines.at(c.row).letter);
        // The sender sits at the top in the grey own-address font, and the recipient follows from
        // 5 mm down, one trimmed line per line of ADRESSAT. The date is right-aligned at 50 mm and
        // the subject at 62 mm, all inside the 80 mm header.
        canvas.textAt(0, 0, mm(100), l["ABSENDER"].toString(), fonts::kOwnAddress, Qt::AlignLeft, kGrey);
        double y = mm(5);
        for (const QString &line : l["ADRESSAT"].toString().split(QLatin1Char('\n'))) {
            canvas.textAt(0, y, mm(85), line.trimmed(), fonts::kAddress).role = QStringLiteral("letterAddress");
            y += lineHeight(fonts::kAddress);
        }
        canvas.textAt(mm(120), mm(50), canvas.width() - mm(120), dateText(context, l["DATUM"]), fonts::kBody, Qt::AlignRight);
        canvas.textAt(0, mm(62), canvas.width(), l["BETREFF"].toString(), fonts::kBodyBold).role = QStringLiteral("letterSubject");
    });
    report.groups << letter;
    Band line;
    line.height = [](const BandContext &) { return lineHeight(FontStyle{10}); };
    line.paint = [lines](BandCanvas &canvas, const BandContext &c) {
        canvas.textAt(0, 0, canvas.width(), lines.at(c.row).text, FontStyle{10}).role = QStringLiteral("letterText");
    };
    report.details << line;
    return report.run(int(lines.size()), QStringLiteral("Brief"));
}

}
