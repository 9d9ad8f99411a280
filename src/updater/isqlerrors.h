#pragma once
#include <QStringList>

namespace velmo::updater {

// What the error output of isql-fb (Firebird 3) says about a script. The tool reports each failed
// statement as a block that begins with "Statement failed, SQLSTATE = …". A block whose next line is
// "unsuccessful metadata update" and that says an object "already exists" is tolerated: the script
// makes something that a former run made already. Every other line — another failed statement, a
// connection error, anything outside a block — is an error.
struct IsqlErrorScan
{
    QStringList errorLines;   // in the order written
    int toleratedBlocks = 0;  // failed statements that only met an existing object

    bool hasErrors() const { return !errorLines.isEmpty(); }
};

IsqlErrorScan scanIsqlErrors(const QStringList &lines);

}
