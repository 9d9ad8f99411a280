#pragma once
#include <QString>
#include <functional>
#include <optional>

namespace velmo {

class TdmAllData;

// Catalogue group 1 holds the materials; every other group holds services.
inline constexpr int kBebMaterialGroup = 1;

// The kind of a catalogue item: material by its group, otherwise private or statutory (BEL) by ISTPRIVAT.
enum class TBEBType { btBEL = 0, btPrivat = 1, btMaterial = 2 };

// The kind rule on the stored values (`istPrivat` "T" = private; anything else, NULL too, = BEL).
TBEBType bebTypeOf(std::optional<int> grpNr, const QString &istPrivat);

// The catalogue look-ups and clean-ups that other windows share, on the data module's connection.
//
// The clean-ups (Del…) do not commit: they are steps of larger deletions that commit as a whole.
class BebCatalogue
{
public:
    explicit BebCatalogue(TdmAllData &data) : m_data(data) {}

    // btBEL for an item that does not exist.
    TBEBType GetBEBType(int satzNr);
    // The name of the item's unit of quantity; empty when it has none.
    QString GetBEBMEKrz(int satzNr);
    // The first item, in number order, whose number starts with `nrPrefix` (taken literally, "%" and
    // "_" included); 0 when there is none or the text is longer than any number.
    int GetBEBSatzNrFromNr(const QString &nrPrefix);
    // Empty when there is no such item.
    QString GetBEBNrFromSatzNr(int satzNr);
    // The document positions that use the item.
    int GetBEBCountInPos(int satzNr);

    // Prices of items that no longer exist.
    void DelBEBFromPreise();
    // Bundle lines of items that no longer exist.
    void DelBEBFromJumboPos();
    // Bundles left without lines.
    void DelJumbosOhnePos();

    // Before the service window shows the catalogue: removes combination rules whose owner or partner
    // item no longer exists and every cost-statement combination of an item that is not private, then
    // recounts KOMBI and KNKOMBI. All or nothing; commits.
    void tidyCombinations();
    // Sets KOMBI and KNKOMBI of every item to the number of its rules; commits.
    void recountCombinations();

    // The same for opening and closing the service window, which must not fail because another
    // workstation holds rows of the catalogue at that moment (it recounts too): on a lock conflict the
    // work is tried once more (`beforeRetry` runs first); when that meets a conflict as well, the
    // catalogue stays as it is, the conflict is traced and the result is false. Other errors are thrown.
    bool tidyCombinationsUnlessLocked(const std::function<void()> &beforeRetry = {});
    bool recountCombinationsUnlessLocked(const std::function<void()> &beforeRetry = {});

    // The group a new service gets: the smallest group number other than the material group.
    std::optional<int> defaultServiceGroup();

private:
    void executeRecount();

    TdmAllData &m_data;
};

}
