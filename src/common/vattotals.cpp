/*
 * Collects line amounts per VAT rate and derives every document total from the per-rate sums,
 * rounding to cents at each step.
 */
#include "common/vattotals.h"
#include "common/textutils.h"

#include <cmath>

namespace velmo {

double VatTotals::roundTotal(double value) { return roundCents(value); }

void VatTotals::add(double net, double ratePercent, bool material)
{
    // Rates are keyed in ten-thousandths of a percent, so 19 and 19.00000001 share one entry
    // (190000), and the map yields the lowest rate first.
    Sums &sums = m_rates[std::llround(ratePercent * 10000)];
    sums.rate = ratePercent;
    const double cents = roundCents(net);
    sums.net += cents;
    if (material)
        sums.materialNet += cents;
}

QList<VatRateTotal> VatTotals::byRate() const
{
    QList<VatRateTotal> result;
    for (const auto &[key, sums] : m_rates) {
        const double net = roundCents(sums.net);
        // Example: two 0.03 lines at 19% sum to 0.06, whose VAT is 0.01; rounding each line's
        // 0.0057 separately would give 0.02.
        result << VatRateTotal{sums.rate, net, vatOf(net, sums.rate)};
    }
    return result;
}

QList<VatRateTotal> VatTotals::materialByRate() const
{
    QList<VatRateTotal> result;
    for (const auto &[key, sums] : m_rates) {
        const double net = roundCents(sums.materialNet);
        result << VatRateTotal{sums.rate, net, vatOf(net, sums.rate)};
    }
    return result;
}

double VatTotals::net() const
{
    double sum = 0;
    for (const VatRateTotal &rate : byRate())
        sum += rate.net;
    return roundCents(sum);
}

double VatTotals::vat() const
{
    double sum = 0;
    for (const VatRateTotal &rate : byRate())
        sum += rate.vat;
    return roundCents(sum);
}

double VatTotals::materialNet() const
{
    double sum = 0;
    for (const VatRateTotal &rate : materialByRate())
        sum += rate.net;
    return roundCents(sum);
}

double VatTotals::materialVat() const
{
    double sum = 0;
    for (const VatRateTotal &rate : materialByRate())
        sum += rate.vat;
    return roundCents(sum);
}

}
