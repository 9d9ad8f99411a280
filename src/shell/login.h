#pragma once
#include <QString>
#include <optional>

namespace velmo {

class TdmAllData;

// A user admitted by the login, with his stored rights and options (null: none stored).
struct LoggedInUser
{
    int nr = 0;
    QString krz;
    QString name;
    QString rights;   // empty: the read-only defaults
    QString options;  // empty: the default options
};

// Checks short name and password against BENUTZER. Unknown users and wrong passwords fail alike,
// so nobody learns which of the two was wrong.
class Login
{
public:
    Login(TdmAllData &data, const QString &cipherKey, const QString &servicePassword);

    std::optional<LoggedInUser> check(const QString &userName, const QString &password) const;
    static QString failureMessage(const QString &userName);

    bool hasUsers() const;
    // The laboratory's first user, with every right, so it can start working without the service account.
    LoggedInUser createFirstUser(const QString &krz, const QString &name, const QString &password);

    static constexpr const char *kServiceAccount = "superuser";

private:
    TdmAllData &m_data;
    QString m_cipherKey;
    QString m_servicePassword;
};

// Makes the user the current one: run values, options and rights.
void applyLogin(const LoggedInUser &user);

}
