/*
 * Loads, stores and lists cash-book entries in KASSENBUCH. save inserts a new entry under a number
 * drawn from a generator, or updates an existing one by SATZNR. It writes the rounded amount and
 * VAT rate back into the entry only after the database step (and the commit, when it makes one)
 * has gone through, so a throw leaves the entry as it was. DeleteKassenBuchItem always commits at
 * once.
 */
#include "books/cashbookstore.h"
#include "common/textutils.h"
#include "data/datamodule.h"

#include <stdexcept>

namespace velmo {

QString cashBookEntryGoneMessage()
{
    return QStringLiteral("Der Kassenbuch-Eintrag wurde inzwischen an einem anderen Arbeitsplatz gelöscht.");
}

std::optional<CashBookEntry> CashBookStore::load(int satzNr)
{
    const QList<fb::Row> rows = m_data.db().query(
        QStringLiteral("SELECT SATZNR, DATUM, BETRAG, GEGENKONTO, BELEGNR, USTSATZ, TEXT FROM KASSENBUCH "
                       "WHERE SATZNR = ?"),
        {satzNr});
    // No row means the entry was deleted meanwhile or never existed.
    if (rows.isEmpty())
        return std::nullopt;
    const fb::Row &row = rows.first();
    CashBookEntry entry;
    entry.satzNr = row[QStringLiteral("SATZNR")].toInt();
    entry.datum = row[QStringLiteral("DATUM")].toDate();
    entry.betrag = row[QStringLiteral("BETRAG")].toDouble();
    entry.gegenkonto = row[QStringLiteral("GEGENKONTO")].toString();
    entry.belegNr = row[QStringLiteral("BELEGNR")].toString();
    entry.ustSatz = row[QStringLiteral("USTSATZ")].toDouble();
    entry.text = row[QStringLiteral("TEXT")].toString();
    return entry;
}

void CashBookStore::save(CashBookEntry &entry)
{
    // The rounded copies are what gets bound; the entry itself changes only at the end.
    const double betrag = roundCents(entry.betrag);
    const double ustSatz = roundCents(entry.ustSatz);
    fb::Database &db = m_data.db();
    int satzNr = entry.satzNr;
    if (entry.isNew()) {
        // A number is drawn only for a new entry. If the insert throws, the entry still holds
        // kNewEntry.
        satzNr = int(m_data.GetGenID(QStringLiteral("GEN_KASSENBUCHSATZNR")));
        db.execute(QStringLiteral("INSERT INTO KASSENBUCH (SATZNR, DATUM, BETRAG, GEGENKONTO, BELEGNR, USTSATZ, TEXT) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {satzNr, entry.datum, betrag, entry.gegenkonto, entry.belegNr, ustSatz, entry.text});
    } else {
        const int changed = db.execute(
            QStringLiteral("UPDATE KASSENBUCH SET DATUM = ?, BETRAG = ?, GEGENKONTO = ?, BELEGNR = ?, USTSATZ = ?, "
                           "TEXT = ? WHERE (SATZNR = ?)"),
            {entry.datum, betrag, entry.gegenkonto, entry.belegNr, ustSatz, entry.text, satzNr});
        // Zero rows changed means no row with this SATZNR remains, i.e. another workstation
        // deleted it.
        if (changed == 0)
            throw std::runtime_error(cashBookEntryGoneMessage().toStdString());
    }
    if (!db.insideAllOrNothing())  // else the step's owner commits
        m_data.CommitChanges();
    // Copied back last so that a throw above leaves the caller's entry untouched.
    entry.satzNr = satzNr;
    entry.betrag = betrag;
    entry.ustSatz = ustSatz;
}

QStringList CashBookStore::usedTexts()
{
    QStringList texts;
    const QList<fb::Row> rows =
        m_data.db().query(QStringLiteral("SELECT DISTINCT(TEXT) FROM KASSENBUCH WHERE TEXT IS NOT NULL ORDER BY TEXT"));
    for (const fb::Row &row : rows) {
        const QString text = row[0].toString();
        // Empty texts are dropped as well as NULLs, so every choice offered has content.
        if (!text.isEmpty())
            texts << text;
    }
    return texts;
}

bool DeleteKassenBuchItem(TdmAllData &data, int satzNr)
{
    const int deleted = data.db().execute(QStringLiteral("DELETE FROM KASSENBUCH WHERE SATZNR = ?"), {satzNr});
    // Commits even when nothing was deleted.
    data.CommitChanges();
    return deleted > 0;
}

}
