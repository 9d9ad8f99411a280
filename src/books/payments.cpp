/*
 * Keeps the invoices' payment ledger. read() gathers each unconverted invoice's gross total, the
 * summed credit notes that name it and the summed ZAHLUNG rows, and the public readers filter and
 * sort those balances. spreadPayment divides an amount over invoices oldest first, taking the
 * customer's discount where it closes an invoice. book() and bookBankEntry() check rights and
 * amounts and re-read balances before they write anything. They then write ZAHLUNG rows, plus
 * cash-book or BANKUMSATZ rows, through insertPayment inside fb::allOrNothing and call
 * CommitChanges. Payment kinds are stored as short codes through the kKinds table.
 */
#include "books/payments.h"
#include "books/cashbookstore.h"
#include "common/storerefusal.h"
#include "common/textutils.h"
#include "data/chunkedin.h"
#include "data/datamodule.h"
#include "data/fb/savepointguard.h"
#include "data/identifiers.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace velmo {

namespace {

// One row of the table that ties each payment kind to its stored code and its display text.
struct KindEntry
{
    PaymentKind kind;
    const char *code;
    const char *text;
};

// Each kind appears once, and the code, text and lookup functions below all read this table, so a
// new kind needs a row here; allPaymentKinds lists the kinds in this order.
constexpr KindEntry kKinds[] = {
    {PaymentKind::Transfer, "UEB", "Überweisung"},
    {PaymentKind::Cash, "BAR", "bar"},
    {PaymentKind::Offset, "VERR", "Verrechnung"},
    {PaymentKind::Discount, "SKTO", "Skonto"},
};

// Linear search; a kind without a row falls back to the first row, so its code would be written as
// the transfer code.
const KindEntry &entryOf(PaymentKind kind)
{
    for (const KindEntry &entry : kKinds)
        if (entry.kind == kind)
            return entry;
    return kKinds[0];
}

// Orders by date and, on equal dates, by invoice number compared as text; spreadPayment,
// openInvoices and openInvoicesOf use it for "oldest first".
bool olderFirst(const InvoiceBalance &a, const InvoiceBalance &b)
{
    return a.datum != b.datum ? a.datum < b.datum : a.nr < b.nr;
}

// A NULL column, such as a SUM over no rows, counts as 0 cents.
Cents centsOf(const QVariant &value) { return value.isNull() ? 0 : toCents(value.toDouble()); }

// The invoice's columns for a balance; the credit notes and payments are added from their own queries.
const QString kInvoiceSelect = QStringLiteral(
    "SELECT R.NR, R.SCHEINNR, R.SCHEINDATUM, R.GEDRUCKTAM, R.ANGELEGTAM, R.KUNDENNR, R.BRUTTOSUMME, "
    "R.LEIBRUTTOSUMME, R.MATBRUTTOSUMME, K.KRZ, K.NAME, K.SKONTO, K.ZAHLUNGSZIEL "
    "FROM RECHNUNG R LEFT JOIN KUNDEN K ON K.NR = R.KUNDENNR WHERE R.CONVERTIERTAM IS NULL");

}

QString paymentKindCode(PaymentKind kind) { return QLatin1String(entryOf(kind).code); }

// The stored code is trimmed before comparing, so a value padded with spaces still matches; an
// unknown code gives nullopt and the caller picks the fallback.
std::optional<PaymentKind> paymentKindFromCode(const QString &code)
{
    for (const KindEntry &entry : kKinds)
        if (code.trimmed() == QLatin1String(entry.code))
            return entry.kind;
    return std::nullopt;
}

QString paymentKindText(PaymentKind kind) { return QString::fromUtf8(entryOf(kind).text); }

QList<PaymentKind> allPaymentKinds()
{
    QList<PaymentKind> kinds;
    for (const KindEntry &entry : kKinds)
        kinds << entry.kind;
    return kinds;
}

// After roundCents, llround rather than a truncating cast turns a product such as
// 28.999999999999996 (0.29 * 100 in double arithmetic) into 29 instead of 28.
Cents toCents(double euros) { return Cents(std::llround(roundCents(euros) * 100.0)); }
double fromCents(Cents cents) { return double(cents) / 100.0; }
QString centsText(Cents cents) { return currencyText(fromCents(cents)); }

