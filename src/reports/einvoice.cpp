#include "reports/einvoice.h"
#include "common/runvalues.h"
#include "common/textutils.h"
#include "data/datamodule.h"
#include "data/fb/database.h"
#include "exchange/bankaccount.h"
#include "reports/reportdata.h"
#include "common/paymentterms.h"

#include <QMap>
#include <algorithm>
#include <cmath>

namespace velmo {

namespace {

const char *const kLabSql =
    "SELECT FIRST 1 NAME, STRASSE, PLZ, ORT, EMAIL, USTIDNR, STEUERNR, IBAN, BIC, BANK, ZAHLUNGSBEDINGUNGEN "
    "FROM LABORDATEN";
const char *const kInvoiceSql =
    "SELECT R.NR, R.AUFTRAGSNR, R.CONVERTIERTAM, K.LAND, K.EMAIL, K.ZAHLUNGSZIEL, K.SKONTO "
    "FROM RECHNUNG R LEFT JOIN KUNDEN K ON K.NR = R.KUNDENNR WHERE R.NR = ?";

QString trimmed(const QVariant &value) { return value.toString().trimmed(); }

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

EInvoiceIncomplete::EInvoiceIncomplete(const QString &documentNr, const QStringList &missing)
    : std::runtime_error(QStringLiteral("Für die E-Rechnung %1 fehlt: %2.").arg(documentNr, missing.join(QStringLiteral(", "))).toStdString()),
      m_message(QStringLiteral("Für die E-Rechnung %1 fehlt: %2.").arg(documentNr, missing.join(QStringLiteral(", ")))),
      m_missing(missing)
{
}

QString unitCodeOf(const QString &unit)
{
    const QString key = unit.trimmed().toLower();
    for (const UnitCode &known : kUnits)
        if (key == QString::fromUtf8(known.name))
            return QString::fromLatin1(known.code);
    return QStringLiteral("C62");
}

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
    if (invoiceRows.isEmpty())
        throw std::runtime_error(QStringLiteral("Die Rechnung %1 gibt es nicht.").arg(rechnungNr).toStdString());
    const fb::Row &invoiceRow = invoiceRows.first();

    DocumentReportReader reader(db);
    const DocumentSelection selection = DocumentSelection::one(TBelegType::btRechnung, rechnungNr);
    const DocumentHeader header = reader.headers(selection).value(0);
    const QDate today = run().today.isValid() ? run().today : QDate::currentDate();

    EInvoice invoice;
    invoice.documentNr = header.nr;
    invoice.number = header.numberToPrint();
    invoice.issueDate = header.dateToPrint(today);
    invoice.creditNote = header.isCreditNote();
    if (!header.patientenName.trimmed().isEmpty())
        invoice.note = QStringLiteral("Patient: ") + header.patientenName.trimmed();

