/*
 * Finds the material positions that recorded a batch number on orders, invoices and goodwill
 * documents, and writes such positions as CSV. usesOf and ofPatient check their input and pass a
 * condition with placeholders to find. find runs the fixed kUsesSql query once per entry of
 * kTracedKinds, with the document table put into %1 and the condition into %2. It turns each row
 * into a BatchUse and sorts the merged list. batchUsesCsv does not touch the database: it formats
 * any list of uses and quotes each field through csvField.
 */
#include "books/batchtrace.h"
#include "data/datamodule.h"
#include "data/identifiers.h"

#include <QLocale>
#include <algorithm>

namespace velmo {

namespace {

// %1 the document table (from the fixed list below), %2 the search's condition.
const char *const kUsesSql =
    "SELECT D.NR, D.SCHEINNR, D.GEDRUCKTAM, D.ANGELEGTAM, D.CONVERTIERTAM, D.PATIENTENNAME, D.PATIENTENNR, "
    "K.NR AS KUNDENNR, K.NAME AS KUNDENNAME, T.BEZEICHNUNG AS TITEL, B.NR AS BEBNR, B.BEZEICHNUNG, P.CHARGE, P.MENGE "
    "FROM %1 D JOIN POSITIONEN P ON P.BELEGNR = D.NR JOIN BEB B ON B.SATZNR = P.BEBSATZNR "
    "LEFT JOIN KUNDEN K ON K.NR = D.KUNDENNR LEFT JOIN TITEL T ON T.NR = K.TITEL "
    "WHERE (P.CHARGE IS NOT NULL) AND (P.CHARGE <> '') AND %2";

// Pairs a document type with the kind text its uses show. In find, an invoice row can still become
// "Gutschrift" instead of the label given here.
struct TracedKind
{
    TBelegType type;
    const char *label;
};
// The queries run in this order, but the final order comes from the sort in find, not from this
// list.
constexpr TracedKind kTracedKinds[] = {{TBelegType::btAuftrag, "Auftrag"},
                                       {TBelegType::btRechnung, "Rechnung"},
                                       {TBelegType::btKulanz, "Kulanz"}};

// Reads a column by name as text with the blanks at both ends removed.
QString field(const fb::Row &row, const char *column)
{
    return row[QLatin1String(column)].toString().trimmed();
}

// Returns a field unchanged unless it holds a separator, a quote or a line break. Otherwise it
// wraps the field in quotes and doubles each inner quote, e.g. 5"A becomes "5""A".
QString csvField(const QString &value)
{
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n'))
        && !value.contains(QLatin1Char('\r')))
        return value;
    return QLatin1Char('"') + QString(value).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

}

// Every query gets the same bound values, so the condition's placeholders must match `values` in
// count and order. Apart from the condition, the table name is the only text spliced into the SQL,
// and it goes through checkedTable first.
QList<BatchUse> BatchTrace::find(const QString &condition, const QVariantList &values)
{
    QList<BatchUse> uses;
    for (const TracedKind &kind : kTracedKinds) {
        const QString sql =
            QString::fromLatin1(kUsesSql).arg(checkedTable(belegAttributes(kind.type).TableName), condition);
        for (const fb::Row &row : m_data.db().query(sql, values)) {
            BatchUse use;
            use.belegNr = field(row, "NR");
            use.number = documentNumberToPrint(use.belegNr, field(row, "SCHEINNR"));
            // On an invoice, a CONVERTIERTAM date makes the use a credit note. The same column is
            // ignored on orders and goodwill documents.
            const bool creditNote = kind.type == TBelegType::btRechnung && !row["CONVERTIERTAM"].isNull();
            use.kind = creditNote ? QStringLiteral("Gutschrift") : QString::fromLatin1(kind.label);
            const QDate printed = row["GEDRUCKTAM"].toDate();
            // The print date wins; an unprinted document falls back to its creation date.
            use.datum = printed.isValid() ? printed : row["ANGELEGTAM"].toDate();
            use.patient = field(row, "PATIENTENNAME");
            use.patientenNr = field(row, "PATIENTENNR");
            use.kundenNr = row["KUNDENNR"].toInt();
            // Title and name are joined with a blank and trimmed again, so a missing title leaves
            // no leading blank: "" and "Name" give "Name".
            use.zahnarzt = (field(row, "TITEL") + QLatin1Char(' ') + field(row, "KUNDENNAME")).trimmed();
            use.materialNr = field(row, "BEBNR");
            use.material = field(row, "BEZEICHNUNG");
            use.charge = field(row, "CHARGE");
            use.menge = row["MENGE"].toDouble();
            uses << use;
        }
    }
    // Sorts by date, then by document NR and material number compared as strings, so NR "10" sorts
    // before "9". Uses that tie on all three keys have no fixed order.
    std::sort(uses.begin(), uses.end(), [](const BatchUse &a, const BatchUse &b) {
        if (a.datum != b.datum)
            return a.datum < b.datum;
        if (a.belegNr != b.belegNr)
            return a.belegNr < b.belegNr;
        return a.materialNr < b.materialNr;
    });
    return uses;
}

// A blank batch number returns nothing instead of matching every position. The material filter is
// added only when a number is given, and both values are trimmed before binding.
QList<BatchUse> BatchTrace::usesOf(const QString &charge, const QString &materialNr)
{
    if (charge.trimmed().isEmpty())
        return {};
    if (materialNr.trimmed().isEmpty())
        return find(QStringLiteral("(P.CHARGE = CAST(? AS VARCHAR(40)))"), {charge.trimmed()});
    return find(QStringLiteral("(P.CHARGE = CAST(? AS VARCHAR(40))) AND (B.NR = CAST(? AS VARCHAR(10)))"),
                {charge.trimmed(), materialNr.trimmed()});
}

// The same trimmed text is bound twice: once for the CONTAINING test on the name and once for an
// exact match on the patient number.
QList<BatchUse> BatchTrace::ofPatient(const QString &patient)
{
    if (patient.trimmed().isEmpty())
        return {};
    return find(QStringLiteral("((D.PATIENTENNAME CONTAINING CAST(? AS VARCHAR(100))) OR "
                               "(D.PATIENTENNR = CAST(? AS VARCHAR(30))))"),
                {patient.trimmed(), patient.trimmed()});
}

// Builds the head line plus one line per use. Every line, the last one included, ends with \n.
QString batchUsesCsv(const QList<BatchUse> &uses)
{
    // The German locale gives the decimal comma with two places, e.g. 1.5 becomes "1,50".
    const QLocale german(QLocale::German, QLocale::Germany);
    QStringList lines{QStringLiteral("Charge;Material-Nr;Material;Menge;Beleg;Art;Datum;Patient;Patienten-Nr;"
                                     "Kunden-Nr;Zahnarzt")};
    for (const BatchUse &u : uses) {
        // Field order matches the head line. A customer number of 0 is written as an empty field.
        const QStringList fields{u.charge,
                                 u.materialNr,
                                 u.material,
                                 german.toString(u.menge, 'f', 2),
                                 u.number,
                                 u.kind,
                                 u.datum.toString(QStringLiteral("dd.MM.yyyy")),
                                 u.patient,
                                 u.patientenNr,
                                 u.kundenNr != 0 ? QString::number(u.kundenNr) : QString(),
                                 u.zahnarzt};
        // Each field is quoted on its own, so only the fields that need quotes get them.
        QStringList quoted;
        for (const QString &f : fields)
            quoted << csvField(f);
        lines << quoted.join(QLatin1Char(';'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}
