#pragma once

#include <QList>
#include <QString>

namespace velmo::fb {

class Database;

// One statement of a script, without comments, and the script line it starts on.
struct ScriptStatement
{
    QString text;
    int line = 0;

    bool operator==(const ScriptStatement &) const = default;
};

// Splits a script as isql does: statements end with the current terminator (";" at first), which
// "SET TERM <new> <old>" changes (e.g. "SET TERM ^ ;" … "SET TERM ; ^" around procedures and triggers).
// Terminators inside quotes do not count; "--" and "/* */" comments and empty statements are dropped.
// The SET TERM commands themselves are consumed here.
QList<ScriptStatement> splitScript(const QString &script);

// Runs a script (schema, seed data, structure updates) statement by statement in the database's main
// transaction. A DDL statement is committed (retaining) right away, so that later statements can use the
// objects it made; "COMMIT" and "COMMIT WORK" commit retaining as well. The isql settings "SET SQL DIALECT",
// "SET NAMES" and "SET AUTODDL" are skipped. The first failing statement stops the script with an Error
// that names its line and first line of text; the statements before it stay done. Work after the last
// commit stays in the main transaction for the caller to commit.
class ScriptRunner
{
public:
    explicit ScriptRunner(Database &database) : m_database(database) {}

    void run(const QString &script);

private:
    void runStatement(const ScriptStatement &statement);

    Database &m_database;
};

}
