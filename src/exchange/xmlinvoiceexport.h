#pragma once
#include "common/paths.h"
#include "exchange/xmlinvoicedocument.h"

#include <QDate>
#include <QString>

namespace velmo {

class TdmAllData;

// The electronic invoice: the XML file of a saved invoice in the KZBV-VDZI laboratory billing data
// format, one file per invoice in a folder of its customer below the XML folder
// (XML folder / customer short name / order number with "-" for "*" + ".xml"; a credit note adds "-" and
// its own number). The invoice remembers its file (RECHNUNGXML, relative to the XML folder; a table of its own,
// so that writing the file never changes the invoice's row): when the name changes, or the invoice is deleted,
// the old file leaves the queue into the folder "geloescht" beside "gesendet", so that only files of invoices
// that exist are sent and nothing is lost.
//
// The document editor writes it after every save of an invoice, once the totals are recomputed; the
// main window's internal page writes it for the selected invoice.
class XmlInvoiceExport
{
public:
    // `xmlFolder` exists (it is made at start-up); customer folders below it are made on demand.
    // `dateFormat` is the program's short date format for the print date; `today` dates an invoice that was not
    // printed yet.
    XmlInvoiceExport(TdmAllData &data, const QString &xmlFolder, const QString &dateFormat, const QDate &today = {});
    // The folder and date format of this program run.
    explicit XmlInvoiceExport(TdmAllData &data);

    // Writes the invoice's file, replacing a file of the same name whole, and returns its path.
    // An invoice without positions (or no invoice of that number) writes nothing and returns "".
    // Throws when the database cannot be read or the file cannot be written; a file already there
    // then stays as it was, and no partial file is left behind.
    QString CreateXML4Rechnung(const QString &rechnungNr);

    // The order number in the laboratory's chosen layout (xmlAuftragsNr). "0" when the invoice or its customer
    // does not exist.
    QString GetXMLAuftragsNrRechnung(const QString &rechnungNr);

    // The file name (no folder) of the invoice's file.
    QString GetXMLFileName4Rechnung(const QString &rechnungNr);

    // The folder of a customer's files; a short name cannot lead out of the XML folder.
    QString customerFolder(const QString &kundenKrz) const;

    // After invoices were deleted (and the deletion committed): their files that still wait leave the queue into
    // "geloescht" beside them, and are forgotten; returns how many files moved.
    int retireFilesOfDeletedInvoices();

private:
    XmlInterfaceVersion interfaceVersion();
    // Moves the files (relative to the XML folder) that are still waiting into "geloescht" beside them; returns
    // how many moved. Names that lead out of the XML folder are ignored.
    int retire(const QStringList &files);

    TdmAllData &m_data;
    QString m_xmlFolder;
    QString m_dateFormat;
    QDate m_today;
};

// The order number from its six parts (KZV number, dentist number, patient number, billing area, plan number,
// running number; an empty list: invoice or customer missing). The standard layout: each part followed by "*",
// then the check digit over all of it. Version 4.5: the five parts without the patient number, then the check
// digit over them, all joined by "-".
QString xmlAuftragsNr(const QStringList &parts, XmlInterfaceVersion version = XmlInterfaceVersion::Standard);

// The file name for an order number: "*" becomes "-", then ".xml"; a name that cannot leave its folder.
QString xmlFileName(const QString &auftragsNr);

}
