#pragma once
#include "common/requiredfields.h"
#include "common/storerefusal.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>
#include <stdexcept>

namespace velmo {

class TdmAllData;

// One row of BEB. Empty texts and missing numbers are stored as NULL.
struct BebRecord
{
    int satzNr = 0;  // SATZNR; 0 until the row is stored
    QString nr;      // the "BEB-Nr" typed on documents, unique
    std::optional<int> grpNr;
    QString bezeichnung;
    QString istPrivat;  // "T" private, "F" statutory (BEL)
    std::optional<double> planzeit;
    std::optional<double> preis;  // "VK-Preis", the base of every price list
    std::optional<double> ekPreis;
    std::optional<double> empfVkPreis;
    std::optional<double> richtwert;
    std::optional<double> kassenzuschuss;
    std::optional<double> mwstSatz;  // percent
    std::optional<int> meNr;         // MENGENEINHEITEN.NR
    std::optional<int> matTyp;       // 0 alloy, 1 tooth, 2 solder, 3 other, 4 non-precious alloy
    std::optional<double> bestand;
    std::optional<double> mindestbestand;
    std::optional<double> anzahlInPos;  // most per document position, 0 = no limit
    QString chargenNr;
    QString ceKennzeichen;
    QString hersteller;
    QString herstellerArtNr;
    QString lieferant;
    QString inhaltsstoffe;
    QString zusatztext;
    // A material that stays in the patient (an implant): its documents are kept 15 years instead of 10.
    bool implantierbar = false;

    // Read only: the numbers of combination rules the item owns, and the name of its group.
    int kombi = 0;
    int knKombi = 0;
    QString grpBezeichnung;
};

// A catalogue group (BEBGRP).
struct BebGroup
{
    int nr = 0;
    QString bezeichnung;
};

// The stored values of a record, one per column of bebStoredColumns() (the read-only columns left out).
QVariantList bebStoredValues(const BebRecord &record);
const QStringList &bebStoredColumns();

// Why a row is not stored: the message and the column (NR, BEZEICHNUNG, GRPNR, PREIS) to correct.
class BebRefusal : public StoreRefusal
{
public:
    BebRefusal(const QString &message, const QString &column)
        : StoreRefusal(message.toStdString()), m_message(message), m_column(column) {}
    const QString &message() const { return m_message; }
    const QString &column() const { return m_column; }

private:
    QString m_message;
    QString m_column;
};

// The first value, in the order of the grid, that a service needs and lacks: number, name, group and a
// price other than zero. A material (group 1) needs only its number ("Nr") and a price, 0 included.
// Message "Das Feld … muß einen Wert haben.", control = the column name.
std::optional<MissingField> firstMissingBebField(const BebRecord &record);

// Reads and writes the catalogue rows.
class BebStore
{
public:
    // `defaultGroup`: the group a row without one gets when it is stored.
    BebStore(TdmAllData &data, std::optional<int> defaultGroup) : m_data(data), m_defaultGroup(defaultGroup) {}

    // The services (every group but the material group) in the given order; `orderBy` is one of the
    // fixed texts of bebOrderBy().
    QList<BebRecord> services(const QString &orderBy);
    std::optional<BebRecord> load(int satzNr);
    // The text cut to what the BEB column holds.
    QString fitted(const QString &column, const QString &text);
    // The groups a service may belong to (all but the material group), in number order.
    QList<BebGroup> serviceGroups();

    // Stores the record and commits. Before: a row without group gets the default group, without
    // ISTPRIVAT "F", without ANZAHLINPOS 0; the prices and the subsidy are per unit and keep four
    // decimals (a material at 0.004 has a price; one that rounds to 0 has none). A new row (satzNr 0) gets the
    // next number of GEN_BEBSATZNR, set in the record once the row is written. A stored row is updated
    // only in the columns that differ from `before` (all columns without it), so that what another
    // workstation changed meanwhile in other columns stays.
    //
    // Throws BebRefusal for a missing value (see firstMissingBebField) and for a number that another
    // item has ("Die BEB-Nr ist schon vergeben."); fb::Error for other database errors (e.g. a character
    // outside Latin-1); std::runtime_error when the row was deleted meanwhile. Nothing is written then
    // and the record is unchanged.
    void save(BebRecord &record, const BebRecord *before = nullptr);

private:
    TdmAllData &m_data;
    std::optional<int> m_defaultGroup;
};

}
