#include "exchange/xmlinvoiceexport.h"
#include "common/fileutils.h"
#include "common/textutils.h"
#include "common/versioninfo.h"
#include "data/datamodule.h"
#include "exchange/pruefziffer.h"
#include "exchange/xmlinvoicedocument.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>
#include <map>
#include <stdexcept>

namespace velmo {

namespace {

// The invoice with its customer's numbers, one row per position that has a catalogue entry.
const QString kInvoiceWithPositionsSql = QStringLiteral(
    "SELECT R.NR, R.GEDRUCKTAM, R.SCHEINDATUM, R.LIEFERDATUM, R.CONVERTIERTAM, X.DATEI AS XMLDATEI, "
    "       R.NETTOSUMME, R.MWSTSUMME, R.BRUTTOSUMME, "
    "       K.NR AS KUNDE, K.KRZ, K.KZVNR, K.ZANR, R.PATIENTENNR, R.ABRBEREICH, R.PLANNR, R.XMLLFDNR, "
    "       P.MENGE, P.EINZELPREIS, P.PREIS, P.MWSTSATZ, "
    "       B.NR AS BEBNR, B.BEZEICHNUNG, B.GRPNR, B.MATTYP, B.ISTPRIVAT "
    "FROM RECHNUNG R "
    "JOIN POSITIONEN P ON (P.BELEGNR = R.NR) "
    "JOIN BEB B ON (B.SATZNR = P.BEBSATZNR) "
    "LEFT JOIN KUNDEN K ON (K.NR = R.KUNDENNR) "
    "LEFT JOIN RECHNUNGXML X ON (X.NR = R.NR) "
    "WHERE (R.NR = ?) "
    "ORDER BY P.POSNR");

const QString kOrderNumberSql = QStringLiteral(
    "SELECT K.KZVNR, K.ZANR, R.PATIENTENNR, R.ABRBEREICH, R.PLANNR, R.XMLLFDNR, R.CONVERTIERTAM "
    "FROM RECHNUNG R JOIN KUNDEN K ON (K.NR = R.KUNDENNR) "
    "WHERE (R.NR = ?)");

const QString kLabordatenSql = QStringLiteral(
    "SELECT FIRST 1 NAME, LABORID, HERSTELLERORT, ABRBEREICH, XMLVERSION FROM LABORDATEN");

// The subfolder of a customer's folder that takes the files of deleted or renamed invoices out of the queue.
const QString kRetiredFolder = QStringLiteral("geloescht");

QStringList orderNumberParts(const fb::Row &row)
{
    QStringList parts;
    for (const char *column : {"KZVNR", "ZANR", "PATIENTENNR", "ABRBEREICH", "PLANNR", "XMLLFDNR"})
        parts << row.value(QString::fromLatin1(column)).toString();
    return parts;
}

int intOr(const QVariant &value, int fallback)
{
    return value.isNull() ? fallback : value.toInt();
}

XmlInvoicePosition positionOf(const fb::Row &row)
{
    XmlInvoicePosition position;
    position.kind = xmlPositionKind(intOr(row.value("GRPNR"), -1), intOr(row.value("MATTYP"), -1),
                                    row.value("ISTPRIVAT").toString());
    position.nummer = row.value("BEBNR").toString();
    position.beschreibung = row.value("BEZEICHNUNG").toString();
    position.einzelpreis = row.value("EINZELPREIS").toDouble();
    position.menge = row.value("MENGE").toDouble();
    return position;
}

// One group per VAT rate of the positions themselves (as written in the file, in tenths of a
// percent), ascending; positions keep their order within a group.
QList<XmlVatGroup> groupsByVatRate(const QList<fb::Row> &rows)
{
    std::map<qint64, XmlVatGroup> groups;
    for (const fb::Row &row : rows) {
        const double rate = row.value("MWSTSATZ").toDouble();
        XmlVatGroup &group = groups[std::llround(rate * 10)];
        group.rate = rate;
        group.netto += roundCents(row.value("PREIS").toDouble());
        group.positions << positionOf(row);
    }
    // The VAT of a group is its rate on the group's net sum, as the invoice's own totals have it.
    QList<XmlVatGroup> result;
    for (auto &[key, group] : groups) {
        group.netto = roundCents(group.netto);
        group.mwst = vatOf(group.netto, group.rate);
        result << group;
    }
    return result;
}

// A credit note's file carries its own number, so that it never replaces its invoice's file.
QString fileNameOf(const QString &auftragsNr, const QString &nr, bool creditNote)
{
    return creditNote ? xmlFileName(auftragsNr + QLatin1Char('-') + nr) : xmlFileName(auftragsNr);
}

void writeFileWhole(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.flush() || !file.commit())
        throw std::runtime_error(writeFailureText(file).toStdString());
}

}

