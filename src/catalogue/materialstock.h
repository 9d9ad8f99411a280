#pragma once
#include <QString>

namespace velmo {

class TdmAllData;

// The stock of a material (a catalogue item of group 1). Stock is never stored: it is what the goods
// movements brought in, less what invoices and goodwill documents used. Only documents created on or
// after the day of the material's first goods movement count, so what was used before the laboratory
// started keeping stock is left out; quotes and orders never count. A material without any goods
// movement has stock 0.
class MaterialStock
{
public:
    explicit MaterialStock(TdmAllData &data) : m_data(data) {}

    double GetBestandFor(int satzNr);

private:
    TdmAllData &m_data;
};

// The stock as the material window shows it: "1.234,50 " and the unit's short code ("12,00 g").
QString materialStockText(double stock, const QString &unitKrz);
// A stock text that shows the warning picture: the stock is below zero.
bool isStockWarning(const QString &stockText);

}
