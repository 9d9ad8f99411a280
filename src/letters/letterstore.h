#pragma once
#include "common/textutils.h"

#include <QDate>
#include <QString>
#include <optional>

namespace velmo {

class TdmAllData;

// Line breaks are "\n" in a Letter, as the edit controls hold them, and CR LF in the database
// (editedLineBreaks, storedLineBreaks).

// One row of BRIEFE.
struct Letter {
    int nr = 0;           // 0 until the letter is stored
    QString bezeichnung;  // the letter's name; a letter without it is not stored
    QString absender;     // one line
    QString adressat;     // several lines
    QString betreff;
    QDate datum;          // invalid: no date
    QString text;

    bool hasName() const { return !bezeichnung.trimmed().isEmpty(); }
};

// Reads, writes and deletes letters; every change is committed at once.
class LetterStore
{
public:
    explicit LetterStore(TdmAllData &data) : m_data(data) {}

    std::optional<Letter> load(int nr);

    // Stores the letter and commits. A letter without a name is not stored: the result is false and
    // nothing changes, neither the database nor the letter. A new letter (number 0) gets the next
    // number of GEN_BRIEFENR. Throws when the database refuses the row, or when the letter was deleted
    // at another workstation meanwhile.
    [[nodiscard]] bool save(Letter &letter);

    void remove(int nr);

private:
    TdmAllData &m_data;
};

}
