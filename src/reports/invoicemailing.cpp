/*
 * Mails invoices grouped by customer. send first looks up every number and groups the numbers by
 * customer, in order of first appearance. It keeps the printed numbers and PDF file names in lists
 * that run parallel to the invoice numbers. Then, for each customer, it checks the e-invoice,
 * writes each PDF into a temporary folder, collects the payment terms and sends one mail. It marks
 * the invoices issued only when that mail went out. invoiceMailSubject and invoiceMailBody build
 * the German texts from the printed numbers.
 */
#include "reports/invoicemailing.h"
#include "common/mailsender.h"
#include "common/trace.h"
#include "data/datamodule.h"
#include "data/documentoperations.h"
#include "data/fb/database.h"
#include "reports/einvoice.h"
#include "exchange/xmlmailing.h"
#include "reports/hybridinvoice.h"
#include "reports/reportdata.h"
#include "reports/tfrmqreps.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <stdexcept>

namespace velmo {

namespace {

// A LEFT JOIN: an invoice without a customer row still returns a row, with KUNDENNR, KRZ and EMAIL
// null.
const char *const kInvoiceSql =
    "SELECT R.NR, R.SCHEINNR, R.CONVERTIERTAM, K.NR AS KUNDENNR, K.KRZ, K.EMAIL "
    "FROM RECHNUNG R LEFT JOIN KUNDEN K ON K.NR = R.KUNDENNR WHERE R.NR = ?";

struct CustomerInvoices {
    int kundenNr = 0;
    InvoiceMailOutcome outcome;
    QStringList documentNrs;
    QStringList fileNames;  // "Rechnung R….pdf"
};

// A file name that stays in its folder, whatever the number holds.
QString pdfName(bool creditNote, const QString &number)
{
    QString clean = number;
    // Every character outside letters, digits, underscore and hyphen becomes "_", the dot
    // included: "R12/3" gives "Rechnung R12_3.pdf".
    clean.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_\\-]")), QStringLiteral("_"));
    return (creditNote ? QStringLiteral("Gutschrift ") : QStringLiteral("Rechnung ")) + clean + QStringLiteral(".pdf");
}

}

QString InvoiceMailOutcome::line() const
{
    if (sent)
        return QStringLiteral("%1: %2 an %3 gesendet")
            .arg(krz, invoices.size() == 1 ? QStringLiteral("Rechnung ") + invoices.first()
                                           : QStringLiteral("%1 Rechnungen").arg(invoices.size()),
                 email);
    return QStringLiteral("%1: nicht gesendet: %2").arg(krz, error);
}

QString invoiceMailSubject(const QStringList &numbers)
{
    return (numbers.size() == 1 ? QStringLiteral("Rechnung ") : QStringLiteral("Rechnungen ")) + numbers.join(QStringLiteral(", "));
}

QString invoiceMailBody(const QStringList &numbers, const QString &laboratory, bool withEInvoice, const QStringList &terms)
{
    // The payment terms word for word as the paper and the e-invoice have them.
    QString termsText;
    // A single invoice with a single term gets the term on its own. Otherwise the text gets a
    // heading and then one "number: term" line per invoice, up to the shorter of the two lists.
    // For example, R1 and R2 with terms a and b give "Zahlungsbedingungen:", "R1: a", "R2: b".
    // With no terms there is no terms text at all.
    if (terms.size() == 1 && numbers.size() == 1)
        termsText = QStringLiteral("\n\n") + terms.first();
    else
        for (int i = 0; i < terms.size() && i < numbers.size(); ++i)
            termsText += (i == 0 ? QStringLiteral("\n\nZahlungsbedingungen:\n") : QStringLiteral("\n")) + numbers.at(i)
                         + QStringLiteral(": ") + terms.at(i);
    const QString what = numbers.size() == 1 ? QStringLiteral("unsere Rechnung %1").arg(numbers.first())
                                             : QStringLiteral("unsere Rechnungen %1").arg(numbers.join(QStringLiteral(", ")));
    const QString files = numbers.size() == 1 ? QStringLiteral("die PDF-Datei") : QStringLiteral("die PDF-Dateien");
    const QString eInvoice = withEInvoice ? QStringLiteral(" Die elektronische Rechnung (ZUGFeRD/Factur-X, EN 16931) "
                                                           "ist in %1 eingebettet.").arg(files)
                                          : QString();
    // The four values go in through one multi-argument arg call, which fills %1 to %4 in a single
    // pass. A % sign inside a number, a name or a term is therefore never replaced a second time.
    return QStringLiteral("Sehr geehrte Damen und Herren,\n\n"
                          "anbei erhalten Sie %1 als PDF.%2%3\n\n"
                          "Mit freundlichen Grüßen\n%4\n")
        .arg(what, eInvoice, termsText, laboratory);
}

InvoiceMailing::InvoiceMailing(TdmAllData &data, TfrmQReps &reports, const QString &cipherKey, const QString &caFile)
    : m_data(data), m_reports(reports), m_cipherKey(cipherKey), m_caFile(caFile)
{
}

QDate InvoiceMailing::today() const { return m_data.values().currentDay(); }