QString paymentStateText(PaymentState state)
{
    switch (state) {
    case PaymentState::Open: return QStringLiteral("offen");
    case PaymentState::PartlyPaid: return QStringLiteral("teilweise bezahlt");
    case PaymentState::Paid: return QStringLiteral("bezahlt");
    }
    // Reached only for a value outside the three enumerators; the caller then gets an empty text.
    return {};
}

// Example: gross 10000, credited 0, paid 2500 gives open 7500, below gross, so PartlyPaid. With
// nothing booked, open equals gross, so Open. An overpaid invoice, whose open is negative, also
// counts as Paid.
PaymentState InvoiceBalance::state() const
{
    if (open() <= 0)
        return PaymentState::Paid;
    return open() < gross ? PaymentState::PartlyPaid : PaymentState::Open;
}

Cents InvoiceBalance::discountOn(const QDate &payDay, bool onService, bool onMaterial) const
{
    // No discount without a rate or a valid pay day, when paying after dueDate (the due day itself
    // still qualifies), or when neither part of the invoice carries a discount.
    if (skonto <= 0 || !payDay.isValid() || payDay > dueDate() || (!onService && !onMaterial))
        return 0;
    // With both parts the whole gross total is the base; otherwise only the service gross or only
    // the material gross counts.
    const Cents base = onService && onMaterial ? gross : (onService ? serviceGross : materialGross);
    // Example: a base of 11900 cents at skonto 2 gives 119.00 * 2 / 100 = 2.38 euros, so 238
    // cents.
    return toCents(fromCents(base) * skonto / 100.0);
}

// The list is taken by value, so the sort below leaves the caller's list unchanged.
QList<Allocation> spreadPayment(QList<InvoiceBalance> invoices, Cents amount, const QDate &payDay, bool takeDiscount,
                                bool discountOnService, bool discountOnMaterial)
{
    std::sort(invoices.begin(), invoices.end(), olderFirst);
    QList<Allocation> allocations;
    Cents rest = amount;
    for (const InvoiceBalance &invoice : invoices) {
        if (rest <= 0)
            break;
        const Cents open = invoice.open();
        // Paid or overpaid invoices get no allocation, and once the amount is used up the loop
        // stops, leaving the later invoices without entries.
        if (open <= 0)
            continue;
        // The discount is capped at what is still open, so open - discount below never turns
        // negative.
        const Cents discount = takeDiscount ? qMin(open, invoice.discountOn(payDay, discountOnService, discountOnMaterial)) : 0;
        Allocation share{invoice.nr, 0, 0};
        // The discount is only taken when the rest pays the whole remainder; a partial payment
        // gets none. Example: with open 10000, discount 200 and rest 12000, the invoice takes 9800
        // plus 200 discount and 2200 goes on to the next invoice; with rest 9000 it takes 9000 and
        // no discount.
        if (discount > 0 && rest >= open - discount) {
            share.amount = open - discount;
            share.discount = discount;
        } else {
            share.amount = qMin(rest, open);
        }
        rest -= share.amount;
        allocations << share;
    }
    // Money left over means the chosen invoices owe less than the amount; callers spread before
    // they write, so nothing is stored when this throws.
    if (rest > 0)
        throw StoreRefusal(QStringLiteral("Der Betrag von %1 ist höher als der offene Betrag der Rechnungen: %2 bleiben übrig.")
                               .arg(centsText(amount), centsText(rest)).toStdString());
    return allocations;
}

// The context is moved in, and its rights, login, clock and discount options stay fixed for the
// book's lifetime.
PaymentBook::PaymentBook(TdmAllData &data, PaymentContext context) : m_data(data), m_context(std::move(context)) {}

// Called first by each booking method, before any read or write.
void PaymentBook::checkWrite() const
{
    if (!m_context.rights.canWrite())
        throw StoreRefusal(noWriteAccessMessage().toStdString());
}

