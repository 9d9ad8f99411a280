/*
 * Converts a click on a grid column into a sort code (column × 10, plus 1 for descending), and a
 * sort code into a fixed ORDER BY text.
 */
#include "catalogue/bebsortorder.h"

namespace velmo {

int nextBebSortCode(int previousCode, int column)
{
    // Example: previous code 0 and column 2 give 21 (Gruppe descending). A next click on column 2
    // gives 20 (ascending).
    return column * 10 + (previousCode % 2 == 0 ? 1 : 0);
}

QString bebOrderBy(int sortCode)
{
    struct Order
    {
        const char *ascending;
        const char *descending;
    };
    // Columns Nr, Bezeichnung, Gruppe, Privat, Ust-Satz, Preis.
    static const Order orders[] = {
        {"NR", "NR DESC"},
        {"BEZEICHNUNG", "BEZEICHNUNG DESC"},
        {"GRPNR, NR", "GRPNR DESC, NR ASC"},
        {"ISTPRIVAT, NR", "ISTPRIVAT DESC, NR ASC"},
        {"MWSTSATZ, NR", "MWSTSATZ DESC"},
        {"PREIS", "PREIS DESC, NR ASC"},
    };
    const int column = sortCode / 10;
    // Negative codes, or codes whose column lies beyond the six entries (60 or more), fall back to
    // "NR".
    if (sortCode < 0 || column >= int(std::size(orders)))
        return QStringLiteral("NR");
    const Order &order = orders[column];
    // Example: code 51 gives column 5 and descending, so "PREIS DESC, NR ASC".
    return QLatin1String(sortCode % 10 == 1 ? order.descending : order.ascending);
}

}
