/*
 * Turns a PDF into a Factur-X hybrid invoice with qpdf and builds the XMP packet it needs.
 * embedFacturX loads the PDF from memory and attaches the CII XML as an embedded file listed in
 * the catalogue's /AF. It replaces the catalogue's metadata stream with the packet from
 * facturXMetadata and the trailer's /Info with a matching dictionary, then writes the document to
 * memory. Both parts take their dates from FacturXInfo.created, formatted by xmpDate and pdfDate,
 * so the metadata, the document information and the attachment's modification date agree. Any
 * std::exception becomes one std::runtime_error with a German message.
 */
#include "exchange/facturxpdf.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFEFStreamObjectHelper.hh>
#include <qpdf/QPDFEmbeddedFileDocumentHelper.hh>
#include <qpdf/QPDFFileSpecObjectHelper.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/Buffer.hh>

#include <QTimeZone>
#include <stdexcept>

namespace velmo {

namespace {

// Escapes &, <, > and the double quote, so a title or author cannot break the XMP markup.
QString xmlEscaped(const QString &text) { return text.toHtmlEscaped(); }

// "2025-03-14T12:30:00+01:00"
QString xmpDate(const QDateTime &when)
{
    // Re-expressing the time at its own offset keeps the wall-clock time, so the ISO text carries
    // that offset instead of a converted time.
    return when.toOffsetFromUtc(when.offsetFromUtc()).toString(Qt::ISODate);
}

// "D:20250314123000+01'00'"
std::string pdfDate(const QDateTime &when)
{
    // The offset is in seconds east of UTC: 3600 gives "+01'00'", -16200 gives "-04'30'", and 0
    // gives "+00'00'".
    const int offset = when.offsetFromUtc();
    const int hours = std::abs(offset) / 3600;
    const int minutes = (std::abs(offset) % 3600) / 60;
    // The wall-clock fields come from when itself, so they and the appended offset describe the
    // same moment.
    const QString text = QStringLiteral("D:") + when.toString(QStringLiteral("yyyyMMddHHmmss"))
                         + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                         + QStringLiteral("%1'%2'").arg(hours, 2, 10, QLatin1Char('0')).arg(minutes, 2, 10, QLatin1Char('0'));
    return text.toStdString();
}

// qpdf takes std::string; the UTF-8 bytes are passed through, which is what newUnicodeString below
// expects.
std::string utf8(const QString &text) { return text.toUtf8().toStdString(); }

// Written as producer and creator tool in both the XMP packet and the document information, so the
// two agree.
const char *const kProducer = "Velmo Dental";

struct FacturXProperty {
    const char *name;
    const char *description;
};
// PDF/A requires each property of a non-standard schema to be declared in an extension schema.
// These four are exactly the fx: properties the packet sets, and their text goes in unescaped, so
// it must stay free of markup characters.
const FacturXProperty kProperties[] = {
    {"DocumentFileName", "The name of the embedded XML document"},
    {"DocumentType", "The type of the hybrid document in capital letters, e.g. INVOICE or ORDER"},
    {"Version", "The actual version of the standard applying to the embedded XML document"},
    {"ConformanceLevel", "The conformance level of the embedded XML document"},
};

}

QByteArray facturXMetadata(const FacturXInfo &info)
{
    QString properties;
    for (const FacturXProperty &p : kProperties)
        properties += QStringLiteral(
                          "            <rdf:li rdf:parseType=\"Resource\">\n"
                          "              <pdfaProperty:name>%1</pdfaProperty:name>\n"
                          "              <pdfaProperty:valueType>Text</pdfaProperty:valueType>\n"
                          "              <pdfaProperty:category>external</pdfaProperty:category>\n"
                          "              <pdfaProperty:description>%2</pdfaProperty:description>\n"
                          "            </rdf:li>\n")
                          .arg(QLatin1String(p.name), QLatin1String(p.description));
    // One string serves both CreateDate and ModifyDate.
    const QString date = xmpDate(info.created);
    // QString::arg with several arguments fills all markers in a single pass, so a title
    // containing "%2" is not expanded again. %3 and %4 occur twice and get the same value each
    // time. The begin attribute holds U+FEFF, the byte order mark the XMP packet header carries.
    const QString xmp =
        QStringLiteral("<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                       "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                       "  <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                       "    <rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
                       "      <pdfaid:part>3</pdfaid:part>\n"
                       "      <pdfaid:conformance>B</pdfaid:conformance>\n"
                       "    </rdf:Description>\n"
                       "    <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
                       "      <dc:format>application/pdf</dc:format>\n"
                       "      <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n"
                       "      <dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
                       "    </rdf:Description>\n"
                       "    <rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
                       "      <pdf:Producer>%3</pdf:Producer>\n"
                       "    </rdf:Description>\n"
                       "    <rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
                       "      <xmp:CreatorTool>%3</xmp:CreatorTool>\n"
                       "      <xmp:CreateDate>%4</xmp:CreateDate>\n"
                       "      <xmp:ModifyDate>%4</xmp:ModifyDate>\n"
                       "    </rdf:Description>\n"
                       "    <rdf:Description rdf:about=\"\" xmlns:pdfaExtension=\"http://www.aiim.org/pdfa/ns/extension/\" "
                       "xmlns:pdfaSchema=\"http://www.aiim.org/pdfa/ns/schema#\" "
                       "xmlns:pdfaProperty=\"http://www.aiim.org/pdfa/ns/property#\">\n"
                       "      <pdfaExtension:schemas>\n"
                       "        <rdf:Bag>\n"
                       "          <rdf:li rdf:parseType=\"Resource\">\n"
                       "            <pdfaSchema:schema>Factur-X PDFA Extension Schema</pdfaSchema:schema>\n"
                       "            <pdfaSchema:namespaceURI>urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#</pdfaSchema:namespaceURI>\n"
                       "            <pdfaSchema:prefix>fx</pdfaSchema:prefix>\n"
                       "            <pdfaSchema:property>\n"
                       "            <rdf:Seq>\n"
                       "%5"
                       "            </rdf:Seq>\n"
                       "            </pdfaSchema:property>\n"
                       "          </rdf:li>\n"
                       "        </rdf:Bag>\n"
                       "      </pdfaExtension:schemas>\n"
                       "    </rdf:Description>\n"
                       "    <rdf:Description rdf:about=\"\" xmlns:fx=\"urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#\">\n"
                       "      <fx:DocumentType>INVOICE</fx:DocumentType>\n"
                       "      <fx:DocumentFileName>%6</fx:DocumentFileName>\n"
                       "      <fx:Version>1.0</fx:Version>\n"
                       "      <fx:ConformanceLevel>EN 16931</fx:ConformanceLevel>\n"
                       "    </rdf:Description>\n"
                       "  </rdf:RDF>\n"
                       "</x:xmpmeta>\n"
                       "<?xpacket end=\"w\"?>")
            .arg(xmlEscaped(info.title), xmlEscaped(info.author), QLatin1String(kProducer), date, properties,
                 kFacturXFileName);
    // Encoded as UTF-8, the encoding the byte order mark in the packet header declares.
    return xmp.toUtf8();
}

QByteArray embedFacturX(const QByteArray &pdfBytes, const QByteArray &ciiXml, const FacturXInfo &info)
{
    try {
        QPDF pdf;
        // Warnings about damaged but readable input are not printed; real errors still throw and
        // reach the catch below.
        pdf.setSuppressWarnings(true);
        // The name only labels the input in qpdf's messages; the PDF is read from the given bytes.
        pdf.processMemoryFile("rechnung.pdf", pdfBytes.constData(), size_t(pdfBytes.size()));
        QPDFObjectHandle root = pdf.getRoot();
        const std::string date = pdfDate(info.created);

        // The e-invoice: embedded file stream, the file entry with its relationship, the catalogue's
        // list of embedded files and of associated files.
        QPDFEFStreamObjectHelper stream =
            QPDFEFStreamObjectHelper::createEFStream(pdf, std::string(ciiXml.constData(), size_t(ciiXml.size())));
        // The attachment's modification date equals the document's creation date.
        stream.setSubtype("text/xml").setModDate(date);
        QPDFFileSpecObjectHelper attachment = QPDFFileSpecObjectHelper::createFileSpec(pdf, utf8(kFacturXFileName), stream);
        attachment.setDescription("Factur-X/ZUGFeRD-Rechnung (EN 16931)");
        QPDFObjectHandle attachmentObject = attachment.getObjectHandle();
        // Alternative marks the XML as an equivalent form of the visible invoice.
        attachmentObject.replaceKey("/AFRelationship", QPDFObjectHandle::newName("/Alternative"));
        // Registers the file spec in the catalogue's embedded-files name tree under its file name,
        // replacing an existing entry of that name.
        QPDFEmbeddedFileDocumentHelper(pdf).replaceEmbeddedFile(utf8(kFacturXFileName), attachment);
        // /AF is replaced, not extended, so associated files listed by the input PDF are dropped
        // and only the e-invoice remains.
        root.replaceKey("/AF", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{attachmentObject}));

        // Metadata and document information that say the same.
        const QByteArray xmp = facturXMetadata(info);
        // The new stream replaces any metadata stream of the input; Type and Subtype mark it as
        // XML metadata.
        QPDFObjectHandle metadata = pdf.newStream(std::string(xmp.constData(), size_t(xmp.size())));
        metadata.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/Metadata"));
        metadata.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/XML"));
        root.replaceKey("/Metadata", metadata);
        // A fresh dictionary replaces the input's /Info, so other keys it had are not kept; the
        // dates are byte strings in PDF date form.
        QPDFObjectHandle documentInfo = QPDFObjectHandle::newDictionary();
        documentInfo.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(utf8(info.title)));
        documentInfo.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(utf8(info.author)));
        documentInfo.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(kProducer));
        documentInfo.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString(kProducer));
        documentInfo.replaceKey("/CreationDate", QPDFObjectHandle::newString(date));
        documentInfo.replaceKey("/ModDate", QPDFObjectHandle::newString(date));
        pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(documentInfo));

        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        // Raises the header to 1.7 when the input is older; a newer input version is kept.
        writer.setMinimumPDFVersion("1.7");
        // Metadata stay readable (PDF/A): no object streams, streams of the metadata uncompressed.
        writer.setObjectStreamMode(qpdf_o_disable);
        writer.write();
        std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
        // The QByteArray copies the bytes, so the result outlives the writer's buffer.
        return QByteArray(reinterpret_cast<const char *>(out->getBuffer()), qsizetype(out->getSize()));
    } catch (const std::exception &e) {
        // Every std::exception from qpdf or the code above becomes one runtime_error that keeps
        // the original text, so callers catch a single type.
        throw std::runtime_error(
            QStringLiteral("Die E-Rechnung kann nicht in die PDF-Datei eingebettet werden: %1").arg(QString::fromUtf8(e.what()))
                .toStdString());
    }
}

}
