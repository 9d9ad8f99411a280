/*
 * Loads, stores and deletes TEXTVORLAGEN rows through the data module. Line breaks are converted
 * between the edited form and the stored form on the way in and on the way out. Every write is
 * followed by CommitChanges, so nothing is left pending between calls.
 */
#include "documents/texttemplates.h"
#include "common/textutils.h"
#include "data/datamodule.h"
#include "data/recordvalues.h"

#include <stdexcept>

namespace velmo {

std::optional<TextTemplate> TextTemplateStore::load(int nr)
{
    const QList<fb::Row> rows =
        m_data.db().query(QStringLiteral("SELECT NR, BEZEICHNUNG, TEXT FROM TEXTVORLAGEN WHERE NR = ?"), {nr});
    if (rows.isEmpty())
        return std::nullopt;
    // NR picks one template, so only the first row is read.
    return TextTemplate{rows[0][0].toInt(), rows[0][1].toString(), editedLineBreaks(rows[0][2].toString())};
}

void TextTemplateStore::save(TextTemplate &t)
{
    // An empty text, like an empty name, is stored as NULL rather than as an empty string.
    const QVariant text = nullIfEmpty(storedLineBreaks(t.text));
    // Number 0 marks a template that was never stored. It gets a fresh number from the generator
    // and is inserted.
    if (t.nr == 0) {
        const int nr = int(m_data.GetGenID(QStringLiteral("GEN_TEXTVORLNR")));
        m_data.db().execute(QStringLiteral("INSERT INTO TEXTVORLAGEN (NR, BEZEICHNUNG, TEXT) VALUES (?, ?, ?)"),
                            {nr, nullIfEmpty(t.bezeichnung), text});
        m_data.CommitChanges();
        // The number is written back only after the commit. If the insert throws, t.nr stays 0.
        t.nr = nr;
        return;
    }
    // An update that touches no row means the template no longer exists. The throw comes before
    // any commit.
    if (m_data.db().execute(QStringLiteral("UPDATE TEXTVORLAGEN SET BEZEICHNUNG = ?, TEXT = ? WHERE NR = ?"),
                            {nullIfEmpty(t.bezeichnung), text, t.nr})
        == 0)
        throw std::runtime_error("Die Textvorlage wurde inzwischen an einem anderen Arbeitsplatz gelöscht.");
    m_data.CommitChanges();
}

void TextTemplateStore::remove(int nr)
{
    m_data.db().execute(QStringLiteral("DELETE FROM TEXTVORLAGEN WHERE NR = ?"), {nr});
    m_data.CommitChanges();
}

}
