#pragma once
#include "common/paths.h"

#include <QString>

namespace velmo {

class TdmAllData;

// The electronic invoice: the XML file of a saved invoice in the KZBV-VDZI laboratory billing data
// format, one file per invoice in a folder of its customer below the XML folder
// (XML folder / customer short name / order number with "-" for "*" + ".xml").
//
// The document editor writes it after every save of an invoice, once the totals are recomputed; the
// main window's internal page writes it for the selected invoice.
class XmlInvoiceExport
{
public:
    // `xmlFolder` exists (it is made at start-up); customer folders below it are made on demand.
    // `dateFormat` is the program's short date format for the print date.
    XmlInvoiceExport(TdmAllData &data, const QString &xmlFolder, const QString &dateFormat);
    // The folder and date format of this program run.
    explicit XmlInvoiceExport(TdmAllData &data);

    // Writes the invoice's file, replacing a file of the same name whole, and returns its path.
    // An invoice without positions (or no invoice of that number) writes nothing and returns "".
    // Throws when the database cannot be read or the file cannot be written; a file already there
    // then stays as it was, and no partial file is left behind.
    QString CreateXML4Rechnung(const QString &rechnungNr);

    // The order number: KZV number, dentist number, patient number, billing area, plan number and
    // running number, each followed by "*", then the check digit over all of it. "0" when the
    // invoice or its customer does not exist.
    QString GetXMLAuftragsNrRechnung(const QString &rechnungNr);

    // The file name (no folder) of the invoice's file.
    QString GetXMLFileName4Rechnung(const QString &rechnungNr);

    // The folder of a customer's files; a short name cannot lead out of the XML folder.
    QString customerFolder(const QString &kundenKrz) const;

private:
    TdmAllData &m_data;
    QString m_xmlFolder;
    QString m_dateFormat;
};

// The order number from its six parts (empty list: invoice or customer missing).
QString xmlAuftragsNr(const QStringList &parts);

// The file name for an order number: "*" becomes "-", then ".xml"; a name that cannot leave its folder.
QString xmlFileName(const QString &auftragsNr);

}
