#pragma once
#include <QString>

namespace velmo::test {

// Folder for the files of one test run (under the build tree); created on demand and emptied first.
QString freshWorkFolder(const QString &name);

// Path of a file under tests/fixtures.
QString fixturePath(const QString &relative);

}
