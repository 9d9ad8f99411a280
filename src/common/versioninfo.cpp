/*
 * Returns one of ten fixed version texts by index, with the build's kVersion at indexes 2 and 8;
 * an index outside 0 to 9 gives an empty text.
 */
#include "common/versioninfo.h"
#include "version.h"

#include <array>

namespace velmo {

QString versionField(int field)
{
    const std::array<QString, 10> fields{
        QStringLiteral("Velmo Dental"),
        QStringLiteral("Velmo Dental Abrechnungssystem"),
        QLatin1String(kVersion),
        QStringLiteral("velmodental"),
        QString(),
        QString(),
        QStringLiteral("velmodental"),
        QStringLiteral("Velmo Dental"),
        QLatin1String(kVersion),
        QString(),
    };
    return field >= 0 && field < int(fields.size()) ? fields[field] : QString();
}

}
