#pragma once
#include <QStringList>

class QWidget;

namespace velmo {

class TdmAllData;

// "Per E-Mail senden" of the document editor and the invoice list: mails the invoices as PDFs with their
// e-invoice, one mail per customer, and tells the user what became of each customer.
void mailInvoices(TdmAllData &data, const QStringList &rechnungNrs, QWidget *parent);

}
