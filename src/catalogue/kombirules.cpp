/*
 * Edits the combination rules of one owner item through the scratch table DUMMYKOMBI, whose rows
 * belong to the session by its GUID. begin copies the owner's stored rules there; addPartner and
 * removePartner change only the scratch rows; save replaces the stored rules with them, and
 * discard drops them. finish recounts the combination counters afterwards. The two rule kinds
 * differ only in their tables and their candidate lists, which sqlOf supplies.
 */
#include "catalogue/kombirules.h"
#include "catalogue/bebcatalogue.h"
#include "data/datamodule.h"
#include "data/fb/savepointguard.h"

namespace velmo {

namespace {

// What tells the two kinds apart: the rule table and the statements that name it. Table names come
// only from here, never from outside.
struct KombiKindSql
{
    const char *partners;    // partners of an owner with number and name, by number
    // Binds the session GUID first, then the owner's SATZNR.
    const char *copyToScratch;
    // Items that can be chosen as partners; takes no parameters.
    const char *candidates;
    const char *deleteRules;
    const char *insertRules;
    // Put before the owner's number and name by caption.
    const char *captionPrefix;
};

const KombiKindSql &sqlOf(TKombiType kind)
{
    static const KombiKindSql material{
        "SELECT K.KOMBISATZNR, B.NR, B.BEZEICHNUNG FROM BEBKOMBI K, BEB B "
        "WHERE (K.BEBSATZNR = ?) AND (K.KOMBISATZNR = B.SATZNR) ORDER BY B.NR",
        "INSERT INTO DUMMYKOMBI (BEBSATZNR, KOMBISATZNR, KOMBINR, KOMBIBEZEICHNUNG, GUID) "
        "SELECT K.BEBSATZNR, K.KOMBISATZNR, B.NR, B.BEZEICHNUNG, ? FROM BEBKOMBI K, BEB B "
        "WHERE (K.KOMBISATZNR = B.SATZNR) AND (K.BEBSATZNR = ?)",
        "SELECT SATZNR, NR, BEZEICHNUNG FROM BEB WHERE GRPNR = 1 ORDER BY NR",
        "DELETE FROM BEBKOMBI WHERE (BEBSATZNR = ?)",
        "INSERT INTO BEBKOMBI (BEBSATZNR, KOMBISATZNR) SELECT BEBSATZNR, KOMBISATZNR FROM DUMMYKOMBI "
        "WHERE (GUID = ?) AND (BEBSATZNR = ?)",
        "Matrial-Kombis für ",
    };
    static const KombiKindSql costStatement{
        "SELECT K.KOMBISATZNR, B.NR, B.BEZEICHNUNG FROM BEBKNKOMBI K, BEB B "
        "WHERE (K.BEBSATZNR = ?) AND (K.KOMBISATZNR = B.SATZNR) ORDER BY B.NR",
        "INSERT INTO DUMMYKOMBI (BEBSATZNR, KOMBISATZNR, KOMBINR, KOMBIBEZEICHNUNG, GUID) "
        "SELECT K.BEBSATZNR, K.KOMBISATZNR, B.NR, B.BEZEICHNUNG, ? FROM BEBKNKOMBI K, BEB B "
        "WHERE (K.KOMBISATZNR = B.SATZNR) AND (K.BEBSATZNR = ?)",
        // An item without a mark is a BEL item, too.
        "SELECT SATZNR, NR, BEZEICHNUNG FROM BEB WHERE (COALESCE(ISTPRIVAT, 'F') <> 'T') ORDER BY NR",
        "DELETE FROM BEBKNKOMBI WHERE (BEBSATZNR = ?)",
        "INSERT INTO BEBKNKOMBI (BEBSATZNR, KOMBISATZNR) SELECT BEBSATZNR, KOMBISATZNR FROM DUMMYKOMBI "
        "WHERE (GUID = ?) AND (BEBSATZNR = ?)",
        "Kostennachweis-Kombis für ",
    };
    // Any kind other than ktMatKombi gets the cost-statement set.
    return kind == TKombiType::ktMatKombi ? material : costStatement;
}

// Every partner query selects SATZNR, number and name in this order, and this mapping relies on
// it.
QList<KombiPartner> partnersFrom(const QList<fb::Row> &rows)
{
    QList<KombiPartner> partners;
    partners.reserve(rows.size());
    for (const fb::Row &row : rows)
        partners.append({row[0].toInt(), row[1].toString(), row[2].toString()});
    return partners;
}

}

QList<KombiPartner> combinationPartners(TdmAllData &data, TKombiType kind, int bebSatzNr)
{
    return partnersFrom(data.db().query(QLatin1String(sqlOf(kind).partners), {bebSatzNr}));
}

KombiRuleEdit::KombiRuleEdit(TdmAllData &data, TKombiType kind, int ownerSatzNr)
    : m_data(data), m_kind(kind), m_owner(ownerSatzNr)
{
}

void KombiRuleEdit::begin()
{
    fb::SavepointGuard guard(m_data.db());
    // Clears any scratch rows the session still has, for every owner, so the copy cannot create
    // duplicate rows.
    deleteScratchRows();
    m_data.db().execute(QLatin1String(sqlOf(m_kind).copyToScratch), {m_data.sessionGuid(), m_owner});
    guard.release();
    m_data.CommitChanges();
}

QString KombiRuleEdit::caption()
{
    const QList<fb::Row> owner =
        m_data.db().query(QStringLiteral("SELECT NR, BEZEICHNUNG FROM BEB WHERE SATZNR = ?"), {m_owner});
    QString text = QString::fromUtf8(sqlOf(m_kind).captionPrefix);
    // An owner that is no longer in BEB leaves only the prefix.
    if (!owner.isEmpty())
        text += owner.first()[0].toString() + QLatin1Char(' ') + owner.first()[1].toString();
    return text;
}

QList<KombiPartner> KombiRuleEdit::rules()
{
    // Reads the scratch rows, so additions and removals that are not yet saved already show.
    return partnersFrom(m_data.db().query(
        QStringLiteral("SELECT KOMBISATZNR, KOMBINR, KOMBIBEZEICHNUNG FROM DUMMYKOMBI "
                       "WHERE (GUID = ?) AND (BEBSATZNR = ?) ORDER BY KOMBINR"),
        {m_data.sessionGuid(), m_owner}));
}

QList<KombiPartner> KombiRuleEdit::candidates()
{
    return partnersFrom(m_data.db().query(QLatin1String(sqlOf(m_kind).candidates)));
}

bool KombiRuleEdit::addPartner(const KombiPartner &partner)
{
    // DUMMYKOMBI has no key of its own: a partner occurs at most once per owner and session by this check.
    const bool present = !m_data.db()
                              .scalar(QStringLiteral("SELECT 1 FROM DUMMYKOMBI WHERE (GUID = ?) AND (BEBSATZNR = ?) "
                                                     "AND (KOMBISATZNR = ?)"),
                                      {m_data.sessionGuid(), m_owner, partner.satzNr})
                              .isNull();
    // A duplicate is refused with false, and nothing is written.
    if (present)
        return false;
    m_data.db().execute(QStringLiteral("INSERT INTO DUMMYKOMBI (BEBSATZNR, KOMBISATZNR, KOMBINR, KOMBIBEZEICHNUNG, GUID) "
                                       "VALUES (?, ?, ?, ?, ?)"),
                        {m_owner, partner.satzNr, partner.nr, partner.bezeichnung, m_data.sessionGuid()});
    // Committed at once although only scratch rows changed; the stored rules stay as they are
    // until save.
    m_data.CommitChanges();
    return true;
}

void KombiRuleEdit::removePartner(int kombiSatzNr)
{
    m_data.db().execute(
        QStringLiteral("DELETE FROM DUMMYKOMBI WHERE (GUID = ?) AND (BEBSATZNR = ?) AND (KOMBISATZNR = ?)"),
        {m_data.sessionGuid(), m_owner, kombiSatzNr});
    m_data.CommitChanges();
}

void KombiRuleEdit::save()
{
    // The owner's rules are replaced as a whole: a failure between delete and insert would lose them.
    fb::SavepointGuard guard(m_data.db());
    m_data.db().execute(QLatin1String(sqlOf(m_kind).deleteRules), {m_owner});
    // Copies only this owner's scratch rows of this session; the GUID binds first, then the owner.
    m_data.db().execute(QLatin1String(sqlOf(m_kind).insertRules), {m_data.sessionGuid(), m_owner});
    // Comes after the copy, so if the insert throws, the scratch rows are still there for another
    // try.
    deleteScratchRows();
    guard.release();
    m_data.CommitChanges();
}

void KombiRuleEdit::discard()
{
    // The stored rules are not touched; only the session's scratch rows go.
    deleteScratchRows();
    m_data.CommitChanges();
}

void KombiRuleEdit::finish()
{
    // recountCombinations runs only here and not in save or discard, so finish must be called
    // after them for the counters to follow the rules.
    BebCatalogue(m_data).recountCombinations();
}

void KombiRuleEdit::deleteScratchRows()
{
    // Deletes by GUID alone, so it clears the scratch rows of every owner edited in this session.
    m_data.db().execute(QStringLiteral("DELETE FROM DUMMYKOMBI WHERE GUID = ?"), {m_data.sessionGuid()});
}

}
