#pragma once

#include <QString>

#include <type_traits>

namespace velmo::fb {

class Database;

// Makes an operation of several statements all or nothing:
//
//     SavepointGuard guard(db);
//     db.execute(...);   // a throw here leaves the database as it was before the guard
//     db.execute(...);
//     guard.release();
//     db.commitRetaining();
//
// Sets a savepoint of its own (a name no other guard of the process uses, so guards nest); the destructor
// rolls back to it unless release() was called. Commit only after release(): a commit ends every savepoint
// of the transaction, so Database refuses to commit while a guard is open.
class SavepointGuard
{
public:
    explicit SavepointGuard(Database &database);
    ~SavepointGuard();
    SavepointGuard(const SavepointGuard &) = delete;
    SavepointGuard &operator=(const SavepointGuard &) = delete;

    void release();

private:
    Database &m_database;
    QString m_name;
    bool m_active = true;
};

// Runs work as one all-or-nothing step: when it throws, the database is as it was before, and the error
// goes on to the caller. The caller commits afterwards (when it is not itself inside such a step).
template <class Work>
decltype(auto) allOrNothing(Database &database, Work &&work)
{
    SavepointGuard guard(database);
    if constexpr (std::is_void_v<decltype(work())>) {
        work();
        guard.release();
    } else {
        auto result = work();
        guard.release();
        return result;
    }
}

}
