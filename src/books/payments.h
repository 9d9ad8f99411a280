#pragma once
#include "common/options.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

class TdmAllData;

// The rights module of payments: read shows them, write books them.
inline constexpr const char *kPaymentsModule = "ZAHLUNGEN";

// How a payment came in; stored as a short code (ZAHLUNG.ART), never as a number.
enum class PaymentKind { Transfer, Cash, Offset, Discount };

QString paymentKindCode(PaymentKind kind);                      // "UEB", "BAR", "VERR", "SKTO"
std::optional<PaymentKind> paymentKindFromCode(const QString &code);
QString paymentKindText(PaymentKind kind);                      // "Überweisung", "bar", "Verrechnung", "Skonto"
QList<PaymentKind> allPaymentKinds();

// Amounts of this file are whole cents: sums and comparisons are exact.
using Cents = qint64;
Cents toCents(double euros);
double fromCents(Cents cents);
// "1.234,50 €"
QString centsText(Cents cents);

// One row of ZAHLUNG.
struct Payment
{
    int nr = 0;
    QString rechnungNr;
    QDate datum;
    Cents betrag = 0;
    PaymentKind kind = PaymentKind::Transfer;
    QString notiz;
    QString gebuchtVon;     // login
    QDateTime gebuchtAm;
    QString bankReferenz;   // the statement entry's reference; empty when not from a statement
    int kassenbuchSatzNr = 0;  // the cash-book entry booked with it; 0: none
};

enum class PaymentState { Open, PartlyPaid, Paid };
QString paymentStateText(PaymentState state);  // "offen", "teilweise bezahlt", "bezahlt"

// What an invoice is owed: its stored gross total, less the credit notes that name it and the payments.
struct InvoiceBalance
{
    QString nr;
    QString printedNr;     // SCHEINNR when it has one, else NR: the number the customer sees
    int kundenNr = 0;
    QString kundenKrz;
    QString kundenName;
    QDate datum;           // the invoice's date as printed (not printed yet: the day it was made)
    int zahlungsziel = 0;  // the customer's payment target in days
    double skonto = 0;     // the customer's discount in percent; 0: none
    Cents gross = 0;
    Cents serviceGross = 0;
    Cents materialGross = 0;
    Cents credited = 0;    // settled by credit notes
    Cents paid = 0;        // payments and discounts booked

    Cents open() const { return gross - credited - paid; }
    PaymentState state() const;
    QDate dueDate() const { return datum.addDays(qMax(0, zahlungsziel)); }
    // The discount the customer may take when paying on `payDay`: within the payment target, the customer's rate
    // of what the discount applies to (options DiscountOnService / DiscountOnMaterial). 0 when there is none.
    Cents discountOn(const QDate &payDay, bool onService, bool onMaterial) const;
};

// Who books, and the options that decide the discount. The program fills it from the logged-in user; tests
// give it.
struct PaymentContext
{
    QString login;
    Rights rights;           // of the module "Zahlungen"
    bool discountOnService = true;
    bool discountOnMaterial = false;
    QDateTime now = QDateTime::currentDateTime();
};

// One invoice's share of a payment.
struct Allocation
{
    QString rechnungNr;
    Cents amount = 0;
    Cents discount = 0;  // booked as a payment of its own, kind Discount
    bool operator==(const Allocation &other) const = default;
};

// Spreads `amount` over the invoices oldest first (date, then number): each gets what it still owes until the
// amount is used up; the rest of the last one stays open. With `takeDiscount` an invoice paid within its
// discount period is closed by its discount when the amount covers the rest. Throws StoreRefusal when the
// amount is more than the invoices owe.
QList<Allocation> spreadPayment(QList<InvoiceBalance> invoices, Cents amount, const QDate &payDay, bool takeDiscount,
                                bool discountOnService, bool discountOnMaterial);

// A payment as the window or the statement import asks for it.
struct PaymentRequest
{
    QStringList invoices;      // one or more invoices (a transfer for several is spread oldest first)
    QDate datum;
    Cents amount = 0;
    PaymentKind kind = PaymentKind::Transfer;
    QString notiz;
    bool takeDiscount = false;
    bool intoCashBook = false; // a cash payment is also booked into the cash book, in the same step
};

// A statement entry booked as payments: BANKUMSATZ keeps it under its reference.
struct BankEntryRecord
{
    QString referenz;
    QString konto;
    QDate buchungsdatum;
    Cents amount = 0;
    QString auftraggeber;
    QString verwendungszweck;
    QString endToEndId;
};

// Reads balances and books payments. Every booking is all or nothing and committed at once.
class PaymentBook
{
public:
    PaymentBook(TdmAllData &data, PaymentContext context);

    // The balances of the given invoices (credit notes and unknown numbers are left out).
    QList<InvoiceBalance> balances(const QStringList &numbers);
    std::optional<InvoiceBalance> balance(const QString &nr);
    // Every invoice that still owes something (credit notes never do), oldest first. With `asOf`: the invoices
    // dated up to that day, with the payments booked for a day up to it.
    QList<InvoiceBalance> openInvoices(const QDate &asOf = {});
    // The balances of the invoices (not credit notes) whose stored or printed number is among `numbers`; the
    // numbers are looked up through the indexes, so a long list of candidates costs no scan of the invoices.
    QList<InvoiceBalance> balancesNamed(const QStringList &numbers);
    // The open invoices of one customer, oldest first.
    QList<InvoiceBalance> openInvoicesOf(int kundenNr);
    QList<Payment> payments(const QString &rechnungNr);

    // Books a payment over the request's invoices; returns the rows written. Throws StoreRefusal without write
    // right on "Zahlungen", for an amount of 0 or less, no invoice or an amount above what they owe; throws the
    // database's error otherwise. Nothing is written then.
    QList<Payment> book(const PaymentRequest &request);
    // Books a statement entry as the given allocations. False when the entry was booked before (nothing is
    // written then); throws as book().
    bool bookBankEntry(const BankEntryRecord &entry, const QList<Allocation> &allocations);
    // The references among `references` that were booked already.
    QSet<QString> bookedReferences(const QStringList &references);

private:
    void checkWrite() const;
    void bookEntryRows(const BankEntryRecord &entry, const QList<Allocation> &allocations);
    QList<InvoiceBalance> read(const QStringList &numbers, const QDate &asOf = {});
    Payment insertPayment(const QString &rechnungNr, const QDate &datum, Cents amount, PaymentKind kind,
                          const QString &notiz, const QString &bankReferenz, int kassenbuchSatzNr);

    TdmAllData &m_data;
    PaymentContext m_context;
};

}
