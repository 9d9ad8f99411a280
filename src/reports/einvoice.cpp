/*
 * Builds an electronic invoice from one RECHNUNG row. read loads the header, printed lines,
 * customer country and e-mail and the laboratory's data, maps units and countries through fixed
 * lookup tables, sums VAT per category and rate, and derives the payment terms. Missing required
 * fields are collected along the way and thrown together as one EInvoiceIncomplete at the end, so
 * every gap is reported at once.
 */
#include "reports/einvoice.h"
#include "common/textutils.h"
#include "data/datamodule.h"
#include "data/fb/database.h"
#include "exchange/bankaccount.h"
#include "reports/reportdata.h"
#include "common/paymentterms.h"
#include "common/vattotals.h"

#include <algorithm>
#include <cmath>

namespace velmo {

namespace {

const char *const kLabSql = "SELECT FIRST 1 EMAIL FROM LABORDATEN";
// LEFT JOIN, so an invoice without a customer still yields a row; LAND and EMAIL then read as
// empty.
const char *const kInvoiceSql =
    "SELECT R.NR, K.LAND, K.EMAIL FROM RECHNUNG R LEFT JOIN KUNDEN K ON K.NR = R.KUNDENNR WHERE R.NR = ?";

QString trimmed(const QVariant &value) { return value.toString().trimmed(); }

// Keys are compared with the trimmed, lower-cased input, so entries must be lower case, and each
// spelling of a unit (with or without a trailing dot) needs its own entry.
struct UnitCode {
    const char *name;
    const char *code;
};
// Unit names as laboratories write them, lower case.
const UnitCode kUnits[] = {
    {"stk", "C62"},   {"stk.", "C62"},  {"stück", "C62"}, {"st", "C62"},   {"st.", "C62"}, {"zahn", "C62"},
    {"g", "GRM"},     {"gr", "GRM"},    {"gr.", "GRM"},   {"gramm", "GRM"}, {"mg", "MGM"}, {"kg", "KGM"},
    {"ml", "MLT"},    {"milliliter", "MLT"}, {"l", "LTR"}, {"liter", "LTR"},
    {"pck", "XPK"},   {"pck.", "XPK"},  {"packung", "XPK"}, {"pkg", "XPK"},
    {"h", "HUR"},     {"std", "HUR"},   {"std.", "HUR"},  {"stunde", "HUR"}, {"min", "MIN"}, {"minute", "MIN"},
    {"mm", "MMT"},    {"cm", "CMT"},    {"m", "MTR"},
    {"paar", "PR"},   {"satz", "SET"},  {"set", "SET"},   {"pausch", "LS"}, {"pauschal", "LS"},
    {"psch", "LS"},   {"psch.", "LS"},
};

struct Country {
    const char *name;
    const char *code;
};
const Country kCountries[] = {
    {"", "DE"},          {"d", "DE"},           {"deutschland", "DE"}, {"germany", "DE"}, {"brd", "DE"},
    {"a", "AT"},         {"österreich", "AT"},  {"austria", "AT"},     {"ch", "CH"},      {"schweiz", "CH"},
    {"l", "LU"},         {"luxemburg", "LU"},   {"nl", "NL"},          {"niederlande", "NL"},
    {"b", "BE"},         {"belgien", "BE"},     {"f", "FR"},           {"frankreich", "FR"},
    {"dk", "DK"},        {"dänemark", "DK"},    {"pl", "PL"},          {"polen", "PL"},
    {"cz", "CZ"},        {"tschechien", "CZ"},  {"i", "IT"},           {"italien", "IT"},
};

}

// The same text is built twice: once for the std::runtime_error's what() and once as a QString
// kept for message().
EInvoiceIncomplete::EInvoiceIncomplete(const QString &documentNr, const QStringList &missing)
    : std::runtime_error(QStringLiteral("Für die E-Rechnung %1 fehlt: %2.").arg(documentNr, missing.join(QStringLiteral(", "))).toStdString()),
      m_message(QStringLiteral("Für die E-Rechnung %1 fehlt: %2.").arg(documentNr, missing.join(QStringLiteral(", ")))),
      m_missing(missing)
{
}

// Example: " Stk. " becomes "stk." and matches; a unit not in the table, such as "Dose", falls
// through to C62.
QString unitCodeOf(const QString &unit)
{
    const QString key = unit.trimmed().toLower();
    for (const UnitCode &known : kUnits)
        if (key == QString::fromUtf8(known.name))
            return QString::fromLatin1(known.code);
    return QStringLiteral("C62");
}

// Tries the name table first, then accepts a two-letter code from the fixed list. For example, "
// at " is no table name but upper-cases to "AT", which the list holds; "Spanien" matches neither
// and yields an empty string, which read reports as missing.
QString countryCodeOf(const QString &country)
{
    const QString key = country.trimmed().toLower();
    for (const Country &known : kCountries)
        if (key == QString::fromUtf8(known.name))
            return QString::fromLatin1(known.code);
    static const QStringList euCodes = QStringLiteral(
        "AT BE BG CH CY CZ DE DK EE ES FI FR GB GR HR HU IE IT LI LT LU LV MT NL NO PL PT RO SE SI SK").split(QLatin1Char(' '));
    if (euCodes.contains(key.toUpper()))
        return key.toUpper();
    return QString();
}

EInvoice EInvoiceReader::read(const QString &rechnungNr)
{
    fb::Database &db = m_data.db();
    const QList<fb::Row> invoiceRows = db.query(QString::fromLatin1(kInvoiceSql), {rechnungNr});
    // Checked first, so an unknown number throws std::runtime_error rather than
    // EInvoiceIncomplete.
    if (invoiceRows.isEmpty())
        throw std::runtime_error(QStringLiteral("Die Rechnung %1 gibt es nicht.").arg(rechnungNr).toStdString());
    const fb::Row &invoiceRow = invoiceRows.first();

    DocumentReportReader reader(db);
    const DocumentSelection selection = DocumentSelection::one(TBelegType::btRechnung, rechnungNr);
    // value(0) avoids an out-of-range access if the reader returns no header.
    const DocumentHeader header = reader.headers(selection).value(0);
    const QDate today = m_data.values().currentDay();

    const ReportLabData labData = readReportLabData(db);

    EInvoice invoice;
    invoice.documentNr = header.nr;
    invoice.number = header.numberToPrint();
    invoice.issueDate = header.dateToPrint(today);
    invoice.deliveryDate = header.deliveryDate(today);
    invoice.creditNote = header.isCreditNote();
    if (!header.patientenName.trimmed().isEmpty())
        invoice.note = QStringLiteral("Patient: ") + header.patientenName.trimmed();

    QStringList missing;
    const QList<fb::Row> labRows = db.query(QString::fromLatin1(kLabSql));
    invoice.seller.name = labData.name;
    invoice.seller.street = labData.strasse;
    invoice.seller.postcode = labData.plz;
    invoice.seller.city = labData.ort;
    // The e-mail is the one laboratory field not taken from ReportLabData, hence the extra query.
    invoice.seller.email = trimmed(labRows.value(0)["EMAIL"]);
    invoice.seller.vatId = labData.ustIdNr;
    invoice.seller.taxNumber = labData.steuerNr;
    invoice.iban = normalizedIban(labData.iban);
    invoice.bic = labData.bic.toUpper();
    invoice.bankName = labData.bank;
    if (invoice.seller.name.isEmpty())
        missing << QStringLiteral("Name des Labors");
    if (invoice.seller.street.isEmpty())
        missing << QStringLiteral("Straße des Labors");
    if (invoice.seller.postcode.isEmpty())
        missing << QStringLiteral("PLZ des Labors");
    if (invoice.seller.city.isEmpty())
        missing << QStringLiteral("Ort des Labors");
    // Either tax identifier is enough for the seller.
    if (invoice.seller.vatId.isEmpty() && invoice.seller.taxNumber.isEmpty())
        missing << QStringLiteral("USt-IdNr. oder Steuernummer des Labors");
    // A credit note may lack an IBAN, but any IBAN given must be valid; an invoice needs a valid
    // one.
    if (!invoice.creditNote && invoice.iban.isEmpty())
        missing << QStringLiteral("IBAN des Labors");
    else if (!invoice.iban.isEmpty() && !isValidIban(invoice.iban))
        missing << QStringLiteral("gültige IBAN des Labors");

    const QString title = header.titel.trimmed();
    invoice.buyer.id = header.kundenKrz.trimmed();
    invoice.buyer.name = (title.isEmpty() ? QString() : title + QLatin1Char(' ')) + header.name.trimmed();
    invoice.buyer.street = header.strasse.trimmed();
    invoice.buyer.postcode = header.plz.trimmed();
    invoice.buyer.city = header.ort.trimmed();
    invoice.buyer.email = trimmed(invoiceRow["EMAIL"]);
    invoice.buyer.country = countryCodeOf(trimmed(invoiceRow["LAND"]));
    // Without a customer only "Kunde" is reported; the address fields are checked only for an
    // existing customer.
    if (header.kundenNr == 0)
        missing << QStringLiteral("Kunde");
    else {
        // Checks header.name, not buyer.name, because a title alone would make buyer.name
        // non-empty.
        if (header.name.trimmed().isEmpty())
            missing << QStringLiteral("Name des Kunden");
        if (invoice.buyer.street.isEmpty())
            missing << QStringLiteral("Straße des Kunden");
        if (invoice.buyer.postcode.isEmpty())
            missing << QStringLiteral("PLZ des Kunden");
        if (invoice.buyer.city.isEmpty())
            missing << QStringLiteral("Ort des Kunden");
        if (invoice.buyer.country.isEmpty())
            missing << QStringLiteral("Land des Kunden als bekannter Name oder Ländercode (nicht \"%1\")")
                           .arg(trimmed(invoiceRow["LAND"]));
    }

    // The lines as printed; a credit note's stored amounts are negative and turn positive here.
    const double sign = invoice.creditNote ? -1.0 : 1.0;
    VatTotals exempt, taxed;  // category E (0 %) and S
    int lineNo = 0;
    for (const DocumentLine &line : reader.lines(selection, LineSelection::Printed)) {
        EInvoiceLine out;
        out.id = QString::number(++lineNo);
        out.articleNr = line.bebNr.trimmed();
        out.name = line.bebBezeichnung.trimmed().isEmpty() ? out.articleNr : line.bebBezeichnung.trimmed();
        // Examples: a credit note line stored at -50.00 gives netAmount 50.00 and a positive
        // quantity; an invoice discount of -10.00 gives a negative quantity; a zero amount keeps
        // the stored quantity times the sign.
        out.netAmount = roundCents(sign * line.preis);
        // The price is never negative: a discount or a returned item is a negative quantity at a positive price,
        // so the quantity takes the sign of the line amount.
        out.quantity = out.netAmount < 0 ? -std::abs(line.menge) : out.netAmount > 0 ? std::abs(line.menge) : sign * line.menge;
        out.unitPrice = std::abs(line.einzelpreis);
        out.unitCode = unitCodeOf(line.meKrz);
        out.vatRate = line.mwstSatz;
        // Rates under 0.005 in either direction count as 0 % and go to category E; all others go
        // to S.
        out.vatCategory = std::abs(line.mwstSatz) < 0.005 ? QStringLiteral("E") : QStringLiteral("S");
        // Each line's amount also feeds the VatTotals of its category, which later give the
        // per-rate sums.
        invoice.lines << out;
        (out.vatCategory == QLatin1String("E") ? exempt : taxed).add(out.netAmount, out.vatRate);
    }
    if (invoice.lines.isEmpty())
        missing << QStringLiteral("mindestens eine gedruckte Position");

    // The VAT per rate on the sum of the lines' amounts (BR-CO-17), the same as on paper and in the database.
    for (const auto &[category, totals] : {std::pair<QString, const VatTotals *>{QStringLiteral("E"), &exempt},
                                           std::pair<QString, const VatTotals *>{QStringLiteral("S"), &taxed}}) {
        // lineTotal and taxTotal are sums of the per-rate figures, so the totals agree with the
        // VAT breakdown.
        for (const VatRateTotal &rate : totals->byRate()) {
            invoice.vat << EInvoiceVat{category, rate.rate, rate.net, rate.vat};
            invoice.lineTotal += rate.net;
            invoice.taxTotal += rate.vat;
        }
    }
    // Sorting by rate alone, across both categories, gives the lowest-rate-first order.
    std::sort(invoice.vat.begin(), invoice.vat.end(),
              [](const EInvoiceVat &a, const EInvoiceVat &b) { return a.rate < b.rate; });
    invoice.lineTotal = roundCents(invoice.lineTotal);
    invoice.taxTotal = roundCents(invoice.taxTotal);
    // The grand total adds the already rounded net and tax, so it equals their printed sum to the
    // cent.
    invoice.grandTotal = roundCents(invoice.lineTotal + invoice.taxTotal);

    const PaymentTermsFacts terms =
        paymentTermsOf(header, labData, m_data.values().readSwitch(QStringLiteral("DiscountOnService")),
                       m_data.values().readSwitch(QStringLiteral("DiscountOnMaterial")), today);
    invoice.paymentTerms = invoicePaymentTerms(terms);
    // A credit note carries the corrected invoice's number and date and no due date; an invoice
    // gets its due date from its payment terms.
    if (invoice.creditNote) {
        // The invoice the credit note corrects (BT-25, BT-26).
        invoice.precedingNumber = header.correctedNumber;
        invoice.precedingDate = header.correctedDate;
    } else {
        invoice.dueDate = terms.dueDate();
    }

    // The message names the invoice by its printed number, or by the database number when none is
    // printed.
    if (!missing.isEmpty())
        throw EInvoiceIncomplete(invoice.number.isEmpty() ? rechnungNr : invoice.number, missing);
    return invoice;
}

}
