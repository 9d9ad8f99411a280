#pragma once
#include <QList>

#include <map>

namespace velmo {

// One VAT rate of a document: the sum of its lines' net amounts and the VAT on that sum.
struct VatRateTotal {
    double rate = 0;  // percent
    double net = 0;
    double vat = 0;
};

// The totals of a document, computed as the tax law and the e-invoice standard want them: the lines' net
// amounts (each in cents) are summed per VAT rate, and the VAT of a rate is that sum × rate, rounded half
// away from zero to cents — never the sum of the lines' own rounded VAT. The material part is computed the
// same way over the material lines; the service part is the rest, so that both parts add up to the whole to
// the cent. The stored procedure SP_BELEG_SUMMEN computes exactly the same.
class VatTotals
{
public:
    void add(double net, double ratePercent, bool material = false);

    QList<VatRateTotal> byRate() const;          // lowest rate first
    QList<VatRateTotal> materialByRate() const;  // the material lines only
    double net() const;
    double vat() const;
    double gross() const { return roundTotal(net() + vat()); }
    double materialNet() const;
    double materialVat() const;
    double materialGross() const { return roundTotal(materialNet() + materialVat()); }
    double serviceNet() const { return roundTotal(net() - materialNet()); }
    double serviceVat() const { return roundTotal(vat() - materialVat()); }
    double serviceGross() const { return roundTotal(serviceNet() + serviceVat()); }
    bool isEmpty() const { return m_rates.empty(); }

private:
    static double roundTotal(double value);
    struct Sums {
        double rate = 0;
        double net = 0;
        double materialNet = 0;
    };
    std::map<long long, Sums> m_rates;  // by the rate in ten-thousandths of a percent
};

}
