/*
 * Builds SQL from a StampedTable's names to read one row with its stamps, or to insert or update
 * it. On insert, saveRow draws the number from the generator before writing and sets the creation
 * stamp; on update it sets the change stamp and treats zero affected rows as a row deleted
 * elsewhere. Both write paths commit.
 */
#include "masterdata/stampedtable.h"
#include "data/datamodule.h"
#include "data/recordvalues.h"

#include <stdexcept>

namespace velmo {

std::optional<fb::Row> loadRow(TdmAllData &data, const StampedTable &t, int nr)
{
    // Every column carries the alias X so the correlated subqueries can turn creator and changer
    // into BENUTZER.KRZ; e.g. columns KRZ, NAME give "SELECT X.NR, X.KRZ, X.NAME, X.ANGELEGTAM,
    // …".
    const QString sql = QStringLiteral("SELECT X.NR, X.") + t.columns.join(QStringLiteral(", X."))
                        + QStringLiteral(", X.ANGELEGTAM, X.GEAENDERTAM, "
                                         "(SELECT B.KRZ FROM BENUTZER B WHERE B.NR = X.ANGELEGTVON) AS BENANGELEGT, "
                                         "(SELECT B.KRZ FROM BENUTZER B WHERE B.NR = X.GEAENDERTVON) AS BENGEAENDERT "
                                         "FROM ")
                        + t.table + QStringLiteral(" X WHERE X.NR = ?");
    const QList<fb::Row> rows = data.db().query(sql, {nr});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

int saveRow(TdmAllData &data, const StampedTable &t, int nr, const QVariantList &values)
{
    fb::Database &db = data.db();
    if (nr == 0) {
        // One placeholder per edited column, so values must match t.columns in count and order.
        const QStringList places(t.columns.size(), QStringLiteral("?"));
        const QString sql = QStringLiteral("INSERT INTO ") + t.table + QStringLiteral(" (NR, ")
                            + t.columns.join(QStringLiteral(", ")) + QStringLiteral(", ANGELEGTAM, ANGELEGTVON) VALUES (?, ")
                            + places.join(QStringLiteral(", ")) + QStringLiteral(", CURRENT_DATE, ?)");
        const int drawn = int(data.GetGenID(t.generator));
        // Binding order: the drawn number, the edited values, then the user for ANGELEGTVON.
        db.execute(sql, QVariantList{drawn} + values + QVariantList{stampingUser(data.values().userNr)});
        nr = drawn;
    } else {
        // E.g. columns KRZ, NAME give "UPDATE T SET KRZ = ?, NAME = ?, GEAENDERTAM = CURRENT_DATE,
        // GEAENDERTVON = ? WHERE NR = ?".
        const QString sql = QStringLiteral("UPDATE ") + t.table + QStringLiteral(" SET ")
                            + t.columns.join(QStringLiteral(" = ?, "))
                            + QStringLiteral(" = ?, GEAENDERTAM = CURRENT_DATE, GEAENDERTVON = ? WHERE NR = ?");
        // Zero affected rows means the row is gone; the throw comes before the commit.
        if (db.execute(sql, values + QVariantList{stampingUser(data.values().userNr), nr}) == 0)
            throw std::runtime_error(t.deletedMessage);
    }
    data.CommitChanges();
    return nr;
}

}
