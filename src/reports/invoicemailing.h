#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace velmo {

class TdmAllData;
class TfrmQReps;

// What became of one customer's invoices in a mailing.
struct InvoiceMailOutcome {
    QString krz;
    QString email;
    QStringList invoices;  // the numbers as printed
    bool sent = false;
    QString error;         // empty when sent

    // "ZAHN: 2 Rechnungen an praxis@zahn.example gesendet" or the reason it was not.
    QString line() const;
};

// The German subject and text of an invoice mail.
QString invoiceMailSubject(const QStringList &numbers);
// `withEInvoice`: the PDFs carry their e-invoice, and the text says so; `terms`: the payment terms of each invoice
// (invoicePaymentTerms), in the order of `numbers`.
QString invoiceMailBody(const QStringList &numbers, const QString &laboratory, bool withEInvoice,
                        const QStringList &terms = {});

// Mails invoices and credit notes as PDFs (the invoice layout; with their e-invoice when the laboratory
// embeds it) to their customers: one mail per customer to every address of the customer's EMAIL, with the
// laboratory's mail settings. An invoice whose e-invoice cannot be made (a missing field) is not sent:
// its customer's mail waits until the data are complete.
class InvoiceMailing
{
public:
    InvoiceMailing(TdmAllData &data, TfrmQReps &reports, const QString &cipherKey, const QString &caFile);

    // One outcome per customer, in the order of the customers' first invoice. Throws std::runtime_error
    // (German) when the mail settings are incomplete or a number is no invoice; fb::Error for database errors.
    // Sent invoices are issued: they are marked printed on the day they were sent.
    QList<InvoiceMailOutcome> send(const QStringList &rechnungNrs);

private:
    QDate today() const;
    void markIssued(const QStringList &rechnungNrs);

    TdmAllData &m_data;
    TfrmQReps &m_reports;
    QString m_cipherKey;
    QString m_caFile;
};

}
