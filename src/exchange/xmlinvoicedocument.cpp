#include "exchange/xmlinvoicedocument.h"
#include "exchange/xmlnumbers.h"

#include <QXmlStreamWriter>

namespace velmo {

namespace {

const QString kSchemaFile = QStringLiteral("Laborabrechnungsdaten_(KZBV-VDZI).xsd");
const QString kSchemaInstanceNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

bool isMaterial(XmlPositionKind kind)
{
    return kind == XmlPositionKind::PreciousMetal || kind == XmlPositionKind::Material;
}

void writePosition(QXmlStreamWriter &xml, const XmlInvoicePosition &position)
{
    xml.writeEmptyElement(QStringLiteral("Position"));
    xml.writeAttribute(QStringLiteral("Art"), xmlPositionArt(position.kind));
    if (position.kind != XmlPositionKind::PrivateService)
        xml.writeAttribute(QStringLiteral("Nummer"), position.nummer);
    xml.writeAttribute(QStringLiteral("Beschreibung"), position.beschreibung);
    // The format knows whole cents only: a unit price of up to four decimals is written rounded to cents.
    xml.writeAttribute(QStringLiteral("Einzelpreis"), xmlAmount(position.einzelpreis, 5));
    xml.writeAttribute(QStringLiteral("Menge"), isMaterial(position.kind) ? xmlMaterialQuantity(position.menge)
                                                                           : xmlServiceQuantity(position.menge));
}

void writeGroup(QXmlStreamWriter &xml, const XmlVatGroup &group)
{
    xml.writeStartElement(QStringLiteral("MWST-Gruppe"));
    xml.writeAttribute(QStringLiteral("Zwischensumme_netto"), xmlAmount(group.netto, 7));
    xml.writeAttribute(QStringLiteral("Mehrwertsteuersatz"), xmlVatRate(group.rate));
    xml.writeAttribute(QStringLiteral("Mehrwertsteuerbetrag"), xmlAmount(group.mwst, 6));
    for (const XmlInvoicePosition &position : group.positions)
        writePosition(xml, position);
    xml.writeEndElement();
}

}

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
    return {};
}

QByteArray writeXmlInvoiceDocument(const XmlInvoice &invoice)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(-1);  // one tab per level
    xml.writeStartDocument(QStringLiteral("1.0"));

    xml.writeStartElement(QStringLiteral("Laborabrechnung"));
    // Written as plain attributes to keep the format's order: the schema location first, then the
    // declaration of its namespace.
    xml.writeAttribute(QStringLiteral("xsi:noNamespaceSchemaLocation"), kSchemaFile);
    xml.writeAttribute(QStringLiteral("xmlns:xsi"), kSchemaInstanceNamespace);

    xml.writeStartElement(QStringLiteral("Rechnung"));
    xml.writeAttribute(QStringLiteral("Laborname"), invoice.laborname);
    xml.writeAttribute(QStringLiteral("Labor-ID"), invoice.laborId);
    xml.writeAttribute(QStringLiteral("Herstellungsort"), invoice.herstellungsort);
    xml.writeAttribute(QStringLiteral("Abrechnungsbereich"), invoice.abrechnungsbereich);
    xml.writeAttribute(QStringLiteral("NEM_Einzelpreis"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("NEM_Abrechnungseinheiten"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("Laborrechnungsdatum"), invoice.rechnungsdatum);
    xml.writeAttribute(QStringLiteral("Laborrechnungsnummer"), invoice.rechnungsnummer);
    xml.writeAttribute(QStringLiteral("Auftragsnummer"), invoice.auftragsnummer);
    xml.writeAttribute(QStringLiteral("Gesamtbetrag_netto"), xmlAmount(invoice.gesamtNetto, 7));
    xml.writeAttribute(QStringLiteral("Mehrwertsteuer_gesamt"), xmlAmount(invoice.mwstGesamt, 6));
    xml.writeAttribute(QStringLiteral("Gesamtbetrag_brutto"), xmlAmount(invoice.gesamtBrutto, 7));
    for (const XmlVatGroup &group : invoice.groups)
        writeGroup(xml, group);
    xml.writeEndElement();

    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

}
