/*
 * Turns the entries of a bank statement into payment proposals against open invoices and books the
 * confirmed ones. prepareStatementImport collects every possible invoice number from the texts of
 * the credit entries, reads only those balances, keeps the ones still open and hands them to a
 * StatementMatcher, which indexes each invoice under its stored and its printed number in upper
 * case. match walks the entries in order, and each proposal that books adds its allocations to the
 * matcher's copy of the balances, so later entries see only what is left. Nothing is written until
 * bookImport passes each booked proposal to PaymentBook::bookBankEntry.
 */
#include "books/statementmatching.h"
#include "common/storerefusal.h"

#include <QRegularExpression>
#include <algorithm>

namespace velmo {

QString matchKindText(MatchKind kind)
{
    switch (kind) {
    case MatchKind::Exact: return QStringLiteral("genau");
    case MatchKind::Combined: return QStringLiteral("mehrere Rechnungen");
    case MatchKind::Partial: return QStringLiteral("Teilzahlung");
    case MatchKind::Discount: return QStringLiteral("mit Skonto");
    case MatchKind::Ambiguous: return QStringLiteral("unklar");
    case MatchKind::Unknown: return QStringLiteral("unbekannt");
    case MatchKind::AlreadyBooked: return QStringLiteral("schon gebucht");
    case MatchKind::Skipped: return QStringLiteral("übergangen");
    }
    // Reached only for a value outside the listed kinds; the label is then empty.
    return {};
}

// Sums only the paid amounts; a discount taken is not part of the total.
Cents EntryProposal::allocated() const
{
    Cents sum = 0;
    for (const Allocation &share : allocations)
        sum += share.amount;
    return sum;
}

QString EntryProposal::allocationText() const
{
    QStringList parts;
    for (const Allocation &share : allocations) {
        QString part = share.rechnungNr + QLatin1Char(' ') + centsText(share.amount);
        if (share.discount > 0)
            part += QStringLiteral(" + %1 Skonto").arg(centsText(share.discount));
        parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

StatementMatcher::StatementMatcher(const QList<InvoiceBalance> &openInvoices, bool discountOnService,
                                   bool discountOnMaterial)
    : m_invoices(openInvoices), m_discountOnService(discountOnService), m_discountOnMaterial(discountOnMaterial)
{
    // Two keys per invoice. When two invoices share a number, the later index replaces the earlier
    // one.
    m_byNumber.reserve(m_invoices.size() * 2);
    for (int i = 0; i < m_invoices.size(); ++i) {
        m_byNumber.insert(m_invoices.at(i).nr.toUpper(), i);
        m_byNumber.insert(m_invoices.at(i).printedNr.toUpper(), i);
    }
}

// Example: "RE R2024 0301001" splits into "RE", "R2024" and "0301001" and gives "RE", "RER2024",
// "R2024", "R20240301001", "0301001" and "R0301001". Skipping empty parts keeps token.at(0) valid.
QStringList StatementMatcher::candidateNumbers(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[^0-9A-Za-z]+"));
    const QStringList tokens = text.toUpper().split(separators, Qt::SkipEmptyParts);
    QStringList candidates;
    const auto add = [&](const QString &token) {
        candidates << token;
        if (token.at(0).isDigit())
            candidates << QLatin1Char('R') + token;  // the number without its letter
    };
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        add(tokens.at(i));
        // A number the bank broke in two ("R2024 0301001", a line end of the remittance text).
        if (i + 1 < tokens.size())
            add(tokens.at(i) + tokens.at(i + 1));
    }
    return candidates;
}

QString StatementMatcher::namingText(const StatementEntry &entry)
{
    return entry.remittance + QLatin1Char(' ') + entry.endToEndId;
}

// Invoices come out in the order of their first mention, each once, however many candidates hit
// it.
QList<int> StatementMatcher::namedInvoices(const QString &text) const
{
    QList<int> found;
    for (const QString &candidate : candidateNumbers(text))
        if (const auto it = m_byNumber.constFind(candidate); it != m_byNumber.constEnd() && !found.contains(*it))
            found << *it;
    return found;
}

EntryProposal StatementMatcher::proposal(const StatementEntry &entry) const
{
    EntryProposal p;
    p.entry = entry;
    // Debits, entries not yet booked by the bank, other currencies and zero or negative amounts
    // get no allocations and are not booked.
    if (!entry.credit || !entry.booked || entry.currency != QLatin1String("EUR") || entry.amountCents <= 0) {
        p.kind = MatchKind::Skipped;
        return p;
    }
    QList<int> named = namedInvoices(namingText(entry));
    // Drops invoices that earlier entries of this run have already paid in full through useUp.
    named.removeIf([&](int i) { return m_invoices.at(i).open() <= 0; });
    for (int i : named)
        p.named << m_invoices.at(i).printedNr;
    if (named.isEmpty()) {
        p.kind = MatchKind::Unknown;
        return p;
    }
    const Cents amount = entry.amountCents;
    const QDate day = entry.bookingDate;
    Cents open = 0;
    Cents openLessDiscount = 0;
    bool everyDiscount = true;
    for (int i : named) {
        const InvoiceBalance &b = m_invoices.at(i);
        // The discount is capped at the open amount, so openLessDiscount never goes below 0 for an
        // invoice.
        const Cents discount = qMin(b.open(), b.discountOn(day, m_discountOnService, m_discountOnMaterial));
        open += b.open();
        openLessDiscount += b.open() - discount;
        everyDiscount = everyDiscount && discount > 0;
    }
    const auto allocate = [&](bool withDiscount) {
        for (int i : named) {
            const InvoiceBalance &b = m_invoices.at(i);
            const Cents discount = withDiscount ? qMin(b.open(), b.discountOn(day, m_discountOnService, m_discountOnMaterial)) : 0;
            p.allocations << Allocation{b.nr, b.open() - discount, discount};
        }
    };
    // The full amount is tested before the discount. Example: open 12000 and 3000 cents with
    // discounts of 240 and 60; a payment of 15000 is Combined, one of 14700 is Discount, and one
    // of 10000 is Ambiguous.
    if (amount == open) {
        p.kind = named.size() == 1 ? MatchKind::Exact : MatchKind::Combined;
        allocate(false);
        p.book = true;
    } else if (everyDiscount && amount == openLessDiscount) {
        p.kind = MatchKind::Discount;
        allocate(true);
        p.book = true;
    } else if (named.size() == 1 && amount < open) {
        p.kind = MatchKind::Partial;
        p.allocations << Allocation{m_invoices.at(named.first()).nr, amount, 0};
        p.book = true;
    } else {
        // Several invoices and the amount fits neither their sum nor one of them, or more than they owe: the
        // user decides. What a spread over them would be is offered, not booked.
        p.kind = MatchKind::Ambiguous;
        // When the amount exceeds what the named invoices owe, no spread is offered and the
        // allocations stay empty.
        if (amount < open) {
            QList<InvoiceBalance> invoices;
            for (int i : named)
                invoices << m_invoices.at(i);
            p.allocations = spreadPayment(invoices, amount, day, false, m_discountOnService, m_discountOnMaterial);
        }
    }
    return p;
}

// Raises each allocated invoice's paid amount by its share plus its discount, so that open()
// shrinks for the entries that follow.
void StatementMatcher::useUp(const EntryProposal &proposal)
{
    for (const Allocation &share : proposal.allocations)
        if (const auto it = m_byNumber.constFind(share.rechnungNr.toUpper()); it != m_byNumber.constEnd())
            m_invoices[*it].paid += share.amount + share.discount;
}

QList<EntryProposal> StatementMatcher::match(const QList<StatementEntry> &entries, const QSet<QString> &booked)
{
    QList<EntryProposal> proposals;
    proposals.reserve(entries.size());
    // Starts from the references of earlier imports and grows with the references of this run, so
    // the second copy of an entry from overlapping statements is reported as AlreadyBooked.
    QSet<QString> seen = booked;
    for (const StatementEntry &entry : entries) {
        const QString reference = entry.reference();
        if (seen.contains(reference)) {
            // Booked by an earlier import, or the same entry twice in this one (overlapping statements).
            EntryProposal p;
            p.entry = entry;
            p.kind = MatchKind::AlreadyBooked;
            proposals << p;
            continue;
        }
        EntryProposal p = proposal(entry);
        // Skipped entries are not recorded, so a repeated skipped entry is skipped again rather
        // than reported as booked.
        if (p.kind != MatchKind::Skipped)
            seen.insert(reference);
        // Only booking proposals use up invoice balances; Ambiguous offers leave them for later
        // entries.
        if (p.book)
            useUp(p);
        proposals << p;
    }
    return proposals;
}

// Leaves the balances unchanged, so several assignments to one invoice are not checked against
// each other here.
EntryProposal StatementMatcher::assign(const StatementEntry &entry, const QStringList &numbers) const
{
    EntryProposal p;
    p.entry = entry;
    p.kind = MatchKind::Ambiguous;
    QList<InvoiceBalance> invoices;
    for (const QString &number : numbers) {
        const auto it = m_byNumber.constFind(number.trimmed().toUpper());
        // A number missing from the index throws, whether or not that invoice exists among those
        // read as open.
        if (it == m_byNumber.constEnd())
            throw StoreRefusal(QStringLiteral("Die Rechnung \"%1\" ist nicht offen.").arg(number.trimmed()).toStdString());
        invoices << m_invoices.at(*it);
        p.named << m_invoices.at(*it).printedNr;
    }
    // With no numbers the entry stays Ambiguous and is not booked.
    if (invoices.isEmpty())
        return p;
    p.allocations = spreadPayment(invoices, entry.amountCents, entry.bookingDate, true, m_discountOnService,
                                  m_discountOnMaterial);
    p.book = true;
    return p;
}

int StatementImport::proposedToBook() const
{
    return int(std::count_if(proposals.begin(), proposals.end(), [](const EntryProposal &p) { return p.book; }));
}

StatementImport prepareStatementImport(PaymentBook &book, const StatementRead &read, bool discountOnService,
                                       bool discountOnMaterial)
{
    StatementImport import;
    import.read = read;
    QStringList references;
    references.reserve(read.entries.size());
    for (const StatementEntry &entry : read.entries)
        references << entry.reference();
    // Only credits are scanned, since proposal() skips every debit anyway.
    QSet<QString> candidates;
    for (const StatementEntry &entry : read.entries)
        if (entry.credit)
            for (const QString &candidate : StatementMatcher::candidateNumbers(StatementMatcher::namingText(entry)))
                candidates.insert(candidate);
    QList<InvoiceBalance> named = book.balancesNamed(QStringList(candidates.begin(), candidates.end()));
    // Fully paid invoices never enter the index, so their numbers give Unknown instead of a zero
    // match.
    named.removeIf([](const InvoiceBalance &b) { return b.open() <= 0; });
    StatementMatcher matcher(named, discountOnService, discountOnMaterial);
    import.proposals = matcher.match(read.entries, book.bookedReferences(references));
    return import;
}

int bookImport(PaymentBook &book, const QList<EntryProposal> &proposals)
{
    int booked = 0;
    for (const EntryProposal &p : proposals) {
        // A proposal whose allocations the user cleared is passed over even if it is still marked
        // to be booked.
        if (!p.book || p.allocations.isEmpty())
            continue;
        BankEntryRecord record;
        record.referenz = p.entry.reference();
        record.konto = p.entry.account;
        record.buchungsdatum = p.entry.bookingDate;
        record.amount = p.entry.amountCents;
        record.auftraggeber = p.entry.debtorName;
        record.verwendungszweck = p.entry.remittance;
        record.endToEndId = p.entry.endToEndId;
        // Only entries that bookBankEntry reports as booked are counted.
        if (book.bookBankEntry(record, p.allocations))
            ++booked;
    }
    return booked;
}

}
