/*
 * Decides whether a document that lists material batches must still be kept, and builds the
 * refusal that carries the reason and the date until which it is held.
 */
#include "data/batchretention.h"
#include "data/fb/database.h"

namespace velmo {

namespace {

// %1 the document table (from the fixed list of document kinds), %2 its print date.
const char *const kHeldSql =
    "SELECT %2, MAX(IIF(B.IMPLANTIERBAR = 'T', 1, 0)) FROM %1 D "
    "JOIN POSITIONEN P ON P.BELEGNR = D.NR LEFT JOIN BEB B ON B.SATZNR = P.BEBSATZNR "
    "WHERE (D.NR = ?) AND (P.CHARGE IS NOT NULL) AND (P.CHARGE <> '') GROUP BY 1";

QString refusalText(const BatchRetention &held)
{
    return QStringLiteral("Der Beleg \"%1\" nennt die Chargen der verwendeten Materialien und muss als Nachweis "
                          "für das Medizinprodukt aufbewahrt werden. Er kann erst ab dem %2 gelöscht werden.")
        .arg(held.nr, held.until.toString(QStringLiteral("dd.MM.yyyy")));
}

}

BatchRetentionRefusal::BatchRetentionRefusal(const BatchRetention &held)
    : StoreRefusal(refusalText(held).toStdString()), m_held(held)
{
}

std::optional<BatchRetention> heldBatchRecord(fb::Database &db, TBelegType type, const QStringList &numbers,
                                              const QDate &today)
{
    // Only the types btRechnung and btKulanz are checked; a document of any other type is never
    // held.
    if (type != TBelegType::btRechnung && type != TBelegType::btKulanz)
        return std::nullopt;
    // An invoice printed only in a collective invoice was delivered then.
    const QString printed = type == TBelegType::btRechnung ? QStringLiteral("COALESCE(D.GEDRUCKTAM, CAST(D.SRGEDRUCKTAMUM AS DATE))")
                                                           : QStringLiteral("D.GEDRUCKTAM");
    fb::Statement statement =
        db.prepare(QString::fromLatin1(kHeldSql).arg(checkedTable(belegAttributes(type).TableName), printed));
    for (const QString &nr : numbers) {
        // For one document the query gives at most one row: its print date, with 1 when any of its
        // batch lines names implantable material. A document without batch lines gives no row.
        for (const fb::Row &row : statement.query({nr})) {
            const QDate printedOn = row.value(0).toDate();
            // An unprinted document has no print date and is not held.
            if (!printedOn.isValid())
                continue;
            const bool implant = row.value(1).toInt() != 0;
            const QDate until = printedOn.addYears(implant ? kImplantBatchRetentionYears : kBatchRetentionYears);
            // The document is held while today is before the end date; from that day on deletion
            // goes ahead, matching the message's "ab dem".
            if (today < until)
                return BatchRetention{nr, until};
        }
    }
    // The first held number ends the search; if no number is held, nothing is returned.
    return std::nullopt;
}

}
