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
    line.replace(QRegularExpression(QStringLiteral("<ZAHLUNGSZIEL>"), QRegularExpression::CaseInsensitiveOption),
                 QString::number(days));
    line.replace(QRegularExpression(QStringLiteral("<ZIELDATUM>"), QRegularExpression::CaseInsensitiveOption),
                 targetDate);
    line.replace(QRegularExpression(QStringLiteral("<SKONTO>"), QRegularExpression::CaseInsensitiveOption),
                 QLocale().toString(skonto));
    return line;
}

}
