#include "catalogue/pricelistsettings.h"

namespace velmo {

bool fitsBebNr(const QString &bebNr) { return !bebNr.isEmpty() && bebNr.size() <= 10; }

double multiplierOf(double percent) { return 1.0 + percent / 100.0; }

}
