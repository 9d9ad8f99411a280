/*
 * Counts, for each referrer table, the rows whose column holds the given number, and joins the
 * non-zero counts into one phrase for a refusal message.
 */
#include "masterdata/references.h"
#include "data/fb/database.h"

#include <QStringList>

namespace velmo {

QString referencesTo(fb::Database &db, const QList<Referrer> &referrers, int nr)
{
    QStringList parts;
    for (const Referrer &referrer : referrers) {
        const int count = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                        .arg(QLatin1String(referrer.table), QLatin1String(referrer.column)),
                                    {nr})
                              .toInt();
        if (count > 0)
            parts << QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(count == 1 ? referrer.one : referrer.many));
    }
    // With no part this returns an empty string, with one part that part; e.g. "3 Rechnungen", "1
    // Angebot", "2 Aufträge" become "3 Rechnungen, 1 Angebot und 2 Aufträge".
    if (parts.size() <= 1)
        return parts.join(QString());
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" und ") + last;
}

}
