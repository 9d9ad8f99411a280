/*
 * Builds test input for the bank import: camt.052, .053 and .054 XML messages written with
 * QXmlStreamWriter, and zip archives assembled byte by byte with zlib's deflate and crc32.
 * camtMessage writes the document frame, the group header, the account block and, for 053 only, an
 * opening balance. It then hands each CamtEntry to writeEntry, which picks the element layout from
 * the version string. zipArchive appends a local header and data for each file while collecting
 * the matching central-directory records, then adds the directory and its end record.
 */
#include "support/camtfiles.h"

#include <QXmlStreamWriter>
#include <zlib.h>

namespace velmo::test {

namespace {

// Any number other than 52 or 54, including 53, gives the statement root.
QString rootOf(int message)
{
    switch (message) {
    case 52: return QStringLiteral("BkToCstmrAcctRpt");
    case 54: return QStringLiteral("BkToCstmrDbtCdtNtfctn");
    default: return QStringLiteral("BkToCstmrStmt");
    }
}

// Chooses the element by the same rule as rootOf, so the root and report element always belong to
// the same message type.
QString reportOf(int message)
{
    switch (message) {
    case 52: return QStringLiteral("Rpt");
    case 54: return QStringLiteral("Ntfctn");
    default: return QStringLiteral("Stmt");
    }
}

void writeEntry(QXmlStreamWriter &xml, const QString &version, const CamtEntry &e)
{
    // Only the exact string "02" takes the older layout; any other string, such as "08", gets the
    // nested Sts/Cd and Pty forms.
    const bool v2 = version == QLatin1String("02");
    xml.writeStartElement(QStringLiteral("Ntry"));
    xml.writeStartElement(QStringLiteral("Amt"));
    xml.writeAttribute(QStringLiteral("Ccy"), e.currency);
    xml.writeCharacters(e.amount);
    xml.writeEndElement();
    xml.writeTextElement(QStringLiteral("CdtDbtInd"), e.credit ? QStringLiteral("CRDT") : QStringLiteral("DBIT"));
    // Status: a code of its own up to .001.06, inside Cd from .001.07 on.
    if (v2) {
        xml.writeTextElement(QStringLiteral("Sts"), e.status);
    } else {
        xml.writeStartElement(QStringLiteral("Sts"));
        xml.writeTextElement(QStringLiteral("Cd"), e.status);
        xml.writeEndElement();
    }
    xml.writeStartElement(QStringLiteral("BookgDt"));
    xml.writeTextElement(QStringLiteral("Dt"), e.bookingDate.toString(Qt::ISODate));
    xml.writeEndElement();
    // The value date is written from the booking date, so both dates of an entry are always equal.
    xml.writeStartElement(QStringLiteral("ValDt"));
    xml.writeTextElement(QStringLiteral("Dt"), e.bookingDate.toString(Qt::ISODate));
    xml.writeEndElement();
    // An empty reference leaves the element out instead of writing an empty one.
    if (!e.acctSvcrRef.isEmpty())
        xml.writeTextElement(QStringLiteral("AcctSvcrRef"), e.acctSvcrRef);
    xml.writeStartElement(QStringLiteral("BkTxCd"));
    xml.writeStartElement(QStringLiteral("Domn"));
    xml.writeTextElement(QStringLiteral("Cd"), QStringLiteral("PMNT"));
    xml.writeStartElement(QStringLiteral("Fmly"));
    // The family code follows the direction: RCDT for a credit, ICDT for a debit, both under
    // domain PMNT with sub-family ESCT.
    xml.writeTextElement(QStringLiteral("Cd"), e.credit ? QStringLiteral("RCDT") : QStringLiteral("ICDT"));
    xml.writeTextElement(QStringLiteral("SubFmlyCd"), QStringLiteral("ESCT"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("NtryDtls"));
    xml.writeStartElement(QStringLiteral("TxDtls"));
    xml.writeStartElement(QStringLiteral("Refs"));
    xml.writeTextElement(QStringLiteral("EndToEndId"), e.endToEndId);
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("RltdPties"));
    // The party written is the other side, the debtor for a credit and the creditor for a debit;
    // in both cases the name comes from e.debtor.
    xml.writeStartElement(e.credit ? QStringLiteral("Dbtr") : QStringLiteral("Cdtr"));
    // The party's name: directly up to .001.07, inside Pty from .001.08 on.
    if (!v2)
        xml.writeStartElement(QStringLiteral("Pty"));
    xml.writeTextElement(QStringLiteral("Nm"), e.debtor);
    if (!v2)
        xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    if (!e.remittance.isEmpty()) {
        xml.writeStartElement(QStringLiteral("RmtInf"));
        // Remittance is cut into pieces of at most 35 characters, one Ustrd each: 80 characters
        // give pieces starting at 0, 35 and 70, with lengths 35, 35 and 10.
        for (qsizetype at = 0; at < e.remittance.size(); at += 35)
            xml.writeTextElement(QStringLiteral("Ustrd"), e.remittance.mid(at, 35));
        xml.writeEndElement();
    }
    xml.writeEndElement();  // TxDtls
    xml.writeEndElement();  // NtryDtls
    xml.writeEndElement();  // Ntry
}

}

QByteArray camtMessage(int message, const QString &version, const QList<CamtEntry> &entries)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("Document"));
    // The message number is padded to three digits and joined with the version, so 53 and "08"
    // give a namespace ending in camt.053.001.08.
    xml.writeDefaultNamespace(QStringLiteral("urn:iso:std:iso:20022:tech:xsd:camt.%1.001.%2").arg(QString::number(message).rightJustified(3, QLatin1Char('0')), version));
    xml.writeStartElement(rootOf(message));
    xml.writeStartElement(QStringLiteral("GrpHdr"));
    // MsgId carries the message number, for example TEST-53 for a statement.
    xml.writeTextElement(QStringLiteral("MsgId"), QStringLiteral("TEST-%1").arg(message));
    xml.writeTextElement(QStringLiteral("CreDtTm"), QStringLiteral("2024-03-16T06:00:00+01:00"));
    xml.writeEndElement();
    xml.writeStartElement(reportOf(message));
    xml.writeTextElement(QStringLiteral("Id"), QStringLiteral("AUSZUG-0042"));
    xml.writeTextElement(QStringLiteral("CreDtTm"), QStringLiteral("2024-03-16T06:00:00+01:00"));
    xml.writeStartElement(QStringLiteral("Acct"));
    xml.writeStartElement(QStringLiteral("Id"));
    xml.writeTextElement(QStringLiteral("IBAN"), kLabIban);
    xml.writeEndElement();
    xml.writeTextElement(QStringLiteral("Ccy"), QStringLiteral("EUR"));
    xml.writeEndElement();
    // Only a statement gets a Bal element: a fixed opening balance of type PRCD in EUR. Reports
    // and notifications go straight to the entries.
    if (message == 53) {
        xml.writeStartElement(QStringLiteral("Bal"));
        xml.writeStartElement(QStringLiteral("Tp"));
        xml.writeStartElement(QStringLiteral("CdOrPrtry"));
        xml.writeTextElement(QStringLiteral("Cd"), QStringLiteral("PRCD"));
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("Amt"));
        xml.writeAttribute(QStringLiteral("Ccy"), QStringLiteral("EUR"));
        xml.writeCharacters(QStringLiteral("1000.00"));
        xml.writeEndElement();
        xml.writeTextElement(QStringLiteral("CdtDbtInd"), QStringLiteral("CRDT"));
        xml.writeStartElement(QStringLiteral("Dt"));
        xml.writeTextElement(QStringLiteral("Dt"), QStringLiteral("2024-03-15"));
        xml.writeEndElement();
        xml.writeEndElement();
    }
    for (const CamtEntry &entry : entries)
        writeEntry(xml, version, entry);
    // These close the report element, the root and Document, in that order.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

