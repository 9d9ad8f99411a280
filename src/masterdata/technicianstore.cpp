/*
 * Maps TechnicianRecord to and from TECHNIKER through the stamped-table helpers. load reads one
 * row by number and copies each column into a record; save hands the edited values to saveRow,
 * which binds them by position, so editedValues must follow the column list of technicians()
 * exactly. remove refuses, with a message naming the technician, while positions still refer to
 * him, and otherwise deletes and commits.
 */
#include "masterdata/technicianstore.h"
#include "data/datamodule.h"
#include "common/storerefusal.h"
#include "masterdata/references.h"
#include "masterdata/stampedtable.h"

namespace velmo {

namespace {

// TECHNIKER with the edited columns, in the order of editedValues().
const StampedTable &technicians()
{
    // Built once on first call; this column order is the binding order of editedValues.
    static const StampedTable table{QStringLiteral("TECHNIKER"), QStringLiteral("GEN_TECHNIKERNR"), {
        QStringLiteral("KRZ"),          QStringLiteral("NAME"),               QStringLiteral("VORNAME"),
        QStringLiteral("ANREDENR"),     QStringLiteral("STRASSE"),            QStringLiteral("PLZ"),
        QStringLiteral("ORT"),          QStringLiteral("TEL1"),               QStringLiteral("TEL2"),
        QStringLiteral("FAX"),          QStringLiteral("ABTEILUNGSNR"),       QStringLiteral("SOLLUMSATZPROMONAT"),
        QStringLiteral("PROVISIONSFAKTOR"), QStringLiteral("SOLLZEITMINPROTAG"), QStringLiteral("URLAUBSTAGE"),
        QStringLiteral("FEHLSTUNDEN"),  QStringLiteral("EINTRITT"),           QStringLiteral("AUSTRITT"),
        QStringLiteral("BANKNAME"),     QStringLiteral("BLZ"),                QStringLiteral("BANKKONTONR"),
        QStringLiteral("GEBURTSTAG"),   QStringLiteral("INFOTEXT")},
        "Der Techniker wurde inzwischen an einem anderen Arbeitsplatz gelöscht."};
    return table;
}

QVariantList editedValues(const TechnicianRecord &r)
{
    // The target turnover, commission factor, target minutes, holidays and absence hours are
    // passed unwrapped; every other value goes through the null helper for its kind: text,
    // optional number or date.
    return {nullIfEmpty(r.krz),      nullIfEmpty(r.name),        nullIfEmpty(r.vorname),
            nullIfNone(r.anredeNr),  nullIfEmpty(r.strasse),     nullIfEmpty(r.plz),
            nullIfEmpty(r.ort),      nullIfEmpty(r.tel1),        nullIfEmpty(r.tel2),
            nullIfEmpty(r.fax),      nullIfNone(r.abteilungsNr), r.sollUmsatzProMonat,
            r.provisionsfaktor,      r.sollzeitMinProTag,        r.urlaubstage,
            r.fehlstunden,           nullIfInvalid(r.eintritt),  nullIfInvalid(r.austritt),
            nullIfEmpty(r.bankname), nullIfEmpty(r.blz),         nullIfEmpty(r.bankkontonr),
            nullIfInvalid(r.geburtstag), nullIfEmpty(r.infotext)};
}

}

std::optional<MissingField> firstMissingTechnicianField(const TechnicianRecord &record)
{
    // Only the short name is required, checked as control Krz with the label Kürzel.
    return firstMissingField({{QStringLiteral("Krz"), QStringLiteral("Kürzel"), record.krz}});
}

std::optional<TechnicianRecord> TechnicianStore::load(int nr)
{
    const std::optional<fb::Row> found = loadRow(m_data, technicians(), nr);
    // No row for nr gives std::nullopt, so a caller can tell a missing technician from a loaded
    // one.
    if (!found)
        return std::nullopt;
    const fb::Row &row = *found;
    auto text = [&row](const char *column) { return row[QLatin1String(column)].toString(); };
    // A NULL column reads as 0 through toInt, so the counts never come back empty.
    auto number = [&row](const char *column) { return row[QLatin1String(column)].toInt(); };
    TechnicianRecord r;
    r.nr = number("NR");
    r.krz = text("KRZ");
    r.name = text("NAME");
    r.vorname = text("VORNAME");
    // The salutation and department references are read into optionals rather than plain numbers.
    r.anredeNr = optionalNumber(row[QStringLiteral("ANREDENR")]);
    r.strasse = text("STRASSE");
    r.plz = text("PLZ");
    r.ort = text("ORT");
    r.tel1 = text("TEL1");
    r.tel2 = text("TEL2");
    r.fax = text("FAX");
    r.abteilungsNr = optionalNumber(row[QStringLiteral("ABTEILUNGSNR")]);
    r.sollUmsatzProMonat = row[QStringLiteral("SOLLUMSATZPROMONAT")].toDouble();
    r.provisionsfaktor = row[QStringLiteral("PROVISIONSFAKTOR")].toDouble();
    r.sollzeitMinProTag = number("SOLLZEITMINPROTAG");
    r.urlaubstage = number("URLAUBSTAGE");
    r.fehlstunden = number("FEHLSTUNDEN");
    // A NULL date column gives an invalid QDate.
    r.eintritt = row[QStringLiteral("EINTRITT")].toDate();
    r.austritt = row[QStringLiteral("AUSTRITT")].toDate();
    r.bankname = text("BANKNAME");
    r.blz = text("BLZ");
    r.bankkontonr = text("BANKKONTONR");
    r.geburtstag = row[QStringLiteral("GEBURTSTAG")].toDate();
    r.infotext = text("INFOTEXT");
    r.stamps = stampsOf(row);
    return r;
}

void TechnicianStore::save(TechnicianRecord &record)
{
    // Writing back the returned number turns a new record (nr 0) into the stored one, so a second
    // save updates instead of inserting again.
    record.nr = saveRow(m_data, technicians(), record.nr, editedValues(record));
}

void TechnicianStore::remove(int nr)
{
    // A technician of positions stays: the statistics and the job sheets name him.
    static const QList<Referrer> positions{{"POSITIONEN", "TECHNIKERNR", "Position", "Positionen"}};
    // Counts POSITIONEN rows with TECHNIKERNR = nr; e.g. two such rows give "2 Positionen", none
    // give an empty string.
    const QString references = referencesTo(m_data.db(), positions, nr);
    // The refusal is thrown before any delete, naming the technician by his trimmed short name.
    if (!references.isEmpty())
        throw StoreRefusal(QStringLiteral("Der Techniker \"%1\" kann nicht gelöscht werden: zu ihm gibt es noch %2.")
                               .arg(m_data.db().scalar(QStringLiteral("SELECT KRZ FROM TECHNIKER WHERE NR = ?"), {nr}).toString().trimmed(),
                                    references)
                               .toStdString());
    // A number with no row deletes nothing and is still committed.
    m_data.db().execute(QStringLiteral("DELETE FROM TECHNIKER WHERE NR = ?"), {nr});
    m_data.CommitChanges();
}

}
