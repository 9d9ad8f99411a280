/*
 * Reads and writes bundles (JUMBO), their lines (JPOSITIONEN) and their groups (JUMBOGRP) through
 * the TdmAllData database. A change that runs several statements runs them between a
 * SavepointGuard and its release, then commits with CommitChanges. save checks the record with
 * refusal first, then writes the head and rewrites all lines through writeLines, which numbers
 * them 1…n. createFromDocument copies the positions of a document into a new bundle with one
 * INSERT … SELECT.
 */
#include "catalogue/jumbostore.h"
#include "data/datamodule.h"
#include "data/fb/savepointguard.h"

#include <algorithm>
#include <stdexcept>

namespace velmo {

namespace {

// Reads by column name, so the query must name its columns BEBSATZNR, MENGE, BEBNR, BEZEICHNUNG,
// BEBGRPNR, ISTPRIVAT and KOMBI, as jumboLines does with its aliases.
JumboLine lineFrom(const fb::Row &row)
{
    JumboLine line;
    line.bebSatzNr = row[QStringLiteral("BEBSATZNR")].toInt();
    line.menge = row[QStringLiteral("MENGE")].toDouble();
    line.bebNr = row[QStringLiteral("BEBNR")].toString();
    line.bezeichnung = row[QStringLiteral("BEZEICHNUNG")].toString();
    line.bebGrpNr = row[QStringLiteral("BEBGRPNR")].toInt();
    line.istPrivat = row[QStringLiteral("ISTPRIVAT")].toString();
    line.kombi = row[QStringLiteral("KOMBI")].toInt();
    return line;
}

}

QList<JumboLine> jumboLines(TdmAllData &data, int jumboNr)
{
    // The join drops any line whose item is no longer in BEB.
    const QList<fb::Row> rows = data.db().query(
        QStringLiteral("SELECT JP.POSNR, JP.BEBSATZNR, JP.MENGE, B.NR AS BEBNR, B.BEZEICHNUNG, B.GRPNR AS BEBGRPNR, "
                       "B.ISTPRIVAT, B.KOMBI FROM JPOSITIONEN JP, BEB B "
                       "WHERE (JP.BEBSATZNR = B.SATZNR) AND (JP.JUMBONR = ?) ORDER BY JP.POSNR"),
        {jumboNr});
    QList<JumboLine> lines;
    for (const fb::Row &row : rows)
        lines.append(lineFrom(row));
    return lines;
}

QList<JumboGroup> JumboStore::groups()
{
    QList<JumboGroup> result;
    for (const fb::Row &row :
         m_data.db().query(QStringLiteral("SELECT NR, BEZEICHNUNG FROM JUMBOGRP ORDER BY BEZEICHNUNG")))
        result.append({row[0].toInt(), row[1].toString()});
    return result;
}

int JumboStore::addGroup(const QString &bezeichnung)
{
    // The number comes from the generator before the insert, so the caller gets it back without
    // another query.
    const int nr = int(m_data.GetGenID(QStringLiteral("GEN_JUMBOGRPNR")));
    m_data.db().execute(QStringLiteral("INSERT INTO JUMBOGRP (NR, BEZEICHNUNG) VALUES (?, ?)"), {nr, bezeichnung});
    m_data.CommitChanges();
    return nr;
}

void JumboStore::renameGroup(int nr, const QString &bezeichnung)
{
    m_data.db().execute(QStringLiteral("UPDATE JUMBOGRP SET BEZEICHNUNG = ? WHERE NR = ?"), {bezeichnung, nr});
    m_data.CommitChanges();
}

void JumboStore::deleteGroup(int nr)
{
    // The lines go first because their subquery finds them through the JUMBO rows that the next
    // statement deletes.
    fb::SavepointGuard guard(m_data.db());
    m_data.db().execute(
        QStringLiteral("DELETE FROM JPOSITIONEN WHERE JUMBONR IN (SELECT NR FROM JUMBO WHERE GRPNR = ?)"), {nr});
    m_data.db().execute(QStringLiteral("DELETE FROM JUMBO WHERE GRPNR = ?"), {nr});
    m_data.db().execute(QStringLiteral("DELETE FROM JUMBOGRP WHERE NR = ?"), {nr});
    // Reached only when all three deletes have run; a throw leaves before release and before the
    // commit.
    guard.release();
    m_data.CommitChanges();
}

std::optional<JumboRecord> JumboStore::load(int nr)
{
    const QList<fb::Row> head =
        m_data.db().query(QStringLiteral("SELECT NR, BEZEICHNUNG, GRPNR FROM JUMBO WHERE (NR = ?)"), {nr});
    if (head.isEmpty())
        return std::nullopt;
    JumboRecord jumbo;
    jumbo.nr = nr;
    jumbo.bezeichnung = head.first()[1].toString();
    // A NULL group leaves grpNr empty, which refusal then reports when the bundle is saved.
    if (!head.first()[2].isNull())
        jumbo.grpNr = head.first()[2].toInt();
    jumbo.lines = jumboLines(m_data, nr);
    return jumbo;
}

QString JumboStore::refusal(const JumboRecord &jumbo)
{
    // Lines without an item (SATZNR 0) do not count, so a bundle with only empty lines is refused.
    const bool hasItem = std::any_of(jumbo.lines.begin(), jumbo.lines.end(),
                                     [](const JumboLine &line) { return line.bebSatzNr > 0; });
    if (!hasItem)
        return QStringLiteral("Sie haben keine %1Positionen eingegeben.").arg(QStringLiteral("Jumbo-"));
    // A name made only of blanks counts as empty.
    if (jumbo.bezeichnung.trimmed().isEmpty() || !jumbo.grpNr)
        return QStringLiteral("Die Felder %1 müssen einen Wert haben.").arg(QStringLiteral("Gruppe und Bezeichnung"));
    return {};
}

void JumboStore::save(JumboRecord &jumbo)
{
    const QString refused = refusal(jumbo);
    if (!refused.isEmpty())
        throw std::invalid_argument(refused.toStdString());

    fb::Database &db = m_data.db();
    int nr = jumbo.nr;
    {
        fb::SavepointGuard guard(db);
        // An nr below 0 marks a bundle that was never stored; it gets its number from GEN_JUMBONR
        // inside the savepoint.
        if (nr < 0) {
            nr = int(m_data.GetGenID(QStringLiteral("GEN_JUMBONR")));
            // Dereferencing grpNr holds here because refusal has already rejected a record without
            // a group.
            db.execute(QStringLiteral("INSERT INTO JUMBO (NR, BEZEICHNUNG, GRPNR) VALUES (?, ?, ?)"),
                       {nr, jumbo.bezeichnung, *jumbo.grpNr});
        } else {
            db.execute(QStringLiteral("UPDATE JUMBO SET BEZEICHNUNG = ?, GRPNR = ? WHERE (NR = ?)"),
                       {jumbo.bezeichnung, *jumbo.grpNr, nr});
        }
        // Runs inside the same savepoint, so head and lines are written together.
        writeLines(nr, jumbo.lines);
        guard.release();
    }
    m_data.CommitChanges();
    // The record gets its number only after the commit, so a failed save of a new bundle keeps nr
    // at -1 and the next try is an insert again.
    jumbo.nr = nr;
    // Drops the empty lines that writeLines skipped, so the record matches the stored POSNR 1…n.
    jumbo.lines.removeIf([](const JumboLine &line) { return line.bebSatzNr <= 0; });
}

void JumboStore::remove(int nr)
{
    fb::SavepointGuard guard(m_data.db());
    m_data.db().execute(QStringLiteral("DELETE FROM JUMBO WHERE (NR = ?)"), {nr});
    m_data.db().execute(QStringLiteral("DELETE FROM JPOSITIONEN WHERE (JUMBONR = ?)"), {nr});
    guard.release();
    m_data.CommitChanges();
}

QString JumboStore::documentKindName(const QString &belegNr)
{
    // Compared in upper case, so "r1024" gives "Rechnung"; an empty number gives a null character
    // and falls to the empty default.
    const QChar first = belegNr.isEmpty() ? QChar() : belegNr.front().toUpper();
    switch (first.unicode()) {
    case 'A': return QStringLiteral("Auftrag");
    case 'K': return QStringLiteral("Angebot");
    case 'R': return QStringLiteral("Rechnung");
    case 'U': return QStringLiteral("Kulanz");
    default: return {};
    }
}

int JumboStore::createFromDocument(const QString &belegNr, const QString &bezeichnung, int grpNr)
{
    fb::Database &db = m_data.db();
    const int nr = int(m_data.GetGenID(QStringLiteral("GEN_JUMBONR")));
    fb::SavepointGuard guard(db);
    db.execute(QStringLiteral("INSERT INTO JUMBO (NR, BEZEICHNUNG, GRPNR) VALUES (?, ?, ?)"), {nr, bezeichnung, grpNr});
    // Positions with a NULL status count as 0 and are copied; statuses 90 and 91 are left out. The
    // position numbers are copied unchanged, so they need not run 1…n.
    db.execute(QStringLiteral("INSERT INTO JPOSITIONEN (JUMBONR, POSNR, BEBSATZNR, MENGE) "
                              "SELECT ?, P.POSNR, P.BEBSATZNR, P.MENGE FROM POSITIONEN P "
                              "WHERE (P.BELEGNR = ?) AND (COALESCE(P.STATUS, 0) NOT IN (90, 91))"),
               {nr, belegNr});
    guard.release();
    m_data.CommitChanges();
    return nr;
}

void JumboStore::writeLines(int jumboNr, const QList<JumboLine> &lines)
{
    // All lines of the bundle are deleted and written again, so reordered or removed lines need no
    // separate handling.
    m_data.db().execute(QStringLiteral("DELETE FROM JPOSITIONEN WHERE (JUMBONR = ?)"), {jumboNr});
    int posNr = 0;
    for (const JumboLine &line : lines) {
        // Skipped lines use up no number: items on screen rows 1, 3 and 4 are stored as POSNR 1, 2
        // and 3.
        if (line.bebSatzNr <= 0)
            continue;
        m_data.db().execute(
            QStringLiteral("INSERT INTO JPOSITIONEN (JUMBONR, POSNR, BEBSATZNR, MENGE) VALUES (?, ?, ?, ?)"),
            {jumboNr, ++posNr, line.bebSatzNr, line.menge});
    }
}

}