QByteArray camt053(const QString &version, const QList<CamtEntry> &entries)
{
    return camtMessage(53, version, entries);
}

namespace {

// Appends numbers little-endian, as the zip format stores them: le16 writes the low byte then the
// high byte, and le32 writes the low half then the high half.
void le16(QByteArray &b, quint16 v) { b.append(char(v & 0xff)).append(char(v >> 8)); }
void le32(QByteArray &b, quint32 v) { le16(b, quint16(v & 0xffff)); le16(b, quint16(v >> 16)); }

QByteArray deflated(const QByteArray &data)
{
    z_stream stream{};
    // A negative window size asks zlib for raw deflate data with no zlib header or checksum, which
    // is the form a zip entry holds under method 8.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is the largest size the whole input can compress to, so one deflate call with
    // Z_FINISH fits into the buffer; the buffer is then cut to total_out.
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

}

QByteArray zipArchive(const QList<QPair<QString, QByteArray>> &files, bool deflate)
{
    QByteArray archive;
    QByteArray directory;
    for (const auto &[name, data] : files) {
        // When deflate is off, the data is stored as it is, so the packed and unpacked sizes are
        // equal.
        const QByteArray packed = deflate ? deflated(data) : data;
        // The CRC is always taken over the uncompressed data, whichever method is used.
        const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
        const QByteArray fileName = name.toUtf8();
        // The local header's position is kept for the central-directory record, which points back
        // to it.
        const quint32 offset = quint32(archive.size());
        // Local file header: signature, version needed, flags, method (8 deflated, 0 stored),
        // time, date, CRC, both sizes, name length and an empty extra field, followed by the name
        // and the data.
        le32(archive, 0x04034b50);
        le16(archive, 20); le16(archive, 0); le16(archive, deflate ? 8 : 0); le16(archive, 0); le16(archive, 0x5821);
        le32(archive, crc); le32(archive, quint32(packed.size())); le32(archive, quint32(data.size()));
        le16(archive, quint16(fileName.size())); le16(archive, 0);
        archive += fileName + packed;
        // The central-directory record repeats the method, date, CRC, sizes and name, adds a
        // version-made-by field and zeroed comment, disk and attribute fields, and ends with the
        // local header's offset.
        le32(directory, 0x02014b50);
        le16(directory, 20); le16(directory, 20); le16(directory, 0); le16(directory, deflate ? 8 : 0);
        le16(directory, 0); le16(directory, 0x5821);
        le32(directory, crc); le32(directory, quint32(packed.size())); le32(directory, quint32(data.size()));
        le16(directory, quint16(fileName.size())); le16(directory, 0); le16(directory, 0); le16(directory, 0);
        le16(directory, 0); le32(directory, 0); le32(directory, offset);
        directory += fileName;
    }
    // The directory begins where the last file's data ends; this offset and the directory's size
    // go into the end record.
    const quint32 directoryOffset = quint32(archive.size());
    archive += directory;
    // End-of-central-directory record: disk numbers zero, the entry count twice (on this disk and
    // in total), the directory size and offset, and no comment.
    le32(archive, 0x06054b50);
    le16(archive, 0); le16(archive, 0);
    le16(archive, quint16(files.size())); le16(archive, quint16(files.size()));
    le32(archive, quint32(directory.size())); le32(archive, directoryOffset);
    le16(archive, 0);
    return archive;
}

}
