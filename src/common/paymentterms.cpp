/*
 * Builds the payment-terms sentences of invoices. paymentTermsText produces a template with
 * places, and fillPaymentTerms fills them. discountSentence picks the laboratory's terms, or a
 * generated template, when the customer has a discount, and otherwise the laboratory's own
 * discount sentence. wholeSentence gives each result a proper ending. invoicePaymentTerms puts the
 * due sentence before the discount sentence, while credit notes get neither.
 */
#include "common/paymentterms.h"

#include <QLocale>
#include <QRegularExpression>

namespace velmo {

QString paymentTermsText(bool discountOnService, bool discountOnMaterial, bool withTargetDate)
{
    QString appended;
    if (discountOnService && discountOnMaterial)
        appended = QStringLiteral("die erbrachten Leistungen und verwendeten Materialien:");
    else if (discountOnService)
        appended = QStringLiteral("die erbrachten Leistungen:");
    else if (discountOnMaterial)
        appended = QStringLiteral("die verwendeten Materialien:");
    else
        return {};
    // withTargetDate decides whether the template carries a date place or a days place.
    const QString start = withTargetDate
        ? QStringLiteral("Bei Zahlung bis <ZIELDATUM> gewähren wir Ihnen <SKONTO>% Skonto auf ")
        : QStringLiteral("Bei Zahlung innerhalb <ZAHLUNGSZIEL> Tagen gewähren wir Ihnen <SKONTO>% Skonto auf ");
    return start + appended;
}

}

namespace velmo {

QString fillPaymentTerms(const QString &terms, int days, const QString &targetDate, double skonto)
{
    QString line = terms;
    // The places contain no regex metacharacters, so the patterns match them literally, in any
    // case and at every occurrence.
    line.replace(QRegularExpression(QStringLiteral("<ZAHLUNGSZIEL>"), QRegularExpression::CaseInsensitiveOption),
                 QString::number(days));
    line.replace(QRegularExpression(QStringLiteral("<ZIELDATUM>"), QRegularExpression::CaseInsensitiveOption),
                 targetDate);
    line.replace(QRegularExpression(QStringLiteral("<SKONTO>"), QRegularExpression::CaseInsensitiveOption),
                 QLocale().toString(skonto));
    return line;
}

namespace {

QString dateText(const QDate &day) { return day.toString(QStringLiteral("dd.MM.yyyy")); }

}

QString wholeSentence(const QString &text)
{
    // simplified also turns line breaks into single spaces, so the result is one line.
    QString sentence = text.simplified();
    if (sentence.isEmpty())
        return sentence;
    // Strips every trailing ':', ',' or ';', then a full stop is added: "Materialien:" becomes
    // "Materialien.".
    while (sentence.endsWith(QLatin1Char(':')) || sentence.endsWith(QLatin1Char(',')) || sentence.endsWith(QLatin1Char(';')))
        sentence.chop(1);
    sentence = sentence.trimmed();
    if (!sentence.endsWith(QLatin1Char('.')) && !sentence.endsWith(QLatin1Char('!')))
        sentence += QLatin1Char('.');
    return sentence;
}

QString discountSentence(const PaymentTermsFacts &facts)
{
    if (facts.creditNote)
        return {};
    // A negative payment target is treated as 0, matching dueDate().
    const int days = qMax(0, facts.days);
    const QString due = dateText(facts.dueDate());
    if (facts.customerDiscount()) {
        QString terms = facts.labTerms.trimmed();
        // customerDiscount() needs at least one discount flag, so the generated template here is
        // never empty.
        if (terms.isEmpty())
            terms = paymentTermsText(facts.discountOnService, facts.discountOnMaterial, true);
        return wholeSentence(fillPaymentTerms(terms, days, due, facts.skonto));
    }
    // An empty laboratory sentence stays empty through wholeSentence, so no discount sentence is
    // added.
    return wholeSentence(fillPaymentTerms(facts.labDiscountSentence.trimmed(), days, due, facts.skonto));
}

QString invoicePaymentTerms(const PaymentTermsFacts &facts)
{
    if (facts.creditNote)
        return QStringLiteral("Der Betrag wird Ihnen gutgeschrieben.");
    const int days = qMax(0, facts.days);
    // Invoice date 13.12.2026 with 14 days gives "Zahlbar innerhalb 14 Tagen bis 27.12.2026.".
    QString text = days > 0 ? QStringLiteral("Zahlbar innerhalb %1 Tagen bis %2.").arg(days).arg(dateText(facts.dueDate()))
                            : QStringLiteral("Zahlbar sofort.");
    const QString discount = discountSentence(facts);
    if (!discount.isEmpty())
        text += QLatin1Char(' ') + discount;
    return text;
}

}
