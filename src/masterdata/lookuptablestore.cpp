/*
 * Reads and writes one lookup table with SQL built from its LookupTableDefinition: table, column
 * and generator names are joined into the statements, while values go in as parameters. rows() and
 * save() both use the definition's columns in order, so a LookupRow's values line up with them.
 * Deleting is first checked by deleteRefusal() according to the delete rule, the window may ask
 * deleteQuestion(), and remove() does it, taking a department's catalogue items along under one
 * savepoint. save and remove each commit.
 */
#include "masterdata/lookuptablestore.h"
#include "catalogue/bebdeletion.h"
#include "data/datamodule.h"
#include "data/fb/savepointguard.h"
#include "data/recordvalues.h"

#include <stdexcept>

namespace velmo {

namespace {

// The department that hidesMaterialGroup keeps out of rows() and that deleteRefusal() never lets
// go.
constexpr int kMaterialGroup = 1;

QStringList columnNames(const LookupTableDefinition &definition)
{
    QStringList names;
    for (const LookupColumn &column : definition.columns)
        names << column.name;
    return names;
}

}

ColumnRef LookupTableStore::boundColumn(int column) const
{
    return {m_definition.table, m_definition.columns.at(column).name};
}

QString LookupTableStore::fitted(int column, const QString &text)
{
    return ColumnLengths::of(m_data).fitted(boundColumn(column), text);
}

QList<LookupRow> LookupTableStore::rows()
{
    // For Mengeneinheiten this gives "SELECT NR, KRZ, BEZEICHNUNG FROM MENGENEINHEITEN", then "
    // ORDER BY NR".
    QString sql = QStringLiteral("SELECT NR, ") + columnNames(m_definition).join(QStringLiteral(", "))
                  + QStringLiteral(" FROM ") + m_definition.table;
    QVariantList params;
    if (m_definition.hidesMaterialGroup) {
        sql += QStringLiteral(" WHERE NR <> ?");
        params << kMaterialGroup;
    }
    sql += QStringLiteral(" ORDER BY NR");
    QList<LookupRow> rows;
    for (const fb::Row &found : m_data.db().query(sql, params)) {
        LookupRow row{found[0].toInt(), {}};
        // Column 0 is NR, so the values start at index 1, in the definition's column order.
        for (int column = 1; column < found.size(); ++column)
            row.values << found[column].toString();
        rows << row;
    }
    return rows;
}

void LookupTableStore::save(LookupRow &row)
{
    const QStringList columns = columnNames(m_definition);
    // The values are bound by position below, so a row of the wrong length would put values into
    // the wrong columns.
    if (row.values.size() != columns.size())
        throw std::logic_error("lookup row does not match its table");
    QVariantList values;
    for (const QString &value : row.values)
        values << nullIfEmpty(value);
    fb::Database &db = m_data.db();
    if (row.nr == 0) {
        // One placeholder for NR plus one per column: two columns give "?, ?, ?".
        const QStringList places(columns.size() + 1, QStringLiteral("?"));
        const QString sql = QStringLiteral("INSERT INTO ") + m_definition.table + QStringLiteral(" (NR, ")
                            + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                            + places.join(QStringLiteral(", ")) + QLatin1Char(')');
        // row.nr is set only after the insert succeeds, so a failed insert leaves the row new.
        const int nr = int(m_data.GetGenID(m_definition.generator));
        db.execute(sql, QVariantList{nr} + values);
        row.nr = nr;
    } else {
        // For KRZ and BEZEICHNUNG this gives "UPDATE MENGENEINHEITEN SET KRZ = ?, BEZEICHNUNG = ?
        // WHERE NR = ?", so the NR parameter is appended last.
        const QString sql = QStringLiteral("UPDATE ") + m_definition.table + QStringLiteral(" SET ")
                            + columns.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ? WHERE NR = ?");
        // Zero updated rows means the row is gone; the exception skips the commit.
        if (db.execute(sql, values + QVariantList{row.nr}) == 0)
            throw std::runtime_error("Der Eintrag wurde inzwischen an einem anderen Arbeitsplatz gelöscht.");
    }
    m_data.CommitChanges();
}

int LookupTableStore::documentsUsingKindOfWork(int nr)
{
    int uses = 0;
    // Adds up the uses across the four document tables; each document row that names the kind of
    // work counts once.
    for (const char *sql : {"SELECT COUNT(*) FROM RECHNUNG WHERE (PATIENTENARBEITSART = ?)",
                            "SELECT COUNT(*) FROM AUFTRAG WHERE (PATIENTENARBEITSART = ?)",
                            "SELECT COUNT(*) FROM ANGEBOT WHERE (PATIENTENARBEITSART = ?)",
                            "SELECT COUNT(*) FROM KULANZ WHERE (PATIENTENARBEITSART = ?)"})
        uses += m_data.db().scalar(QLatin1String(sql), {nr}).toInt();
    return uses;
}

DeleteRefusal LookupTableStore::deleteRefusal(int nr)
{
    switch (m_definition.deleteRule) {
    case LookupDeleteRule::None:
    case LookupDeleteRule::Unchecked:
        break;
    case LookupDeleteRule::UnlessUsedByDocuments:
        // Three uses give "Diese Arbeitsart wird schon in [ 3 ] Beleg(en) benutzt und kann daher
        // nicht gelöscht werden."
        if (const int uses = documentsUsingKindOfWork(nr); uses > 0)
            return {MessageKind::Information,
                    QStringLiteral("Diese %1 wird schon in [ %2 ] %3 benutzt und kann daher nicht gelöscht werden.")
                        .arg(QStringLiteral("Arbeitsart"))
                        .arg(uses)
                        .arg(QStringLiteral("Beleg(en)"))};
        break;
    case LookupDeleteRule::WithCatalogueItems:
        // The material group is refused before the documents are checked.
        if (nr == kMaterialGroup)
            return {MessageKind::Error, QStringLiteral("Die Abteilung \"Material\" können Sie nicht löschen.")};
        // Like the catalogue's own deletion: an item that documents use stays, and so does its group.
        if (const QStringList used = BebDeletion(m_data).groupItemsUsedInDocuments(nr); !used.isEmpty())
            return {MessageKind::Error, groupInUseMessage(used)};
        break;
    }
    return {};
}

QString LookupTableStore::deleteQuestion() const
{
    // Only departments are asked about; an empty text means delete without a question. "\r" breaks
    // the lines of the message.
    if (m_definition.deleteRule != LookupDeleteRule::WithCatalogueItems)
        return {};
    return QStringLiteral("Wenn Sie diese Abteilung löschen, \rwerden auch alle BEB-Positionen gelöscht,\r"
                          "die dieser Abteilung zugeordnet sind.\r\r"
                          "Sind Sie sicher, daß Sie diese Abteilung löschen wollen?");
}

void LookupTableStore::remove(int nr)
{
    // A table with rule None is never deleted from; calling remove anyway throws before anything
    // is checked or written.
    if (m_definition.deleteRule == LookupDeleteRule::None)
        throw std::logic_error("rows of this lookup table are not deleted");
    // The window asks deleteRefusal() first; what it says reaches the user should a caller skip it.
    if (const DeleteRefusal refusal = deleteRefusal(nr); !refusal.text.isEmpty())
        throw std::logic_error(refusal.text.toStdString());
    fb::Database &db = m_data.db();
    fb::SavepointGuard guard(db);
    // The catalogue items go first and inside the same savepoint, so the department and its items
    // are deleted together or not at all.
    if (m_definition.deleteRule == LookupDeleteRule::WithCatalogueItems)
        BebDeletion(m_data).deleteItemsOfGroup(nr);
    db.execute(QStringLiteral("DELETE FROM ") + m_definition.table + QStringLiteral(" WHERE NR = ?"), {nr});
    guard.release();
    m_data.CommitChanges();
}

}
