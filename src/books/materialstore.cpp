/*
 * Loads and saves materials, which are the catalogue items of group 1, through a BebStore for that
 * group. Before the store's own checks it fills in the defaults a saved material needs. A save
 * commits twice: first the row, then its repricing in the price lists.
 */
#include "books/materialstore.h"
#include "catalogue/bebcatalogue.h"
#include "catalogue/pricelistgenerator.h"
#include "common/messages.h"
#include "common/requiredfields.h"
#include "data/datamodule.h"

namespace velmo {

double defaultMaterialVatRate(const RunValues &values)
{
    bool isNumber = false;
    // The option may use a decimal comma, so "7,0" reads as 7.0; an empty or non-numeric value
    // gives 19.
    const double rate = values.readText(QStringLiteral("MwSt")).trimmed().replace(QLatin1Char(','), QLatin1Char('.'))
                            .toDouble(&isNumber);
    return isNumber ? rate : 19.0;
}

MaterialStore::MaterialStore(TdmAllData &data) : m_data(data), m_store(data, kBebMaterialGroup) {}

BebRecord MaterialStore::newMaterial()
{
    BebRecord r;
    r.grpNr = kBebMaterialGroup;
    r.matTyp = 0;
    r.istPrivat = QStringLiteral("F");
    r.ekPreis = 0.0;
    r.preis = 0.0;
    r.empfVkPreis = 0.0;
    r.kassenzuschuss = 0.0;
    return r;
}

std::optional<BebRecord> MaterialStore::load(int satzNr)
{
    // An item of another group counts as absent.
    std::optional<BebRecord> record = m_store.load(satzNr);
    if (record && record->grpNr != kBebMaterialGroup)
        return std::nullopt;
    return record;
}

QList<Choice> MaterialStore::units()
{
    QList<Choice> units;
    for (const fb::Row &row :
         m_data.db().query(QStringLiteral("SELECT NR, KRZ FROM MENGENEINHEITEN ORDER BY KRZ, NR")))
        units << Choice{row[0].toInt(), row[1].toString()};
    return units;
}

QList<KombiPartner> MaterialStore::costStatementPartners(int satzNr)
{
    return combinationPartners(m_data, TKombiType::ktKNKombi, satzNr);
}

MaterialStore::Saved MaterialStore::save(BebRecord &record, const BebRecord *before)
{
    // Only a new row (SATZNR 0) with neither number nor name is dropped; an existing row goes on
    // to the checks.
    if (record.satzNr == 0 && record.nr.trimmed().isEmpty() && record.bezeichnung.trimmed().isEmpty())
        return Saved::Dropped;

    // The work is done on a copy, and record is overwritten only after the store's save has
    // returned. A refusal therefore leaves the caller's record untouched.
    BebRecord row = record;
    row.grpNr = kBebMaterialGroup;
    if (row.istPrivat.isEmpty())
        row.istPrivat = QStringLiteral("F");
    if (!row.anzahlInPos)
        row.anzahlInPos = 0.0;
    // The refusals come before the warning, so that a refused save does not warn in vain.
    if (const std::optional<MissingField> missing = firstMissingBebField(row))
        throw BebRefusal(missing->message, missing->control);
    // A missing rate and a rate of 0 both get the default after the warning.
    if (row.mwstSatz.value_or(0.0) == 0.0) {
        showWarning(QStringLiteral("MwSt wird auf den Standardwert gesetzt."));
        row.mwstSatz = defaultMaterialVatRate(m_data.values());
    }

    m_store.save(row, before);  // commits
    record = row;
    PriceListGenerator(m_data).repriceItem(record.satzNr);  // commits
    return Saved::Stored;
}

bool MaterialStore::recountCombinations() { return BebCatalogue(m_data).recountCombinationsUnlessLocked(); }

}
