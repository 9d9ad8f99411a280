#pragma once
#include <QList>
#include <QString>

namespace velmo {

class TdmAllData;

// The two kinds of combination rules. A material rule (BEBKOMBI) offers materials of group 1 with its
// owner; a cost-statement rule (BEBKNKOMBI) names the statutory items a private owner stands for.
enum class TKombiType { ktMatKombi = 0, ktKNKombi = 1 };

// One partner of a rule, with the number and name shown for it.
struct KombiPartner
{
    int satzNr = 0;
    QString nr;
    QString bezeichnung;

    bool operator==(const KombiPartner &) const = default;
};

// The stored partners of an owner, by number. The document editor offers them when the owner is entered.
QList<KombiPartner> combinationPartners(TdmAllData &data, TKombiType kind, int bebSatzNr);

// One edit of an owner's rules. The rules are copied into this connection's scratch rows of DUMMYKOMBI
// (marked with the session GUID, so workstations editing at the same time never see each other's rows),
// changed there, and replaced in one step by save().
//
//     KombiRuleEdit edit(data, TKombiType::ktMatKombi, owner);
//     edit.begin();
//     edit.addPartner(candidate);
//     edit.save();      // or discard()
//     edit.finish();    // recounts KOMBI / KNKOMBI
class KombiRuleEdit
{
public:
    KombiRuleEdit(TdmAllData &data, TKombiType kind, int ownerSatzNr);

    TKombiType kind() const { return m_kind; }
    int ownerSatzNr() const { return m_owner; }

    // Drops this connection's scratch rows (also those an earlier edit left) and copies the owner's
    // rules into them; commits.
    void begin();
    // "Matrial-Kombis für 0101 Krone" / "Kostennachweis-Kombis für …".
    QString caption();

    // The scratch rows, by number.
    QList<KombiPartner> rules();
    // The items that may become partners: group 1 for material rules, the items that are not private
    // for cost-statement rules; by number.
    QList<KombiPartner> candidates();

    // False when the partner is already in the list (nothing is added). Commits.
    bool addPartner(const KombiPartner &partner);
    void removePartner(int kombiSatzNr);  // commits

    // Replaces the owner's rules by the scratch rows and drops the scratch rows: all or nothing; commits.
    void save();
    // Drops the scratch rows without touching the rules; commits.
    void discard();
    // After the edit: recounts KOMBI and KNKOMBI of the catalogue; commits.
    void finish();

private:
    void deleteScratchRows();

    TdmAllData &m_data;
    TKombiType m_kind;
    int m_owner;
};

}
