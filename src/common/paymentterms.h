#pragma once
#include <QDate>
#include <QString>

namespace velmo {

// The payment terms sentence of the laboratory data, with the places that the collective-invoice
// statement fills: "<ZAHLUNGSZIEL>" (days) or "<ZIELDATUM>" (a date), and "<SKONTO>". What the discount
// applies to follows the options DiscountOnService and DiscountOnMaterial; with neither there is no
// discount to offer and the text is empty.
QString paymentTermsText(bool discountOnService, bool discountOnMaterial, bool withTargetDate);

// The payment terms with their places filled, in any letter case: "<ZAHLUNGSZIEL>" by the days,
// "<ZIELDATUM>" by the target date as given, "<SKONTO>" by the discount rate in the locale's form.
QString fillPaymentTerms(const QString &terms, int days, const QString &targetDate, double skonto);

// What the payment terms of one invoice or credit note are made of.
struct PaymentTermsFacts {
    QDate invoiceDate;             // the date the invoice prints
    int days = 0;                  // the customer's payment target (ZAHLUNGSZIEL); 0: payable at once
    double skonto = 0;             // the customer's cash discount in percent (SKONTO)
    bool discountOnService = true;   // option DiscountOnService
    bool discountOnMaterial = false; // option DiscountOnMaterial
    QString labTerms;              // LABORDATEN.ZAHLUNGSBEDINGUNGEN, with its places
    QString labDiscountSentence;   // LABORDATEN.SKONTOSATZ, the laboratory's own discount sentence
    bool creditNote = false;

    QDate dueDate() const { return invoiceDate.addDays(qMax(0, days)); }
    // The customer's own discount is offered: a rate above 0 on services or material.
    bool customerDiscount() const { return skonto > 0 && (discountOnService || discountOnMaterial); }
};

// The payment terms of an invoice as the paper, the e-invoice and the mail say them, word for word, in
// whole sentences: "Zahlbar innerhalb 14 Tagen bis 27.12.2026." (or "Zahlbar sofort.") and the discount
// sentence — the laboratory's terms filled with the customer's discount when the customer has one, else the
// laboratory's own discount sentence. A credit note pays nothing: "Der Betrag wird Ihnen gutgeschrieben."
QString invoicePaymentTerms(const PaymentTermsFacts &facts);
// Only the discount sentence (empty when there is none), as quotes and orders print it.
QString discountSentence(const PaymentTermsFacts &facts);
// A text that ends in a full stop: a trailing ':' or ',' becomes '.', a text without an ending gets one.
QString wholeSentence(const QString &text);

}