// Without numbers it loads every unconverted invoice and, with a valid asOf, counts only payments
// dated up to that day. With numbers it loads those invoices in chunks and does not apply asOf.
// Credit notes are never limited by asOf.
QList<InvoiceBalance> PaymentBook::read(const QStringList &numbers, const QDate &asOf)
{
    fb::Database &db = m_data.db();
    QList<InvoiceBalance> result;
    // Maps each invoice number to its position in result, so that credit and payment sums, which
    // come back grouped by invoice number, land on the right balance; sums for numbers that were
    // not loaded are dropped.
    QHash<QString, qsizetype> indexOf;
    const auto add = [&](const QList<fb::Row> &rows) {
        for (const fb::Row &row : rows) {
            InvoiceBalance b;
            b.nr = row[0].toString();
            const QString scheinNr = row[1].toString();
            b.printedNr = documentNumberToPrint(b.nr, scheinNr);
            // Column order follows kInvoiceSelect (0 NR, 1 SCHEINNR, 2 SCHEINDATUM, 3 GEDRUCKTAM,
            // 4 ANGELEGTAM), and the dates are passed in the order GEDRUCKTAM, SCHEINDATUM,
            // ANGELEGTAM.
            b.datum = documentDateToPrint(scheinNr, row[3].toDate(), row[2].toDate(), row[4].toDate());
            b.kundenNr = row[5].toInt();
            b.gross = centsOf(row[6]);
            b.serviceGross = centsOf(row[7]);
            b.materialGross = centsOf(row[8]);
            b.kundenKrz = row[9].toString();
            b.kundenName = row[10].toString();
            b.skonto = row[11].toDouble();
            b.zahlungsziel = row[12].toInt();
            indexOf.insert(b.nr, result.size());
            result << b;
        }
    };
    // Credit notes carry negated amounts: what they settle is the negation of their gross total.
    const auto addCredits = [&](const QList<fb::Row> &rows) {
        // Example: a credit note stored with a gross total of -5000 cents adds 5000 to its
        // invoice's credited amount.
        for (const fb::Row &row : rows)
            if (const auto it = indexOf.constFind(row[0].toString()); it != indexOf.constEnd())
                result[*it].credited += -centsOf(row[1]);
    };
    const auto addPayments = [&](const QList<fb::Row> &rows) {
        for (const fb::Row &row : rows)
            if (const auto it = indexOf.constFind(row[0].toString()); it != indexOf.constEnd())
                result[*it].paid += centsOf(row[1]);
    };
    // %1 takes an extra condition, empty for all invoices or an IN list for chosen ones; credit
    // notes are the rows with CONVERTIERTAM set and GUTSCHRIFTZU naming the invoice.
    const QString credits = QStringLiteral("SELECT GUTSCHRIFTZU, SUM(BRUTTOSUMME) FROM RECHNUNG WHERE CONVERTIERTAM IS NOT NULL "
                                           "AND GUTSCHRIFTZU IS NOT NULL%1 GROUP BY GUTSCHRIFTZU");
    // %1 is empty, the asOf condition or an IN list, so one SUM per invoice serves all three
    // reads.
    const QString paid = QStringLiteral("SELECT RECHNUNGNR, SUM(BETRAG) FROM ZAHLUNG%1 GROUP BY RECHNUNGNR");
    // Within each branch add runs before addCredits and addPayments, because those two only find
    // invoices already indexed.
    if (numbers.isEmpty()) {
        add(db.query(kInvoiceSelect));
        addCredits(db.query(credits.arg(QString())));
        if (asOf.isValid())
            addPayments(db.query(paid.arg(QStringLiteral(" WHERE DATUM <= ?")), {asOf}));
        else
            addPayments(db.query(paid.arg(QString())));
    } else {
        // forEachChunk hands over each chunk's placeholder text and values; all three queries of a
        // chunk bind the same values, so each invoice's credits and payments are read in the same
        // chunk as the invoice.
        forEachChunk(numbers, [&](const QString &marks, const QVariantList &params) {
            add(db.query(kInvoiceSelect + QStringLiteral(" AND R.NR IN (%1)").arg(marks), params));
            addCredits(db.query(credits.arg(QStringLiteral(" AND GUTSCHRIFTZU IN (%1)").arg(marks)), params));
            addPayments(db.query(paid.arg(QStringLiteral(" WHERE RECHNUNGNR IN (%1)").arg(marks)), params));
        });
    }
    return result;
}

QList<InvoiceBalance> PaymentBook::balances(const QStringList &numbers)
{
    // Duplicates and empty numbers are removed first, and an empty list returns at once, because
    // read with no numbers would load every invoice.
    QStringList unique = numbers;
    unique.removeDuplicates();
    unique.removeAll(QString());
    if (unique.isEmpty())
        return {};
    return read(unique);
}

