#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace velmo {

class TdmAllData;

// An invoice or credit note as an electronic invoice needs it: plain values gathered from the database,
// amounts already rounded to cents and signed as the document shows them (a credit note's amounts are
// positive: it is a credit note, not a negative invoice).
struct EInvoiceParty {
    QString id;          // the buyer: the customer's short name
    QString name;
    QString street;
    QString postcode;
    QString city;
    QString country = QStringLiteral("DE");  // ISO 3166 alpha-2
    QString vatId;       // "DE123456789"
    QString taxNumber;   // "12/345/67890"
    QString email;
};

struct EInvoiceLine {
    QString id;          // 1, 2, … in printed order
    QString articleNr;   // the catalogue number
    QString name;
    double quantity = 0;
    QString unitCode;    // UN/ECE Recommendation 20: C62 piece, GRM gram …
    double unitPrice = 0;  // net, never negative
    double netAmount = 0;  // quantity × price in cents; negative for a discount
    double vatRate = 0;
    QString vatCategory;   // S standard/reduced rate, E exempt (0 %)
};

struct EInvoiceVat {
    QString category;
    double rate = 0;
    double basis = 0;
    double tax = 0;
};

struct EInvoice {
    QString number;        // as printed (the voucher number when there is one)
    QString documentNr;    // RECHNUNG.NR
    QDate issueDate;
    QDate deliveryDate;    // the date of supply (BT-72)
    bool creditNote = false;
    QString precedingNumber;  // a credit note: the invoice it corrects
    QDate precedingDate;
    QString note;          // the patient
    EInvoiceParty seller;
    EInvoiceParty buyer;
    QString iban, bic, bankName;
    QDate dueDate;         // invoices only
    QString paymentTerms;  // invoicePaymentTerms: the same words as on the paper

    QList<EInvoiceLine> lines;
    QList<EInvoiceVat> vat;  // by category and rate, lowest rate first
    double lineTotal = 0;
    double taxTotal = 0;
    double grandTotal = 0;

    static constexpr const char *kTypeInvoice = "380";
    static constexpr const char *kTypeCreditNote = "381";
    QString typeCode() const { return QString::fromLatin1(creditNote ? kTypeCreditNote : kTypeInvoice); }
};

// An e-invoice that cannot be made because data is missing; the message names every missing field
// ("Für die E-Rechnung R20250301001 fehlt: IBAN des Labors, Straße des Kunden.").
class EInvoiceIncomplete : public std::runtime_error
{
public:
    EInvoiceIncomplete(const QString &documentNr, const QStringList &missing);
    const QString &message() const { return m_message; }
    const QStringList &missing() const { return m_missing; }

private:
    QString m_message;
    QStringList m_missing;
};

// The UN/ECE Recommendation 20 code of a unit of measure as the catalogue names it ("Stk", "g",
// "Gramm", "ml" …); pieces (C62) for no unit or one without a code.
QString unitCodeOf(const QString &unit);

// The ISO 3166 code of a customer's country as typed ("", "D", "Deutschland", "AT", "Österreich" …);
// empty when it is not known.
QString countryCodeOf(const QString &country);

// Gathers an invoice (RECHNUNG) with its printed positions (not the combination rows), its customer and
// the laboratory's data. The amounts are those the printed invoice shows: the net line amounts, the VAT
// per rate on their sum (VatTotals), net and VAT as the total.
class EInvoiceReader
{
public:
    explicit EInvoiceReader(TdmAllData &data) : m_data(data) {}

    // Throws EInvoiceIncomplete when a required field is missing, std::runtime_error when there is no such
    // invoice, fb::Error for database errors.
    EInvoice read(const QString &rechnungNr);

private:
    TdmAllData &m_data;
};

}
