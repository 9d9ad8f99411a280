#pragma once
#include <QList>
#include <QString>
#include <optional>

namespace velmo {

class TdmAllData;

struct JumboGroup
{
    int nr = 0;
    QString bezeichnung;
};

// One line of a bundle: the item with its quantity, and for display the item's number, name, group,
// private mark and number of material rules.
struct JumboLine
{
    int bebSatzNr = 0;  // 0: a line without an item (not stored)
    double menge = 0;
    QString bebNr;
    QString bezeichnung;
    int bebGrpNr = 0;
    QString istPrivat;
    int kombi = 0;
};

// A bundle as the editor holds it; `nr` is -1 until it is first stored.
struct JumboRecord
{
    int nr = -1;
    QString bezeichnung;
    std::optional<int> grpNr;
    QList<JumboLine> lines;  // in display order; stored with POSNR 1…n
};

// The lines of a stored bundle in position order, for the document editor that inserts them.
QList<JumboLine> jumboLines(TdmAllData &data, int jumboNr);

// Reading and writing bundles and their groups. Every change of several statements is all or nothing
// and is committed.
class JumboStore
{
public:
    explicit JumboStore(TdmAllData &data) : m_data(data) {}

    // The groups by name.
    QList<JumboGroup> groups();
    // Returns the new group's number.
    int addGroup(const QString &bezeichnung);
    void renameGroup(int nr, const QString &bezeichnung);
    // Deletes the group with its bundles and their lines.
    void deleteGroup(int nr);

    // Empty when there is no such bundle.
    std::optional<JumboRecord> load(int nr);
    // Why the bundle cannot be stored ("Sie haben keine Jumbo-Positionen eingegeben.", "Die Felder Gruppe
    // und Bezeichnung müssen einen Wert haben."); empty when it can.
    static QString refusal(const JumboRecord &jumbo);
    // Stores head and lines (lines without an item are left out); a new bundle gets its number from
    // GEN_JUMBONR. Throws std::invalid_argument with the refusal text, or the database error.
    void save(JumboRecord &jumbo);
    // Deletes the bundle and its lines.
    void remove(int nr);

    // The name of a document kind by its number's first letter: "Auftrag", "Angebot", "Rechnung",
    // "Kulanz"; empty for anything else.
    static QString documentKindName(const QString &belegNr);
    // Makes a bundle of the document's positions (without combination rows, status 90 and 91) with
    // their position numbers and quantities. Returns the bundle's number.
    int createFromDocument(const QString &belegNr, const QString &bezeichnung, int grpNr);

private:
    void writeLines(int jumboNr, const QList<JumboLine> &lines);

    TdmAllData &m_data;
};

}
