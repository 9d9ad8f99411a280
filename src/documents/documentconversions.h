#pragma once
#include <QString>

namespace velmo {

class TdmAllData;

// The conversions between documents as the user starts them, from the lists or the editor. Every
// invoice a conversion makes or changes gets its XML file written again; the conversion itself is all or
// nothing and committed. Each returns the number of the document to show (empty when nothing was done).
class DocumentConversions
{
public:
    explicit DocumentConversions(TdmAllData &data);

    QString quoteToOrder(const QString &quoteNr);
    QString quoteToInvoice(const QString &quoteNr);
    QString orderToInvoice(const QString &orderNr);
    // The credit note (or, with the option to bill again, the new invoice made last).
    QString invoiceToCreditNote(const QString &invoiceNr);
    QString creditNoteToInvoice(const QString &creditNoteNr);
    QString invoiceToNewInvoice(const QString &invoiceNr);

    bool isCreditNote(const QString &invoiceNr);

private:
    QString withXml(const QString &invoiceNr);

    TdmAllData &m_data;
};

}
