#pragma once
#include <QString>

namespace velmo {

class TdmAllData;

// The conversions between documents as the user starts them, from the lists or the editor. Every
// invoice a conversion makes or changes gets its XML file written again; the conversion itself is all or
// nothing and committed. Each returns the number of the document to show (empty when nothing was done).
// The names are those of the operations in DocumentOperations that do the conversion itself.
class DocumentConversions
{
public:
    explicit DocumentConversions(TdmAllData &data);

    QString Angebot2Auftrag(const QString &quoteNr);
    QString Angebot2Rechnung(const QString &quoteNr);
    QString Auftrag2Rechnung(const QString &orderNr);
    // The credit note (or, with the option to bill again, the new invoice made last).
    QString Rechnung2Gutschrift(const QString &invoiceNr);
    QString Gutschrift2Rechnung(const QString &creditNoteNr);
    QString Rechnung2Rechnung(const QString &invoiceNr);

    bool isCreditNote(const QString &invoiceNr);

private:
    QString withXml(const QString &invoiceNr);

    TdmAllData &m_data;
};

}