std::optional<InvoiceBalance> PaymentBook::balance(const QString &nr)
{
    // Empty when nr is unknown, empty, or belongs to a credit note, since the invoice query
    // excludes converted rows.
    const QList<InvoiceBalance> found = balances({nr});
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<InvoiceBalance> PaymentBook::openInvoices(const QDate &asOf)
{
    QList<InvoiceBalance> all = read({}, asOf);
    // Drops invoices that owe nothing (open at or below 0) and, with asOf, invoices dated after
    // that day; read has already limited the payments to asOf.
    all.removeIf([&](const InvoiceBalance &b) { return b.open() <= 0 || (asOf.isValid() && b.datum > asOf); });
    std::sort(all.begin(), all.end(), olderFirst);
    return all;
}

QList<InvoiceBalance> PaymentBook::balancesNamed(const QStringList &numbers)
{
    // Numbers are at most 20 characters long (RECHNUNG.NR, SCHEINNR): a longer word names none.
    QStringList fitting = numbers;
    // Empty words and words longer than 20 characters are dropped before querying.
    fitting.removeIf([](const QString &number) { return number.isEmpty() || number.size() > 20; });
    QStringList found;
    // marks appears twice in the statement, so params is bound twice. An invoice found through
    // both NR and SCHEINNR, or in two chunks, appears more than once in found, and balances
    // removes the duplicates.
    forEachChunk(fitting, [&](const QString &marks, const QVariantList &params) {
        for (const fb::Row &row : m_data.db().query(
                 QStringLiteral("SELECT NR FROM RECHNUNG WHERE CONVERTIERTAM IS NULL AND (NR IN (%1) "
                                "OR COALESCE(SCHEINNR, NR) IN (%1))")
                     .arg(marks),
                 params + params))
            found << row[0].toString();
    });
    return balances(found);
}

// Reads the numbers of the customer's unconverted invoices first, then their balances, and keeps
// only those still owing, oldest first.
QList<InvoiceBalance> PaymentBook::openInvoicesOf(int kundenNr)
{
    QStringList numbers;
    for (const fb::Row &row : m_data.db().query(
             QStringLiteral("SELECT NR FROM RECHNUNG WHERE KUNDENNR = ? AND CONVERTIERTAM IS NULL"), {kundenNr}))
        numbers << row[0].toString();
    QList<InvoiceBalance> open = balances(numbers);
    open.removeIf([](const InvoiceBalance &b) { return b.open() <= 0; });
    std::sort(open.begin(), open.end(), olderFirst);
    return open;
}

// Ordered by date, then number; an ART code that is not in kKinds is read as a transfer.
QList<Payment> PaymentBook::payments(const QString &rechnungNr)
{
    QList<Payment> result;
    for (const fb::Row &row : m_data.db().query(
             QStringLiteral("SELECT NR, RECHNUNGNR, DATUM, BETRAG, ART, NOTIZ, GEBUCHTVON, GEBUCHTAM, BANKREFERENZ, "
                            "KASSENBUCHSATZNR FROM ZAHLUNG WHERE RECHNUNGNR = ? ORDER BY DATUM, NR"),
             {rechnungNr})) {
        Payment p;
        p.nr = row[0].toInt();
        p.rechnungNr = row[1].toString();
        p.datum = row[2].toDate();
        p.betrag = centsOf(row[3]);
        p.kind = paymentKindFromCode(row[4].toString()).value_or(PaymentKind::Transfer);
        p.notiz = row[5].toString();
        p.gebuchtVon = row[6].toString();
        p.gebuchtAm = row[7].toDateTime();
        p.bankReferenz = row[8].toString();
        p.kassenbuchSatzNr = row[9].toInt();
        result << p;
    }
    return result;
}

Payment PaymentBook::insertPayment(const QString &rechnungNr, const QDate &datum, Cents amount, PaymentKind kind,
                                   const QString &notiz, const QString &bankReferenz, int kassenbuchSatzNr)
{
    Payment p;
    // The number is drawn from GetGenID on GEN_ZAHLUNGNR before the insert, so the returned
    // Payment carries the same number as the row.
    p.nr = int(m_data.GetGenID(QStringLiteral("GEN_ZAHLUNGNR")));
    p.rechnungNr = rechnungNr;
    p.datum = datum;
    p.betrag = amount;
    p.kind = kind;
    p.notiz = notiz;
    p.gebuchtVon = m_context.login;
    p.gebuchtAm = m_context.now;
    p.bankReferenz = bankReferenz;
    p.kassenbuchSatzNr = kassenbuchSatzNr;
    // An empty note, an empty bank reference and a cash-book number of 0 or less are stored as
    // NULL, while the returned Payment keeps the empty strings and the given number. The amount is
    // stored in euros. There is no commit here: callers commit after all rows are written.
    m_data.db().execute(
        QStringLiteral("INSERT INTO ZAHLUNG (NR, RECHNUNGNR, DATUM, BETRAG, ART, NOTIZ, GEBUCHTVON, GEBUCHTAM, BANKREFERENZ, "
                       "KASSENBUCHSATZNR) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {p.nr, rechnungNr, datum, fromCents(amount), paymentKindCode(kind), notiz.isEmpty() ? QVariant() : QVariant(notiz),
         m_context.login, m_context.now, bankReferenz.isEmpty() ? QVariant() : QVariant(bankReferenz),
         kassenbuchSatzNr > 0 ? QVariant(kassenbuchSatzNr) : QVariant()});
    return p;
}

QList<Payment> PaymentBook::book(const PaymentRequest &request)
{
    // The checks run in this order and each throws before anything is read or written; a discount
    // alone is refused because discounts are only written as a second row beside a payment.
    checkWrite();
    if (request.amount <= 0)
        throw StoreRefusal(QStringLiteral("Der Betrag der Zahlung muß größer als 0 sein.").toStdString());
    if (!request.datum.isValid())
        throw StoreRefusal(QStringLiteral("Die Zahlung braucht ein Datum.").toStdString());
    if (request.kind == PaymentKind::Discount)
        throw StoreRefusal(QStringLiteral("Skonto wird mit der Zahlung gebucht, nicht allein.").toStdString());
    // balances drops unknown and credit-note numbers without a word; the refusal below only fires
    // when none is left.
    const QList<InvoiceBalance> invoices = balances(request.invoices);
    if (invoices.isEmpty())
        throw StoreRefusal(QStringLiteral("Es ist keine Rechnung gewählt.").toStdString());
    // The spread runs before the transaction, so an amount above what is owed throws with nothing
    // written.
    const QList<Allocation> allocations = spreadPayment(invoices, request.amount, request.datum, request.takeDiscount,
                                                        m_context.discountOnService, m_context.discountOnMaterial);
    // Maps each invoice to its printed number, used as the cash-book receipt number and in its
    // text.
    QHash<QString, QString> printed;
    for (const InvoiceBalance &b : invoices)
        printed.insert(b.nr, b.printedNr);
    QList<Payment> written;
    fb::allOrNothing(m_data.db(), [&] {
        for (const Allocation &share : allocations) {
            int cashEntry = 0;
            // A cash-book row is only written for a cash payment with a positive share; a share
            // that is only a discount gets none.
            if (request.intoCashBook && request.kind == PaymentKind::Cash && share.amount > 0) {
                CashBookEntry entry;
                entry.datum = request.datum;
                entry.betrag = fromCents(share.amount);
                entry.belegNr = printed.value(share.rechnungNr);
                entry.text = QStringLiteral("Zahlung Rechnung %1").arg(printed.value(share.rechnungNr));
                if (!request.notiz.isEmpty())
                    entry.text += QStringLiteral(": ") + request.notiz;
                // The saved entry's satzNr is read afterwards and stored in the payment row's
                // KASSENBUCHSATZNR.
                CashBookStore(m_data).save(entry);
                cashEntry = entry.satzNr;
            }
            if (share.amount > 0)
                written << insertPayment(share.rechnungNr, request.datum, share.amount, request.kind, request.notiz, {},
                                         cashEntry);
            // The discount becomes a second ZAHLUNG row of kind Discount, on the same day and
            // invoice, without a cash-book link.
            if (share.discount > 0)
                written << insertPayment(share.rechnungNr, request.datum, share.discount, PaymentKind::Discount,
                                         request.notiz, {}, 0);
        }
    });
    // Commits only after the transaction block returns; the returned list holds the payment and
    // discount rows in allocation order.
    m_data.CommitChanges();
    return written;
}

// Looks the references up chunk by chunk; the result holds those found in BANKUMSATZ, so an empty
// result means none was booked.
QSet<QString> PaymentBook::bookedReferences(const QStringList &references)
{
    QSet<QString> booked;
    forEachChunk(references, [&](const QString &marks, const QVariantList &params) {
        for (const fb::Row &row :
             m_data.db().query(QStringLiteral("SELECT REFERENZ FROM BANKUMSATZ WHERE REFERENZ IN (%1)").arg(marks), params))
            booked.insert(row[0].toString());
    });
    return booked;
}

bool PaymentBook::bookBankEntry(const BankEntryRecord &entry, const QList<Allocation> &allocations)
{
    checkWrite();
    // An entry booked before returns false at once, before its allocations are checked.
    if (!bookedReferences({entry.referenz}).isEmpty())
        return false;
    // Only the paid amounts are totalled, because discounts are not money received. The
    // allocations may use less than the entry's amount but never more, and an empty list is
    // refused.
    Cents total = 0;
    for (const Allocation &share : allocations)
        total += share.amount;
    if (allocations.isEmpty() || total > entry.amount)
        throw StoreRefusal(QStringLiteral("Die Zuordnung des Umsatzes %1 paßt nicht zu seinem Betrag.")
                               .arg(centsText(entry.amount)).toStdString());
    // What was proposed may have been paid meanwhile: an invoice never gets more than it owes.
    QStringList numbers;
    for (const Allocation &share : allocations)
        numbers << share.rechnungNr;
    // owed starts at each invoice's current open amount. An allocation for a number that balances
    // does not return starts from 0 through operator[], so any positive share for it is refused.
    QHash<QString, Cents> owed;
    for (const InvoiceBalance &b : balances(numbers))
        owed.insert(b.nr, b.open());
    // Shares for the same invoice add up. Example: with 5000 open, shares of 3000 and 2500 leave
    // 2000 and then -500, so the second share throws.
    for (const Allocation &share : allocations) {
        owed[share.rechnungNr] -= share.amount + share.discount;
        if (owed.value(share.rechnungNr) < 0)
            throw StoreRefusal(QStringLiteral("Die Rechnung %1 ist schon bezahlt oder erhielte mehr, als sie offen hat.")
                                   .arg(share.rechnungNr).toStdString());
    }
    try {
        bookEntryRows(entry, allocations);
    } catch (const fb::Error &e) {
        if (e.isUniqueViolation())  // another workstation booked the same entry a moment ago
            return false;
        throw;
    }
    // Reached only when the rows were written; the unique-violation path returns false before this
    // commit.
    m_data.CommitChanges();
    return true;
}

// Writes the BANKUMSATZ row first, then one ZAHLUNG row for each positive amount and each positive
// discount, all carrying the entry's reference and booking date.
void PaymentBook::bookEntryRows(const BankEntryRecord &entry, const QList<Allocation> &allocations)
{
    fb::allOrNothing(m_data.db(), [&] {
        // The account, principal, purpose and end-to-end id are cut to 34, 140, 500 and 35
        // characters before the insert.
        m_data.db().execute(
            QStringLiteral("INSERT INTO BANKUMSATZ (REFERENZ, KONTO, BUCHUNGSDATUM, BETRAG, AUFTRAGGEBER, VERWENDUNGSZWECK, "
                           "ENDTOENDID, GEBUCHTAM, GEBUCHTVON) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {entry.referenz, entry.konto.left(34), entry.buchungsdatum, fromCents(entry.amount),
             entry.auftraggeber.left(140), entry.verwendungszweck.left(500), entry.endToEndId.left(35), m_context.now,
             m_context.login});
        // The purpose text, cut to 255 characters, becomes the note of every payment row of this
        // entry.
        const QString note = entry.verwendungszweck.left(255);
        for (const Allocation &share : allocations) {
            // Money from a statement is always booked as a transfer.
            if (share.amount > 0)
                insertPayment(share.rechnungNr, entry.buchungsdatum, share.amount, PaymentKind::Transfer, note,
                              entry.referenz, 0);
            if (share.discount > 0)
                insertPayment(share.rechnungNr, entry.buchungsdatum, share.discount, PaymentKind::Discount, note,
                              entry.referenz, 0);
        }
    });
}

}
