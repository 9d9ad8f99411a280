#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

class TdmAllData;

// One movement of the till, a row of KASSENBUCH. The amount carries the direction: positive is a
// receipt ("Einnahme"), negative a payment ("Ausgabe"); the lists show 0 as a receipt of nothing.
struct CashBookEntry
{
    static constexpr int kNewEntry = -1;

    int satzNr = kNewEntry;  // from GEN_KASSENBUCHSATZNR when first stored
    QDate datum;             // date only
    double betrag = 0;
    QString gegenkonto;
    QString belegNr;
    double ustSatz = 0;      // percent
    QString text;

    bool isNew() const { return satzNr == kNewEntry; }
};

// Reads and writes cash-book entries. Every change is committed at once.
class CashBookStore
{
public:
    explicit CashBookStore(TdmAllData &data) : m_data(data) {}

    // None when there is no entry with that number (any more).
    std::optional<CashBookEntry> load(int satzNr);

    // Stores the entry, amount and VAT rate rounded to cents; a new entry first gets its number. Commits,
    // unless it is a part of a caller's all-or-nothing step.
    // Throws when the database refuses the entry (e.g. a character outside Latin-1) or when the entry
    // was deleted at another workstation meanwhile; the entry is then left as it was (a new one stays new).
    void save(CashBookEntry &entry);

    // The booking texts used so far, each once, in order: the choices of the text field.
    QStringList usedTexts();

private:
    TdmAllData &m_data;
};

// The message for an entry that another workstation deleted while it was on screen here.
QString cashBookEntryGoneMessage();

// Deletes one entry and commits. True when there was such an entry.
bool DeleteKassenBuchItem(TdmAllData &data, int satzNr);

}