QString xmlAuftragsNr(const QStringList &parts, XmlInterfaceVersion version)
{
    if (version == XmlInterfaceVersion::V45) {
        // KZV number, dentist number, billing area, plan number, running number (no patient number), then
        // the check digit over them as the standard layout computes it (separators count as nothing).
        if (parts.isEmpty())
            return xmlAuftragsNr(parts);
        QString text;
        for (int i : {0, 1, 3, 4, 5})
            text += parts.value(i) + QLatin1Char('-');
        return text + CalcPruefZiffer(text);
    }
    QString text;
    for (const QString &part : parts)
        text += part + QLatin1Char('*');
    return text + CalcPruefZiffer(text);
}

QString xmlFileName(const QString &auftragsNr)
{
    QString name = auftragsNr;
    name.replace(QLatin1Char('*'), QLatin1Char('-'));
    return safeFileName(name + QStringLiteral(".xml"));
}

XmlInvoiceExport::XmlInvoiceExport(TdmAllData &data, const QString &xmlFolder, const QString &dateFormat, const QDate &today)
    : m_data(data), m_xmlFolder(xmlFolder), m_dateFormat(dateFormat), m_today(today.isValid() ? today : QDate::currentDate())
{
}

XmlInvoiceExport::XmlInvoiceExport(TdmAllData &data)
    : XmlInvoiceExport(data, data.paths().xmlFolder, data.values().shortDateFormat, data.values().today)
{
}

XmlInterfaceVersion XmlInvoiceExport::interfaceVersion()
{
    const QList<fb::Row> lab = m_data.db().query(kLabordatenSql);
    return lab.isEmpty() ? XmlInterfaceVersion::Standard : xmlInterfaceVersion(lab.first().value("XMLVERSION").toString());
}

QString XmlInvoiceExport::GetXMLAuftragsNrRechnung(const QString &rechnungNr)
{
    const QList<fb::Row> rows = m_data.db().query(kOrderNumberSql, {rechnungNr});
    return xmlAuftragsNr(rows.isEmpty() ? QStringList() : orderNumberParts(rows.first()), interfaceVersion());
}

QString XmlInvoiceExport::GetXMLFileName4Rechnung(const QString &rechnungNr)
{
    const QList<fb::Row> rows = m_data.db().query(kOrderNumberSql, {rechnungNr});
    const bool creditNote = !rows.isEmpty() && !rows.first().value("CONVERTIERTAM").isNull();
    return fileNameOf(GetXMLAuftragsNrRechnung(rechnungNr), rechnungNr, creditNote);
}

QString XmlInvoiceExport::customerFolder(const QString &kundenKrz) const
{
    return QDir(m_xmlFolder).filePath(safeFileName(kundenKrz)) + QLatin1Char('/');
}