// A mailed invoice is issued: it keeps the date it was sent with, and a credit note of it gets a number of its own.
void InvoiceMailing::markIssued(const QStringList &rechnungNrs)
{
    try {
        // The day is read once, so every invoice of one call is marked with the same date.
        const QDate day = today();
        DocumentOperations(m_data, m_data.values().userNr, false, [day] { return day; }).MarkMultipleBelegAsPrinted(TBelegType::btRechnung, rechnungNrs);
        m_data.CommitChanges();
    } catch (const std::exception &e) {
        trace(QStringLiteral("Marking mailed invoices as issued failed: ") + QString::fromUtf8(e.what()));
    }
}

QList<InvoiceMailOutcome> InvoiceMailing::send(const QStringList &rechnungNrs)
{
    // Checked before any lookup, so incomplete settings send nothing.
    const XmlMailSettings settings = XmlMailing(m_data, QString(), m_cipherKey, m_caFile).settings();
    if (!settings.complete())
        throw std::runtime_error(kXmlMailSettingsIncomplete.toStdString());

    // The invoices by customer, in the order given.
    QList<CustomerInvoices> customers;
    for (const QString &nr : rechnungNrs) {
        const QList<fb::Row> rows = m_data.db().query(QString::fromLatin1(kInvoiceSql), {nr});
        // Every number is looked up before the first mail goes out, so one unknown number stops
        // the whole call with nothing sent.
        if (rows.isEmpty())
            throw std::runtime_error(QStringLiteral("Die Rechnung %1 gibt es nicht.").arg(nr).toStdString());
        const fb::Row &row = rows.first();
        const int kundenNr = row["KUNDENNR"].toInt();
        auto customer = std::find_if(customers.begin(), customers.end(),
                                     [kundenNr](const CustomerInvoices &c) { return c.kundenNr == kundenNr; });
        if (customer == customers.end()) {
            CustomerInvoices added;
            added.kundenNr = kundenNr;
            added.outcome.krz = row["KRZ"].toString().trimmed();
            added.outcome.email = row["EMAIL"].toString().trimmed();
            customers << added;
            // Appending can move the list's storage, so the iterator is taken anew from end()
            // rather than kept.
            customer = customers.end() - 1;
        }
        // A number given twice goes into its customer's mail only once.
        if (customer->documentNrs.contains(nr))
            continue;
        const QString printed = documentNumberToPrint(nr, row["SCHEINNR"].toString().trimmed());
        customer->documentNrs << nr;
        customer->outcome.invoices << printed;
        // A non-null CONVERTIERTAM names the file "Gutschrift …"; the subject and the outcome
        // still say Rechnung.
        customer->fileNames << pdfName(!row["CONVERTIERTAM"].isNull(), printed);
    }

    const bool embeds = laboratoryEmbedsEInvoices(m_data);
    const QString laboratory = m_data.db().scalar(QStringLiteral("SELECT FIRST 1 NAME FROM LABORDATEN")).toString().trimmed();
    QList<InvoiceMailOutcome> outcomes;
    for (CustomerInvoices &customer : customers) {
        InvoiceMailOutcome &outcome = customer.outcome;
        const QStringList addresses = mailAddressList(outcome.email);
        if (addresses.isEmpty()) {
            outcome.error = QStringLiteral("Email-Adresse des Kunden fehlt");
            outcomes << outcome;
            continue;
        }
        // The folder and the PDFs in it are removed when it goes out of scope at the end of this
        // iteration, after sendMail has returned.
        QTemporaryDir folder;
        QStringList attachments;
        QStringList terms;
        try {
            for (int i = 0; i < customer.documentNrs.size(); ++i) {
                const QString nr = customer.documentNrs.at(i);
                // EInvoiceIncomplete or ReportError from any invoice drops the customer's whole
                // mail, including PDFs already written. Any other exception leaves send, after the
                // mails of earlier customers have already gone.
                if (embeds)
                    EInvoiceReader(m_data).read(nr);  // names a missing field before anything is sent
                const QString file = QDir(folder.path()).filePath(customer.fileNames.at(i));
                m_reports.writePdf(false, reportkind::Rechnung, ReportArguments::document(TBelegType::btRechnung, nr), file);
                attachments << file;
                // terms stays parallel to outcome.invoices, and invoiceMailBody pairs the two
                // lists by position.
                terms << invoicePaymentTermsOf(m_data.db(), nr, m_data.values().readSwitch(QStringLiteral("DiscountOnService")),
                                               m_data.values().readSwitch(QStringLiteral("DiscountOnMaterial")), today());
            }
        } catch (const EInvoiceIncomplete &e) {
            outcome.error = e.message();
        } catch (const ReportError &e) {
            outcome.error = e.message();
        }
        if (!outcome.error.isEmpty()) {
            outcomes << outcome;
            continue;
        }
        MailMessage message;
        message.from = settings.sender;
        message.to = addresses;
        message.subject = invoiceMailSubject(outcome.invoices);
        message.body = invoiceMailBody(outcome.invoices, laboratory, embeds, terms);
        message.attachments = attachments;
        const MailResult result = sendMail(settings.smtp, message);
        outcome.sent = result.sent();
        outcome.error = result.error;
        if (outcome.sent)
            markIssued(customer.documentNrs);
        outcomes << outcome;
    }
    return outcomes;
}

}
