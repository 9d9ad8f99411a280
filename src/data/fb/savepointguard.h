#pragma once

#include <QString>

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
// Sets a savepoint of its own; the destructor rolls back to it unless release() was called. Commit only
// after release(): a commit ends every savepoint of the transaction.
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

}
