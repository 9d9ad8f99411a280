#pragma once
#include "data/identifiers.h"

#include <QDate>
#include <QStringList>
#include <functional>

namespace velmo {

class TdmAllData;
namespace fb {
class Database;
}


// Names the program's user (BENUTZER.NR) of this connection for the log of deleted printed invoices;
// deletions through DocumentOperations do it themselves.
void nameUserForDeletionLog(fb::Database &db, int userNr);

// Operations on whole documents: conversions between quotes, orders, invoices and credit notes,
// copies, deletions, printed marks and totals. Each one is all or nothing: when a statement fails,
// the database is left as it was and the error goes to the caller. Each commits when it is done, unless
// it runs inside the caller's own all-or-nothing step (fb::SavepointGuard): then it is a part of that
// step, and the caller commits. A created document gets its number
// and its day of creation from the database server; `today` dates conversions and printed marks.
class DocumentOperations
{
public:
    using Clock = std::function<QDate()>;

    // `user` is the user number written into the created/converted/printed columns;
    // `duplicateOnCreditNote` is the option to bill an invoice again after its credit note.
    DocumentOperations(TdmAllData &data, int user, bool duplicateOnCreditNote, Clock today = {});

    QString Angebot2Auftrag(const QString &quoteNr);
    QString Angebot2Rechnung(const QString &quoteNr);
    QString Auftrag2Rechnung(const QString &orderNr);
    // An invoice that was never issued becomes the credit note itself (its positions negated). An issued
    // invoice (printed, mailed, written as e-invoice or in a collective invoice) never changes: after a
    // question naming it, a credit note of its own with the next invoice number refers to it (GUTSCHRIFTZU).
    // The number of the document created last; empty when the invoice itself became the credit note
    // (or when nothing was done).
    QString Rechnung2Gutschrift(const QString &invoiceNr);
    // The same number, or empty when refused: a credit note that was issued, or that refers to an invoice of
    // its own, stays as it is.
    QString Gutschrift2Rechnung(const QString &creditNoteNr);
    // Printed, mailed, written as e-invoice or in a collective invoice.
    bool isIssued(const QString &invoiceNr);
    QString Rechnung2Rechnung(const QString &invoiceNr);

    // An invoice that has been turned into a credit note.
    bool isCreditNote(const QString &invoiceNr);
    // Takes the invoices of the last collective invoice out of it again.
    void undoLastCollectiveInvoice();

    // Of the given documents, those that were printed (an invoice also when it is in a collective
    // invoice), in the order given: the window asks before deleting them, naming them as printed.
    QStringList printedAmong(TBelegType type, const QStringList &numbers);
    // Deletes the documents with their positions. A printed invoice leaves its number, the user and the
    // time in the table GELOESCHTERECHNUNGEN; its number is never given again. A delivered document that
    // names batches is refused inside its retention period (BatchRetentionRefusal, nothing deleted).
    void DeleteBelege(TBelegType type, const QStringList &numbers);
    // Throws StoreRefusal naming the invoices among `numbers` that have payments: they are never deleted.
    void refuseInvoicesWithPayments(const QStringList &numbers);
    // Deletes the documents of a kind that have no positions left, naming the user for the log of deleted printed
    // invoices: the one routine for it (inside a caller's all-or-nothing step it is a part of that step).
    void deleteWithoutPositions(TBelegType type);
    // Documents that have no positions left.
    void DelRechnungenOhnePos();
    void DelAuftraegeOhnePos();

    // Only documents never printed get the mark, so the first print date stays.
    void MarkMultipleBelegAsPrinted(TBelegType type, const QStringList &numbers);
    void MarkMultipleBelegAsPrinted(TBelegType type, const NumberRange &range);
    void MarkSingleBelegAsPrinted(TBelegType type, const QString &number);  // the caller commits

    // Recomputes the nine totals from the positions (zeros without positions).
    void SetBelegSumme(TBelegType type, const QString &number);
    // The same through the database's stored procedure of the document kind.
    void updateTotalsByProcedure(TBelegType type, const QString &number);

private:
    QString convertIntoNew(TBelegType from, TBelegType to, const QString &sourceNr);
    QString insertCopy(const QString &insertSql, const QVariantList &params, qint64 guid, TBelegType type);
    void copyPositions(const QString &fromNr, const QString &toNr);
    void negatePositions(const QString &nr);
    QString makeCreditNoteOf(const QString &invoiceNr);
    QString makeCopyOf(const QString &invoiceNr);
    void allOrNothing(const std::function<void()> &work);
    // allOrNothing for work whose failure is also traced before it reaches the caller.
    void tracedAllOrNothing(const QString &what, const std::function<void()> &work);

    TdmAllData &m_data;
    int m_user;
    bool m_duplicateOnCreditNote;
    Clock m_today;
};

}
