#pragma once
#include <QString>

namespace velmo::test {

// The folder under which the tests keep their files: VELMO_TEST_WORKDIR (CTest sets it to build/testwork), else
// build/testwork beside the test programs; created on demand.
QString workRoot();

// Folder for the files of one test run (under the build tree); created on demand and emptied first.
QString freshWorkFolder(const QString &name);

// What the trace log `file` holds, once everything traced so far is written.
QString tracedText(const QString &file);

// Path of a file under tests/fixtures.
QString fixturePath(const QString &relative);

}
