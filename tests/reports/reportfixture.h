/*
 * Shared pieces for report tests: a seeded laboratory with one customer, a catalogue covering
 * every kind of entry and a price list, and a helper that stores documents the way the editor
 * does. It also has readers that turn a written PDF back into text and amounts, and a print target
 * that records jobs instead of printing. seedLaboratory must run before addDocument, which relies
 * on its customer and price list; pdfPages and amountOf then read back what a report wrote.
 */
#pragma once
#include "common/runvalues.h"
#include "data/datamodule.h"
#include "data/identifiers.h"
#include "reports/printing.h"
#include "reports/tfrmqreps.h"
#include "support/testdatabase.h"
#include "support/testsupport.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace velmo::test {

// Catalogue entries of the fixture (BEB.SATZNR).
constexpr int kGold = 1;        // M100, material, precious metal
constexpr int kZahn = 2;        // M200, material, teeth
constexpr int kKrone = 3;       // 0010, service
constexpr int kPrivat = 4;      // P100, private service
constexpr int kKeramik = 5;     // K150, group 15, private
// The MATTYP values used are 0 for gold, 1 for teeth, 3 for other material and 4 for the
// non-precious alloy; services carry none.
constexpr int kNem = 6;         // M400, material type 4 (non-precious alloy)
constexpr int kModell = 7;      // 0020, statutory service with an insurer's subsidy
constexpr int kSonstiges = 8;   // M300, other material

// The same number is the customer's statutory price list and the price list of every document
// addDocument stores.
constexpr int kPriceList = 901;
constexpr int kCustomer = 1;

// One position of a document; addDocument derives its line total as menge × einzelpreis.
struct Pos {
    int beb;
    double menge;
    double einzelpreis;
    double mwst;
    int status = 0;
};

// Optional header values; an invalid QVariant is stored as NULL, and so is an empty kurzText.
struct DocumentOptions {
    QVariant convertiertAm;
    QVariant scheinNr;
    QVariant scheinDatum;
    QVariant gedrucktAm;
    double patientenAnteil = 0;
    QString kurzText;
};

