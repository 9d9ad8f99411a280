/*
 * Loads, checks, stores and deletes rows of KUNDEN. customers() names the table, its generator and
 * the edited columns, and editedValues() must yield the record's values in exactly that column
 * order, because saveRow writes them by position. save first refuses a bad bank account or a short
 * name another customer already has, then writes the row, then brings the dunning block in
 * MAHNSPERREKUNDE in line with the record. remove refuses while documents still refer to the
 * customer, and otherwise deletes the customer's prices and the customer under one savepoint.
 */
#include "masterdata/customerstore.h"
#include "data/datamodule.h"
#include "common/storerefusal.h"
#include "data/fb/savepointguard.h"
#include "masterdata/dunningblock.h"
#include "exchange/bankaccount.h"
#include "masterdata/references.h"
#include "masterdata/stampedtable.h"

namespace velmo {

namespace {

// KUNDEN with the edited columns, in the order of editedValues().
const StampedTable &customers()
{
    // Adding or moving a column here needs the same change in editedValues(), or values land in
    // the wrong columns. The last argument is the text shown when the row was deleted at another
    // workstation.
    static const StampedTable table{QStringLiteral("KUNDEN"), QStringLiteral("GEN_KUNDENNR"), {
        QStringLiteral("KRZ"),     QStringLiteral("ANREDE"),       QStringLiteral("TITEL"),
        QStringLiteral("NAME"),    QStringLiteral("STRASSE"),      QStringLiteral("PLZ"),
        QStringLiteral("ORT"),     QStringLiteral("LAND"),         QStringLiteral("TEL1"),
        QStringLiteral("TEL2"),    QStringLiteral("TEL3"),         QStringLiteral("TEL4"),
        QStringLiteral("FAX"),     QStringLiteral("EMAIL"),        QStringLiteral("KZVNR"),
        QStringLiteral("ZANR"),    QStringLiteral("ABRBEREICH"),   QStringLiteral("BLZ"),
        QStringLiteral("KONTONR"), QStringLiteral("BANK"),         QStringLiteral("PLGESETZLICH"),
        QStringLiteral("SKONTO"),  QStringLiteral("ZAHLUNGSZIEL"), QStringLiteral("GEBURTSTAG"),
        QStringLiteral("INFOTEXT"), QStringLiteral("PHOTO"),        QStringLiteral("IBAN"),
        QStringLiteral("BIC"),      QStringLiteral("DEBITORKONTO")},
        "Der Kunde wurde inzwischen an einem anderen Arbeitsplatz gelöscht."};
    return table;
}

// Empty text and absent numbers become NULL rather than '' or 0, while skonto and zahlungsziel are
// always written as numbers, so 0 stays 0. The BIC is trimmed and upper-cased before the empty
// check, so "  " is stored as NULL.
QVariantList editedValues(const CustomerRecord &r)
{
    return {nullIfEmpty(r.krz),     nullIfNone(r.anrede),  nullIfNone(r.titel),   nullIfEmpty(r.name),
            nullIfEmpty(r.strasse), nullIfEmpty(r.plz),    nullIfEmpty(r.ort),    nullIfEmpty(r.land),
            nullIfEmpty(r.tel1),    nullIfEmpty(r.tel2),   nullIfEmpty(r.tel3),   nullIfEmpty(r.tel4),
            nullIfEmpty(r.fax),     nullIfEmpty(r.email),  nullIfEmpty(r.kzvnr),  nullIfEmpty(r.zanr),
            nullIfEmpty(r.abrbereich), nullIfEmpty(r.blz), nullIfEmpty(r.kontonr), nullIfEmpty(r.bank),
            nullIfNone(r.plGesetzlich), r.skonto,          r.zahlungsziel,        nullIfInvalid(r.geburtstag),
            nullIfEmpty(r.infotext), nullIfEmpty(r.photo),  nullIfEmpty(normalizedIban(r.iban)),
            nullIfEmpty(r.bic.trimmed().toUpper()), nullIfNone(r.debitorKonto)};
}

}

// Krz is checked before Name, so a record that lacks both reports Krz.
std::optional<MissingField> firstMissingCustomerField(const CustomerRecord &record)
{
    return firstMissingField({{QStringLiteral("Krz"), QStringLiteral("Kürzel"), record.krz},
                              {QStringLiteral("Name"), QStringLiteral("Name"), record.name}});
}

// Returns nullopt when no row has this number. The flag keineMahnungen is not a KUNDEN column and
// is read with a separate query.
std::optional<CustomerRecord> CustomerStore::load(int nr)
{
    const std::optional<fb::Row> found = loadRow(m_data, customers(), nr);
    if (!found)
        return std::nullopt;
    const fb::Row &row = *found;
    // Columns are looked up by name, so the order of the loaded row's columns does not matter
    // here.
    auto text = [&row](const char *column) { return row[QLatin1String(column)].toString(); };
    CustomerRecord r;
    r.nr = row[QStringLiteral("NR")].toInt();
    r.krz = text("KRZ");
    r.anrede = optionalNumber(row[QStringLiteral("ANREDE")]);
    r.titel = optionalNumber(row[QStringLiteral("TITEL")]);
    r.name = text("NAME");
    r.strasse = text("STRASSE");
    r.plz = text("PLZ");
    r.ort = text("ORT");
    r.land = text("LAND");
    r.tel1 = text("TEL1");
    r.tel2 = text("TEL2");
    r.tel3 = text("TEL3");
    r.tel4 = text("TEL4");
    r.fax = text("FAX");
    r.email = text("EMAIL");
    r.kzvnr = text("KZVNR");
    r.zanr = text("ZANR");
    r.abrbereich = text("ABRBEREICH");
    r.blz = text("BLZ");
    r.kontonr = text("KONTONR");
    r.iban = text("IBAN");
    r.bic = text("BIC");
    r.bank = text("BANK");
    r.plGesetzlich = optionalNumber(row[QStringLiteral("PLGESETZLICH")]);
    r.skonto = row[QStringLiteral("SKONTO")].toDouble();
    r.zahlungsziel = row[QStringLiteral("ZAHLUNGSZIEL")].toInt();
    r.geburtstag = row[QStringLiteral("GEBURTSTAG")].toDate();
    r.infotext = text("INFOTEXT");
    r.photo = row[QStringLiteral("PHOTO")].toByteArray();
    r.debitorKonto = optionalNumber(row[QStringLiteral("DEBITORKONTO")]);
    r.keineMahnungen = customerDunningBlocked(m_data, r.nr);
    r.stamps = stampsOf(row);
    return r;
}

void CustomerStore::save(CustomerRecord &record)
{
    // The bank check runs before any query, so an invalid IBAN/BIC is refused without touching the
    // database.
    if (const QString problem = bankAccountProblem(record.iban, record.bic); !problem.isEmpty())
        throw StoreRefusal(problem.toStdString());
    // A short name is the customer's folder of XML files and what the staff type: one customer each, whatever
    // the letter case (the database's unique index refuses it too).
    const QList<fb::Row> holder = m_data.db().query(
        QStringLiteral("SELECT FIRST 1 KRZ, NAME FROM KUNDEN WHERE UPPER(TRIM(KRZ)) = UPPER(TRIM(CAST(? AS VARCHAR(30)))) "
                       "AND NR <> ?"),
        {record.krz, record.nr});
    // The message shows the requested short name, then the holder's NAME (column 1) and KRZ
    // (column 0), all trimmed.
    if (!holder.isEmpty())
        throw StoreRefusal(QStringLiteral("Das Kürzel \"%1\" hat schon der Kunde \"%2\" (%3). Jeder Kunde braucht ein "
                                          "eigenes Kürzel.")
                               .arg(record.krz.trimmed(), holder.first().value(1).toString().trimmed(),
                                    holder.first().value(0).toString().trimmed())
                               .toStdString());
    // saveRow's result is written back: a new record gets its generator number here, and the
    // dunning block below must use that number rather than 0.
    record.nr = saveRow(m_data, customers(), record.nr, editedValues(record));
    // The block is written and a further commit made only when the flag differs from what is
    // stored.
    if (record.keineMahnungen != customerDunningBlocked(m_data, record.nr)) {
        writeCustomerDunningBlock(m_data, record.nr, record.keineMahnungen);
        m_data.CommitChanges();
    }
}

void CustomerStore::remove(int nr)
{
    fb::Database &db = m_data.db();
    // A customer of documents stays: they would print without address and make no e-invoice.
    static const QList<Referrer> documents{{"RECHNUNG", "KUNDENNR", "Rechnung", "Rechnungen"},
                                           {"ANGEBOT", "KUNDENNR", "Angebot", "Angebote"},
                                           {"AUFTRAG", "KUNDENNR", "Auftrag", "Aufträge"},
                                           {"KULANZ", "KUNDENNR", "Kulanz", "Kulanzen"}};
    // An empty text means no document refers to the customer; otherwise the text names the
    // references for the message.
    const QString references = referencesTo(db, documents, nr);
    if (!references.isEmpty())
        throw StoreRefusal(QStringLiteral("Der Kunde \"%1\" kann nicht gelöscht werden: zu ihm gibt es noch %2.")
                               .arg(db.scalar(QStringLiteral("SELECT KRZ FROM KUNDEN WHERE NR = ?"), {nr}).toString().trimmed(),
                                    references)
                               .toStdString());
    // The guard holds the header's all-or-nothing promise for the two deletes: if either throws
    // before release(), neither stays in place.
    fb::SavepointGuard guard(db);
    // Prices are deleted first, so no PREISE row is left referring to a deleted customer.
    db.execute(QStringLiteral("DELETE FROM PREISE WHERE KUNDENNR = ?"), {nr});
    db.execute(QStringLiteral("DELETE FROM KUNDEN WHERE NR = ?"), {nr});
    guard.release();
    m_data.CommitChanges();
}

}
