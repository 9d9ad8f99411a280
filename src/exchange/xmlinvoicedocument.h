#pragma once
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace velmo {

// The content of one electronic invoice in the KZBV-VDZI laboratory billing data format, as plain
// values; writeXmlInvoiceDocument turns it into the file's bytes.

// The layout of the file. The laboratory chooses it (LABORDATEN.XMLVERSION); the standard layout is the
// one the dentists' programs have always read.
enum class XmlInterfaceVersion {
    Standard,  // schema "Laborabrechnungsdaten_(KZBV-VDZI).xsd", numbers of fixed widths
    V45,       // version 4.5: plain numbers, every quantity in thousandths, empty attributes left out
};

// The stored choice: "4.5" is version 4.5, anything else the standard layout.
XmlInterfaceVersion xmlInterfaceVersion(const QString &stored);
QString storedXmlInterfaceVersion(XmlInterfaceVersion version);

// How the format names a position, from its catalogue entry.
enum class XmlPositionKind {
    PreciousMetal,   // "EDM": material (group 1) of material type 0, alloy
    Material,        // "MAT": any other material
    Service,         // "BEL": statutory service
    PrivateService,  // "NBL": private service, written without its catalogue number
};

// Catalogue group 1 is material; a service is private when ISTPRIVAT is "T".
XmlPositionKind xmlPositionKind(int groupNr, int materialType, const QString &istPrivat);
QString xmlPositionArt(XmlPositionKind kind);

struct XmlInvoicePosition
{
    XmlPositionKind kind = XmlPositionKind::Service;
    QString nummer;         // catalogue number
    QString beschreibung;   // catalogue description
    double einzelpreis = 0; // unit price
    double menge = 0;       // quantity
};

// The positions of one VAT rate with their sums.
struct XmlVatGroup
{
    double rate = 0;        // percent
    double netto = 0;       // sum of the line totals
    double mwst = 0;        // sum of the VAT amounts
    QList<XmlInvoicePosition> positions;
};

struct XmlInvoice
{
    // The program that wrote the file (version 4.5 only).
    QString softwareHersteller;
    QString software;
    QString softwareVersion;

    // The laboratory.
    QString laborname;
    QString laborId;
    QString herstellungsort;
    QString abrechnungsbereich;

    // The invoice.
    QString rechnungsdatum;   // print date as displayed; empty when never printed
    QDate lieferdatum;        // the date of supply (always given)
    QString lieferdatumText;  // the same as the standard layout writes it (the program's short date format)
    QString rechnungsnummer;
    QString auftragsnummer;   // with check digit
    double gesamtNetto = 0;
    double mwstGesamt = 0;
    double gesamtBrutto = 0;

    QList<XmlVatGroup> groups;  // ascending rate
};

// The whole file: XML 1.0, UTF-8, one tab per level, elements and attributes in the format's order.
QByteArray writeXmlInvoiceDocument(const XmlInvoice &invoice,
                                   XmlInterfaceVersion version = XmlInterfaceVersion::Standard);

}
