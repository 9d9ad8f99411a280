/*
 * Maps letters between the BRIEFE table and the Letter struct. load converts the stored line
 * breaks for the edit controls, while save and remove convert them back and write. Each change
 * ends with CommitChanges on the data module.
 */
#include "letters/letterstore.h"
#include "data/datamodule.h"

#include <stdexcept>

namespace velmo {

std::optional<Letter> LetterStore::load(int nr)
{
    const QList<fb::Row> rows = m_data.db().query(
        QStringLiteral("SELECT NR, BEZEICHNUNG, ABSENDER, ADRESSAT, BETREFF, DATUM, TEXT FROM BRIEFE WHERE NR = ?"),
        {nr});
    if (rows.isEmpty())
        return std::nullopt;
    const fb::Row &row = rows.first();
    Letter letter;
    letter.nr = row[QStringLiteral("NR")].toInt();
    letter.bezeichnung = row[QStringLiteral("BEZEICHNUNG")].toString();
    letter.absender = row[QStringLiteral("ABSENDER")].toString();
    letter.adressat = editedLineBreaks(row[QStringLiteral("ADRESSAT")].toString());
    letter.betreff = row[QStringLiteral("BETREFF")].toString();
    letter.datum = row[QStringLiteral("DATUM")].toDate();
    letter.text = editedLineBreaks(row[QStringLiteral("TEXT")].toString());
    return letter;
}

bool LetterStore::save(Letter &letter)
{
    if (!letter.hasName())
        return false;
    // An invalid date is bound as an empty QVariant, so the row gets no date.
    const QVariant datum = letter.datum.isValid() ? QVariant(letter.datum) : QVariant();
    const QString adressat = storedLineBreaks(letter.adressat);
    const QString text = storedLineBreaks(letter.text);
    fb::Database &db = m_data.db();
    if (letter.nr == 0) {
        // letter.nr is set only after the insert ran, so a throwing insert leaves the letter new
        // (number 0).
        const int nr = int(m_data.GetGenID(QStringLiteral("GEN_BRIEFENR")));
        db.execute(QStringLiteral("INSERT INTO BRIEFE (NR, BEZEICHNUNG, ABSENDER, ADRESSAT, BETREFF, DATUM, TEXT) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {nr, letter.bezeichnung, letter.absender, adressat, letter.betreff, datum, text});
        letter.nr = nr;
    } else {
        const int changed = db.execute(
            QStringLiteral("UPDATE BRIEFE SET BEZEICHNUNG = ?, ABSENDER = ?, ADRESSAT = ?, BETREFF = ?, DATUM = ?, "
                           "TEXT = ? WHERE NR = ?"),
            {letter.bezeichnung, letter.absender, adressat, letter.betreff, datum, text, letter.nr});
        // No changed row means the number no longer exists. Throwing here also skips the commit.
        if (changed == 0)
            throw std::runtime_error("Der Brief wurde inzwischen an einem anderen Arbeitsplatz gelöscht.");
    }
    m_data.CommitChanges();
    return true;
}

void LetterStore::remove(int nr)
{
    // Deleting a number that does not exist changes nothing, and the commit still runs.
    m_data.db().execute(QStringLiteral("DELETE FROM BRIEFE WHERE NR = ?"), {nr});
    m_data.CommitChanges();
}

}
