#pragma once
#include <QString>

namespace velmo::updater {

// A version text "a.b.c" (a fourth part is ignored) as one number a × 500 + b × 50 + c; an empty text,
// and a part that is no number, count as 0. Versions are compared by this number only, so 6.1.0 and
// 6.0.50 are the same.
int versionNumber(const QString &version);

// Whether the installed version begins with the prefix an update names (an empty prefix fits every version).
bool versionApplies(const QString &installedVersion, const QString &applicableOn);

}
