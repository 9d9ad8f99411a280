#pragma once
#include "common/choice.h"

#include <QList>
#include <QString>

namespace velmo {

class TdmAllData;

// The lists of the customer and technician editors, in the tables' number order.
QList<Choice> salutationChoices(TdmAllData &data);  // ANREDEN
QList<Choice> titleChoices(TdmAllData &data);       // TITEL
QList<Choice> priceListChoices(TdmAllData &data);   // PREISLST
QList<Choice> departmentChoices(TdmAllData &data);  // BEBGRP, every catalogue group

// A customer's billing region: the code stored in ABRBEREICH and the name shown.
struct BillingRegion
{
    QString code;
    QString name;
};

// The regions in the order the customer editor offers them.
const QList<BillingRegion> &billingRegions();

}
