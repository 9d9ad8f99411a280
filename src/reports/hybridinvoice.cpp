/*
 * Decides from LABORDATEN whether e-invoices are embedded. For a report of a single invoice, it
 * reads the invoice, turns it into CII XML and stores that on the ReportDocument together with
 * title, author and creation time.
 */
#include "reports/hybridinvoice.h"
#include "data/datamodule.h"
#include "data/fb/database.h"
#include "reports/ciiwriter.h"
#include "reports/einvoice.h"
#include "reports/reportdocument.h"

#include <QDateTime>

namespace velmo {

bool laboratoryEmbedsEInvoices(TdmAllData &data)
{
    const QVariant flag = data.db().scalar(QStringLiteral("SELECT FIRST 1 ERECHNUNGEINBETTEN FROM LABORDATEN"));
    // Only "F" switches embedding off. Any other value after trimming, an empty one included,
    // counts as on.
    return flag.toString().trimmed() != QLatin1String("F");
}

void attachEInvoice(TdmAllData &data, ReportDocument &document, const DocumentSelection &documents)
{
    // Cleared first, so a reused document keeps no XML or problem from an earlier report, even
    // when one of the checks below returns early.
    document.eInvoiceXml.clear();
    document.eInvoiceProblem.clear();
    if (documents.type != TBelegType::btRechnung || documents.range || documents.numbers.size() != 1
        || !laboratoryEmbedsEInvoices(data))
        return;
    try {
        const EInvoice invoice = EInvoiceReader(data).read(documents.numbers.first());
        document.eInvoiceXml = ciiXml(invoice);
        document.eInvoiceInfo.title =
            (invoice.creditNote ? QStringLiteral("Gutschrift ") : QStringLiteral("Rechnung ")) + invoice.number;
        document.eInvoiceInfo.author = invoice.seller.name;
        document.eInvoiceInfo.created = QDateTime::currentDateTime();
    } catch (const EInvoiceIncomplete &e) {
        document.eInvoiceProblem = e.message();
    } catch (const std::runtime_error &) {
        // No such invoice: the report has nothing to print, and nothing to carry.
    }
}

}
