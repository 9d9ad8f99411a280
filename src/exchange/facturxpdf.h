#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace velmo {

// The name under which a hybrid invoice PDF carries its e-invoice.
inline const QString kFacturXFileName = QStringLiteral("factur-x.xml");

// What the PDF's document information and XMP metadata say about it.
struct FacturXInfo {
    QString title;     // "Rechnung R20250314001"
    QString author;    // the laboratory
    QDateTime created;
};

// Turns a PDF (as the report engine writes it in its PDF/A mode: fonts embedded, sRGB output intent) into a
// hybrid e-invoice with qpdf: the CII XML as the embedded file "factur-x.xml" (text/xml, relationship
// Alternative, listed in the catalogue's /AF), XMP metadata that declare PDF/A-3B and the Factur-X
// extension schema (document type INVOICE, version 1.0, conformance level EN 16931), the document
// information matching the metadata, PDF 1.7. Throws std::runtime_error (German) when the PDF cannot be read.
QByteArray embedFacturX(const QByteArray &pdf, const QByteArray &ciiXml, const FacturXInfo &info);

// The XMP packet of such a PDF (separate for the tests).
QByteArray facturXMetadata(const FacturXInfo &info);

}
