/*
 * Reads price lists and their prices, writes single hand-edited prices and deletes lists after
 * checking that nothing uses them. Every list query shares one column list and is mapped by
 * listOf, so each reader returns the same StoredPriceList shape. Writes commit through the data
 * module only after they succeed; the deletion runs both DELETEs under a savepoint guard.
 */
#include "catalogue/priceliststore.h"
#include "common/textutils.h"
#include "data/datamodule.h"
#include "data/fb/savepointguard.h"

#include <stdexcept>

namespace velmo {

namespace {

// Ends in a space so that a WHERE or ORDER BY clause can be appended directly; listOf reads each
// column by name, so a column added here must also be read there.
const QString kListColumns = QStringLiteral(
    "SELECT NR, BEZEICHNUNG, BEL2PL, BEL2FAKTOR, PRIVATPL, PRIVATFAKTOR, MATERIALPL, MATERIALFAKTOR, FAKTOR "
    "FROM PREISLST ");

// Reads by column name, so the order of the columns in kListColumns does not matter.
StoredPriceList listOf(const fb::Row &row)
{
    StoredPriceList list;
    list.nr = row[QStringLiteral("NR")].toInt();
    list.bezeichnung = row[QStringLiteral("BEZEICHNUNG")].toString();
    list.bel2Pl = row[QStringLiteral("BEL2PL")].toInt();
    list.bel2Faktor = row[QStringLiteral("BEL2FAKTOR")].toDouble();
    list.privatPl = row[QStringLiteral("PRIVATPL")].toInt();
    list.privatFaktor = row[QStringLiteral("PRIVATFAKTOR")].toDouble();
    list.materialPl = row[QStringLiteral("MATERIALPL")].toInt();
    list.materialFaktor = row[QStringLiteral("MATERIALFAKTOR")].toDouble();
    list.faktor = row[QStringLiteral("FAKTOR")].toDouble();
    return list;
}

}

SectionSource StoredPriceList::sourceOf(TBEBType section) const
{
    // Each section maps to its own pair of columns: btBEL to BEL2PL/BEL2FAKTOR, btPrivat to
    // PRIVATPL/PRIVATFAKTOR, btMaterial to MATERIALPL/MATERIALFAKTOR.
    switch (section) {
    case TBEBType::btBEL: return {bel2Pl, bel2Faktor};
    case TBEBType::btPrivat: return {privatPl, privatFaktor};
    case TBEBType::btMaterial: return {materialPl, materialFaktor};
    }
    // A value outside the three sections gets the default source: base prices at 0 %.
    return {};
}

QList<StoredPriceList> PriceListStore::lists(Order order)
{
    // By name, ties are broken by number, so lists with the same name keep a fixed order.
    const QString sql = kListColumns + (order == Order::ByNumber ? QStringLiteral("ORDER BY NR")
                                                                 : QStringLiteral("ORDER BY BEZEICHNUNG, NR"));
    QList<StoredPriceList> result;
    for (const fb::Row &row : m_data.db().query(sql))
        result.append(listOf(row));
    return result;
}

std::optional<StoredPriceList> PriceListStore::list(int nr)
{
    const QList<fb::Row> rows = m_data.db().query(kListColumns + QStringLiteral("WHERE NR = ?"), {nr});
    if (rows.isEmpty())
        return std::nullopt;
    return listOf(rows.first());
}

QList<StoredPrice> PriceListStore::prices(int listNr)
{
    QList<StoredPrice> result;
    // The LEFT JOIN keeps price rows whose item no longer exists in BEB, so the list still shows
    // them. The row is then read by position, in the order of the SELECT.
    const QList<fb::Row> rows = m_data.db().query(
        QStringLiteral("SELECT P.BEBSATZNR, P.BEBNR, B.BEZEICHNUNG, P.PREIS "
                       "FROM PREISE P LEFT JOIN BEB B ON B.SATZNR = P.BEBSATZNR "
                       "WHERE P.PREISLISTENNR = ? ORDER BY P.BEBNR, P.BEBSATZNR"),
        {listNr});
    for (const fb::Row &row : rows) {
        StoredPrice price;
        price.bebSatzNr = row[0].toInt();
        price.bebNr = row[1].toString();
        price.bezeichnung = row[2].toString();
        // A NULL PREIS leaves preis empty, so the grid can tell "no price" from a price of 0.
        if (!row[3].isNull())
            price.preis = row[3].toDouble();
        result.append(price);
    }
    return result;
}

void PriceListStore::setPrice(int listNr, int bebSatzNr, double price)
{
    // execute returns the number of rows it changed; the price is rounded to four decimals before
    // it is stored.
    const int changed = m_data.db().execute(
        QStringLiteral("UPDATE PREISE SET PREIS = ? WHERE PREISLISTENNR = ? AND BEBSATZNR = ?"),
        {roundUnitPrice(price), listNr, bebSatzNr});
    // No row changed means the list has no row for that item, so nothing is committed and the
    // caller learns that the row is gone.
    if (changed == 0)
        throw std::runtime_error("Der Preis wurde inzwischen an einem anderen Arbeitsplatz gelöscht.");
    m_data.CommitChanges();
}

int PriceListStore::customersUsing(int listNr)
{
    return m_data.db().scalar(QStringLiteral("SELECT COUNT(NR) FROM KUNDEN WHERE PLGESETZLICH = ?"), {listNr}).toInt();
}

QStringList PriceListStore::listsTakingPricesFrom(int listNr)
{
    QStringList names;
    // NR <> ? leaves out the list itself, so a section that takes its prices from its own list
    // does not stop the deletion.
    const QList<fb::Row> rows = m_data.db().query(
        QStringLiteral("SELECT BEZEICHNUNG FROM PREISLST WHERE NR <> ? AND (BEL2PL = ? OR PRIVATPL = ? OR MATERIALPL = ?) "
                       "ORDER BY BEZEICHNUNG, NR"),
        {listNr, listNr, listNr, listNr});
    for (const fb::Row &row : rows)
        names << row[0].toString();
    return names;
}

QString PriceListStore::removeUnlessUsed(int listNr)
{
    // Both checks run before any write, so a refusal changes nothing.
    if (customersUsing(listNr) > 0)
        return QStringLiteral("Die Preisliste wird von Kunden benutzt.\rSie kann nicht gelöscht werden.");
    if (const QStringList sources = listsTakingPricesFrom(listNr); !sources.isEmpty()) {
        QStringList quoted;
        for (const QString &name : sources)
            quoted << QLatin1Char('"') + name + QLatin1Char('"');
        // One source gives «der Preisliste "A"», two give «den Preislisten "A", "B"».
        const QString users = sources.size() == 1
                                  ? QString(QStringLiteral("der Preisliste ") + quoted.first())
                                  : QString(QStringLiteral("den Preislisten ") + quoted.join(QStringLiteral(", ")));
        return QStringLiteral("Die Preisliste wird von %1 als Quelle benutzt.\rSie kann nicht gelöscht werden.")
            .arg(users);
    }
    fb::Database &db = m_data.db();
    fb::SavepointGuard guard(db);
    db.execute(QStringLiteral("DELETE FROM PREISLST WHERE NR = ?"), {listNr});
    db.execute(QStringLiteral("DELETE FROM PREISE WHERE PREISLISTENNR = ?"), {listNr});
    // The guard is released only after both DELETEs, so an exception from either leaves it
    // unreleased and neither deletion stays.
    guard.release();
    m_data.CommitChanges();
    // An empty text tells the caller that the list was deleted.
    return {};
}

}
