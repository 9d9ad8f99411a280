#include "data/fb/databasetext.h"

#include "data/fb/error.h"

#include <ibase.h>

namespace velmo::fb {

static QString firstCharacterOutsideLatin1(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).unicode() <= 0xFF)
            continue;
        const bool surrogatePair = text.at(i).isHighSurrogate() && i + 1 < text.size()
                                   && text.at(i + 1).isLowSurrogate();
        return text.mid(i, surrogatePair ? 2 : 1);
    }
    return {};
}

QByteArray toDatabaseText(const QString &text)
{
    const QString refused = firstCharacterOutsideLatin1(text);
    if (!refused.isEmpty()) {
        throw Error(QStringLiteral("Das Zeichen \"%1\" kann in der Datenbank nicht gespeichert werden.")
                        .arg(refused),
                    {int(isc_transliteration_failed)});
    }
    return text.toLatin1();
}

QString fromDatabaseText(const char *data, qsizetype size)
{
    return QString::fromLatin1(data, size);
}

}
