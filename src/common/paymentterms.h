#pragma once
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

}
