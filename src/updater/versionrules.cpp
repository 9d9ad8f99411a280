/*
 * Turns version texts into comparable numbers and tests whether an installed version fits an
 * update's prefix.
 */
#include "updater/versionrules.h"

#include <QStringList>

namespace velmo::updater {

int versionNumber(const QString &version)
{
    const QStringList parts = version.trimmed().split(QLatin1Char('.'));
    // "6.1.2" gives 6 × 500 + 1 × 50 + 2 = 3052.
    static constexpr int weights[] = {500, 50, 1};
    int number = 0;
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        number += parts.at(i).trimmed().toInt() * weights[i];
    return number;
}

bool versionApplies(const QString &installedVersion, const QString &applicableOn)
{
    return installedVersion.startsWith(applicableOn);
}

}
