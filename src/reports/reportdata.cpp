/*
 * Reads from the database what the report layouts print: the laboratory's row, document headers
 * with their customer and lookup texts, positions with their catalogue entries, VAT breakdowns and
 * material sums. The SQL text is built only from the constant templates here, filled in by
 * QString::arg, while document numbers and range bounds go in as bound parameters. A selection is
 * either a number range, answered by one query ordered in SQL, or a list of numbers that
 * sortedNumbers trims, deduplicates and sorts and that one prepared statement then runs number by
 * number. headerOf and lineOf turn rows into DocumentHeader and DocumentLine, reading NULL as
 * empty text or zero.
 */
#include "reports/reportdata.h"
#include "common/vattotals.h"
#include "data/conformitytext.h"
#include "data/fb/database.h"

#include <algorithm>

namespace velmo {

namespace {

// FIRST 1 limits this to a single LABORDATEN row, the one readReportLabData reads.
const char *const kLabSql =
    "SELECT FIRST 1 NAME, STRASSE, PLZ, ORT, KONFSATZ, FUSSNOTE1OBEN, FUSSNOTE1MITTE, FUSSNOTE1UNTEN, "
    "FUSSNOTE2OBEN, FUSSNOTE2MITTE, FUSSNOTE2UNTEN, FUSSNOTE3OBEN, FUSSNOTE3MITTE, FUSSNOTE3UNTEN, "
    "FUSSNOTE4OBEN, FUSSNOTE4MITTE, FUSSNOTE4UNTEN, ZAHLUNGSBEDINGUNGEN, SKONTOSATZ, LOGO, LOGOSTRECH, "
    "IBAN, BIC, BANK, GIROCODEAUFRECHNUNG, USTIDNR, STEUERNR, REGISTRIERNR, VERANTWORTLICHER, "
    "VERANTWORTLICHFUNKTION "
    "FROM LABORDATEN";

// %1 the document table (from the fixed list of document kinds), %2 the number condition, %3 the columns
// only invoices have and %4 their joins.
const char *const kHeaderSql =
    "SELECT R.NR, R.ANGELEGTAM, R.GEDRUCKTAM, R.CONVERTIERTAM, R.SCHEINDATUM, R.SCHEINNR, R.PATIENTENNAME, R.PATIENTENNR, "
    "R.PATIENTENANTEIL, R.BILD, R.KURZTEXT, R.PREISLISTENNR, R.NETTOSUMME, R.BRUTTOSUMME, R.MWSTSUMME, "
    "R.LEINETTOSUMME, R.MATNETTOSUMME, %3, "
    "KD.NR AS KUNDENNR, KD.KRZ AS KUNDENKRZ, KD.NAME, KD.STRASSE, KD.PLZ, KD.ORT, KD.TEL1, KD.ZAHLUNGSZIEL, "
    "KD.SKONTO AS KUNDENSKONTO, "
    "AN.BEZEICHNUNG AS ANREDE, T.BEZEICHNUNG AS TITEL, Z1.BEZEICHNUNG AS ZAHNFARBE1, "
    "Z2.BEZEICHNUNG AS ZAHNFARBE2, Z3.BEZEICHNUNG AS ZAHNFARBE3, KS.NAME AS KASSE, AA.BEZEICHNUNG AS ARBEITSART "
    "FROM %1 R "
    "LEFT JOIN KUNDEN KD ON KD.NR = R.KUNDENNR "
    "LEFT JOIN ANREDEN AN ON AN.NR = KD.ANREDE "
    "LEFT JOIN TITEL T ON T.NR = KD.TITEL "
    "LEFT JOIN ZAHNFARBEN Z1 ON Z1.NR = R.PATIENTENZAHNFARBE1 "
    "LEFT JOIN ZAHNFARBEN Z2 ON Z2.NR = R.PATIENTENZAHNFARBE2 "
    "LEFT JOIN ZAHNFARBEN Z3 ON Z3.NR = R.PATIENTENZAHNFARBE3 "
    "LEFT JOIN KASSEN KS ON KS.NR = R.PATIENTENKASSE "
    "LEFT JOIN ARBEITSART AA ON AA.NR = R.PATIENTENARBEITSART %4 "
    "WHERE %2 ORDER BY R.NR";

// The delivery date and, for a credit note, the invoice it corrects. A credit note of an earlier version
// named that invoice in AUFTRAGSNR.
const char *const kInvoiceColumns =
    "R.LIEFERDATUM, G.NR AS G_NR, G.SCHEINNR AS G_SCHEINNR, G.GEDRUCKTAM AS G_GEDRUCKTAM, G.SCHEINDATUM AS G_SCHEINDATUM";
// The corrected invoice is GUTSCHRIFTZU when that is set. Otherwise it is AUFTRAGSNR, but only for
// a converted document whose AUFTRAGSNR starts with 'R'. In any other case nothing joins and every
// G_ column is NULL.
const char *const kInvoiceJoins =
    "LEFT JOIN RECHNUNG G ON G.NR = COALESCE(R.GUTSCHRIFTZU, "
    "IIF(R.CONVERTIERTAM IS NOT NULL AND R.AUFTRAGSNR STARTING WITH 'R', R.AUFTRAGSNR, NULL))";
// Typed NULLs under the same aliases keep the select list identical for every table, so headerOf
// can read LIEFERDATUM and the G_ columns unconditionally; outside invoices they come back as an
// invalid date and empty texts.
const char *const kOtherColumns =
    "CAST(NULL AS DATE) AS LIEFERDATUM, CAST(NULL AS VARCHAR(20)) AS G_NR, CAST(NULL AS VARCHAR(20)) AS G_SCHEINNR, "
    "CAST(NULL AS DATE) AS G_GEDRUCKTAM, CAST(NULL AS DATE) AS G_SCHEINDATUM";

// Only the RECHNUNG table gets the invoice columns and joins; every other table gets the NULL
// columns and an empty %4. The four-argument arg fills %1 to %4 in a single pass, so a '%' inside
// the condition is not replaced again.
QString headerSql(const QString &table, const QString &condition)
{
    const bool invoice = table == QLatin1String("RECHNUNG");
    return QString::fromLatin1(kHeaderSql)
        .arg(table, condition, QLatin1String(invoice ? kInvoiceColumns : kOtherColumns),
             QLatin1String(invoice ? kInvoiceJoins : ""));
}

// %1 the number condition, %2 the selection's condition, %3 its order.
const char *const kLinesSql =
    "SELECT P.BELEGNR, P.POSNR, COALESCE(P.STATUS, 0) AS STATUS, P.MENGE, P.EINZELPREIS, P.PREIS, P.MWSTSATZ, "
    "P.MWSTBETRAG, P.BEBSATZNR, P.TECHNIKERNR, P.CHARGE, "
    "B.NR AS BEBNR, B.BEZEICHNUNG AS BEBBEZEICHNUNG, B.GRPNR AS BEBGRP, B.MATTYP AS BEBMATTYP, "
    "B.ISTPRIVAT AS BEBISTPRIVAT, B.KASSENZUSCHUSS, B.CEKENNZEICHEN, B.HERSTELLER, B.CHARGENNR, B.LIEFERANT, "
    "B.INHALTSSTOFFE, ME.KRZ AS MEKRZ, TE.KRZ AS TECHNIKERKRZ "
    "FROM POSITIONEN P "
    "LEFT JOIN BEB B ON B.SATZNR = P.BEBSATZNR "
    "LEFT JOIN MENGENEINHEITEN ME ON ME.NR = B.MENR "
    "LEFT JOIN TECHNIKER TE ON TE.NR = P.TECHNIKERNR "
    "WHERE %1 AND %2 ORDER BY %3";

// A WHERE fragment and its matching ORDER BY fragment for one LineSelection.
struct SelectionSql {
    const char *condition;
    const char *order;
};

// In the orders, "3" is the third select column, COALESCE(P.STATUS, 0). Printed therefore sorts by
// document, status, position, and DifferenceSheet and PatientShare by document, position, status.
SelectionSql selectionSql(LineSelection which)
{
    switch (which) {
    case LineSelection::Printed:
        // A NULL status is compared as 0, so a position without a status is kept; only statuses 90
        // and 91 are dropped.
        return {"(P.MENGE <> 0) AND (COALESCE(P.STATUS, 0) NOT IN (90, 91))", "P.BELEGNR, 3, P.POSNR"};
    case LineSelection::CostStatement:
        // An entry without the private mark is not private.
        return {"(P.MENGE <> 0) AND (COALESCE(B.ISTPRIVAT, 'F') <> 'T')", "P.BELEGNR, P.POSNR"};
    case LineSelection::DifferenceSheet:
        return {"(P.MENGE <> 0) AND (COALESCE(P.STATUS, 0) <> 90)", "P.BELEGNR, P.POSNR, 3"};
    case LineSelection::PatientShare:
        return {"(P.MENGE <> 0)", "P.BELEGNR, P.POSNR, 3"};
    case LineSelection::Material:
        // This condition has no quantity filter, so material positions with quantity 0 are
        // included. A position whose BEB row does not join has a NULL GRPNR and is left out.
        return {"(B.GRPNR = 1)", "P.BELEGNR, P.POSNR"};
    case LineSelection::JobSheet:
        break;
    }
    // JobSheet breaks out of the switch to here: the condition is always true, so every position
    // is returned.
    return {"(1 = 1)", "P.BELEGNR, P.POSNR"};
}

// A NULL column converts to an empty string, so absent lookups print as empty text.
QString text(const fb::Row &row, const char *column)
{
    return row[QLatin1String(column)].toString().trimmed();
}

double number(const fb::Row &row, const char *column)
{
    return row[QLatin1String(column)].toDouble();
}

// An empty or NULL blob gives a null QImage, and so do bytes QImage cannot decode; paintPage skips
// null images.
QImage picture(const QVariant &value)
{
    const QByteArray bytes = value.toByteArray();
    return bytes.isEmpty() ? QImage() : QImage::fromData(bytes);
}

DocumentHeader headerOf(const fb::Row &row)
{
    DocumentHeader h;
    h.nr = text(row, "NR");
    h.angelegtAm = row["ANGELEGTAM"].toDate();
    h.gedrucktAm = row["GEDRUCKTAM"].toDate();
    h.convertiertAm = row["CONVERTIERTAM"].toDate();
    h.scheinDatum = row["SCHEINDATUM"].toDate();
    h.scheinNr = text(row, "SCHEINNR");
    h.patientenName = text(row, "PATIENTENNAME");
    h.patientenNr = text(row, "PATIENTENNR");
    h.patientenAnteil = number(row, "PATIENTENANTEIL");
    h.bild = picture(row["BILD"]);
    h.kurzText = row["KURZTEXT"].toString();
    h.preislistenNr = row["PREISLISTENNR"].toInt();
    h.nettoSumme = number(row, "NETTOSUMME");
    h.bruttoSumme = number(row, "BRUTTOSUMME");
    h.mwstSumme = number(row, "MWSTSUMME");
    h.leiNettoSumme = number(row, "LEINETTOSUMME");
    h.matNettoSumme = number(row, "MATNETTOSUMME");
    h.kundenNr = row["KUNDENNR"].toInt();
    h.kundenKrz = text(row, "KUNDENKRZ");
    h.name = text(row, "NAME");
    h.strasse = text(row, "STRASSE");
    h.plz = text(row, "PLZ");
    h.ort = text(row, "ORT");
    h.tel1 = text(row, "TEL1");
    h.anrede = text(row, "ANREDE");
    h.titel = text(row, "TITEL");
    h.zahnfarbe1 = text(row, "ZAHNFARBE1");
    h.zahnfarbe2 = text(row, "ZAHNFARBE2");
    h.zahnfarbe3 = text(row, "ZAHNFARBE3");
    h.kasse = text(row, "KASSE");
    h.arbeitsart = text(row, "ARBEITSART");
    h.zahlungsziel = row["ZAHLUNGSZIEL"].toInt();
    h.kundenSkonto = number(row, "KUNDENSKONTO");
    h.lieferDatum = row["LIEFERDATUM"].toDate();
    h.correctedNr = text(row, "G_NR");
    // The corrected invoice's number and date are filled only when the join found one. Its date is
    // computed with an invalid QDate in the place where dateToPrint passes today.
    if (!h.correctedNr.isEmpty()) {
        const QString scheinNr = text(row, "G_SCHEINNR");
        h.correctedNumber = documentNumberToPrint(h.correctedNr, scheinNr);
        h.correctedDate = documentDateToPrint(scheinNr, row["G_GEDRUCKTAM"].toDate(), row["G_SCHEINDATUM"].toDate(), QDate());
    }
    return h;
}

DocumentLine lineOf(const fb::Row &row)
{
    DocumentLine l;
    l.belegNr = text(row, "BELEGNR");
    l.posNr = row["POSNR"].toInt();
    l.status = row["STATUS"].toInt();
    l.menge = number(row, "MENGE");
    l.einzelpreis = number(row, "EINZELPREIS");
    l.preis = number(row, "PREIS");
    l.mwstSatz = number(row, "MWSTSATZ");
    l.mwstBetrag = number(row, "MWSTBETRAG");
    l.bebSatzNr = row["BEBSATZNR"].toInt();
    l.technikerNr = row["TECHNIKERNR"].toInt();
    l.bebNr = text(row, "BEBNR");
    l.bebBezeichnung = text(row, "BEBBEZEICHNUNG");
    l.bebGrp = row["BEBGRP"].toInt();
    // toInt would turn NULL into 0, so a NULL is mapped to -1 here to keep "no material type"
    // apart from type 0.
    l.bebMatTyp = row["BEBMATTYP"].isNull() ? -1 : row["BEBMATTYP"].toInt();
    l.bebIstPrivat = text(row, "BEBISTPRIVAT");
    l.kassenZuschuss = number(row, "KASSENZUSCHUSS");
    l.ceKennzeichen = text(row, "CEKENNZEICHEN");
    l.hersteller = text(row, "HERSTELLER");
    l.chargenNr = text(row, "CHARGENNR");
    l.charge = text(row, "CHARGE");
    l.lieferant = text(row, "LIEFERANT");
    l.inhaltsstoffe = text(row, "INHALTSSTOFFE");
    l.meKrz = text(row, "MEKRZ");
    l.technikerKrz = text(row, "TECHNIKERKRZ");
    return l;
}

}

// The trimmed text is checked and returned, so a sentence of blanks alone falls back to the
// standard sentence.
QString ReportLabData::conformitySentence() const
{
    const QString own = konfSatz.trimmed();
    return own.isEmpty() ? standardConformitySentence() : own;
}

// Without a LABORDATEN row the result is a default ReportLabData: empty texts, no logo, giroCode
// on.
ReportLabData readReportLabData(fb::Database &db)
{
    ReportLabData lab;
    const QList<fb::Row> rows = db.query(QString::fromLatin1(kLabSql));
    if (rows.isEmpty())
        return lab;
    const fb::Row &row = rows.first();
    lab.name = text(row, "NAME");
    lab.strasse = text(row, "STRASSE");
    lab.plz = text(row, "PLZ");
    lab.ort = text(row, "ORT");
    // KONFSATZ and SKONTOSATZ are read untrimmed, unlike the other texts; conformitySentence trims
    // its own copy.
    lab.konfSatz = row["KONFSATZ"].toString();
    lab.zahlungsbedingungen = text(row, "ZAHLUNGSBEDINGUNGEN");
    lab.skontoSatz = row["SKONTOSATZ"].toString();
    // The names are in the same order as footers: index 3*(n-1) holds FUSSNOTEnOBEN, +1 MITTE, +2
    // UNTEN.
    static const char *const kFooters[12] = {"FUSSNOTE1OBEN", "FUSSNOTE1MITTE", "FUSSNOTE1UNTEN", "FUSSNOTE2OBEN",
                                             "FUSSNOTE2MITTE", "FUSSNOTE2UNTEN", "FUSSNOTE3OBEN", "FUSSNOTE3MITTE",
                                             "FUSSNOTE3UNTEN", "FUSSNOTE4OBEN", "FUSSNOTE4MITTE", "FUSSNOTE4UNTEN"};
    for (int i = 0; i < 12; ++i)
        lab.footers[i] = text(row, kFooters[i]);
    lab.logo = picture(row["LOGO"]);
    // The two flags use opposite defaults: LOGOSTRECH is on only for "T", while
    // GIROCODEAUFRECHNUNG is on for anything but "F", including NULL.
    lab.logoStretch = text(row, "LOGOSTRECH") == QLatin1String("T");
    lab.iban = text(row, "IBAN");
    lab.bic = text(row, "BIC");
    lab.bank = text(row, "BANK");
    lab.giroCode = text(row, "GIROCODEAUFRECHNUNG") != QLatin1String("F");
    lab.ustIdNr = text(row, "USTIDNR");
    lab.steuerNr = text(row, "STEUERNR");
    lab.registrierNr = text(row, "REGISTRIERNR");
    lab.verantwortlicher = text(row, "VERANTWORTLICHER");
    lab.verantwortlichFunktion = text(row, "VERANTWORTLICHFUNKTION");
    return lab;
}

// The date is the header's printed date, falling back through today; days and discount come from
// the customer and the sentences from the lab.
PaymentTermsFacts paymentTermsOf(const DocumentHeader &header, const ReportLabData &lab, bool discountOnService,
                                 bool discountOnMaterial, const QDate &today)
{
    PaymentTermsFacts facts;
    facts.invoiceDate = header.dateToPrint(today);
    facts.days = header.zahlungsziel;
    facts.skonto = header.kundenSkonto;
    facts.discountOnService = discountOnService;
    facts.discountOnMaterial = discountOnMaterial;
    facts.labTerms = lab.zahlungsbedingungen;
    facts.labDiscountSentence = lab.skontoSatz;
    facts.creditNote = header.isCreditNote();
    return facts;
}

// The invoice's header is read through the same header query the layouts use. When no row exists
// for rechnungNr, an empty string is returned and the lab data is never read.
QString invoicePaymentTermsOf(fb::Database &db, const QString &rechnungNr, bool discountOnService, bool discountOnMaterial,
                              const QDate &today)
{
    const QList<DocumentHeader> headers =
        DocumentReportReader(db).headers(DocumentSelection::one(TBelegType::btRechnung, rechnungNr));
    if (headers.isEmpty())
        return {};
    return invoicePaymentTerms(
        paymentTermsOf(headers.first(), readReportLabData(db), discountOnService, discountOnMaterial, today));
}

// simplified() collapses the blanks between absent shades: "A2", "", "B1" gives "A2 B1", and three
// empty shades give "".
QString DocumentHeader::zahnfarben() const
{
    return (zahnfarbe1 + QLatin1Char(' ') + zahnfarbe2 + QLatin1Char(' ') + zahnfarbe3).simplified();
}

// Sorting is by string, so "R10" comes before "R9". Blank entries are dropped, and so are
// duplicates after trimming, so " R5" and "R5" run once.
QStringList DocumentReportReader::sortedNumbers(const DocumentSelection &selection) const
{
    if (selection.range)
        return {};
    QStringList numbers;
    for (const QString &nr : selection.numbers)
        if (!nr.trimmed().isEmpty())
            numbers << nr.trimmed();
    numbers.removeDuplicates();
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// For a range, both bounds are inclusive and SQL orders the rows by R.NR. For a list, each sorted
// number runs the prepared statement once, and a number without a row adds nothing.
QList<DocumentHeader> DocumentReportReader::headers(const DocumentSelection &selection)
{
    const QString table = checkedTable(selection.tableName());
    QList<DocumentHeader> result;
    if (selection.range) {
        const QString sql = headerSql(table, QStringLiteral("(R.NR >= ?) AND (R.NR <= ?)"));
        for (const fb::Row &row : m_db.query(sql, {selection.range->from, selection.range->to}))
            result << headerOf(row);
        return result;
    }
    fb::Statement statement = m_db.prepare(headerSql(table, QStringLiteral("R.NR = ?")));
    for (const QString &nr : sortedNumbers(selection))
        for (const fb::Row &row : statement.query({nr}))
            result << headerOf(row);
    return result;
}

// The same two paths as headers, with the number condition on P.BELEGNR. Within each document the
// order comes from the selection's fixed ORDER BY.
QList<DocumentLine> DocumentReportReader::lines(const DocumentSelection &selection, LineSelection which)
{
    const SelectionSql fixed = selectionSql(which);
    QList<DocumentLine> result;
    if (selection.range) {
        const QString sql = QString::fromLatin1(kLinesSql).arg(QStringLiteral("(P.BELEGNR >= ?) AND (P.BELEGNR <= ?)"),
                                                               QString::fromLatin1(fixed.condition),
                                                               QString::fromLatin1(fixed.order));
        for (const fb::Row &row : m_db.query(sql, {selection.range->from, selection.range->to}))
            result << lineOf(row);
        return result;
    }
    fb::Statement statement = m_db.prepare(QString::fromLatin1(kLinesSql).arg(
        QStringLiteral("P.BELEGNR = ?"), QString::fromLatin1(fixed.condition), QString::fromLatin1(fixed.order)));
    for (const QString &nr : sortedNumbers(selection))
        for (const fb::Row &row : statement.query({nr}))
            result << lineOf(row);
    return result;
}

// Uses the same sorted, deduplicated numbers as headers, so the numbers reported here are exactly
// those that headers skipped silently.
QStringList DocumentReportReader::missing(const DocumentSelection &selection)
{
    QStringList result;
    if (selection.range)
        return result;
    fb::Statement statement =
        m_db.prepare(QStringLiteral("SELECT NR FROM %1 WHERE NR = ?").arg(checkedTable(selection.tableName())));
    for (const QString &nr : sortedNumbers(selection))
        if (statement.query({nr}).isEmpty())
            result << nr;
    return result;
}

// A credit note is judged here by CONVERTIERTAM alone. For a list, the first number in sorted
// order that exists decides, and numbers without a row are passed over.
bool DocumentReportReader::firstIsCreditNote(const DocumentSelection &selection)
{
    if (selection.type != TBelegType::btRechnung)
        return false;
    if (selection.range)
        return !m_db.scalar(QStringLiteral("SELECT FIRST 1 CONVERTIERTAM FROM RECHNUNG WHERE (NR >= ?) AND (NR <= ?) ORDER BY NR"),
                            {selection.range->from, selection.range->to})
                    .isNull();
    fb::Statement statement = m_db.prepare(QStringLiteral("SELECT CONVERTIERTAM FROM RECHNUNG WHERE NR = ?"));
    for (const QString &nr : sortedNumbers(selection)) {
        const QList<fb::Row> rows = statement.query({nr});
        if (!rows.isEmpty())
            return !rows.first()["CONVERTIERTAM"].isNull();
    }
    return false;
}

// All of the document's positions are summed by rate, with no quantity or status filter.
QList<VatLine> DocumentReportReader::vatBreakdown(const QString &belegNr)
{
    VatTotals totals;
    for (const fb::Row &row : m_db.query(QStringLiteral("SELECT MWSTSATZ, PREIS FROM POSITIONEN WHERE BELEGNR = ?"), {belegNr}))
        totals.add(row["PREIS"].toDouble(), row["MWSTSATZ"].toDouble());
    return vatLinesOf(totals);
}

QList<VatLine> vatLinesOf(const VatTotals &totals)
{
    QList<VatLine> result;
    for (const VatRateTotal &rate : totals.byRate())
        result << VatLine{rate.rate, rate.vat};
    return result;
}

// A materialClass above 1 sums every MATTYP greater than 1, so 2 and 7 give the same sum. Any
// other value, including a negative one, must match MATTYP exactly.
double DocumentReportReader::materialTypeSum(const QString &belegNr, int materialClass)
{
    const QString base = QStringLiteral("SELECT SUM(P.PREIS) FROM POSITIONEN P JOIN BEB B ON B.SATZNR = P.BEBSATZNR "
                                        "WHERE (P.BELEGNR = ?) AND (B.GRPNR = 1) AND ");
    if (materialClass > 1)
        return m_db.scalar(base + QStringLiteral("(B.MATTYP > 1)"), {belegNr}).toDouble();
    return m_db.scalar(base + QStringLiteral("(B.MATTYP = ?)"), {belegNr, materialClass}).toDouble();
}

}
