/*
 * Implements BebCatalogue's look-ups and clean-ups as single SQL statements on the data module's
 * database. The Del… steps only execute their deletes. tidyCombinations runs its deletes and the
 * recount under a savepoint guard and commits only after releasing it. recountCombinations runs
 * just the recount and commits. The …UnlessLocked variants pass these through
 * retriedOnceOnLockConflict, which turns a repeated lock conflict into a traced false result.
 */
#include "catalogue/bebcatalogue.h"
#include "catalogue/bebstore.h"
#include "common/trace.h"
#include "data/columnlengths.h"
#include "data/datamodule.h"
#include "data/fb/error.h"
#include "data/fb/savepointguard.h"

namespace velmo {

namespace {

// Runs the work; a lock conflict gets one more try, a second one is traced and gives false.
bool retriedOnceOnLockConflict(const QString &what, const std::function<void()> &work,
                               const std::function<void()> &beforeRetry)
{
    // The attempt counter starts at 1. A success returns true. If attempt 1 hits a lock conflict,
    // it is traced, beforeRetry runs and attempt 2 starts. If attempt 2 also hits one, a second
    // trace and "skipped" are written and the result is false.
    for (int attempt = 1;; ++attempt) {
        try {
            work();
            return true;
        } catch (const fb::Error &error) {
            // Errors other than lock conflicts are rethrown unchanged on either attempt.
            if (!error.isLockConflict())
                throw;
            trace(QStringLiteral("%1: another workstation holds catalogue rows (attempt %2): %3")
                      .arg(what)
                      .arg(attempt)
                      .arg(error.message()));
            if (attempt == 2) {
                trace(what + QStringLiteral(" skipped"));
                return false;
            }
        }
        // This is reached only after a first-attempt conflict, because success and a second
        // conflict both return earlier. An empty std::function is skipped.
        if (beforeRetry)
            beforeRetry();
    }
}

}

TBEBType bebTypeOf(std::optional<int> grpNr, const QString &istPrivat)
{
    // Group 1 makes an item material whatever ISTPRIVAT says. A missing group (nullopt) never
    // equals 1 and falls through to the ISTPRIVAT test.
    if (grpNr == kBebMaterialGroup)
        return TBEBType::btMaterial;
    return istPrivat == QLatin1String("T") ? TBEBType::btPrivat : TBEBType::btBEL;
}

TBEBType BebCatalogue::GetBEBType(int satzNr)
{
    const QList<fb::Row> rows =
        m_data.db().query(QStringLiteral("SELECT GRPNR, ISTPRIVAT FROM BEB WHERE SATZNR = ?"), {satzNr});
    if (rows.isEmpty())
        return TBEBType::btBEL;
    const QVariant grpNr = rows.first()[0];
    // A NULL GRPNR becomes nullopt instead of going through toInt(), which would yield 0.
    return bebTypeOf(grpNr.isNull() ? std::nullopt : std::optional<int>(grpNr.toInt()), rows.first()[1].toString());
}

QString BebCatalogue::GetBEBMEKrz(int satzNr)
{
    // The join needs a MENGENEINHEITEN row whose NR equals the item's MENR; an item without one
    // gives no row.
    return m_data.db()
        .scalar(QStringLiteral("SELECT ME.BEZEICHNUNG FROM BEB, MENGENEINHEITEN ME "
                               "WHERE (BEB.SATZNR = ?) AND (BEB.MENR = ME.NR)"),
                {satzNr})
        .toString();
}

// If lengthOf knows no length, value_or(0) makes every non-empty prefix count as too long, so only
// an empty prefix reaches the query. That empty prefix matches every number and gives the item
// with the smallest NR.
int BebCatalogue::GetBEBSatzNrFromNr(const QString &nrPrefix)
{
    // No number is longer than the column (and the parameter could not take it).
    if (nrPrefix.size() > ColumnLengths::of(m_data).lengthOf(QStringLiteral("BEB"), QStringLiteral("NR")).value_or(0))
        return 0;
    // FIRST 1 with ORDER BY NR picks the smallest matching number. For example, prefix "12" over
    // 120 and 1205 gives the SATZNR of 120.
    return m_data.db()
        .scalar(QStringLiteral("SELECT FIRST 1 SATZNR FROM BEB WHERE (NR STARTING WITH ?) ORDER BY NR"), {nrPrefix})
        .toInt();
}

QString BebCatalogue::GetBEBNrFromSatzNr(int satzNr)
{
    return m_data.db().scalar(QStringLiteral("SELECT NR FROM BEB WHERE (SATZNR = ?)"), {satzNr}).toString();
}

int BebCatalogue::GetBEBCountInPos(int satzNr)
{
    // COUNT always returns a row, so an unused item gives 0.
    return m_data.db()
        .scalar(QStringLiteral("SELECT COUNT(BEBSATZNR) FROM POSITIONEN WHERE BEBSATZNR = ?"), {satzNr})
        .toInt();
}

void BebCatalogue::DelBEBFromPreise()
{
    m_data.db().execute(QStringLiteral("DELETE FROM PREISE WHERE BEBSATZNR NOT IN (SELECT SATZNR FROM BEB)"));
}

void BebCatalogue::DelBEBFromJumboPos()
{
    m_data.db().execute(QStringLiteral("DELETE FROM JPOSITIONEN WHERE BEBSATZNR NOT IN (SELECT SATZNR FROM BEB)"));
}

void BebCatalogue::DelJumbosOhnePos()
{
    // NOT EXISTS rather than NOT IN: one line without a bundle number would make NOT IN delete nothing.
    m_data.db().execute(
        QStringLiteral("DELETE FROM JUMBO J WHERE NOT EXISTS (SELECT 1 FROM JPOSITIONEN P WHERE P.JUMBONR = J.NR)"));
}

void BebCatalogue::tidyCombinations()
{
    fb::Database &db = m_data.db();
    // release() and the commit are reached only when every delete and the recount succeeded; any
    // exception skips both.
    fb::SavepointGuard guard(db);
    for (const char *sql : {
             "DELETE FROM BEBKOMBI K WHERE K.BEBSATZNR NOT IN (SELECT BEB.SATZNR FROM BEB)",
             "DELETE FROM BEBKOMBI K WHERE K.KOMBISATZNR NOT IN (SELECT BEB.SATZNR FROM BEB)",
             "DELETE FROM BEBKNKOMBI K WHERE K.BEBSATZNR NOT IN (SELECT BEB.SATZNR FROM BEB)",
             "DELETE FROM BEBKNKOMBI K WHERE K.KOMBISATZNR NOT IN (SELECT BEB.SATZNR FROM BEB)",
             // Cost-statement combinations exist only for private items.
             "DELETE FROM BEBKNKOMBI K WHERE K.BEBSATZNR IN "
             "(SELECT BEB.SATZNR FROM BEB WHERE NOT (BEB.ISTPRIVAT = 'T'))",
         })
        db.execute(QLatin1String(sql));
    // The recount runs after all the deletes, so KOMBI and KNKOMBI count only the rules that
    // remain.
    executeRecount();
    guard.release();
    m_data.CommitChanges();
}

void BebCatalogue::recountCombinations()
{
    // This is a single UPDATE, so it needs no savepoint before the commit.
    executeRecount();
    m_data.CommitChanges();
}

bool BebCatalogue::tidyCombinationsUnlessLocked(const std::function<void()> &beforeRetry)
{
    return retriedOnceOnLockConflict(QStringLiteral("Tidying the combination rules"), [this] { tidyCombinations(); },
                                     beforeRetry);
}

bool BebCatalogue::recountCombinationsUnlessLocked(const std::function<void()> &beforeRetry)
{
    return retriedOnceOnLockConflict(QStringLiteral("Recounting the combination rules"),
                                     [this] { recountCombinations(); }, beforeRetry);
}

void BebCatalogue::executeRecount()
{
    // The correlated COUNT gives 0 to an item without rules, so every row of BEB is overwritten,
    // not just items that have combinations.
    m_data.db().execute(QStringLiteral(
        "UPDATE BEB SET "
        "KOMBI = (SELECT COUNT(K.BEBSATZNR) FROM BEBKOMBI K WHERE (K.BEBSATZNR = BEB.SATZNR)), "
        "KNKOMBI = (SELECT COUNT(K.BEBSATZNR) FROM BEBKNKOMBI K WHERE (K.BEBSATZNR = BEB.SATZNR))"));
}

std::optional<int> BebCatalogue::defaultServiceGroup()
{
    // MIN over the groups other than 1 gives NULL when BEBGRP is empty or holds only group 1, and
    // that NULL becomes nullopt. With groups 1, 3 and 5 the result is 3.
    const QVariant nr =
        m_data.db().scalar(QStringLiteral("SELECT MIN(NR) FROM BEBGRP WHERE (NR <> ?)"), {kBebMaterialGroup});
    if (nr.isNull())
        return std::nullopt;
    return nr.toInt();
}

}
