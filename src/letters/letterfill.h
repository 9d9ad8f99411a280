#pragma once
#include <QString>
#include <optional>

namespace velmo {

class TdmAllData;

// What the letter window's fill buttons put into a letter: the laboratory as sender, a customer's or
// technician's address as recipient, and texts from other letters and from the text templates.
// Line breaks are "\n", as in the edit controls.

// "<name> - <street>, <postcode> <town>"
QString senderLine(const QString &name, const QString &street, const QString &postcode, const QString &town);

// Two words of one address line with a blank between them; an empty word leaves no blank behind.
QString addressWords(const QString &first, const QString &second);

// Salutation, name line, street, postcode and town, each on its line.
QString recipientAddress(const QString &salutation, const QString &nameLine, const QString &street,
                         const QString &postcode, const QString &town);

// The letter's text after a text was chosen: appended directly (no blank, no line break) or instead.
QString combineText(const QString &current, const QString &chosen, bool append);

extern const QString kTextQuestion;

// Asks whether the chosen text is appended to the current one ("Ja") or replaces it ("Nein").
// The letter's new text; none when the question got another answer.
std::optional<QString> askCombinedText(const QString &current, const QString &chosen);

// Reads what the fill buttons put in. Every look-up of a record that does not exist gives none.
class LetterFillSources
{
public:
    explicit LetterFillSources(TdmAllData &data) : m_data(data) {}

    // The laboratory (LABORDATEN) as sender line.
    QString laboratorySender();
    // "Anrede", title and name, street, postcode and town of a customer (KUNDEN).
    std::optional<QString> customerAddress(int nr);
    // "Anrede", first name and name, street, postcode and town of a technician (TECHNIKER).
    std::optional<QString> technicianAddress(int nr);
    // The text of a text template (TEXTVORLAGEN).
    std::optional<QString> templateText(int nr);

private:
    TdmAllData &m_data;
};

}
