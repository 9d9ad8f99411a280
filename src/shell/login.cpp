#include "shell/login.h"
#include "common/defaults.h"
#include "common/runvalues.h"
#include "common/textcipher.h"
#include "data/datamodule.h"

namespace velmo {

Login::Login(TdmAllData &data, const QString &cipherKey, const QString &servicePassword)
    : m_data(data), m_cipherKey(cipherKey), m_servicePassword(servicePassword)
{
}

QString Login::failureMessage(const QString &userName)
{
    return QStringLiteral("Benutzer \"%1\" ist unbekannt oder das eingegebene Paßwort ist falsch!").arg(userName);
}

std::optional<LoggedInUser> Login::check(const QString &userName, const QString &password) const
{
    if (userName == QLatin1String(kServiceAccount) && !m_servicePassword.isEmpty()) {
        if (password != m_servicePassword)
            return std::nullopt;
        LoggedInUser service;
        service.krz = service.name = QLatin1String(kServiceAccount);
        service.rights = fullRightsText();
        return service;
    }
    const QList<fb::Row> rows = m_data.db().query(
        QStringLiteral("SELECT NR, KRZ, NAME, PASSWORT, RECHTE, OPTIONEN FROM BENUTZER WHERE KRZ = ?"), {userName});
    if (rows.isEmpty())
        return std::nullopt;
    const fb::Row &row = rows.first();
    QString stored = decipherText(m_cipherKey, row.value("PASSWORT").toString()).trimmed();
    const bool matches = !stored.isEmpty() && stored == password.trimmed();
    stored.fill(QLatin1Char('X'));
    if (!matches)
        return std::nullopt;
    LoggedInUser user;
    user.nr = row.value("NR").toInt();
    user.krz = row.value("KRZ").toString();
    user.name = row.value("NAME").toString();
    user.rights = row.value("RECHTE").toString();
    user.options = row.value("OPTIONEN").toString();
    return user;
}

bool Login::hasUsers() const
{
    return m_data.db().scalar(QStringLiteral("SELECT COUNT(*) FROM BENUTZER")).toInt() > 0;
}

LoggedInUser Login::createFirstUser(const QString &krz, const QString &name, const QString &password)
{
    LoggedInUser user;
    user.nr = static_cast<int>(m_data.GetGenID(QStringLiteral("GEN_BENUTZERNR")));
    user.krz = krz;
    user.name = name;
    user.rights = fullRightsText();
    user.options = defaultOptionsText();
    m_data.db().execute(QStringLiteral("INSERT INTO BENUTZER (NR, KRZ, NAME, PASSWORT, RECHTE, OPTIONEN) VALUES (?, ?, ?, ?, ?, ?)"),
                        {user.nr, krz, name, encipherText(m_cipherKey, password), user.rights, user.options});
    m_data.CommitChanges();
    return user;
}

void applyLogin(const LoggedInUser &user)
{
    RunValues &r = run();
    r.userNr = user.nr;
    r.userKrz = user.krz;
    r.userName = user.name;
    r.userRightsText = user.rights;
    r.options.setText(user.options.isEmpty() ? defaultOptionsText() : user.options);
    r.rights.setText(user.rights.isEmpty() ? defaultRightsText() : user.rights);
}

}