// Draws a 680×120 logo, a coloured square with a letter beside two lines of text, and returns it
// PNG-encoded for the LOGO column.
inline QByteArray logoPng()
{
    QImage logo(680, 120, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter p(&logo);
    p.fillRect(QRect(0, 0, 120, 120), QColor(0x1f, 0x4e, 0x79));
    p.setPen(Qt::white);
    QFont big(QStringLiteral("DejaVu Sans"));
    big.setPixelSize(64);
    big.setBold(true);
    p.setFont(big);
    p.drawText(QRect(0, 0, 120, 120), Qt::AlignCenter, QStringLiteral("Z"));
    p.setPen(QColor(0x1f, 0x4e, 0x79));
    big.setPixelSize(38);
    p.setFont(big);
    p.drawText(QRect(140, 10, 540, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Zahnwerk Dentallabor"));
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(24);
    p.setFont(small);
    p.setPen(QColor(0x55, 0x55, 0x55));
    p.drawText(QRect(140, 70, 540, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Meisterlabor für Zahntechnik"));
    // The painter is ended before the image is saved, so the drawing is complete when it is
    // encoded.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return bytes;
}

// A laboratory with its data, a customer, a catalogue with every kind of entry and a price list.
inline void seedLaboratory(TdmAllData &data)
{
    fb::Database &db = data.db();
    // Emptying the table first leaves exactly one laboratory row after the insert.
    db.execute("DELETE FROM LABORDATEN");
    // The last column, LOGOSTRECH, is the literal 'F', so the list holds eighteen values: four
    // address fields, twelve footnotes, the discount text and the logo.
    db.execute("INSERT INTO LABORDATEN (NAME, STRASSE, PLZ, ORT, FUSSNOTE1OBEN, FUSSNOTE1MITTE, FUSSNOTE1UNTEN, "
               "FUSSNOTE2OBEN, FUSSNOTE2MITTE, FUSSNOTE2UNTEN, FUSSNOTE3OBEN, FUSSNOTE3MITTE, FUSSNOTE3UNTEN, "
               "FUSSNOTE4OBEN, FUSSNOTE4MITTE, FUSSNOTE4UNTEN, SKONTOSATZ, LOGO, LOGOSTRECH) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'F')",
               {QStringLiteral("Zahnwerk Dentallabor GmbH"), QStringLiteral("Werkstraße 5"), QStringLiteral("12345"),
                QStringLiteral("Musterstadt"), QStringLiteral("Zahnwerk Dentallabor GmbH"), QStringLiteral("Werkstraße 5"),
                QStringLiteral("12345 Musterstadt"), QStringLiteral("Tel. 0123 456780"), QStringLiteral("Fax 0123 456789"),
                QStringLiteral("info@zahnwerk-labor.de"), QStringLiteral("Geschäftsführer: Max Muster"),
                QStringLiteral("Amtsgericht Musterstadt HRB 1234"), QStringLiteral("USt-IdNr. DE123456789"),
                QStringLiteral("Musterbank eG"), QStringLiteral("IBAN DE12 3456 7890 1234 5678 90"),
                QStringLiteral("BIC GENODEF1XXX"), QStringLiteral("Bei Zahlung innerhalb von 10 Tagen gewähren wir 2 % Skonto."),
                logoPng()});
    // PLGESETZLICH points the customer at the fixture's price list, so documents for kCustomer are
    // priced from it.
    db.execute("INSERT INTO KUNDEN (NR, KRZ, ANREDE, TITEL, NAME, STRASSE, PLZ, ORT, TEL1, PLGESETZLICH) "
               "VALUES (?, 'DRBEI', 1, 2, 'Hans Beispiel', 'Praxisweg 1', '54321', 'Zahnstadt', '0987 65432', ?)",
               {kCustomer, kPriceList});
    // Unit 901 counts pieces and 902 grams; the MENR column of every catalogue entry below points
    // at one of them.
    db.execute("INSERT INTO MENGENEINHEITEN (NR, KRZ, BEZEICHNUNG) VALUES (901, 'Stk', 'Stück')");
    db.execute("INSERT INTO MENGENEINHEITEN (NR, KRZ, BEZEICHNUNG) VALUES (902, 'g', 'Gramm')");
    db.execute("INSERT INTO PREISLST (NR, BEZEICHNUNG, FAKTOR) VALUES (?, 'Kassenpreise', 1)", {kPriceList});
    const QString beb = "INSERT INTO BEB (SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, MATTYP, MENR, HERSTELLER, CHARGENNR, "
                        "CEKENNZEICHEN, INHALTSSTOFFE, KASSENZUSCHUSS, MWSTSATZ) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // Materials carry maker, batch, CE mark and ingredients, which the declaration and the
    // certificate print; the services leave these NULL.
    db.execute(beb, {kGold, "M100", 1, QStringLiteral("Goldlegierung Bio 75"), "F", 0, 902, QStringLiteral("Legierwerk AG"),
                     "CH-4711", "CE 0123", QStringLiteral("Au 75 %, Pt 9 %, Pd 5 %, Ag 11 %"), 0, 7});
    db.execute(beb, {kZahn, "M200", 1, QStringLiteral("Frontzahn-Garnitur"), "F", 1, 901, QStringLiteral("Zahnfabrik Berg"),
                     "Z-99", "CE 0197", QStringLiteral("PMMA"), 0, 7});
    db.execute(beb, {kKrone, "0010", 2, QStringLiteral("Vollverblendete Krone aus Keramik, anatomisch geformt"), "F",
                     QVariant(), 901, QVariant(), QVariant(), QVariant(), QVariant(), 0, 19});
    db.execute(beb, {kPrivat, "P100", 2, QStringLiteral("Individuelle Charakterisierung"), "T", QVariant(), 901, QVariant(),
                     QVariant(), QVariant(), QVariant(), 0, 19});
    db.execute(beb, {kKeramik, "K150", 15, QStringLiteral("Keramikschulter"), "T", QVariant(), 901, QVariant(), QVariant(),
                     QVariant(), QVariant(), 0, 19});
    db.execute(beb, {kNem, "M400", 1, QStringLiteral("NEM-Legierung"), "F", 4, 902, QStringLiteral("Legierwerk AG"), "N-1",
                     "CE 0123", QStringLiteral("Co, Cr, Mo"), 0, 7});
    // kModell is the only entry with a nonzero KASSENZUSCHUSS, 12.5.
    db.execute(beb, {kModell, "0020", 2, QStringLiteral("Modell aus Superhartgips"), "F", QVariant(), 901, QVariant(),
                     QVariant(), QVariant(), QVariant(), 12.5, 7});
    db.execute(beb, {kSonstiges, "M300", 1, QStringLiteral("Einbettmasse"), "F", 3, 902, QStringLiteral("Dentalbedarf"),
                     "E-5", "CE 0044", QStringLiteral("Quarz"), 0, 7});
    // Only kModell (30) and kNem (8) get a price on the list; the other entries have none there.
    db.execute("INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, BEBNR, PREIS) VALUES (?, ?, '0020', 30)", {kPriceList, kModell});
    db.execute("INSERT INTO PREISE (PREISLISTENNR, BEBSATZNR, BEBNR, PREIS) VALUES (?, ?, 'M400', 8)", {kPriceList, kNem});
    data.CommitChanges();
}

// A document as the editor stores it: header, positions and the totals of the database's procedure.
inline QString addDocument(TdmAllData &data, TBelegType type, const QList<Pos> &positions, const DocumentOptions &o = {})
{
    // The document type picks the table, and both the INSERT and the totals procedure are formed
    // from its TableName.
    const TBelegAttributes &kind = belegAttributes(type);
    // The GUID is drawn before the insert so that the number insertNumberedDocument assigns can be
    // looked up by it afterwards.
    const qint64 guid = data.GetBelegGUID();
    data.insertNumberedDocument(
        QStringLiteral("INSERT INTO %1 (KUNDENNR, PREISLISTENNR, PATIENTENNAME, PATIENTENANTEIL, CONVERTIERTAM, SCHEINNR, "
                       "SCHEINDATUM, GEDRUCKTAM, KURZTEXT, GUID) VALUES (?, ?, 'Erika Mustermann', ?, ?, ?, ?, ?, ?, ?)")
            .arg(kind.TableName),
        {kCustomer, kPriceList, o.patientenAnteil, o.convertiertAm, o.scheinNr, o.scheinDatum, o.gedrucktAm,
         o.kurzText.isEmpty() ? QVariant() : QVariant(o.kurzText), guid});
    const QString nr = data.GetBelegNrFromGuid(kind.TableName, guid);
    int posNr = 0;
    for (const Pos &p : positions)
        data.db().execute("INSERT INTO POSITIONEN (BELEGNR, POSNR, BEBSATZNR, MENGE, EINZELPREIS, PREIS, MWSTSATZ, STATUS) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                          {nr, ++posNr, p.beb, p.menge, p.einzelpreis, p.menge * p.einzelpreis, p.mwst, p.status});
    // The procedure SP_UPD_<table>_SUMMEN, for example SP_UPD_RECHNUNG_SUMMEN for an invoice,
    // fills the header totals from the positions; it must run after the last position and before
    // the commit.
    data.db().execute(QStringLiteral("EXECUTE PROCEDURE SP_UPD_%1_SUMMEN(?)").arg(kind.TableName), {nr});
    data.CommitChanges();
    return nr;
}

// The text of a PDF as pdftotext reads it (layout kept), one entry per page, each line with its blanks
// simplified: "Edelmetall:      100,00 €" reads "Edelmetall: 100,00 €".
inline QStringList pdfPages(const QString &file)
{
    QProcess process;
    // The trailing "-" makes pdftotext write to standard output instead of a file.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    // A missing tool, a run longer than 60 seconds or a failing exit code gives an empty list, so
    // callers see zero pages.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    // Pages are separated by form feeds; the blank text after the last one is dropped.
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    for (QString &page : pages) {
        QStringList lines;
        for (const QString &line : page.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines << line.simplified();
        page = lines.join(QLatin1Char('\n'));
    }
    return pages;
}

// "1.234,56 €" → 1234.56
inline double amountOf(const QString &text)
{
    QString digits = text;
    // Dots are thousands separators and the comma is the decimal point, so "1.234,56 €" becomes
    // "1234.56" before conversion; text that is no number yields 0.
    digits.remove(QStringLiteral("€")).remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    return digits.trimmed().toDouble();
}

// A printer provider that records every job instead of printing.
struct RecordingPrintTargets : PrintTargets {
    // One recorded job; pages is the document's page count and texts collects the texts of all
    // pages in page order.
    struct Job {
        QString title;
        QString printer;
        int copies = 0;
        int pages = 0;
        QStringList texts;  // every text of every page
    };
    // The printer names the provider offers; a test may replace them.
    QStringList names{QStringLiteral("Drucker A"), QStringLiteral("Drucker B"), QStringLiteral("Drucker C")};
    QList<Job> jobs;
    // False makes every print report failure; the job is recorded either way.
    bool succeed = true;

    QStringList printerNames() const override { return names; }
    bool print(const PrintJob &job) override
    {
        Job recorded{job.title, job.printerName, job.copies, job.document->pageCount(), {}};
        for (int p = 0; p < job.document->pageCount(); ++p)
            recorded.texts += job.document->texts(p);
        jobs << recorded;
        return succeed;
    }
};

}
