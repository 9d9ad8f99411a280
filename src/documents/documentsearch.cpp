/*
 * Builds the statement of a document list from a kind and its DocumentSearchCriteria, and runs it
 * with findDocuments. Table and alias only ever come from the fixed documentTables, and every
 * typed value becomes a bound parameter. Conditions keeps the condition texts and their values in
 * the same order as their placeholders. A plain search filters by number prefix alone; a criteria
 * search adds date, customer and patient ranges and, for invoices, the three tri-state filters.
 */
#include "documents/documentsearch.h"
#include "data/fb/database.h"
#include "common/searchdefinitions.h"

#include <QLocale>

namespace velmo {

namespace {

// One document kind's table and the alias used in the statement; quotes and orders share the alias
// A since each statement reads a single document table.
struct DocumentTable
{
    TBelegType kind;
    const char *table;
    const char *alias;
};

// The only table names that go into the statement text.
constexpr std::array<DocumentTable, 4> documentTables{{
    {TBelegType::btRechnung, "RECHNUNG", "R"},
    {TBelegType::btAngebot, "ANGEBOT", "A"},
    {TBelegType::btAuftrag, "AUFTRAG", "A"},
    {TBelegType::btKulanz, "KULANZ", "Z"},
}};

// A bound search text (see searchTextValue).
const QString textParameter = QStringLiteral("CAST(? AS VARCHAR(1000))");

// A kind not in the table falls back to the invoice table.
const DocumentTable &tableOf(TBelegType kind)
{
    for (const DocumentTable &t : documentTables)
        if (t.kind == kind)
            return t;
    return documentTables[0];
}

// Collects the conditions of a WHERE clause with their bound values.
class Conditions
{
public:
    void add(const QString &condition, const QVariantList &values = {})
    {
        // Values are appended in call order, so placeholders match only when conditions are added
        // in the order of their ? marks.
        m_conditions.append(condition);
        m_params += values;
    }
    // A blank value adds nothing, which leaves that bound of the range open; the trimmed text is
    // the one bound.
    void addWhenGiven(const QString &condition, const QString &value)
    {
        if (!value.trimmed().isEmpty())
            add(condition, {searchTextValue(value.trimmed())});
    }
    void addWhenValid(const QString &condition, const QDate &date)
    {
        if (date.isValid())
            add(condition, {date});
    }
    // A mark of the invoice's positions (a column kept by the database from its positions): set, not set,
    // or any (nothing added).
    void addMark(TriState state, const QString &column)
    {
        // Any adds nothing, so the column is not filtered.
        if (state == TriState::Yes)
            add(QStringLiteral("(%1 = 1)").arg(column));
        else if (state == TriState::No)
            add(QStringLiteral("(%1 = 0)").arg(column));
    }

