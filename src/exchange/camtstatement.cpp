/*
 * Reads ISO 20022 camt.052, camt.053 and camt.054 XML into StatementEntry records, from one XML
 * file or from every .xml entry of a zip archive. readStatementFile checks the size, unpacks zips
 * and hands each XML document to readCamtXml. readCamtXml runs a one-shot CamtReader, a streaming
 * pass that checks the root namespace, finds the report element and tracks the element path below
 * it. It fills one entry per Ntry through entryText. The reader keeps only its first error, stops
 * there and returns no entries for that document, while other archive entries still contribute
 * theirs.
 */
#include "exchange/camtstatement.h"
#include "exchange/zipentries.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>

namespace velmo {

namespace {

// camt.052 (account report), camt.053 (statement), camt.054 (notification), versions .001.02 to .001.08.
const QRegularExpression kNamespace(QStringLiteral("^urn:iso:std:iso:20022:tech:xsd:camt\\.05([234])\\.001\\.0([2-8])$"));

// The element that holds the account and its entries in each message.
QString reportElement(const QString &message)
{
    // The message digit captured by kNamespace picks the element: 2 gives Rpt, 4 gives Ntfctn, and
    // anything else (3) gives Stmt.
    if (message == QLatin1String("2"))
        return QStringLiteral("Rpt");
    if (message == QLatin1String("4"))
        return QStringLiteral("Ntfctn");
    return QStringLiteral("Stmt");
}

// Only the first ten characters are used, so a DtTm value yields its date part and drops the time
// and offset; text that is not an ISO date gives an invalid QDate.
QDate isoDate(const QString &text)
{
    // Dt is a date; DtTm a date and time, whose day is what counts here.
    return QDate::fromString(text.left(10), Qt::ISODate);
}

// "123.45" in cents; -1 when it is no amount.
qint64 amountCents(const QString &text)
{
    // Allows up to 15 integer digits and up to 5 decimals, with no sign, comma or exponent. A
    // negative result therefore always means rejected text, and 0 is a valid amount.
    static const QRegularExpression amount(QStringLiteral("^\\d{1,15}(\\.\\d{1,5})?$"));
    const QString trimmed = text.trimmed();
    if (!amount.match(trimmed).hasMatch())
        return -1;
    // Rounds to the nearest cent: "12.5" gives 1250.
    return qint64(std::llround(trimmed.toDouble() * 100.0));
}

// Single use: read() consumes the QXmlStreamReader built over the bytes, so each instance reads
// exactly one document.
class CamtReader
{
public:
    CamtReader(const QByteArray &xml, const QString &name) : m_xml(xml), m_name(name) {}

    StatementRead read();

private:
    // Keeps the first reason only. The loop in read() stops as soon as m_error is set, so later
    // messages never replace the cause.
    void fail(const QString &reason)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1: %2").arg(m_name, reason);
    }
    // The path of the open elements below the report element, joined by "/".
    QString path() const { return m_path.join(QLatin1Char('/')); }
    // Maps the trimmed text of one closed element, given by its path below the report, onto the
    // entry. End-to-end IDs and remittance lines are gathered in the two lists, which read() joins
    // when the Ntry closes.
    void entryText(StatementEntry &entry, const QString &at, const QString &text, QStringList &ends, QStringList &texts);

