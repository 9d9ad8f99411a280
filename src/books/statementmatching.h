#pragma once
#include "books/payments.h"
#include "exchange/camtstatement.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace velmo {

// What an entry of a bank statement was found to pay.
enum class MatchKind {
    Exact,          // one invoice, its open amount
    Combined,       // several invoices named in the text whose open amounts add up
    Partial,        // one invoice, less than it owes
    Discount,       // one or more invoices, their open amounts less the discount, within the discount period
    Ambiguous,      // invoices named, but the amount fits none of the above
    Unknown,        // no open invoice named
    AlreadyBooked,  // the entry was booked by an earlier import
    Skipped,        // a debit, not booked yet by the bank, or not in euros
};
QString matchKindText(MatchKind kind);

// One entry with what the import proposes. `book` says whether it is booked on confirmation; the user may
// change the allocations of a line (and so whether it is booked).
struct EntryProposal
{
    StatementEntry entry;
    MatchKind kind = MatchKind::Unknown;
    QList<Allocation> allocations;
    QStringList named;     // open invoices named in the text (printed numbers)
    bool book = false;

    Cents allocated() const;
    // The amount settles exactly what the named invoices owe (with the discount where it is due): the
    // command line books only these.
    bool isExact() const { return kind == MatchKind::Exact || kind == MatchKind::Combined || kind == MatchKind::Discount; }
    // "R20240301001 120,00 €, R20240302001 30,00 € + 0,60 € Skonto"
    QString allocationText() const;
};

// Matches statement entries to open invoices through an index of their numbers (the number printed and the
// stored one), so that an import of thousands of entries reads the open invoices once and looks each number
// up instead of scanning them. Proposals use up what they allocate: two entries never pay one invoice's open
// amount twice.
class StatementMatcher
{
public:
    StatementMatcher(const QList<InvoiceBalance> &openInvoices, bool discountOnService, bool discountOnMaterial);

    // Matches the entries in order; `booked` are the references booked by earlier imports.
    QList<EntryProposal> match(const QList<StatementEntry> &entries, const QSet<QString> &booked);
    // The proposal of one entry assigned by the user to the given invoice numbers (spread oldest first, the
    // discount taken where it is due); an empty list leaves the entry unbooked.
    EntryProposal assign(const StatementEntry &entry, const QStringList &numbers) const;

    // The open invoices named in a text: tokens that are an invoice number, with or without its letter.
    QList<int> namedInvoices(const QString &text) const;
    // What in a text may be an invoice number (upper case): its tokens, each with the next one (a number the
    // bank broke in two), and tokens of digits with the letter "R" before them.
    static QStringList candidateNumbers(const QString &text);
    // The text of an entry that names its invoices.
    static QString namingText(const StatementEntry &entry);

private:
    EntryProposal proposal(const StatementEntry &entry) const;
    void useUp(const EntryProposal &proposal);

    QList<InvoiceBalance> m_invoices;
    QHash<QString, int> m_byNumber;
    bool m_discountOnService;
    bool m_discountOnMaterial;
};

// The import of a statement file: what was read and what is proposed; nothing is written until bookImport().
struct StatementImport
{
    StatementRead read;
    QList<EntryProposal> proposals;
    int proposedToBook() const;
};

// Reads only the invoices the entries may name (by their numbers, through the database's indexes), never all.
StatementImport prepareStatementImport(PaymentBook &book, const StatementRead &read, bool discountOnService,
                                       bool discountOnMaterial);
// Books every proposal marked `book`, one entry at a time (each all or nothing). Returns the entries booked;
// entries that were booked meanwhile are left out. Throws as PaymentBook::bookBankEntry.
int bookImport(PaymentBook &book, const QList<EntryProposal> &proposals);

}
