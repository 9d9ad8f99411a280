#pragma once
// Customers, technicians and documents the search tests look for.
#include "data/datamodule.h"

namespace velmo::test {

// Customers ALPHA, BETA, GAMMA. Invoices (newest number first):
//   R20110601001  BETA   "Zander"   patient-share position and a complained position (not the same one)
//   R20110503001  GAMMA  "Müller"   ordinary position, complaint flag NULL
//   R20110305002  BETA   "Schmidt"  printed on a collective invoice; complained position
//   R20110305001  ALPHA  "Schaf"    ordinary and patient-share position
// one quote, order and goodwill case of 5 March 2011, technicians MAIER, MUELLER, SCHULZE.
void insertSearchFixture(TdmAllData &data);

}