QString XmlInvoiceExport::CreateXML4Rechnung(const QString &rechnungNr)
{
    // One statement, so header, customer and positions are read as one consistent state.
    const QList<fb::Row> rows = m_data.db().query(kInvoiceWithPositionsSql, {rechnungNr});
    if (rows.isEmpty())
        return {};
    const fb::Row &head = rows.first();
    const bool customerFound = !head.value("KUNDE").isNull();

    XmlInvoice invoice;
    invoice.softwareHersteller = versionField(0);
    invoice.software = versionField(7);
    invoice.softwareVersion = versionField(8);
    XmlInterfaceVersion version = XmlInterfaceVersion::Standard;
    const QList<fb::Row> lab = m_data.db().query(kLabordatenSql);
    if (!lab.isEmpty()) {
        invoice.laborname = lab.first().value("NAME").toString();
        invoice.laborId = lab.first().value("LABORID").toString();
        invoice.herstellungsort = lab.first().value("HERSTELLERORT").toString();
        invoice.abrechnungsbereich = lab.first().value("ABRBEREICH").toString();
        version = xmlInterfaceVersion(lab.first().value("XMLVERSION").toString());
    }
    const QVariant printed = head.value("GEDRUCKTAM");
    invoice.rechnungsdatum = printed.isNull() ? QString() : printed.toDate().toString(m_dateFormat);
    // The date of supply as the invoice prints it: its own, else the invoice's date (the date chosen for its
    // number, the day it was printed, or today for an invoice not printed yet) — never missing.
    const QVariant delivered = head.value("LIEFERDATUM");
    const QVariant dated = head.value("SCHEINDATUM");
    invoice.lieferdatum = !delivered.isNull() ? delivered.toDate()
                          : !dated.isNull()   ? dated.toDate()
                          : !printed.isNull() ? printed.toDate()
                                              : m_today;
    invoice.lieferdatumText = invoice.lieferdatum.toString(m_dateFormat);
    invoice.rechnungsnummer = head.value("NR").toString();
    invoice.auftragsnummer = xmlAuftragsNr(customerFound ? orderNumberParts(head) : QStringList(), version);
    invoice.gesamtNetto = head.value("NETTOSUMME").toDouble();
    invoice.mwstGesamt = head.value("MWSTSUMME").toDouble();
    invoice.gesamtBrutto = head.value("BRUTTOSUMME").toDouble();
    invoice.groups = groupsByVatRate(rows);

    const QByteArray content = writeXmlInvoiceDocument(invoice, version);

    const QString krz = head.value("KRZ").toString();
    const QString folder = customerFolder(krz);
    if (!QDir(folder).exists() && !QDir(m_xmlFolder).mkdir(safeFileName(krz)))
        throw std::runtime_error(QStringLiteral("Der Ordner \"%1\" für die XML-Dateien kann nicht angelegt werden.")
                                     .arg(QDir::toNativeSeparators(folder))
                                     .toStdString());
    const QString name = fileNameOf(invoice.auftragsnummer, invoice.rechnungsnummer, !head.value("CONVERTIERTAM").isNull());
    const QString path = folder + name;
    writeFileWhole(path, content);

    // The file the invoice had before (another name after a change of its numbers, or another customer) leaves
    // the queue, and the invoice remembers its file.
    const QString relative = QDir(m_xmlFolder).relativeFilePath(path);
    const QString before = head.value("XMLDATEI").toString();
    if (!before.isEmpty() && before != relative)
        retire({before});
    if (before != relative) {
        m_data.db().execute(QStringLiteral("UPDATE OR INSERT INTO RECHNUNGXML (NR, DATEI) VALUES (?, ?) MATCHING (NR)"),
                            {invoice.rechnungsnummer, relative});
        if (!m_data.db().insideAllOrNothing())
            m_data.CommitChanges();
    }
    return path;
}

int XmlInvoiceExport::retireFilesOfDeletedInvoices()
{
    const QList<fb::Row> orphans = m_data.db().query(QStringLiteral(
        "SELECT X.NR, X.DATEI FROM RECHNUNGXML X WHERE NOT EXISTS (SELECT 1 FROM RECHNUNG R WHERE R.NR = X.NR)"));
    if (orphans.isEmpty())
        return 0;
    QStringList files;
    fb::Statement forget = m_data.db().prepare(QStringLiteral("DELETE FROM RECHNUNGXML WHERE NR = ?"));
    for (const fb::Row &row : orphans) {
        if (!row.value(1).toString().isEmpty())
            files << row.value(1).toString();
        forget.execute({row.value(0)});
    }
    m_data.CommitChanges();
    return retire(files);
}

int XmlInvoiceExport::retire(const QStringList &files)
{
    int moved = 0;
    const QDir root(m_xmlFolder);
    const QString rootPath = QDir::cleanPath(root.absolutePath()) + QLatin1Char('/');
    for (const QString &relative : files) {
        // A stored name is only ever one of our own below the XML folder; anything else is left alone.
        const QString path = QDir::cleanPath(root.absoluteFilePath(relative));
        if (!path.startsWith(rootPath) || !QFileInfo(path).isFile())
            continue;
        moved += moveFilesInto({path}, QFileInfo(path).absolutePath() + QLatin1Char('/') + kRetiredFolder);
    }
    return moved;
}

}
