/*
 * Wraps each DocumentOperations conversion so that every invoice it makes or changes gets its XML
 * file written again through rewriteInvoiceXml. Each call builds a new DocumentOperations from the
 * current user number and the R2GDuplicateRechnung switch, so a change to either applies to the
 * next conversion.
 */
#include "documents/documentconversions.h"
#include "data/datamodule.h"

#include "data/documentoperations.h"
#include "documents/documentprinting.h"

namespace velmo {

namespace {

DocumentOperations operationsOf(TdmAllData &data)
{
    // The switch is read on every call rather than kept, so a changed option counts at once.
    return DocumentOperations(data, data.values().userNr, data.values().readSwitch(QStringLiteral("R2GDuplicateRechnung")));
}

}

DocumentConversions::DocumentConversions(TdmAllData &data) : m_data(data) {}

QString DocumentConversions::withXml(const QString &invoiceNr)
{
    // An empty number means the operation made nothing; no file is written and the empty number
    // goes back to the caller unchanged.
    if (!invoiceNr.isEmpty())
        rewriteInvoiceXml(m_data, {invoiceNr});
    return invoiceNr;
}

QString DocumentConversions::Angebot2Auftrag(const QString &quoteNr) { return operationsOf(m_data).Angebot2Auftrag(quoteNr); }

QString DocumentConversions::Angebot2Rechnung(const QString &quoteNr) { return withXml(operationsOf(m_data).Angebot2Rechnung(quoteNr)); }

QString DocumentConversions::Auftrag2Rechnung(const QString &orderNr) { return withXml(operationsOf(m_data).Auftrag2Rechnung(orderNr)); }

QString DocumentConversions::Rechnung2Gutschrift(const QString &invoiceNr)
{
    const QString created = operationsOf(m_data).Rechnung2Gutschrift(invoiceNr);
    // The source invoice's file is written again whether or not a new document came out; with
    // none, the caller is given the source invoice to show.
    withXml(invoiceNr);
    if (created.isEmpty())
        return invoiceNr;
    return withXml(created);
}

QString DocumentConversions::Gutschrift2Rechnung(const QString &creditNoteNr)
{
    return withXml(operationsOf(m_data).Gutschrift2Rechnung(creditNoteNr));
}

QString DocumentConversions::Rechnung2Rechnung(const QString &invoiceNr)
{
    return withXml(operationsOf(m_data).Rechnung2Rechnung(invoiceNr));
}

bool DocumentConversions::isCreditNote(const QString &invoiceNr) { return operationsOf(m_data).isCreditNote(invoiceNr); }

}
