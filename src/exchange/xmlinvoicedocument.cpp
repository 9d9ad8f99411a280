/*
 * Turns an XmlInvoice into the bytes of an XML billing file in one of two layouts. It also maps
 * the stored setting and catalogue values onto the enums the writer uses. writeXmlInvoiceDocument
 * opens a QXmlStreamWriter over a byte array and wraps it in an XmlLayout chosen by the version.
 * It then writes the root element, one Rechnung element with its head attributes, and one
 * MWST-Gruppe element per VAT group holding its Position elements. Every choice that depends on
 * the layout goes through XmlLayout, so the free functions here only fix the order of elements and
 * attributes.
 */
#include "exchange/xmlinvoicedocument.h"
#include "exchange/xmlnumbers.h"

#include <QXmlStreamWriter>

namespace velmo {

namespace {

const QString kSchemaFile = QStringLiteral("Laborabrechnungsdaten_(KZBV-VDZI).xsd");
const QString kSchemaFile45 = QStringLiteral("Laborabrechnungsdaten_(KZBV-VDZI-VDDS)_(V4-5).xsd");
const QString kSchemaInstanceNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
// The stored setting text that selects version 4.5; the same text is written as the root's Version
// attribute in that layout.
const QString kStored45 = QStringLiteral("4.5");

// In the standard layout, precious metal and other material share the material quantity form, and
// services take the service form.
bool isMaterial(XmlPositionKind kind)
{
    return kind == XmlPositionKind::PreciousMetal || kind == XmlPositionKind::Material;
}

// What differs between the layouts: the standard layout pads numbers to fixed widths, writes service
// quantities as whole numbers and writes every attribute; version 4.5 writes numbers without padding,
// every quantity in thousandths, statutory service numbers four digits wide, and leaves attributes
// without a value out.
class XmlLayout
{
public:
    XmlLayout(QXmlStreamWriter &xml, XmlInterfaceVersion version)
        : m_xml(xml), m_v45(version == XmlInterfaceVersion::V45)
    {
    }

    bool isV45() const { return m_v45; }

    // Writes onto the element started last, so it must follow writeStartElement or
    // writeEmptyElement and come before any child, since a stream writer cannot add attributes
    // after content.
    void attribute(const QString &name, const QString &value)
    {
        if (m_v45 && value.isEmpty())
            return;
        m_xml.writeAttribute(name, value);
    }
    // Callers pass 7 for net and gross totals, 6 for VAT amounts and 5 for unit prices; version
    // 4.5 always passes 0 instead.
    void amount(const QString &name, double euros, int standardWidth)
    {
        attribute(name, xmlAmount(euros, m_v45 ? 0 : standardWidth));
    }
    void rate(const QString &name, double percent) { attribute(name, xmlVatRate(percent, m_v45 ? 0 : 3)); }

    // Writes an empty Position element first and then its attributes onto it, in the file's order
    // Art, Nummer, Beschreibung, Einzelpreis, Menge.
    void position(const XmlInvoicePosition &position)
    {
        m_xml.writeEmptyElement(QStringLiteral("Position"));
        attribute(QStringLiteral("Art"), xmlPositionArt(position.kind));
        // A private service gets no Nummer in either layout. Material numbers, and every number in
        // the standard layout, are written exactly as stored.
        if (position.kind != XmlPositionKind::PrivateService)
            attribute(QStringLiteral("Nummer"), m_v45 && position.kind == XmlPositionKind::Service
                                                    ? xmlBelNumber(position.nummer)
                                                    : position.nummer);
        attribute(QStringLiteral("Beschreibung"), position.beschreibung);
        // The format knows whole cents only: a unit price of up to four decimals is written rounded to cents.
        amount(QStringLiteral("Einzelpreis"), position.einzelpreis, 5);
        attribute(QStringLiteral("Menge"), quantity(position));
    }

private:
    // Version 4.5 uses the material form with 0 as its second argument for every kind. The
    // standard layout picks the form by kind: a Material position takes xmlMaterialQuantity, a
    // Service position xmlServiceQuantity.
    QString quantity(const XmlInvoicePosition &position) const
    {
        if (m_v45)
            return xmlMaterialQuantity(position.menge, 0);
        return isMaterial(position.kind) ? xmlMaterialQuantity(position.menge) : xmlServiceQuantity(position.menge);
    }

