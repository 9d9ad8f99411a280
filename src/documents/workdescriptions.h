#pragma once
#include <QList>
#include <QString>

namespace velmo {

class TdmAllData;

// One group of the work descriptions (ARBEITSBESCHR): a main group (SID 0) or one of its sub groups
// (SID 1, 2, … within the main group's MID). Texts belong to sub groups.
struct TABNode
{
    int SatzNr = 0;
    int MID = 0;
    int SID = 0;
    QString Text;  // the group's name

    bool isMainGroup() const { return SID == 0; }
    bool operator==(const TABNode &) const = default;
};

// A main group with its sub groups.
struct ABGroup
{
    TABNode node;
    QList<TABNode> subGroups;
};

// One text of a sub group, with the name of the group that holds it.
struct ABText
{
    int groupSatzNr = 0;
    int textSatzNr = 0;
    QString groupName;
    QString text;
};

// How a chosen text goes into a document's short text.
enum class ShortTextInsertion { Replace, AtStart, AtEnd };

// The short text after inserting `text`: in place of it, before it or after it, a line break between the
// two. Into an empty short text the text goes alone, without a line break.
QString insertShortText(const QString &shortText, const QString &text, ShortTextInsertion how);

// The work descriptions: the tree of main and sub groups and the texts of the sub groups, read for the
// document editor's page "Kurztext" and kept in the window "Arbeitsbeschreibungen". Every change is
// committed at once; one of several statements is all or nothing. A new main group gets the next MID,
// a new or moved sub group the next SID of its main group; two workstations that add at the same moment
// still get different numbers (the database keeps MID and SID unique and the loser takes the next).
class WorkDescriptions
{
public:
    explicit WorkDescriptions(TdmAllData &data) : m_data(data) {}

    // The main groups with their sub groups, both levels in alphabetical order. A sub group row belongs
    // to the main group read before it (in MID, SID order).
    QList<ABGroup> tree();
    // The texts of a sub group, or of all sub groups of a main group (by group name), each by text.
    QList<ABText> textsOf(const TABNode &node);

    TABNode addMainGroup(const QString &name);
    // A sub group of the main group `mainGroup` (a main group, or a sub group whose main group is meant).
    TABNode addSubGroup(const TABNode &mainGroup, const QString &name);
    void renameGroup(const TABNode &node, const QString &name);
    // A main group goes with all its sub groups and their texts; a sub group with its texts. The SID of
    // the remaining sub groups stay as they are.
    void deleteGroup(const TABNode &node);

    // Only a sub group holds texts. Returns the new text's SATZNR.
    int addText(const TABNode &subGroup, const QString &text);
    void changeText(int textSatzNr, const QString &text);
    void deleteText(int textSatzNr);

    // A sub group may be moved onto a main group other than its own; nothing else.
    static bool canMove(const TABNode &dragged, const TABNode &target);
    // Moves the sub group with its texts under `target`, as that main group's last sub group. Returns
    // the moved group.
    TABNode moveSubGroup(const TABNode &subGroup, const TABNode &target);

private:
    // Runs `write` with the next number until no other workstation has taken that number.
    template <typename Write>
    void withNextNumber(Write &&write);

    TdmAllData &m_data;
};

}
