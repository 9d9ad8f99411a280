/*
 * Moves catalogue rows between the BEB table and BebRecord. services() and load() share one column
 * list and recordOf. save() normalizes a copy of the record, validates it, then inserts it with a
 * generator number or updates only the columns that changed. It turns a clash on the number's
 * unique constraint into a BebRefusal and commits. bebStoredColumns and bebStoredValues are paired
 * by index, in INSERT and in the change comparison alike.
 */
#include "catalogue/bebstore.h"
#include "catalogue/bebcatalogue.h"
#include "common/textutils.h"
#include "data/columnlengths.h"
#include "data/datamodule.h"
#include "data/fb/error.h"
#include "data/recordvalues.h"

namespace velmo {

namespace {

// An empty optional becomes a null QVariant, which binds as SQL NULL.
QVariant nullIfNone(std::optional<double> value) { return value ? QVariant(*value) : QVariant(); }

std::optional<double> optionalReal(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toDouble();
}

// Rounding applies only to a present value. An absent value stays absent, never 0.
std::optional<double> roundedUnitPrice(std::optional<double> price)
{
    return price ? std::optional<double>(roundUnitPrice(*price)) : std::nullopt;
}

// Shared by services() and load(), so both produce the same record shape. The subselect yields the
// group's name, and NULL when no BEBGRP row matches.
const QString kSelectColumns = QStringLiteral(
    "SATZNR, NR, GRPNR, BEZEICHNUNG, ISTPRIVAT, PLANZEIT, PREIS, EKPREIS, EMPFVKPREIS, RICHTWERT, KASSENZUSCHUSS, "
    "MWSTSATZ, MENR, MATTYP, BESTAND, MINDESTBESTAND, ANZAHLINPOS, CHARGENNR, CEKENNZEICHEN, HERSTELLER, "
    "HERSTELLERARTNR, LIEFERANT, INHALTSSTOFFE, ZUSATZTEXT, IMPLANTIERBAR, KOMBI, KNKOMBI, "
    "(SELECT G.BEZEICHNUNG FROM BEBGRP G WHERE G.NR = BEB.GRPNR) AS GRPBEZEICHNUNG");

// Fields are read by column name. IMPLANTIERBAR is true only for "T". A NULL KOMBI or KNKOMBI
// becomes 0 through toInt().
BebRecord recordOf(const fb::Row &row)
{
    BebRecord r;
    r.satzNr = row[QStringLiteral("SATZNR")].toInt();
    r.nr = row[QStringLiteral("NR")].toString();
    r.grpNr = optionalNumber(row[QStringLiteral("GRPNR")]);
    r.bezeichnung = row[QStringLiteral("BEZEICHNUNG")].toString();
    r.istPrivat = row[QStringLiteral("ISTPRIVAT")].toString();
    r.planzeit = optionalReal(row[QStringLiteral("PLANZEIT")]);
    r.preis = optionalReal(row[QStringLiteral("PREIS")]);
    r.ekPreis = optionalReal(row[QStringLiteral("EKPREIS")]);
    r.empfVkPreis = optionalReal(row[QStringLiteral("EMPFVKPREIS")]);
    r.richtwert = optionalReal(row[QStringLiteral("RICHTWERT")]);
    r.kassenzuschuss = optionalReal(row[QStringLiteral("KASSENZUSCHUSS")]);
    r.mwstSatz = optionalReal(row[QStringLiteral("MWSTSATZ")]);
    r.meNr = optionalNumber(row[QStringLiteral("MENR")]);
    r.matTyp = optionalNumber(row[QStringLiteral("MATTYP")]);
    r.bestand = optionalReal(row[QStringLiteral("BESTAND")]);
    r.mindestbestand = optionalReal(row[QStringLiteral("MINDESTBESTAND")]);
    r.anzahlInPos = optionalReal(row[QStringLiteral("ANZAHLINPOS")]);
    r.chargenNr = row[QStringLiteral("CHARGENNR")].toString();
    r.ceKennzeichen = row[QStringLiteral("CEKENNZEICHEN")].toString();
    r.hersteller = row[QStringLiteral("HERSTELLER")].toString();
    r.herstellerArtNr = row[QStringLiteral("HERSTELLERARTNR")].toString();
    r.lieferant = row[QStringLiteral("LIEFERANT")].toString();
    r.inhaltsstoffe = row[QStringLiteral("INHALTSSTOFFE")].toString();
    r.zusatztext = row[QStringLiteral("ZUSATZTEXT")].toString();
    r.implantierbar = row[QStringLiteral("IMPLANTIERBAR")].toString() == QLatin1String("T");
    r.kombi = row[QStringLiteral("KOMBI")].toInt();
    r.knKombi = row[QStringLiteral("KNKOMBI")].toInt();
    r.grpBezeichnung = row[QStringLiteral("GRPBEZEICHNUNG")].toString();
    return r;
}

// Example: count 3 gives "?, ?, ?".
QString placeholders(qsizetype count) { return QStringList(count, QStringLiteral("?")).join(QStringLiteral(", ")); }

}

const QStringList &bebStoredColumns()
{
    // 24 columns, in the same order as the 24 values of bebStoredValues. Reordering one list
    // without the other would write values into the wrong columns.
    static const QStringList columns{
        QStringLiteral("NR"),          QStringLiteral("GRPNR"),          QStringLiteral("BEZEICHNUNG"),
        QStringLiteral("ISTPRIVAT"),   QStringLiteral("PLANZEIT"),       QStringLiteral("PREIS"),
        QStringLiteral("EKPREIS"),     QStringLiteral("EMPFVKPREIS"),    QStringLiteral("RICHTWERT"),
        QStringLiteral("KASSENZUSCHUSS"), QStringLiteral("MWSTSATZ"),    QStringLiteral("MENR"),
        QStringLiteral("MATTYP"),      QStringLiteral("BESTAND"),        QStringLiteral("MINDESTBESTAND"),
        QStringLiteral("ANZAHLINPOS"), QStringLiteral("CHARGENNR"),      QStringLiteral("CEKENNZEICHEN"),
        QStringLiteral("HERSTELLER"),  QStringLiteral("HERSTELLERARTNR"), QStringLiteral("LIEFERANT"),
        QStringLiteral("INHALTSSTOFFE"), QStringLiteral("ZUSATZTEXT"), QStringLiteral("IMPLANTIERBAR")};
    return columns;
}

QVariantList bebStoredValues(const BebRecord &r)
{
    // A false implantierbar is stored as NULL, not "F", and an empty text as NULL.
    return {nullIfEmpty(r.nr),        nullIfNone(r.grpNr),          nullIfEmpty(r.bezeichnung),
            nullIfEmpty(r.istPrivat), nullIfNone(r.planzeit),       nullIfNone(r.preis),
            nullIfNone(r.ekPreis),    nullIfNone(r.empfVkPreis),    nullIfNone(r.richtwert),
            nullIfNone(r.kassenzuschuss), nullIfNone(r.mwstSatz),   nullIfNone(r.meNr),
            nullIfNone(r.matTyp),     nullIfNone(r.bestand),        nullIfNone(r.mindestbestand),
            nullIfNone(r.anzahlInPos), nullIfEmpty(r.chargenNr),    nullIfEmpty(r.ceKennzeichen),
            nullIfEmpty(r.hersteller), nullIfEmpty(r.herstellerArtNr), nullIfEmpty(r.lieferant),
            nullIfEmpty(r.inhaltsstoffe), nullIfEmpty(r.zusatztext),
            r.implantierbar ? QVariant(QStringLiteral("T")) : QVariant()};
}

std::optional<MissingField> firstMissingBebField(const BebRecord &record)
{
    // A material needs its number and a price, which may be 0 (a material given away still counts in stock).
    if (record.grpNr == kBebMaterialGroup)
        return firstMissingField({
            {QStringLiteral("NR"), QStringLiteral("Nr"), record.nr},
            {QStringLiteral("PREIS"), QStringLiteral("VK-Preis"), record.preis ? QStringLiteral("priced") : QString()},
        });
    // For a service, an absent price and 0.0 are both missing. Example: preis 0.0 makes PREIS the
    // missing field once number, name and group are set.
    const bool priced = record.preis.value_or(0.0) != 0.0;
    return firstMissingField({
        {QStringLiteral("NR"), QStringLiteral("BEB-Nr"), record.nr},
        {QStringLiteral("BEZEICHNUNG"), QStringLiteral("Bezeichnung"), record.bezeichnung},
        {QStringLiteral("GRPNR"), QStringLiteral("Gruppe"), record.grpNr ? QString::number(*record.grpNr) : QString()},
        {QStringLiteral("PREIS"), QStringLiteral("VK-Preis"), priced ? QStringLiteral("priced") : QString()},
    });
}

QList<BebRecord> BebStore::services(const QString &orderBy)
{
    QList<BebRecord> records;
    // orderBy is appended as text, not bound, so it must be a complete ORDER BY list.
    const QString sql = QStringLiteral("SELECT ") + kSelectColumns
                        + QStringLiteral(" FROM BEB WHERE (GRPNR <> ?) ORDER BY ") + orderBy;
    for (const fb::Row &row : m_data.db().query(sql, {kBebMaterialGroup}))
        records << recordOf(row);
    return records;
}

std::optional<BebRecord> BebStore::load(int satzNr)
{
    const QList<fb::Row> rows =
        m_data.db().query(QStringLiteral("SELECT ") + kSelectColumns + QStringLiteral(" FROM BEB WHERE SATZNR = ?"),
                          {satzNr});
    // No row, for example after a deletion elsewhere, gives nullopt.
    if (rows.isEmpty())
        return std::nullopt;
    return recordOf(rows.first());
}

QString BebStore::fitted(const QString &column, const QString &text)
{
    return ColumnLengths::of(m_data).fitted({QStringLiteral("BEB"), column}, text);
}

QList<BebGroup> BebStore::serviceGroups()
{
    QList<BebGroup> groups;
    for (const fb::Row &row : m_data.db().query(
             QStringLiteral("SELECT NR, BEZEICHNUNG FROM BEBGRP WHERE NR > ? ORDER BY NR"), {kBebMaterialGroup}))
        groups << BebGroup{row[0].toInt(), row[1].toString()};
    return groups;
}

void BebStore::save(BebRecord &record, const BebRecord *before)
{
    // Works on a copy, so the caller's record changes only after the commit succeeds.
    BebRecord row = record;
    if (!row.grpNr)
        row.grpNr = m_defaultGroup;
    if (row.istPrivat.isEmpty())
        row.istPrivat = QStringLiteral("F");
    if (!row.anzahlInPos)
        row.anzahlInPos = 0.0;
    // Rounding comes before validation. A service price that rounds to 0 is therefore refused as
    // missing.
    row.preis = roundedUnitPrice(row.preis);
    row.ekPreis = roundedUnitPrice(row.ekPreis);
    row.empfVkPreis = roundedUnitPrice(row.empfVkPreis);
    row.kassenzuschuss = roundedUnitPrice(row.kassenzuschuss);
    if (const std::optional<MissingField> missing = firstMissingBebField(row))
        throw BebRefusal(missing->message, missing->control);

    fb::Database &db = m_data.db();
    const QStringList &columns = bebStoredColumns();
    const QVariantList values = bebStoredValues(row);
    try {
        if (row.satzNr == 0) {
            const int satzNr = int(m_data.GetGenID(QStringLiteral("GEN_BEBSATZNR")));
            // 27 places: SATZNR, the 24 stored columns, and KOMBI and KNKOMBI, which start at 0.
            db.execute(QStringLiteral("INSERT INTO BEB (SATZNR, ") + columns.join(QStringLiteral(", "))
                           + QStringLiteral(", KOMBI, KNKOMBI) VALUES (") + placeholders(columns.size() + 3)
                           + QLatin1Char(')'),
                       QVariantList{satzNr} + values + QVariantList{0, 0});
            // SATZNR is set in the copy only after the INSERT has run.
            row.satzNr = satzNr;
        } else {
            // Without before, old stays empty, and the before check below lets every column
            // through.
            const QVariantList old = before ? bebStoredValues(*before) : QVariantList();
            QStringList assignments;
            QVariantList changed;
            for (qsizetype i = 0; i < columns.size(); ++i) {
                // A column whose stored value equals the before value is left out of the UPDATE,
                // so another workstation's change to it survives.
                if (before && old.at(i) == values.at(i))
                    continue;
                assignments << columns.at(i) + QStringLiteral(" = ?");
                changed << values.at(i);
            }
            // Nothing changed means no statement is sent, but the commit below still runs. An
            // UPDATE that affects 0 rows is taken to mean the row was deleted meanwhile.
            if (!assignments.isEmpty()
                && db.execute(QStringLiteral("UPDATE BEB SET ") + assignments.join(QStringLiteral(", "))
                                  + QStringLiteral(" WHERE SATZNR = ?"),
                              changed + QVariantList{row.satzNr})
                       == 0)
                throw std::runtime_error("Der Eintrag wurde inzwischen an einem anderen Arbeitsplatz gelöscht.");
        }
    } catch (const fb::Error &error) {
        // Only the number's own constraint: a clash of SATZNR is a different fault.
        if (error.isUniqueViolation() && error.message().contains(QLatin1String("UQ_BEB_NR")))
            throw BebRefusal(QStringLiteral("Die BEB-Nr ist schon vergeben."), QStringLiteral("NR"));
        // Every other database error passes on unchanged.
        throw;
    }
    m_data.CommitChanges();
    // Copies back the defaults, rounded prices and new SATZNR.
    record = row;
}

}
