/*
 * Finds a catalogue item together with its price in one price list, for document positions. Both
 * finders append their item condition to one shared SELECT, run it through a statement that is
 * prepared on first use and kept in a member, and map the first row. Because the SQL requires a
 * price, an item without a price in the list looks the same as an unknown item. storedPrice reads
 * only the price, through a third kept statement, and tells a missing row by 0.
 */
#include "catalogue/pricelookup.h"
#include "catalogue/pricelistsettings.h"
#include "data/datamodule.h"

namespace velmo {

namespace {

// The item joined with its row in the list and the list itself; the price must be there.
const QString kPricedItem = QStringLiteral(
    "SELECT BEB.SATZNR AS BEBSATZNR, BEB.NR AS BEBNR, BEB.BEZEICHNUNG AS BEBBEZEICHNUNG, "
    "BEB.GRPNR AS BEBGRPNR, BEB.KOMBI AS BEBKOMBI, BEB.ISTPRIVAT AS BEBISTPRIVAT, "
    "BEB.ANZAHLINPOS AS BEBANZAHLINPOS, PREISE.PLANZEIT AS PREISEPLANZEIT, PREISE.PREIS AS PREISEPREIS, "
    "PREISLST.BEZEICHNUNG AS PREISLSTBEZEICHNUNG, PREISLST.FAKTOR AS PREISLSTFAKTOR, "
    "BEB.KNKOMBI AS BEBKNKOMBI, BEB.MWSTSATZ AS MWSTSATZ "
    "FROM BEB JOIN PREISE ON BEB.SATZNR = PREISE.BEBSATZNR "
    "JOIN PREISLST ON PREISE.PREISLISTENNR = PREISLST.NR "
    "WHERE PREISE.PREISLISTENNR = ? AND PREISE.PREIS IS NOT NULL AND ");

// Only the first row counts; an empty result gives nothing. Columns are read by the aliases set in
// kPricedItem.
std::optional<PricedItem> itemOf(const QList<fb::Row> &rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    const fb::Row &row = rows.first();
    PricedItem item;
    item.bebSatzNr = row[QStringLiteral("BEBSATZNR")].toInt();
    item.bebNr = row[QStringLiteral("BEBNR")].toString();
    item.bebBezeichnung = row[QStringLiteral("BEBBEZEICHNUNG")].toString();
    item.bebGrpNr = row[QStringLiteral("BEBGRPNR")].toInt();
    item.bebKombi = row[QStringLiteral("BEBKOMBI")].toInt();
    item.bebIstPrivat = row[QStringLiteral("BEBISTPRIVAT")].toString();
    item.bebAnzahlInPos = row[QStringLiteral("BEBANZAHLINPOS")].toDouble();
    item.preisePlanzeit = row[QStringLiteral("PREISEPLANZEIT")].toDouble();
    item.preisePreis = row[QStringLiteral("PREISEPREIS")].toDouble();
    item.preislstBezeichnung = row[QStringLiteral("PREISLSTBEZEICHNUNG")].toString();
    item.preislstFaktor = row[QStringLiteral("PREISLSTFAKTOR")].toDouble();
    item.bebKnKombi = row[QStringLiteral("BEBKNKOMBI")].toInt();
    item.mwstSatz = row[QStringLiteral("MWSTSATZ")].toDouble();
    return item;
}

}

PriceLookup::PriceLookup(TdmAllData &data) : m_data(data) {}

PriceLookup::~PriceLookup() = default;

// The SQL is used only on the first call for a given member; later calls return the kept statement
// and ignore the sql argument, so each member must always be passed the same SQL.
fb::Statement &PriceLookup::prepared(std::unique_ptr<fb::Statement> &statement, const QString &sql)
{
    if (!statement)
        statement = std::make_unique<fb::Statement>(m_data.db().prepare(sql));
    return *statement;
}

std::optional<PricedItem> PriceLookup::find(int bebSatzNr, int priceListNr)
{
    // The list number is bound first, because its placeholder comes in the shared WHERE before the
    // item condition.
    fb::Statement &statement = prepared(m_bySatzNr, kPricedItem + QStringLiteral("BEB.SATZNR = ?"));
    return itemOf(statement.query({priceListNr, bebSatzNr}));
}

std::optional<PricedItem> PriceLookup::findByNumber(const QString &bebNr, int priceListNr)
{
    // A text longer than BEB.NR could match no item and would be refused as a parameter, so it
    // returns nothing without a query.
    if (!fitsBebNr(m_data, bebNr))
        return std::nullopt;
    fb::Statement &statement = prepared(m_byNumber, kPricedItem + QStringLiteral("BEB.NR = ?"));
    return itemOf(statement.query({priceListNr, bebNr}));
}

double PriceLookup::storedPrice(int priceListNr, int bebSatzNr)
{
    fb::Statement &statement = prepared(
        m_price, QStringLiteral("SELECT PREIS FROM PREISE WHERE PREISLISTENNR = ? AND BEBSATZNR = ?"));
    const QList<fb::Row> rows = statement.query({priceListNr, bebSatzNr});
    // No row in the list gives 0.0, the same value as a stored price of 0.
    return rows.isEmpty() ? 0.0 : rows.first()[0].toDouble();
}

}