    // A condition without values in front of the others.
    void prepend(const QString &condition) { m_conditions.prepend(condition); }
    // Conditions are joined with AND; in documentListQuery the customer join is always prepended,
    // so the text is never empty there.
    QString text() const { return m_conditions.join(QStringLiteral(" AND ")); }
    QVariantList params() const { return m_params; }

private:
    QStringList m_conditions;
    QVariantList m_params;
};

}

// Every other field keeps its default: mode Plain and all tri-states Any.
DocumentSearchCriteria DocumentSearchCriteria::plain(const QString &numberPrefix)
{
    DocumentSearchCriteria criteria;
    criteria.numberPrefix = numberPrefix;
    return criteria;
}

DocumentSearchCriteriaStore &documentSearchCriteria()
{
    // A function-local static: one store for the whole run, made on the first call.
    static DocumentSearchCriteriaStore store;
    return store;
}

ListQuery documentListQuery(TBelegType kind, const DocumentSearchCriteria &criteria)
{
    const DocumentTable &t = tableOf(kind);
    const QString a = QString::fromLatin1(t.alias);
    const bool invoices = kind == TBelegType::btRechnung;
    const QString prefix = criteria.numberPrefix.trimmed();
    // A prefix forces the plain branch. Example: mode Criteria with prefix "R2" searches only
    // numbers starting with R2, and for invoices also applies the collective-invoice rule.
    const bool plain = criteria.mode == DocumentSearchCriteria::ListMode::Plain || !prefix.isEmpty();

    Conditions where;
    if (plain) {
        if (!prefix.isEmpty())
            where.add(QStringLiteral("(%1.NR STARTING WITH %2)").arg(a, textParameter), {searchTextValue(prefix)});
        // Plain invoice lists leave out invoices printed on a collective invoice.
        if (invoices)
            where.add(QStringLiteral("(%1.SRGEDRUCKTAMUM IS NULL)").arg(a));
    } else {
        where.addWhenValid(QStringLiteral("(%1.ANGELEGTAM >= ?)").arg(a), criteria.datumVon);
        where.addWhenValid(QStringLiteral("(%1.ANGELEGTAM <= ?)").arg(a), criteria.datumBis);
        where.addWhenGiven(QStringLiteral("(K.KRZ >= %1)").arg(textParameter), criteria.kundeVon);
        where.addWhenGiven(QStringLiteral("(K.KRZ <= %1)").arg(textParameter), criteria.kundeBis);
        where.addWhenGiven(QStringLiteral("(%1.PATIENTENNAME >= %2)").arg(a, textParameter), criteria.patientVon);
        where.addWhenGiven(QStringLiteral("(%1.PATIENTENNAME <= %2)").arg(a, textParameter), criteria.patientBis);
        if (invoices) {
            // Any leaves the collective-invoice print date unfiltered.
            if (criteria.sammelrechnungGedruckt == TriState::No)
                where.add(QStringLiteral("(%1.SRGEDRUCKTAMUM IS NULL)").arg(a));
            else if (criteria.sammelrechnungGedruckt == TriState::Yes)
                where.add(QStringLiteral("(%1.SRGEDRUCKTAMUM IS NOT NULL)").arg(a));
            where.addMark(criteria.mitEigenanteil, a + QStringLiteral(".MITEIGENANTEIL"));
            where.addMark(criteria.mitReklamiert, a + QStringLiteral(".MITREKLAMATION"));
        }
    }
    where.prepend(QStringLiteral("(%1.KUNDENNR = K.NR)").arg(a));

    ListQuery query;
    // The alias fills %1 everywhere, the table %2 and the joined conditions %3; K is always the
    // customer table.
    query.select = QStringLiteral("SELECT %1.NR, K.NAME AS KUNDE, %1.PATIENTENNAME AS PATIENT, "
                                  "%1.NETTOSUMME AS SUMME FROM %2 %1, KUNDEN K WHERE %3")
                       .arg(a, QString::fromLatin1(t.table), where.text());
    // Newest number first unless the list sorts otherwise.
    query.defaultOrder = a + QStringLiteral(".NR DESCENDING");
    query.params = where.params();
    query.columns = {{QStringLiteral("NR"), QStringLiteral("NR")},
                     {QStringLiteral("KUNDE"), QStringLiteral("KUNDE")},
                     {QStringLiteral("PATIENT"), QStringLiteral("PATIENT")},
                     {QStringLiteral("SUMME"), QStringLiteral("SUMME"), ColumnFormat::Currency}};
    return query;
}

QList<fb::Row> findDocuments(fb::Database &db, TBelegType kind, const DocumentSearchCriteria &criteria)
{
    const ListQuery query = documentListQuery(kind, criteria);
    return db.query(query.sql(), query.params);
}

QString formatAmount(double amount)
{
    // A default QLocale follows the program's default locale; the amount always gets two decimals
    // and that locale's currency symbol.
    const QLocale locale;
    return locale.toCurrencyString(amount, locale.currencySymbol(), 2);
}

}