    QStringList missing;
    const QList<fb::Row> labRows = db.query(QString::fromLatin1(kLabSql));
    const fb::Row lab = labRows.value(0);
    invoice.seller.name = trimmed(lab["NAME"]);
    invoice.seller.street = trimmed(lab["STRASSE"]);
    invoice.seller.postcode = trimmed(lab["PLZ"]);
    invoice.seller.city = trimmed(lab["ORT"]);
    invoice.seller.email = trimmed(lab["EMAIL"]);
    invoice.seller.vatId = trimmed(lab["USTIDNR"]);
    invoice.seller.taxNumber = trimmed(lab["STEUERNR"]);
    invoice.iban = normalizedIban(trimmed(lab["IBAN"]));
    invoice.bic = trimmed(lab["BIC"]).toUpper();
    invoice.bankName = trimmed(lab["BANK"]);
    if (invoice.seller.name.isEmpty())
        missing << QStringLiteral("Name des Labors");
    if (invoice.seller.street.isEmpty())
        missing << QStringLiteral("Straße des Labors");
    if (invoice.seller.postcode.isEmpty())
        missing << QStringLiteral("PLZ des Labors");
    if (invoice.seller.city.isEmpty())
        missing << QStringLiteral("Ort des Labors");
    if (invoice.seller.vatId.isEmpty() && invoice.seller.taxNumber.isEmpty())
        missing << QStringLiteral("USt-IdNr. oder Steuernummer des Labors");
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
    if (header.kundenNr == 0)
        missing << QStringLiteral("Kunde");
    else {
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
    QMap<QPair<QString, double>, QPair<double, double>> byRate;  // (category, rate) → (basis, tax)
    int lineNo = 0;
    for (const DocumentLine &line : reader.lines(selection, LineSelection::Printed)) {
        EInvoiceLine out;
        out.id = QString::number(++lineNo);
        out.articleNr = line.bebNr.trimmed();
        out.name = line.bebBezeichnung.trimmed().isEmpty() ? out.articleNr : line.bebBezeichnung.trimmed();
        out.netAmount = roundCents(sign * line.preis);
        // The price is never negative: a discount is a negative quantity at a positive price.
        const bool negative = out.netAmount < 0 || (out.netAmount == 0 && sign * line.einzelpreis < 0);
        out.quantity = negative ? -line.menge : line.menge;
        out.unitPrice = std::abs(line.einzelpreis);
        out.unitCode = unitCodeOf(line.meKrz);
        out.vatRate = line.mwstSatz;
        out.vatCategory = std::abs(line.mwstSatz) < 0.005 ? QStringLiteral("E") : QStringLiteral("S");
        invoice.lines << out;
        auto &sums = byRate[qMakePair(out.vatCategory, out.vatRate)];
        sums.first += out.netAmount;
        sums.second += vatOf(out.netAmount, out.vatRate);
    }
    if (invoice.lines.isEmpty())
        missing << QStringLiteral("mindestens eine gedruckte Position");

    for (auto it = byRate.cbegin(); it != byRate.cend(); ++it) {
        EInvoiceVat vat{it.key().first, it.key().second, roundCents(it.value().first), roundCents(it.value().second)};
        invoice.vat << vat;
        invoice.lineTotal += vat.basis;
        invoice.taxTotal += vat.tax;
    }
    std::sort(invoice.vat.begin(), invoice.vat.end(),
              [](const EInvoiceVat &a, const EInvoiceVat &b) { return a.rate < b.rate; });
    invoice.lineTotal = roundCents(invoice.lineTotal);
    invoice.taxTotal = roundCents(invoice.taxTotal);
    invoice.grandTotal = roundCents(invoice.lineTotal + invoice.taxTotal);

    if (invoice.creditNote) {
        // A credit note made from an invoice of a collective invoice names it; otherwise the invoice
        // itself became the credit note and keeps its number.
        const QString source = trimmed(invoiceRow["AUFTRAGSNR"]);
        const DocumentHeader preceding =
            source.startsWith(QLatin1Char('R'))
                ? reader.headers(DocumentSelection::one(TBelegType::btRechnung, source)).value(0)
                : header;
        invoice.precedingNumber = preceding.nr.isEmpty() ? source : preceding.numberToPrint();
        if (!preceding.nr.isEmpty() && preceding.nr != header.nr)
            invoice.precedingDate = preceding.dateToPrint(today);
    } else {
        const int days = qMax(0, invoiceRow["ZAHLUNGSZIEL"].toInt());
        const double skonto = invoiceRow["SKONTO"].toDouble();
        invoice.dueDate = invoice.issueDate.addDays(days);
        invoice.paymentTerms = days > 0
                                   ? QStringLiteral("Zahlbar innerhalb %1 Tagen bis %2.")
                                         .arg(days)
                                         .arg(invoice.dueDate.toString(QStringLiteral("dd.MM.yyyy")))
                                   : QStringLiteral("Zahlbar sofort.");
        const bool discountOffered = skonto > 0
                                     && (run().readSwitch(QStringLiteral("DiscountOnService"))
                                         || run().readSwitch(QStringLiteral("DiscountOnMaterial")));
        const QString terms = trimmed(lab["ZAHLUNGSBEDINGUNGEN"]);
        if (discountOffered && !terms.isEmpty())
            invoice.paymentTerms += QLatin1Char(' ') + fillPaymentTerms(terms, days, invoice.dueDate.toString(QStringLiteral("dd.MM.yyyy")), skonto);
    }

    if (!missing.isEmpty())
        throw EInvoiceIncomplete(invoice.number.isEmpty() ? rechnungNr : invoice.number, missing);
    return invoice;
}

}
