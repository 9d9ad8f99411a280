/*
 * Admits users listed in BENUTZER and manages their passwords. check() first tries the service
 * account, whose hash is given to the constructor, then finds the user's number by name with
 * userNrOf(), verifies the stored text with storedPasswordMatches() and reads the row with
 * userRow(). A stored text is either a hash or a text enciphered with m_cipherKey.
 * holdsNoPassword() picks out the empty ones, and needsNewPassword(), usersWithoutPassword() and
 * setFirstPassword() build on it. Each write to BENUTZER is followed by CommitChanges().
 */
#include "shell/login.h"
#include "common/defaults.h"
#include "common/passwordhash.h"
#include "common/runvalues.h"
#include "common/textcipher.h"
#include "common/trace.h"
#include "data/datamodule.h"
#include "data/dbconf.h"

namespace velmo {

namespace {

// Names compare as the database compares texts: trailing blanks do not count, letter case does.
QString withoutTrailingBlanks(QString text)
{
    // Only spaces at the end are chopped; tabs and leading blanks stay, so " abc" and "abc"
    // differ.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

}

QString userPasswordHash(const QString &typed)
{
    // Trimmed before hashing so that it matches storedPasswordMatches(), which trims the typed
    // text too: "abc " and "abc" give the same hash.
    return hashPassword(typed.trimmed());
}

Login::Login(TdmAllData &data, const QString &cipherKey, const QString &servicePasswordHash)
    : m_data(data), m_cipherKey(cipherKey), m_servicePasswordHash(servicePasswordHash)
{
}

QString Login::failureMessage(const QString &userName)
{
    return QStringLiteral("Benutzer \"%1\" ist unbekannt oder das eingegebene Paßwort ist falsch!").arg(userName);
}

std::optional<int> Login::userNrOf(const QString &userName) const
{
    // A laboratory has a handful of users: comparing here keeps every typed name away from the
    // database's character set and column width.
    const QString wanted = withoutTrailingBlanks(userName);
    // Reads every user ordered by NR, so when two short names match after trimming, the lowest
    // number wins.
    const QList<fb::Row> rows = m_data.db().query(QStringLiteral("SELECT NR, KRZ FROM BENUTZER ORDER BY NR"));
    for (const fb::Row &row : rows)
        if (withoutTrailingBlanks(row.value(1).toString()) == wanted)
            return row.value(0).toInt();
    return std::nullopt;
}

bool Login::storedPasswordMatches(int nr, const QString &stored, const QString &password)
{
    const QString typed = password.trimmed();
    // An empty typed password or an empty stored text never matches, so users without a password
    // cannot log in here.
    if (typed.isEmpty() || stored.isEmpty())
        return false;
    if (isPasswordHash(stored))
        return passwordMatchesHash(typed, stored);

    // Enciphered by an older version: checked once more this way, then kept as a hash.
    QString deciphered = decipherText(m_cipherKey, stored).trimmed();
    // An empty result counts as no match, so a text this key cannot decipher fails instead of
    // matching.
    const bool matches = !deciphered.isEmpty() && deciphered == typed;
    // The plain text is wiped as soon as it has been compared, before any database call.
    wipeString(deciphered);
    if (!matches)
        return false;
    try {
        // The WHERE clause also demands the old enciphered text, so a password changed meanwhile
        // on another workstation is not overwritten.
        m_data.db().execute(QStringLiteral("UPDATE BENUTZER SET PASSWORT = ? WHERE NR = ? AND PASSWORT = ?"),
                            {userPasswordHash(typed), nr, stored});
        m_data.CommitChanges();
        trace(QStringLiteral("Login: the enciphered password of user %1 was replaced by its hash.").arg(nr));
    } catch (const std::exception &e) {
        // The login itself is right; the next login tries again.
        trace(QStringLiteral("Login: the password of user %1 could not be stored as a hash: %2")
                  .arg(nr)
                  .arg(QString::fromUtf8(e.what())));
    }
    return true;
}

std::optional<LoggedInUser> Login::check(const QString &userName, const QString &password)
{
    // Only the exact name counts, without trimming. With an empty service hash the name is looked
    // up in BENUTZER like any other. The typed password is passed here untrimmed, unlike for table
    // users.
    if (userName == QLatin1String(kServiceAccount) && !m_servicePasswordHash.isEmpty()) {
        if (!passwordMatchesHash(password, m_servicePasswordHash))
            return std::nullopt;
        LoggedInUser service;
        // nr stays 0 and options stay empty, so applyLogin() gives the service account the default
        // options.
        service.krz = service.name = QLatin1String(kServiceAccount);
        service.rights = fullRightsText();
        return service;
    }
    const std::optional<int> nr = userNrOf(userName);
    if (!nr)
        return std::nullopt;
    // A NULL PASSWORT reads as an empty string, which storedPasswordMatches() rejects.
    const QVariant stored = m_data.db().scalar(QStringLiteral("SELECT PASSWORT FROM BENUTZER WHERE NR = ?"), {*nr});
    if (!storedPasswordMatches(*nr, stored.toString(), password))
        return std::nullopt;
    // Still empty when the row was deleted between the reads.
    return userRow(*nr);
}

std::optional<LoggedInUser> Login::userRow(int nr) const
{
    const QList<fb::Row> rows =
        m_data.db().query(QStringLiteral("SELECT NR, KRZ, NAME, RECHTE, OPTIONEN FROM BENUTZER WHERE NR = ?"), {nr});
    if (rows.isEmpty())
        return std::nullopt;
    const fb::Row &row = rows.first();
    LoggedInUser user;
    user.nr = row.value("NR").toInt();
    user.krz = row.value("KRZ").toString();
    user.name = row.value("NAME").toString();
    user.rights = row.value("RECHTE").toString();
    user.options = row.value("OPTIONEN").toString();
    return user;
}

// No password: nothing stored, or an enciphered text that holds nothing but blanks. An enciphered text
// too short to hold a single character (salt, check value and code only) counts as empty even when this
// key cannot decipher it; a longer one that cannot be deciphered is a password, just not a usable one.
bool Login::holdsNoPassword(const QString &stored) const
{
    const QString text = stored.trimmed();
    // Covers NULL, which toString() turns into an empty string, and a text of blanks only.
    if (text.isEmpty())
        return true;
    if (isPasswordHash(text))
        return false;
    QString deciphered = decipherText(m_cipherKey, text);
    const bool blank = deciphered.trimmed().isEmpty();
    // An empty result is taken as "could not be deciphered with this key".
    const bool deciphers = !deciphered.isEmpty();
    wipeString(deciphered);
    if (deciphers)
        return blank;
    constexpr int kLongestSalt = 16, kCheckAndCode = 2 + 10, kHexPerByte = 4;
    // (16 + 12) * 4 = 112: an undecipherable text of up to 112 characters counts as no password, a
    // longer one as a password.
    return text.size() <= (kLongestSalt + kCheckAndCode) * kHexPerByte;
}

bool Login::needsNewPassword(const QString &userName) const
{
    // The service account is not looked up in BENUTZER and never asks for a first password.
    if (userName == QLatin1String(kServiceAccount))
        return false;
    const std::optional<int> nr = userNrOf(userName);
    if (!nr)
        return false;
    const QVariant stored = m_data.db().scalar(QStringLiteral("SELECT PASSWORT FROM BENUTZER WHERE NR = ?"), {*nr});
    return holdsNoPassword(stored.toString());
}

QString Login::noPasswordYetMessage(const QString &userName)
{
    return QStringLiteral("Für den Benutzer \"%1\" ist noch kein Paßwort vergeben.\r\r"
                          "Ein Benutzer mit dem Recht, Benutzer zu ändern, vergibt das erste Paßwort unter "
                          "System → Benutzer; danach können Sie sich anmelden.")
        .arg(userName);
}

QList<QPair<QString, QString>> Login::usersWithoutPassword() const
{
    QList<QPair<QString, QString>> users;
    // Rows come ordered by KRZ; both names are trimmed for display.
    for (const fb::Row &row : m_data.db().query(QStringLiteral("SELECT KRZ, NAME, PASSWORT FROM BENUTZER ORDER BY KRZ")))
        if (holdsNoPassword(row.value(2).toString()))
            users << qMakePair(row.value(0).toString().trimmed(), row.value(1).toString().trimmed());
    return users;
}

bool Login::setFirstPassword(const QString &userName, const QString &password)
{
    // needsNewPassword() already rules out unknown users, the service account and users who have a
    // password.
    if (password.trimmed().isEmpty() || !needsNewPassword(userName))
        return false;
    const std::optional<int> nr = userNrOf(userName);
    const QVariant stored = m_data.db().scalar(QStringLiteral("SELECT PASSWORT FROM BENUTZER WHERE NR = ?"), {*nr});
    // Only the empty password that was read is replaced, so that two workstations cannot both set it.
    const int changed = stored.isNull()
                            ? m_data.db().execute(QStringLiteral("UPDATE BENUTZER SET PASSWORT = ? WHERE NR = ? AND PASSWORT IS NULL"),
                                                  {userPasswordHash(password), *nr})
                            : m_data.db().execute(QStringLiteral("UPDATE BENUTZER SET PASSWORT = ? WHERE NR = ? AND PASSWORT = ?"),
                                                  {userPasswordHash(password), *nr, stored.toString()});
    // Commits even when no row changed.
    m_data.CommitChanges();
    // Zero means the text changed after it was read, e.g. another workstation stored a password
    // first.
    if (changed != 1)
        return false;
    trace(QStringLiteral("Login: the first password of user %1 was set.").arg(*nr));
    return true;
}

bool Login::hasUsers() const
{
    return m_data.db().scalar(QStringLiteral("SELECT COUNT(*) FROM BENUTZER")).toInt() > 0;
}

LoggedInUser Login::createFirstUser(const QString &krz, const QString &name, const QString &password)
{
    LoggedInUser user;
    // The number comes from the generator GEN_BENUTZERNR, not from the table's highest NR.
    user.nr = static_cast<int>(m_data.GetGenID(QStringLiteral("GEN_BENUTZERNR")));
    user.krz = krz;
    user.name = name;
    user.rights = fullRightsText();
    user.options = defaultOptionsText();
    // The password goes through userPasswordHash(), so it is trimmed before hashing.
    m_data.db().execute(QStringLiteral("INSERT INTO BENUTZER (NR, KRZ, NAME, PASSWORT, RECHTE, OPTIONEN) VALUES (?, ?, ?, ?, ?, ?)"),
                        {user.nr, krz, name, userPasswordHash(password), user.rights, user.options});
    m_data.CommitChanges();
    return user;
}

void applyLogin(const LoggedInUser &user, RunValues &r)
{
    r.userNr = user.nr;
    r.userKrz = user.krz;
    r.userName = user.name;
    r.userRightsText = user.rights;
    // Empty options and rights fall back to the defaults, while userRightsText keeps the stored
    // text as it was, possibly empty.
    r.options.setText(user.options.isEmpty() ? defaultOptionsText() : user.options);
    r.rights.setText(user.rights.isEmpty() ? defaultRightsText() : user.rights);
}

}
