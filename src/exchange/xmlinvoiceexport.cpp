#include "exchange/xmlinvoiceexport.h"
#include "common/fileutils.h"
#include "common/runvalues.h"
#include "common/textutils.h"
#include "common/versioninfo.h"
#include "data/datamodule.h"
#include "exchange/pruefziffer.h"
#include "exchange/xmlinvoicedocument.h"

#include <QDir>
#include <QSaveFile>

#include <cmath>
#include <map>
#include <stdexcept>

namespace velmo {

namespace {

// The invoice with its customer's numbers, one row per position that has a catalogue entry.
const QString kInvoiceWithPositionsSql = QStringLiteral(
    "SELECT R.NR, R.GEDRUCKTAM, R.SCHEINDATUM, R.NETTOSUMME, R.MWSTSUMME, R.BRUTTOSUMME, "
    "       K.NR AS KUNDE, K.KRZ, K.KZVNR, K.ZANR, R.PATIENTENNR, R.ABRBEREICH, R.PLANNR, R.XMLLFDNR, "
    "       P.MENGE, P.EINZELPREIS, P.PREIS, P.MWSTSATZ, P.MWSTBETRAG, "
    "       B.NR AS BEBNR, B.BEZEICHNUNG, B.GRPNR, B.MATTYP, B.ISTPRIVAT "
    "FROM RECHNUNG R "
    "JOIN POSITIONEN P ON (P.BELEGNR = R.NR) "
    "JOIN BEB B ON (B.SATZNR = P.BEBSATZNR) "
    "LEFT JOIN KUNDEN K ON (K.NR = R.KUNDENNR) "
    "WHERE (R.NR = ?) "
    "ORDER BY P.POSNR");

const QString kOrderNumberSql = QStringLiteral(
    "SELECT K.KZVNR, K.ZANR, R.PATIENTENNR, R.ABRBEREICH, R.PLANNR, R.XMLLFDNR "
    "FROM RECHNUNG R JOIN KUNDEN K ON (K.NR = R.KUNDENNR) "
    "WHERE (R.NR = ?)");

const QString kLabordatenSql = QStringLiteral(
    "SELECT FIRST 1 NAME, LABORID, HERSTELLERORT, ABRBEREICH, XMLVERSION FROM LABORDATEN");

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
        group.netto += row.value("PREIS").toDouble();
        group.mwst += row.value("MWSTBETRAG").toDouble();
        group.positions << positionOf(row);
    }
    QList<XmlVatGroup> result;
    for (auto &[key, group] : groups) {
        group.netto = roundCents(group.netto);
        group.mwst = roundCents(group.mwst);
        result << group;
    }
    return result;
}

void writeFileWhole(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw std::runtime_error(QStringLiteral("Die XML-Datei \"%1\" kann nicht geschrieben werden: %2")
                                     .arg(QDir::toNativeSeparators(path), file.errorString())
                                     .toStdString());
}

}

QString xmlAuftragsNr(const QStringList &parts)
{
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

XmlInvoiceExport::XmlInvoiceExport(TdmAllData &data, const QString &xmlFolder, const QString &dateFormat)
    : m_data(data), m_xmlFolder(xmlFolder), m_dateFormat(dateFormat)
{
}

XmlInvoiceExport::XmlInvoiceExport(TdmAllData &data)
    : XmlInvoiceExport(data, paths().xmlFolder, run().shortDateFormat)
{
}

QString XmlInvoiceExport::GetXMLAuftragsNrRechnung(const QString &rechnungNr)
{
    const QList<fb::Row> rows = m_data.db().query(kOrderNumberSql, {rechnungNr});
    return xmlAuftragsNr(rows.isEmpty() ? QStringList() : orderNumberParts(rows.first()));
}

QString XmlInvoiceExport::GetXMLFileName4Rechnung(const QString &rechnungNr)
{
    return xmlFileName(GetXMLAuftragsNrRechnung(rechnungNr));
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
    // The program keeps no delivery date of its own: the work leaves the laboratory with its invoice, so
    // the invoice's date stands for it (the date chosen for its number, else the day it was printed).
    const QVariant dated = head.value("SCHEINDATUM");
    invoice.lieferdatum = (dated.isNull() ? printed : dated).toDate();
    invoice.rechnungsnummer = head.value("NR").toString();
    invoice.auftragsnummer = xmlAuftragsNr(customerFound ? orderNumberParts(head) : QStringList());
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
    const QString path = folder + xmlFileName(invoice.auftragsnummer);
    writeFileWhole(path, content);
    return path;
}

}
