#pragma once
#include "shell/userrights.h"

#include <QString>
#include <optional>

namespace velmo {

class TdmAllData;

// One row of BENUTZER as the users window edits it. The user's own options (OPTIONEN) are not part of
// it: they belong to the options window.
struct UserRecord {
    int nr = 0;          // 0 until the user is stored
    QString krz;         // login name
    QString name;        // full name
    bool hasPassword = false;  // a password is stored (it is never read back: only its hash is kept)
    QString newPassword;       // typed to replace the stored one; empty: keep it
    UserRights rights = UserRights::defaults();
};

// Reads, writes and deletes users. Passwords are stored as salted hashes and never read back: a window
// showing a user gets no password, not even the stored hash.
class UserStore
{
public:
    explicit UserStore(TdmAllData &data) : m_data(data) {}

    std::optional<UserRecord> load(int nr);
    // The user with the lowest number; none when there are no users.
    std::optional<int> firstUserNr();

    // Stores the record and commits. A new record gets the next number of GEN_BENUTZERNR and the
    // default options; an existing user keeps his stored options, and his password unless a new one
    // is given. When the record is the logged-in
    // user's, the run's rights text becomes the new RECHTE (the rights in use stay until the next login).
    void save(UserRecord &record);

    // Why the user may not be deleted (a message for the user), or an empty text: nobody deletes
    // himself, and the last user who may write on BENUTZER stays, so that someone can still manage users.
    QString deleteRefusal(int nr, int currentUserNr);
    void remove(int nr);

private:
    bool isLastUserAdministrator(int nr);

    TdmAllData &m_data;
};

}
