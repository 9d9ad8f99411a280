/*
 * Serializes an EInvoice as Cross Industry Invoice XML into a byte array. ciiXml makes a Writer on
 * a local QByteArray and runs one write() pass. write() emits the document context, the document
 * header and the trade transaction, and hands lines, parties, settlement and dates to private
 * helpers that all append to the one QXmlStreamWriter. The free functions amount, decimal and rate
 * turn doubles into the fixed text forms for amounts, quantities and percentages. Elements come
 * out strictly in call order, so the helper calls must keep the element sequence the CII schema
 * defines.
 */
#include "reports/ciiwriter.h"
#include "reports/einvoice.h"

#include <QXmlStreamWriter>
#include <cmath>

namespace velmo {

namespace {

// Namespace URIs bound to the rsm, ram, udt and qdt prefixes in write(); the helpers pass them to
// pick each element's prefix.
const QString kRsm = QStringLiteral("urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100");
const QString kRam = QStringLiteral("urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100");
const QString kUdt = QStringLiteral("urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100");
const QString kQdt = QStringLiteral("urn:un:unece:uncefact:data:standard:QualifiedDataType:100");
// Written as the guideline ID of the document context. kCurrency is used both as the invoice
// currency code and as the currencyID of the tax total, so every amount is in this one currency.
const QString kGuideline = QStringLiteral("urn:cen.eu:en16931:2017");
const QString kCurrency = QStringLiteral("EUR");

QString amount(double value)
{
    // Rounds to whole cents, half away from zero: 3.14159 gives 314.159, then 314, then 3.14,
    // written as "3.14". A value that rounds to zero from below, such as -0.004, gives -0.0; that
    // compares equal to 0 and is replaced by 0.0.
    const double cents = std::round(value * 100.0) / 100.0;
    return QString::number(cents == 0 ? 0.0 : cents, 'f', 2);  // never "-0.00"
}

// Up to `decimals` places, without trailing zeros ("2", "1.5", "12.3456").
QString decimal(double value, int decimals)
{
    // Formats with exactly `decimals` places, then trims. With 4 places, 1.5 gives "1.5000" and
    // then "1.5", and 2.0 gives "2.0000", then "2.", then "2".
    QString text = QString::number(value, 'f', decimals);
    // Trimming only runs when there is a decimal point, so a whole number formatted with 0
    // decimals, such as "100", keeps its zeros.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A tiny negative value such as -0.00001 prints as "-0.0000" and trims to "-0", which is
    // mapped to "0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// Percentages keep exactly two places: 19 becomes "19.00" and 7.5 becomes "7.50".
QString rate(double value) { return QString::number(value, 'f', 2); }

// Holds the stream writer for one invoice. Its helpers only append and keep no state besides the
// writer's stack of open elements, so each helper closes every element it opens.
class Writer
{
public:
    // The stream writer appends to the caller's array, which must outlive this object.
    explicit Writer(QByteArray &out) : m_xml(&out)
    {
        m_xml.setAutoFormatting(true);
        m_xml.setAutoFormattingIndent(-1);  // tabs
    }

    void write(const EInvoice &invoice)
    {
        // Writes the XML declaration. The namespaces declared next attach to the next start
        // element, the root, so all four prefixes are in scope for the whole document.
        m_xml.writeStartDocument();
        m_xml.writeNamespace(kRsm, QStringLiteral("rsm"));
        m_xml.writeNamespace(kQdt, QStringLiteral("qdt"));
        m_xml.writeNamespace(kRam, QStringLiteral("ram"));
        m_xml.writeNamespace(kUdt, QStringLiteral("udt"));
        m_xml.writeStartElement(kRsm, QStringLiteral("CrossIndustryInvoice"));

        m_xml.writeStartElement(kRsm, QStringLiteral("ExchangedDocumentContext"));
        m_xml.writeStartElement(kRam, QStringLiteral("GuidelineSpecifiedDocumentContextParameter"));
        ram(QStringLiteral("ID"), kGuideline);
        m_xml.writeEndElement();
        m_xml.writeEndElement();

        m_xml.writeStartElement(kRsm, QStringLiteral("ExchangedDocument"));
        ram(QStringLiteral("ID"), invoice.number);
        // The type code comes from EInvoice::typeCode(). Credit notes also differ in
        // writeSettlement, through invoice.creditNote.
        ram(QStringLiteral("TypeCode"), invoice.typeCode());
        date(QStringLiteral("IssueDateTime"), invoice.issueDate, kUdt);
        // An empty note leaves out the whole IncludedNote element rather than writing it blank.
        if (!invoice.note.isEmpty()) {
            m_xml.writeStartElement(kRam, QStringLiteral("IncludedNote"));
            ram(QStringLiteral("Content"), invoice.note);
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();

        m_xml.writeStartElement(kRsm, QStringLiteral("SupplyChainTradeTransaction"));
        // Line items come first inside the transaction, before agreement, delivery and settlement,
        // to keep the transaction's element sequence.
        for (const EInvoiceLine &line : invoice.lines)
            writeLine(line);
        writeAgreement(invoice);
        // The date of supply (BT-72), which a German invoice must carry.
        m_xml.writeStartElement(kRam, QStringLiteral("ApplicableHeaderTradeDelivery"));
        // The delivery element itself is always written, even when empty. Its supply event appears
        // only with a valid delivery date.
        if (invoice.deliveryDate.isValid()) {
            m_xml.writeStartElement(kRam, QStringLiteral("ActualDeliverySupplyChainEvent"));
            date(QStringLiteral("OccurrenceDateTime"), invoice.deliveryDate, kUdt);
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
        writeSettlement(invoice);
        m_xml.writeEndElement();

        // Closes the root; writeEndDocument then closes anything still open.
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

private:
    // Every simple text child in this writer lives in the ram namespace.
    void ram(const QString &name, const QString &text) { m_xml.writeTextElement(kRam, name, text); }
    // For optional fields, an empty string leaves the element out instead of writing an empty tag.
    void ramIfAny(const QString &name, const QString &text)
    {
        if (!text.isEmpty())
            ram(name, text);
    }
    // Every amount goes through amount(), so it has two decimals. The currencyID attribute is
    // added only where the caller asks, which in this file is only TaxTotalAmount.
    void money(const QString &name, double value, bool withCurrency = false)
    {
        m_xml.writeStartElement(kRam, name);
        if (withCurrency)
            m_xml.writeAttribute(QStringLiteral("currencyID"), kCurrency);
        m_xml.writeCharacters(amount(value));
        m_xml.writeEndElement();
    }
    // Dates go out as yyyyMMdd inside a DateTimeString child with format "102". The caller picks
    // the child's namespace: udt for most dates, qdt for the referenced invoice's date. For
    // optional dates, callers test isValid first and skip the whole element.
    void date(const QString &name, const QDate &value, const QString &dataTypeNamespace)
    {
        m_xml.writeStartElement(kRam, name);
        m_xml.writeStartElement(dataTypeNamespace, QStringLiteral("DateTimeString"));
        m_xml.writeAttribute(QStringLiteral("format"), QStringLiteral("102"));
        m_xml.writeCharacters(value.toString(QStringLiteral("yyyyMMdd")));
        m_xml.writeEndElement();
        m_xml.writeEndElement();
    }

    // Line-level tax gives only the category and rate, with no amount. The amount per rate is
    // written once, in the header settlement.
    void writeTax(const QString &category, double vatRate)
    {
        m_xml.writeStartElement(kRam, QStringLiteral("ApplicableTradeTax"));
        ram(QStringLiteral("TypeCode"), QStringLiteral("VAT"));
        ram(QStringLiteral("CategoryCode"), category);
        ram(QStringLiteral("RateApplicablePercent"), rate(vatRate));
        m_xml.writeEndElement();
    }

    // One line item, with children in this order: document line, product, agreement (net price),
    // delivery (quantity), settlement (tax and line total).
    void writeLine(const EInvoiceLine &line)
    {
        m_xml.writeStartElement(kRam, QStringLiteral("IncludedSupplyChainTradeLineItem"));
        m_xml.writeStartElement(kRam, QStringLiteral("AssociatedDocumentLineDocument"));
        ram(QStringLiteral("LineID"), line.id);
        m_xml.writeEndElement();
        m_xml.writeStartElement(kRam, QStringLiteral("SpecifiedTradeProduct"));
        ramIfAny(QStringLiteral("SellerAssignedID"), line.articleNr);
        ram(QStringLiteral("Name"), line.name);
        m_xml.writeEndElement();
        m_xml.writeStartElement(kRam, QStringLiteral("SpecifiedLineTradeAgreement"));
        m_xml.writeStartElement(kRam, QStringLiteral("NetPriceProductTradePrice"));
        // Unit price and quantity keep up to four decimals without trailing zeros, while the line
        // total is rounded to cents by money().
        ram(QStringLiteral("ChargeAmount"), decimal(line.unitPrice, 4));
        m_xml.writeEndElement();
        m_xml.writeEndElement();
        m_xml.writeStartElement(kRam, QStringLiteral("SpecifiedLineTradeDelivery"));
        m_xml.writeStartElement(kRam, QStringLiteral("BilledQuantity"));
        m_xml.writeAttribute(QStringLiteral("unitCode"), line.unitCode);
        m_xml.writeCharacters(decimal(line.quantity, 4));
        m_xml.writeEndElement();
        m_xml.writeEndElement();
        m_xml.writeStartElement(kRam, QStringLiteral("SpecifiedLineTradeSettlement"));
        writeTax(line.vatCategory, line.vatRate);
        m_xml.writeStartElement(kRam, QStringLiteral("SpecifiedTradeSettlementLineMonetarySummation"));
        money(QStringLiteral("LineTotalAmount"), line.netAmount);
        m_xml.writeEndElement();
        m_xml.writeEndElement();
        m_xml.writeEndElement();
    }

    // Writes a seller or buyer party. Name and country are always written; the ID, the address
    // lines, the email and the tax registrations appear only when non-empty.
    void writeParty(const QString &element, const EInvoiceParty &party)
    {
        m_xml.writeStartElement(kRam, element);
        ramIfAny(QStringLiteral("ID"), party.id);
        ram(QStringLiteral("Name"), party.name);
        m_xml.writeStartElement(kRam, QStringLiteral("PostalTradeAddress"));
        ramIfAny(QStringLiteral("PostcodeCode"), party.postcode);
        ramIfAny(QStringLiteral("LineOne"), party.street);
        ramIfAny(QStringLiteral("CityName"), party.city);
        ram(QStringLiteral("CountryID"), party.country);
        m_xml.writeEndElement();
        if (!party.email.isEmpty()) {
            m_xml.writeStartElement(kRam, QStringLiteral("URIUniversalCommunication"));
            m_xml.writeStartElement(kRam, QStringLiteral("URIID"));
            m_xml.writeAttribute(QStringLiteral("schemeID"), QStringLiteral("EM"));
            m_xml.writeCharacters(party.email);
            m_xml.writeEndElement();
            m_xml.writeEndElement();
        }
        // The tax number goes out before the VAT ID, each under its own schemeID. Each is skipped
        // when empty, so a party gets zero, one or two registrations.
        for (const auto &[scheme, id] : {std::pair{QStringLiteral("FC"), party.taxNumber},
                                         std::pair{QStringLiteral("VA"), party.vatId}}) {
            if (id.isEmpty())
                continue;
            m_xml.writeStartElement(kRam, QStringLiteral("SpecifiedTaxRegistration"));
            m_xml.writeStartElement(kRam, QStringLiteral("ID"));
            m_xml.writeAttribute(QStringLiteral("schemeID"), scheme);
            m_xml.writeCharacters(id);
            m_xml.writeEndElement();
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    void writeAgreement(const EInvoice &invoice)
    {
        m_xml.writeStartElement(kRam, QStringLiteral("ApplicableHeaderTradeAgreement"));
        writeParty(QStringLiteral("SellerTradeParty"), invoice.seller);
        writeParty(QStringLiteral("BuyerTradeParty"), invoice.buyer);
        m_xml.writeEndElement();
    }

    // Header settlement. For a credit note, both the payment reference and the payment means are
    // left out.
    void writeSettlement(const EInvoice &invoice)
    {
        m_xml.writeStartElement(kRam, QStringLiteral("ApplicableHeaderTradeSettlement"));
        if (!invoice.creditNote)
            ram(QStringLiteral("PaymentReference"), invoice.number);
        ram(QStringLiteral("InvoiceCurrencyCode"), kCurrency);
        // Payment means need an IBAN. The account name is the seller's name, and the bank element
        // is added only when a BIC is set.
        if (!invoice.creditNote && !invoice.iban.isEmpty()) {
            m_xml.writeStartElement(kRam, QStringLiteral("SpecifiedTradeSettlementPaymentMeans"));
            ram(QStringLiteral("TypeCode"), QStringLiteral("58"));  // SEPA credit transfer
            ram(QStringLiteral("Information"), QStringLiteral("SEPA-Überweisung"));
            m_xml.writeStartElement(kRam, QStringLiteral("PayeePartyCreditorFinancialAccount"));
            ram(QStringLiteral("IBANID"), invoice.iban);
            ram(QStringLiteral("AccountName"), invoice.seller.name);
            m_xml.writeEndElement();
            if (!invoice.bic.isEmpty()) {
                m_xml.writeStartElement(kRam, QStringLiteral("PayeeSpecifiedCreditorFinancialInstitution"));
                ram(QStringLiteral("BICID"), invoice.bic);
                m_xml.writeEndElement();
            }
            m_xml.writeEndElement();
        }
        // One tax breakdown per EInvoiceVat entry, in the given order. Category "E" also gets a
        // fixed exemption reason text.
        for (const EInvoiceVat &vat : invoice.vat) {
            m_xml.writeStartElement(kRam, QStringLiteral("ApplicableTradeTax"));
            money(QStringLiteral("CalculatedAmount"), vat.tax);
            ram(QStringLiteral("TypeCode"), QStringLiteral("VAT"));
            if (vat.category == QLatin1String("E"))
                ram(QStringLiteral("ExemptionReason"), QStringLiteral("Umsatzsteuerfrei"));
            money(QStringLiteral("BasisAmount"), vat.basis);
            ram(QStringLiteral("CategoryCode"), vat.category);
            ram(QStringLiteral("RateApplicablePercent"), rate(vat.rate));
            m_xml.writeEndElement();
        }
        // Terms on every document: a credit note says that its amount is credited (BT-20).
        if (!invoice.paymentTerms.isEmpty() || invoice.dueDate.isValid()) {
            m_xml.writeStartElement(kRam, QStringLiteral("SpecifiedTradePaymentTerms"));
            ramIfAny(QStringLiteral("Description"), invoice.paymentTerms);
            if (invoice.dueDate.isValid())
                date(QStringLiteral("DueDateDateTime"), invoice.dueDate, kUdt);
            m_xml.writeEndElement();
        }
        // TaxBasisTotalAmount repeats lineTotal because this writer emits no document-level
        // allowances or charges. DuePayableAmount repeats grandTotal because no prepaid amount is
        // written.
        m_xml.writeStartElement(kRam, QStringLiteral("SpecifiedTradeSettlementHeaderMonetarySummation"));
        money(QStringLiteral("LineTotalAmount"), invoice.lineTotal);
        money(QStringLiteral("TaxBasisTotalAmount"), invoice.lineTotal);
        money(QStringLiteral("TaxTotalAmount"), invoice.taxTotal, true);
        money(QStringLiteral("GrandTotalAmount"), invoice.grandTotal);
        money(QStringLiteral("DuePayableAmount"), invoice.grandTotal);
        m_xml.writeEndElement();
        // The reference to a preceding invoice is written only when its number is set; its date is
        // added only when valid.
        if (!invoice.precedingNumber.isEmpty()) {
            m_xml.writeStartElement(kRam, QStringLiteral("InvoiceReferencedDocument"));
            ram(QStringLiteral("IssuerAssignedID"), invoice.precedingNumber);
            if (invoice.precedingDate.isValid())
                date(QStringLiteral("FormattedIssueDateTime"), invoice.precedingDate, kQdt);
            m_xml.writeEndElement();
        }
        m_xml.writeEndElement();
    }

    QXmlStreamWriter m_xml;
};

}

// Builds the XML in one pass on a temporary Writer, then returns the filled array by value.
QByteArray ciiXml(const EInvoice &invoice)
{
    QByteArray out;
    Writer(out).write(invoice);
    return out;
}

}
