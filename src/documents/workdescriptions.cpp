/*
 * Reads and changes the work-description groups (ARBEITSBESCHR) and their texts (ABTEXTE), and
 * merges a chosen text into a short text. Groups carry a generator-assigned SATZNR, while their
 * MID and SID are computed here as the maximum plus one. withNextNumber retries such a write when
 * it fails with a unique violation. Each changing method commits through CommitChanges before it
 * returns, so callers handle no transaction. The two-statement deletes of a group run under one
 * savepoint guard.
 */
#include "documents/workdescriptions.h"
#include "data/datamodule.h"
#include "data/fb/savepointguard.h"

#include <algorithm>
#include <stdexcept>

namespace velmo {

namespace {

// After the 50th unique violation in a row, the error is passed on to the caller.
constexpr int kNumberAttempts = 50;

// Relies on the column order SATZNR, MID, SID, BEZEICHNUNG of the tree query.
TABNode nodeOf(const fb::Row &row)
{
    return {row[0].toInt(), row[1].toInt(), row[2].toInt(), row[3].toString()};
}

// Used with std::stable_sort, so groups with equal names keep their MID/SID order from the query.
bool alphabetically(const TABNode &a, const TABNode &b) { return a.Text.localeAwareCompare(b.Text) < 0; }

}

// With short text "A" and text "B": AtStart gives "B\nA", AtEnd gives "A\nB", Replace gives "B".
// An empty short text gives "B" for every mode.
QString insertShortText(const QString &shortText, const QString &text, ShortTextInsertion how)
{
    if (how == ShortTextInsertion::Replace || shortText.isEmpty())
        return text;
    return how == ShortTextInsertion::AtStart ? text + QLatin1Char('\n') + shortText
                                              : shortText + QLatin1Char('\n') + text;
}

QList<ABGroup> WorkDescriptions::tree()
{
    QList<ABGroup> groups;
    // Ordering by MID, SID puts each main group (SID 0) before its sub groups, whose SIDs start at
    // 1. The loop depends on this to attach each sub group to groups.last(); a sub group row
    // before any main group is dropped.
    for (const fb::Row &row : m_data.db().query(
             QStringLiteral("SELECT SATZNR, MID, SID, BEZEICHNUNG FROM ARBEITSBESCHR ORDER BY MID, SID"))) {
        const TABNode node = nodeOf(row);
        if (node.isMainGroup())
            groups.append({node, {}});
        else if (!groups.isEmpty())
            groups.last().subGroups.append(node);
    }
    // Sorting by name has to wait until grouping is done, because grouping needs the database
    // order.
    for (ABGroup &group : groups)
        std::stable_sort(group.subGroups.begin(), group.subGroups.end(), alphabetically);
    std::stable_sort(groups.begin(), groups.end(),
                     [](const ABGroup &a, const ABGroup &b) { return alphabetically(a.node, b.node); });
    return groups;
}

QList<ABText> WorkDescriptions::textsOf(const TABNode &node)
{
    // For a main group, the join collects the texts of every group row with its MID and sorts them
    // by group name, then text. For a sub group, only the rows with its MID and SID are read.
    const QList<fb::Row> rows =
        node.isMainGroup()
            ? m_data.db().query(QStringLiteral("SELECT   AB.SATZNR, ABT.SATZNR, AB.BEZEICHNUNG, ABT.TEXT "
                                               "FROM     ARBEITSBESCHR AB, ABTEXTE ABT "
                                               "WHERE    (AB.MID = ?) AND          (AB.SATZNR = ABT.ABSATZNR) "
                                               "ORDER BY AB.BEZEICHNUNG, ABT.TEXT"),
                                {node.MID})
            : m_data.db().query(QStringLiteral("SELECT   AB.SATZNR, ABT.SATZNR, AB.BEZEICHNUNG, ABT.TEXT "
                                               "FROM     ARBEITSBESCHR AB, ABTEXTE ABT "
                                               "WHERE    (AB.MID = ?) AND          (AB.SID = ?) AND "
                                               "         (AB.SATZNR = ABT.ABSATZNR) ORDER BY AB.SID, ABT.TEXT"),
                                {node.MID, node.SID});
    QList<ABText> texts;
    for (const fb::Row &row : rows)
        texts.append({row[0].toInt(), row[1].toInt(), row[2].toString(), row[3].toString()});
    return texts;
}

template <typename Write>
void WorkDescriptions::withNextNumber(Write &&write)
{
    fb::Database &db = m_data.db();
    // Each attempt gets a fresh savepoint guard. A failed write leaves without release(), and the
    // next pass recomputes the number inside `write`.
    for (int attempt = 1;; ++attempt) {
        fb::SavepointGuard guard(db);
        try {
            write();
            guard.release();
            // The commit happens only after a successful write and release.
            m_data.CommitChanges();
            return;
        } catch (const fb::Error &e) {
            // Another workstation took the number a moment earlier: the next try sees it.
            if (!e.isUniqueViolation() || attempt == kNumberAttempts)
                throw;
        }
    }
}

TABNode WorkDescriptions::addMainGroup(const QString &name)
{
    TABNode node{0, 0, 0, name};
    // SatzNr is taken from the generator once, outside the retries, so a retry reuses it and only
    // the MID is recomputed.
    node.SatzNr = int(m_data.GetGenID(QStringLiteral("GEN_ABSATZNR")));
    withNextNumber([&] {
        // With MIDs 1, 2 and 5 in the table the new MID is 6; on an empty table COALESCE makes it
        // 1.
        node.MID = m_data.db().scalar(QStringLiteral("SELECT COALESCE(MAX(MID), 0) + 1 FROM ARBEITSBESCHR")).toInt();
        m_data.db().execute(QStringLiteral("INSERT INTO ARBEITSBESCHR (SATZNR, MID, SID, BEZEICHNUNG) VALUES (?, ?, ?, ?)"),
                            {node.SatzNr, node.MID, node.SID, name});
    });
    return node;
}

TABNode WorkDescriptions::addSubGroup(const TABNode &mainGroup, const QString &name)
{
    // SID 0 is only a placeholder here; the write below replaces it.
    TABNode node{0, mainGroup.MID, 0, name};
    node.SatzNr = int(m_data.GetGenID(QStringLiteral("GEN_ABSATZNR")));
    withNextNumber([&] {
        // Under a main group with sub groups SID 1 and 2 the result is 3. With no sub groups, MAX
        // finds only the main group's own SID 0, so the result is 1.
        node.SID = m_data.db()
                       .scalar(QStringLiteral("SELECT COALESCE(MAX(SID), 0) + 1 FROM ARBEITSBESCHR WHERE (MID = ?)"),
                               {node.MID})
                       .toInt();
        m_data.db().execute(QStringLiteral("INSERT INTO ARBEITSBESCHR (SATZNR, MID, SID, BEZEICHNUNG) VALUES (?, ?, ?, ?)"),
                            {node.SatzNr, node.MID, node.SID, name});
    });
    return node;
}

void WorkDescriptions::renameGroup(const TABNode &node, const QString &name)
{
    m_data.db().execute(QStringLiteral("UPDATE ARBEITSBESCHR SET BEZEICHNUNG = ? WHERE  SATZNR = ?"), {name, node.SatzNr});
    m_data.CommitChanges();
}

void WorkDescriptions::deleteGroup(const TABNode &node)
{
    fb::Database &db = m_data.db();
    fb::SavepointGuard guard(db);
    if (node.isMainGroup()) {
        // The texts go first, through a subquery over every group row of that MID, before the
        // group rows themselves are deleted.
        db.execute(QStringLiteral("DELETE FROM ABTEXTE ABT WHERE (ABT.ABSATZNR IN ( SELECT AB.SATZNR FROM ARBEITSBESCHR AB "
                                  "WHERE (AB.MID = ?) ))"),
                   {node.MID});
        db.execute(QStringLiteral("DELETE FROM ARBEITSBESCHR WHERE (MID = ?)"), {node.MID});
    } else {
        db.execute(QStringLiteral("DELETE FROM ABTEXTE WHERE (ABSATZNR = ?)"), {node.SatzNr});
        db.execute(QStringLiteral("DELETE FROM ARBEITSBESCHR WHERE (SATZNR = ?)"), {node.SatzNr});
    }
    // Reached only if both deletes succeeded; an exception skips both the release and the commit.
    guard.release();
    m_data.CommitChanges();
}

int WorkDescriptions::addText(const TABNode &subGroup, const QString &text)
{
    // std::invalid_argument derives from std::exception, so the window's guarded reports it.
    if (subGroup.isMainGroup())
        throw std::invalid_argument("texts belong to sub groups");
    // Texts take their numbers from their own generator, separate from the one used for groups.
    const int satzNr = int(m_data.GetGenID(QStringLiteral("GEN_ABTEXTESATZNR")));
    m_data.db().execute(QStringLiteral("INSERT INTO ABTEXTE (SATZNR, ABSATZNR, TEXT) VALUES (?, ?, ?)"),
                        {satzNr, subGroup.SatzNr, text});
    m_data.CommitChanges();
    return satzNr;
}

void WorkDescriptions::changeText(int textSatzNr, const QString &text)
{
    m_data.db().execute(QStringLiteral("UPDATE ABTEXTE SET TEXT = ? WHERE (SATZNR = ?)"), {text, textSatzNr});
    m_data.CommitChanges();
}

void WorkDescriptions::deleteText(int textSatzNr)
{
    m_data.db().execute(QStringLiteral("DELETE FROM ABTEXTE WHERE (SATZNR = ?)"), {textSatzNr});
    m_data.CommitChanges();
}

bool WorkDescriptions::canMove(const TABNode &dragged, const TABNode &target)
{
    // Rejects default nodes (SatzNr 0). A sub group with MID 2 dropped onto main group MID 2 gives
    // false; dropped onto main group MID 4 it gives true.
    return dragged.SatzNr > 0 && target.SatzNr > 0 && !dragged.isMainGroup() && target.isMainGroup()
           && dragged.MID != target.MID;
}

TABNode WorkDescriptions::moveSubGroup(const TABNode &subGroup, const TABNode &target)
{
    if (!canMove(subGroup, target))
        throw std::invalid_argument("only a sub group moves, onto another main group");
    TABNode moved = subGroup;
    moved.MID = target.MID;
    // The texts follow the group because they refer to its SATZNR, which does not change. The old
    // main group keeps a gap in its SIDs.
    withNextNumber([&] {
        moved.SID = m_data.db()
                        .scalar(QStringLiteral("SELECT COALESCE(MAX(SID), 0) + 1 FROM ARBEITSBESCHR WHERE (MID = ?)"),
                                {target.MID})
                        .toInt();
        m_data.db().execute(QStringLiteral("UPDATE ARBEITSBESCHR SET MID = ?,                          SID = ? "
                                           "WHERE SATZNR = ?"),
                            {moved.MID, moved.SID, moved.SatzNr});
    });
    return moved;
}

}
