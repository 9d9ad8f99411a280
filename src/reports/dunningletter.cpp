/*
 * Lays out dunning letters as a band report. Each invoice of each letter becomes one detail row,
 * and a group keyed on the letter index wraps those rows with a head band and a sums band. The
 * customer addresses and wrapped letter texts are computed once up front. The band lambdas capture
 * them by value and look them up through the row's letter index.
 */
#include "reports/dunningletter.h"
#include "data/datamodule.h"
#include "reports/tfrmqreps.h"

#include <memory>

namespace velmo {

namespace {

// The customer's address as the documents print it.
DocumentHeader addressOf(TdmAllData &data, const DunningLetter &letter)
{
    // Starts from the letter's own number and name, so a customer missing from KUNDEN still gets a
    // named header; a found row then overwrites the name with the stored one.
    DocumentHeader header;
    header.kundenNr = letter.kundenNr;
    header.name = letter.name;
    // The LEFT JOINs keep the customer even without a salutation or title; those columns then come
    // back null and become empty strings.
    const QList<fb::Row> rows = data.db().query(
        QStringLiteral("SELECT A.BEZEICHNUNG, T.BEZEICHNUNG, K.NAME, K.STRASSE, K.PLZ, K.ORT FROM KUNDEN K "
                       "LEFT JOIN ANREDEN A ON A.NR = K.ANREDE LEFT JOIN TITEL T ON T.NR = K.TITEL WHERE K.NR = ?"),
        {letter.kundenNr});
    if (!rows.isEmpty()) {
        const fb::Row &r = rows.first();
        header.anrede = r[0].toString();
        header.titel = r[1].toString();
        header.name = r[2].toString();
        header.strasse = r[3].toString();
        header.plz = r[4].toString();
        header.ort = r[5].toString();
    }
    return header;
}

}

ReportDocument layoutDunningLetters(const ListContext &context, const QList<DunningLetter> &letters)
{
    // One row per invoice: a letter with two items followed by a letter with one gives (0,0),
    // (0,1), (1,0); a letter without items contributes no row at all.
    struct Row {
        int letter;
        int item;
    };
    QList<Row> rows;
    for (int l = 0; l < letters.size(); ++l)
        for (int i = 0; i < letters.at(l).items.size(); ++i)
            rows << Row{int(l), int(i)};
    QList<DocumentHeader> addresses;
    for (const DunningLetter &letter : letters)
        addresses << addressOf(context.data, letter);
    // The text is wrapped to the printable width, page width minus both margins, so the head band
    // knows its line count before painting.
    const double width = context.settings.page.size.width() - context.settings.page.left - context.settings.page.right;
    const FontStyle textFont{10};
    QList<QStringList> texts;
    for (const DunningLetter &letter : letters)
        texts << wrapText(letter.text, textFont, width);

    ListFrame frame(context);
    BandReport &report = frame.report;
    const PageFurniture *furniture = &frame.furniture;
    // Six columns, matched in order by the six cells and six role names of each detail row. The
    // two leading spaces of the level head match those put before each row's level text.
    const QList<ReportColumn> columns{{QStringLiteral("Rechnung"), mm(34)},     {QStringLiteral("Datum"), mm(24)},
                                      {QStringLiteral("Fällig am"), mm(24)},    {QStringLiteral("Offen"), mm(28), Qt::AlignRight},
                                      {QStringLiteral("  Stufe"), mm(42)},      {QStringLiteral("Zinsen"), 0, Qt::AlignRight}};

    BandGroup letterGroup;
    // Rows of one letter share a key, and the key changes exactly where the next letter's rows
    // begin; startsNewPage is set for this group.
    letterGroup.key = [rows](int row) { return QString::number(rows.at(row).letter); };
    letterGroup.startsNewPage = true;
    Band head;
    // Must cover what paint draws: text from mm(72), salutation plus a blank line, one line per
    // wrapped line, mm(4) and the column heads. For example, 3 wrapped lines give mm(80) + 5 line
    // heights + head cell + mm(3).
    head.height = [rows, texts, textFont](const BandContext &c) {
        return mm(80) + (texts.at(rows.at(c.row).letter).size() + 2) * lineHeight(textFont) + cellHeight(fonts::kHead) + mm(3);
    };
    head.paint = [rows, letters, addresses, texts, textFont, columns, furniture, &context](BandCanvas &canvas, const BandContext &c) {
        const int l = rows.at(c.row).letter;
        const DunningLetter &letter = letters.at(l);
        furniture->paintOwnAddress(canvas, 0, 0, mm(85));
        furniture->paintCustomerBlock(canvas, 0, mm(5), addresses.at(l));
        canvas.textAt(mm(110), mm(50), canvas.width() - mm(110), context.settings.date(letter.datum), fonts::kBody, Qt::AlignRight)
            .role = QStringLiteral("dunningDate");
        canvas.textAt(0, mm(62), canvas.width(), letter.title, fonts::kSubtitle).role = QStringLiteral("dunningTitle");
        double y = mm(72);
        canvas.textAt(0, y, canvas.width(), QStringLiteral("Sehr geehrte Damen und Herren,"), textFont);
        y += 2 * lineHeight(textFont);
        for (const QString &line : texts.at(l)) {
            canvas.textAt(0, y, canvas.width(), line, textFont).role = QStringLiteral("dunningText");
            y += lineHeight(textFont);
        }
        y += mm(4);
        QStringList heads;
        for (const ReportColumn &column : columns)
            heads << column.head;
        paintCells(canvas, y, columns, heads, fonts::kHead);
        canvas.line(0, y + cellHeight(fonts::kHead), canvas.width(), y + cellHeight(fonts::kHead), mm(0.3));
    };
    letterGroup.headers << head;

    Band sums;
    // Room for at most four sum lines (open, interest, fee, total) plus the greeting and signature
    // below them.
    sums.height = [](const BandContext &) { return 4 * cellHeight(fonts::kBodyBold) + mm(30); };
    sums.paint = [rows, letters, columns, furniture](BandCanvas &canvas, const BandContext &c) {
        const DunningLetter &letter = letters.at(rows.at(c.row).letter);
        canvas.line(0, mm(1), canvas.width(), mm(1), mm(0.2));
        double y = mm(2);
        const double labelWidth = mm(110);
        const auto sumLine = [&](const QString &label, Cents amount, const FontStyle &font, const QString &role) {
            canvas.textAt(0, y, labelWidth, label, font);
            canvas.textAt(labelWidth, y, canvas.width() - labelWidth, centsText(amount), font, Qt::AlignRight).role = role;
            y += cellHeight(font);
        };
        sumLine(QStringLiteral("Offene Rechnungsbeträge"), letter.openTotal(), fonts::kBody, QStringLiteral("dunningOpen"));
        // Interest and fee lines appear only when non-zero; with no interest but a fee, the letter
        // shows open amounts, fee and total.
        if (letter.interestTotal() != 0)
            sumLine(QStringLiteral("Verzugszinsen"), letter.interestTotal(), fonts::kBody, QStringLiteral("dunningInterest"));
        if (letter.fee != 0)
            sumLine(QStringLiteral("Mahngebühr"), letter.fee, fonts::kBody, QStringLiteral("dunningFee"));
        sumLine(QStringLiteral("Gesamtbetrag"), letter.total(), fonts::kBodyBold, QStringLiteral("dunningTotal"));
        y += mm(8);
        canvas.textAt(0, y, canvas.width(), QStringLiteral("Mit freundlichen Grüßen"), FontStyle{10});
        canvas.textAt(0, y + mm(12), canvas.width(), furniture->lab().name, FontStyle{10});
    };
    letterGroup.footers << sums;
    report.groups << letterGroup;

    Band line;
    line.height = [](const BandContext &) { return cellHeight(); };
    line.paint = [rows, letters, columns, &context](BandCanvas &canvas, const BandContext &c) {
        const DunningItem &item = letters.at(rows.at(c.row).letter).items.at(rows.at(c.row).item);
        // A zero interest leaves the last cell empty instead of printing an amount.
        paintCells(canvas, 0, columns,
                   {item.invoice.printedNr, context.settings.date(item.invoice.datum),
                    context.settings.date(item.invoice.dueDate()), centsText(item.invoice.open()),
                    QStringLiteral("  ") + dunningLevelText(item.level),
                    item.interest != 0 ? centsText(item.interest) : QString()},
                   fonts::kBody,
                   {QStringLiteral("invoice"), QStringLiteral("date"), QStringLiteral("dueDate"), QStringLiteral("open"),
                    QStringLiteral("level"), QStringLiteral("interest")});
    };
    report.details << line;
    return report.run(int(rows.size()), QStringLiteral("Mahnung"));
}

ReportDocument TfrmQReps::dunningLettersReport(const QList<DunningLetter> &letters)
{
    // Lab data and settings are read fresh on every call.
    const ReportLabData lab = readReportLabData(m_data.db());
    const ReportSettings s = settings();
    const ListContext context{lab, s, m_data, m_data.sessionGuid()};
    return layoutDunningLetters(context, letters);
}

}