    QXmlStreamReader m_xml;
    QString m_name;
    QString m_error;
    // Holds element names below the report element only; the report element itself is never
    // pushed, so an empty list at an end tag means the report closes.
    QStringList m_path;
};

void CamtReader::entryText(StatementEntry &entry, const QString &at, const QString &text, QStringList &ends,
                           QStringList &texts)
{
    const QString value = text.trimmed();
    if (at == QLatin1String("Ntry/Amt")) {
        entry.amountCents = amountCents(value);
        // A rejected amount fails the whole document, not just this entry.
        if (entry.amountCents < 0)
            fail(QStringLiteral("Betrag \"%1\" ist keine Zahl.").arg(value.left(40)));
    } else if (at == QLatin1String("Ntry/CdtDbtInd")) {
        // Any other indicator, including DBIT or an empty value, counts as debit.
        entry.credit = value == QLatin1String("CRDT");
    } else if ((at == QLatin1String("Ntry/Sts") && !value.isEmpty()) || at == QLatin1String("Ntry/Sts/Cd")) {
        // .001.02 to .001.06: the code itself; from .001.07 on inside Cd
        entry.booked = value == QLatin1String("BOOK");
    } else if (at == QLatin1String("Ntry/BookgDt/Dt") || at == QLatin1String("Ntry/BookgDt/DtTm")) {
        entry.bookingDate = isoDate(value);
    } else if (at == QLatin1String("Ntry/ValDt/Dt") || at == QLatin1String("Ntry/ValDt/DtTm")) {
        entry.valueDate = isoDate(value);
    } else if (at == QLatin1String("Ntry/AcctSvcrRef")) {
        entry.acctSvcrRef = value;
    } else if (at.endsWith(QLatin1String("/TxDtls/Refs/EndToEndId"))) {
        // An entry whose transactions all carry the placeholder ends up with an empty endToEndId.
        if (!value.isEmpty() && value != QLatin1String("NOTPROVIDED"))
            ends << value;
    } else if (at.endsWith(QLatin1String("/TxDtls/RmtInf/Ustrd"))) {
        if (!value.isEmpty())
            texts << value;
    } else if (at.endsWith(QLatin1String("/TxDtls/RltdPties/Dbtr/Nm"))            // .001.02 to .001.07
               || at.endsWith(QLatin1String("/TxDtls/RltdPties/Dbtr/Pty/Nm"))) { // .001.08
        // When an entry has several transactions, only the first debtor name is kept.
        if (entry.debtorName.isEmpty())
            entry.debtorName = value;
    }
}

StatementRead CamtReader::read()
{
    StatementRead result;
    QString account;
    QString report;          // the element name of the report: Stmt, Rpt or Ntfctn
    bool inReport = false;
    // entry, ends and texts are reset at each Ntry start and copied into the result at its end.
    StatementEntry entry;
    QStringList ends;
    QStringList texts;
    QString text;
    // Counts open elements from the root: 1 is Document, 2 the message element, 3 the report
    // element.
    int depth = 0;
    while (!m_xml.atEnd() && m_error.isEmpty()) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // A statement has no document type; its declarations (and entities) are never taken.
            fail(QStringLiteral("Die Datei enthält eine Dokumenttyp-Deklaration (DTD) und wird nicht gelesen."));
            break;
        case QXmlStreamReader::StartElement: {
            ++depth;
            // Text is cleared at every start and end tag, so at an end tag it holds only what
            // followed the last child. For a Sts with a Cd child that text is blank, which is why
            // entryText skips an empty Sts.
            text.clear();
            const QString element = m_xml.name().toString();
            // Only the root is checked: its local name must be Document and its namespace must
            // match kNamespace, or the document fails at once.
            if (depth == 1) {
                const QRegularExpressionMatch match = kNamespace.match(m_xml.namespaceUri().toString());
                if (element != QLatin1String("Document") || !match.hasMatch()) {
                    fail(QStringLiteral("Das ist kein Kontoauszug im Format camt.052, camt.053 oder camt.054 "
                                        "(Namensraum \"%1\").")
                             .arg(m_xml.namespaceUri().toString().left(100)));
                    break;
                }
                report = reportElement(match.captured(1));
            }
            // Each report element opens a fresh context: the account is cleared so an earlier
            // report's IBAN never reaches the next report's entries, and break keeps the report
            // element out of m_path.
            if (depth == 3 && element == report) {
                inReport = true;
                account.clear();
                m_path.clear();
                break;
            }
            if (inReport) {
                m_path << element;
                // A new entry starts only at a Ntry directly below the report; the currency
                // defaults to EUR until the Amt start tag is seen.
                if (m_path.size() == 1 && element == QLatin1String("Ntry")) {
                    entry = StatementEntry();
                    // Entries take the IBAN read so far, so Acct must close before the first Ntry
                    // of the report.
                    entry.account = account;
                    entry.source = m_name;
                    entry.currency = QStringLiteral("EUR");
                    ends.clear();
                    texts.clear();
                }
                if (path() == QLatin1String("Ntry/Amt"))
                    entry.currency = m_xml.attributes().value(QStringLiteral("Ccy")).toString();
            }
            break;
        }
        case QXmlStreamReader::Characters:
            // Once the collected text reaches 4096 characters, further chunks are dropped,
            // bounding memory for oversized content.
            if (text.size() < 4096)
                text += m_xml.text();
            break;
        case QXmlStreamReader::EndElement: {
            // Decremented for every end tag, inside the report or not, to stay in step with the
            // start tags.
            --depth;
            if (!inReport)
                break;
            if (m_path.isEmpty()) {  // the report element ends
                inReport = false;
                break;
            }
            const QString at = path();
            // Sets the account for all entries that follow in this report.
            if (at == QLatin1String("Acct/Id/IBAN"))
                account = text.trimmed();
            else if (m_path.first() == QLatin1String("Ntry"))
                entryText(entry, at, text, ends, texts);
            // Closing Ntry completes the entry: the booking date falls back to the value date, and
            // the collected lists are joined by blanks.
            if (at == QLatin1String("Ntry")) {
                if (!entry.bookingDate.isValid())
                    entry.bookingDate = entry.valueDate;
                entry.endToEndId = ends.join(QLatin1Char(' '));
                entry.remittance = texts.join(QLatin1Char(' '));
                result.entries << entry;
            }
            // Popped only after handling, so path() above still named the closing element.
            m_path.removeLast();
            text.clear();
            break;
        }
        default:
            break;
        }
    }
    // A parser error is reported only when no earlier failure was recorded; the line number
    // locates it for the user.
    if (m_error.isEmpty() && m_xml.hasError())
        fail(QStringLiteral("Die XML-Datei ist fehlerhaft (Zeile %1: %2).").arg(m_xml.lineNumber()).arg(m_xml.errorString()));
    // report stays empty when no root element was read at all.
    if (m_error.isEmpty() && report.isEmpty())
        fail(QStringLiteral("Die Datei ist leer."));
    // On any failure the entries read so far are discarded and files stays 0, so callers count
    // only fully read documents.
    if (!m_error.isEmpty()) {
        result.entries.clear();
        result.errors << m_error;
        return result;
    }
    result.files = 1;
    return result;
}

}

