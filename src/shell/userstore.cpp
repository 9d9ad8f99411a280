/*
 * Reads and writes rows of BENUTZER through the data module's database and commits each change at
 * once. load reports only whether a password is stored, never the hash. save checks the login name
 * for clashes and hashes a new password. It then either inserts with a generated number or updates
 * in place, and updates the run's rights text when the row belongs to the logged-in user.
 * deleteRefusal guards remove: it blocks self-deletion and the deletion of the last user holding
 * "11" on BENUTZER.
 */
#include "shell/userstore.h"
#include "common/defaults.h"
#include "common/storerefusal.h"
#include "shell/login.h"
#include "data/datamodule.h"
#include "data/dbconf.h"

#include <stdexcept>

namespace velmo {

namespace {

const QString kUsersModule = QStringLiteral("BENUTZER");
const QString kWriteRight = QStringLiteral("11");

}

std::optional<UserRecord> UserStore::load(int nr)
{
    // The SQL turns PASSWORT into 0 or 1, so the hash never leaves the database; a null PASSWORT
    // and an empty one both count as none.
    const QList<fb::Row> rows = m_data.db().query(
        QStringLiteral("SELECT NR, KRZ, NAME, IIF(COALESCE(PASSWORT, '') = '', 0, 1) AS HASPASSWORD, RECHTE "
                       "FROM BENUTZER WHERE NR = ?"),
        {nr});
    if (rows.isEmpty())
        return std::nullopt;
    const fb::Row &row = rows.first();
    UserRecord record;
    record.nr = row[QStringLiteral("NR")].toInt();
    record.krz = row[QStringLiteral("KRZ")].toString();
    record.name = row[QStringLiteral("NAME")].toString();
    record.hasPassword = row[QStringLiteral("HASPASSWORD")].toInt() == 1;
    record.rights = UserRights::fromText(row[QStringLiteral("RECHTE")].toString());
    return record;
}

std::optional<int> UserStore::firstUserNr()
{
    // MIN over an empty table yields NULL, which becomes no number.
    const QVariant nr = m_data.db().scalar(QStringLiteral("SELECT MIN(NR) FROM BENUTZER"));
    if (nr.isNull())
        return std::nullopt;
    return nr.toInt();
}

void UserStore::save(UserRecord &record)
{
    const bool newPassword = !record.newPassword.isEmpty();
    // Checked before anything is written, so a new row never goes in without a password.
    if (record.nr == 0 && !newPassword)
        throw std::runtime_error("Ein neuer Benutzer braucht ein Paßwort.");
    fb::Database &db = m_data.db();
    // A login name is one user's, whatever the letter case: a second "bob" could never log in.
    const QVariant taken = db.scalar(
        QStringLiteral("SELECT FIRST 1 KRZ FROM BENUTZER WHERE UPPER(TRIM(KRZ)) = UPPER(TRIM(CAST(? AS VARCHAR(30)))) "
                       "AND NR <> ?"),
        {record.krz, record.nr});
    // Trimming and upper-casing both sides make " Bob " clash with "bob"; NR <> ? keeps a user
    // from clashing with his own row.
    if (taken.isValid() && !taken.isNull())
        throw StoreRefusal(QStringLiteral("Den Anmeldenamen \"%1\" hat schon ein anderer Benutzer (\"%2\"). Jeder Benutzer "
                                          "braucht einen eigenen Anmeldenamen.")
                               .arg(record.krz.trimmed(), taken.toString().trimmed())
                               .toStdString());
    // A null value makes the UPDATE's COALESCE keep the stored hash, so empty password boxes leave
    // the old password.
    const QVariant password = newPassword ? QVariant(userPasswordHash(record.newPassword)) : QVariant();
    const QString rights = record.rights.text();
    if (record.nr == 0) {
        const int nr = int(m_data.GetGenID(QStringLiteral("GEN_BENUTZERNR")));
        db.execute(QStringLiteral("INSERT INTO BENUTZER (NR, KRZ, NAME, PASSWORT, RECHTE, OPTIONEN) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   {nr, record.krz, record.name, password, rights, defaultOptionsText()});
        record.nr = nr;
    } else {
        // Without a new password the stored one stays as it is.
        const int changed = db.execute(
            QStringLiteral("UPDATE BENUTZER SET KRZ = ?, NAME = ?, PASSWORT = COALESCE(?, PASSWORT), RECHTE = ? "
                           "WHERE NR = ?"),
            {record.krz, record.name, password, rights, record.nr});
        // No changed row means this NR no longer exists.
        if (changed == 0)
            throw std::runtime_error("Der Benutzer wurde inzwischen an einem anderen Arbeitsplatz gelöscht.");
    }
    m_data.CommitChanges();
    if (newPassword) {
        record.hasPassword = true;
        // Runs only after the commit, so a save that throws leaves the typed password in the
        // record.
        wipeString(record.newPassword);
    }
    if (record.nr == m_data.values().userNr)
        m_data.values().userRightsText = rights;
}

bool UserStore::isLastUserAdministrator(int nr)
{
    const QList<fb::Row> rows = m_data.db().query(QStringLiteral("SELECT NR, RECHTE FROM BENUTZER"));
    bool isAdministrator = false;
    int administrators = 0;
    for (const fb::Row &row : rows) {
        // Reads by position: column 0 is NR and column 1 is RECHTE. Only "11" on BENUTZER counts;
        // for example, with two such users, neither one is the last.
        if (UserRights::fromText(row[1].toString()).value(kUsersModule) != kWriteRight)
            continue;
        ++administrators;
        if (row[0].toInt() == nr)
            isAdministrator = true;
    }
    return isAdministrator && administrators == 1;
}

QString UserStore::deleteRefusal(int nr, int currentUserNr)
{
    if (nr == currentUserNr)
        return QStringLiteral("Sie können sich nicht selbst löschen.");
    if (isLastUserAdministrator(nr))
        return QStringLiteral("Der letzte Benutzer mit Schreibrecht auf \"BENUTZER\" kann nicht gelöscht "
                              "werden, sonst könnte niemand mehr Benutzer verwalten.");
    return {};
}

void UserStore::remove(int nr)
{
    m_data.db().execute(QStringLiteral("DELETE FROM BENUTZER WHERE NR = ?"), {nr});
    m_data.CommitChanges();
}

}
