#pragma once
#include <QString>
#include <optional>

namespace velmo {

class TdmAllData;
struct RunValues;

// A user admitted by the login, with his stored rights and options (null: none stored).
struct LoggedInUser
{
    int nr = 0;
    QString krz;
    QString name;
    QString rights;   // empty: the read-only defaults
    QString options;  // empty: the default options
};

// Passwords compare without the blanks around them (older versions stored them with trailing blanks).
// The hash kept in BENUTZER.PASSWORT for a typed password.
QString userPasswordHash(const QString &typed);

// Checks short name and password against BENUTZER. Unknown users and wrong passwords fail alike,
// so nobody learns which of the two was wrong. Whatever is typed as a name (any character, any
// length) only ever fails: the name is compared here, never sent to the database.
//
// Passwords are stored as hashes. A password stored enciphered by an older version is checked by
// deciphering it once and replaced by its hash at this successful login.
class Login
{
public:
    // `servicePasswordHash`: the hash of the service account's password; empty: the account is off.
    Login(TdmAllData &data, const QString &cipherKey, const QString &servicePasswordHash);

    // A user without a password (users taken over from an earlier version) is never admitted here.
    std::optional<LoggedInUser> check(const QString &userName, const QString &password);
    // Whether the user exists and has no password yet (stored empty, or enciphered as the empty text): he
    // cannot log in until a user who may change the users sets his first password.
    bool needsNewPassword(const QString &userName) const;
    // Stores the first password of such a user (as a hash), given by a user who may change the users; nothing
    // when the user is unknown or has a password by now (another workstation set it). The caller has checked
    // the password (validateNewPassword). True when it was stored.
    bool setFirstPassword(const QString &userName, const QString &password);
    // The users without a password yet: (login name, full name), by login name.
    QList<QPair<QString, QString>> usersWithoutPassword() const;
    static QString failureMessage(const QString &userName);
    static QString noPasswordYetMessage(const QString &userName);

    bool hasUsers() const;
    // The laboratory's first user, with every right, so it can start working without the service account.
    LoggedInUser createFirstUser(const QString &krz, const QString &name, const QString &password);

    static constexpr const char *kServiceAccount = "superuser";

private:
    std::optional<int> userNrOf(const QString &userName) const;
    bool storedPasswordMatches(int nr, const QString &stored, const QString &password);
    bool holdsNoPassword(const QString &stored) const;
    std::optional<LoggedInUser> userRow(int nr) const;

    TdmAllData &m_data;
    QString m_cipherKey;
    QString m_servicePasswordHash;
};

// Makes the user the current one of the run's values: who, options and rights.
void applyLogin(const LoggedInUser &user, RunValues &values);

}