// Uses the bank's reference, cut to 80 characters, unless it is empty or a placeholder. Otherwise
// it joins account, ISO booking date, cents, C or D, remittance and end-to-end IDs with "|" and
// returns "H:" plus the first 60 hex digits of their SHA-256, 62 characters in all. Entries alike
// in all six fields get the same key.
QString StatementEntry::reference() const
{
    if (!acctSvcrRef.isEmpty() && acctSvcrRef != QLatin1String("NONREF") && acctSvcrRef != QLatin1String("NOTPROVIDED"))
        return acctSvcrRef.left(80);
    const QString key = QStringList{account, bookingDate.toString(Qt::ISODate), QString::number(amountCents),
                                    credit ? QStringLiteral("C") : QStringLiteral("D"), remittance, endToEndId}
                            .join(QLatin1Char('|'));
    return QStringLiteral("H:") + QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(60));
}

StatementRead readCamtXml(const QByteArray &xml, const QString &name)
{
    return CamtReader(xml, name).read();
}

// Open failures and files over the limit, shown as 64 MB, yield one error and no entries; the size
// is checked before anything is read.
StatementRead readStatementFile(const QString &path)
{
    StatementRead result;
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.errors << QStringLiteral("%1: Die Datei kann nicht gelesen werden (%2).").arg(name, file.errorString());
        return result;
    }
    if (file.size() > kStatementFileLimit) {
        result.errors << QStringLiteral("%1: Die Datei ist größer als %2 MB.").arg(name).arg(kStatementFileLimit / (1024 * 1024));
        return result;
    }
    const QByteArray bytes = file.readAll();
    // Anything that is not a zip goes to the XML reader, which reports non-camt content itself.
    if (!looksLikeZip(bytes))
        return readCamtXml(bytes, name);
    QList<ZipEntry> entries;
    QString error;
    ZipLimits limits;
    // Each unpacked entry may be as large as a statement file, and the archive in total four times
    // that.
    limits.maxEntrySize = kStatementFileLimit;
    limits.maxTotalSize = 4 * kStatementFileLimit;
    if (!readZipEntries(bytes, &entries, &error, limits)) {
        result.errors << QStringLiteral("%1: %2").arg(name, error);
        return result;
    }
    for (const ZipEntry &entry : entries) {
        // Only names ending in .xml, in any letter case, are read; other entries are skipped
        // without a message.
        if (!entry.name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
            continue;
        // Entry sources and error messages name archive/entry so the user can locate a bad
        // document.
        const StatementRead part = readCamtXml(entry.data, name + QLatin1Char('/') + entry.name);
        result.entries += part.entries;
        result.errors += part.errors;
        result.files += part.files;
    }
    // An archive without .xml entries gets its own error; when XML entries failed, their errors
    // already explain the result.
    if (result.files == 0 && result.errors.isEmpty())
        result.errors << QStringLiteral("%1: Das ZIP-Archiv enthält keine XML-Datei.").arg(name);
    return result;
}

}