    QXmlStreamWriter &m_xml;
    bool m_v45;
};

// The three sum attributes must be written before the first Position child; the element is closed
// after the group's last position.
void writeGroup(QXmlStreamWriter &xml, XmlLayout &layout, const XmlVatGroup &group)
{
    xml.writeStartElement(QStringLiteral("MWST-Gruppe"));
    layout.amount(QStringLiteral("Zwischensumme_netto"), group.netto, 7);
    layout.rate(QStringLiteral("Mehrwertsteuersatz"), group.rate);
    layout.amount(QStringLiteral("Mehrwertsteuerbetrag"), group.mwst, 6);
    for (const XmlInvoicePosition &position : group.positions)
        layout.position(position);
    xml.writeEndElement();
}

// Adds attributes to the Rechnung element already open, so it must run before any group is
// written. The standard layout writes NEM_Einzelpreis and NEM_Abrechnungseinheiten as a fixed "0"
// and the print date, which may be empty.
void writeInvoiceHead(XmlLayout &layout, const XmlInvoice &invoice)
{
    if (layout.isV45()) {
        layout.attribute(QStringLiteral("Laborsoftwarehersteller"), invoice.softwareHersteller);
        layout.attribute(QStringLiteral("Laborsoftware"), invoice.software);
        layout.attribute(QStringLiteral("Laborsoftwareversion"), invoice.softwareVersion);
    }
    layout.attribute(QStringLiteral("Laborname"), invoice.laborname);
    layout.attribute(QStringLiteral("Labor-ID"), invoice.laborId);
    layout.attribute(QStringLiteral("Herstellungsort"), invoice.herstellungsort);
    layout.attribute(QStringLiteral("Abrechnungsbereich"), invoice.abrechnungsbereich);
    if (layout.isV45()) {
        // Version 4.5 writes the QDate in ISO form (yyyy-MM-dd); the standard layout writes
        // lieferdatumText, the text already formatted.
        layout.attribute(QStringLiteral("Laborlieferdatum"), invoice.lieferdatum.toString(Qt::ISODate));
    } else {
        layout.attribute(QStringLiteral("NEM_Einzelpreis"), QStringLiteral("0"));
        layout.attribute(QStringLiteral("NEM_Abrechnungseinheiten"), QStringLiteral("0"));
        layout.attribute(QStringLiteral("Laborrechnungsdatum"), invoice.rechnungsdatum);
        layout.attribute(QStringLiteral("Laborlieferdatum"), invoice.lieferdatumText);
    }
    layout.attribute(QStringLiteral("Laborrechnungsnummer"), invoice.rechnungsnummer);
    layout.attribute(QStringLiteral("Auftragsnummer"), invoice.auftragsnummer);
    layout.amount(QStringLiteral("Gesamtbetrag_netto"), invoice.gesamtNetto, 7);
    layout.amount(QStringLiteral("Mehrwertsteuer_gesamt"), invoice.mwstGesamt, 6);
    layout.amount(QStringLiteral("Gesamtbetrag_brutto"), invoice.gesamtBrutto, 7);
}

}

// Surrounding whitespace is ignored, so " 4.5 " selects version 4.5; any other text, including an
// empty one, selects the standard layout.
XmlInterfaceVersion xmlInterfaceVersion(const QString &stored)
{
    return stored.trimmed() == kStored45 ? XmlInterfaceVersion::V45 : XmlInterfaceVersion::Standard;
}

// The inverse of xmlInterfaceVersion: the standard layout stores an empty string, which reads back
// as Standard.
QString storedXmlInterfaceVersion(XmlInterfaceVersion version)
{
    return version == XmlInterfaceVersion::V45 ? kStored45 : QString();
}

// Group 1 is material whatever ISTPRIVAT says, and any material type other than 0 gives Material.
// Every other group is a service, private only for the exact text "T", so "t" or " T" give a
// statutory service.
XmlPositionKind xmlPositionKind(int groupNr, int materialType, const QString &istPrivat)
{
    if (groupNr == 1)
        return materialType == 0 ? XmlPositionKind::PreciousMetal : XmlPositionKind::Material;
    return istPrivat == QLatin1String("T") ? XmlPositionKind::PrivateService : XmlPositionKind::Service;
}

QString xmlPositionArt(XmlPositionKind kind)
{
    switch (kind) {
    case XmlPositionKind::PreciousMetal: return QStringLiteral("EDM");
    case XmlPositionKind::Material: return QStringLiteral("MAT");
    case XmlPositionKind::Service: return QStringLiteral("BEL");
    case XmlPositionKind::PrivateService: return QStringLiteral("NBL");
    }
    // Reached only for a value outside the four enumerators; it yields an empty Art.
    return {};
}

QByteArray writeXmlInvoiceDocument(const XmlInvoice &invoice, XmlInterfaceVersion version)
{
    QByteArray bytes;
    // The writer appends to bytes as it goes, and a QXmlStreamWriter on a QByteArray encodes UTF-8
    // by default.
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(-1);  // one tab per level
    xml.writeStartDocument(QStringLiteral("1.0"));
    XmlLayout layout(xml, version);

    xml.writeStartElement(QStringLiteral("Laborabrechnung"));
    // Written as plain attributes to keep the format's order: the schema location first, then the
    // declaration of its namespace.
    xml.writeAttribute(QStringLiteral("xsi:noNamespaceSchemaLocation"), layout.isV45() ? kSchemaFile45 : kSchemaFile);
    xml.writeAttribute(QStringLiteral("xmlns:xsi"), kSchemaInstanceNamespace);
    // Only version 4.5 carries a Version attribute on the root.
    if (layout.isV45())
        xml.writeAttribute(QStringLiteral("Version"), kStored45);

    // One invoice per document: Rechnung holds the head attributes, then the groups in the
    // invoice's list order.
    xml.writeStartElement(QStringLiteral("Rechnung"));
    writeInvoiceHead(layout, invoice);
    for (const XmlVatGroup &group : invoice.groups)
        writeGroup(xml, layout, group);
    xml.writeEndElement();

    // Closes Laborabrechnung after Rechnung; writeEndDocument would also close any element still
    // open.
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

}
