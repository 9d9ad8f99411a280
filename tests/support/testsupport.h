#pragma once
#include <QDate>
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

// The days on which a step ran: the day it began and the day it ended, the same one unless midnight fell in
// between. A day that the program or the database server takes from the clock itself (a document's number and
// day of creation, a change stamp) is checked against them, so a test holds across midnight.
class StepDays
{
public:
    StepDays() : m_first(QDate::currentDate()) {}
    bool contains(const QDate &day) const { return day == m_first || day == QDate::currentDate(); }

private:
    QDate m_first;
};

// Root may read, write and delete any file, so a case about a file that its user may not touch proves nothing
// when the tests run as root, as CI does. Whether this process runs as root:
bool runningAsRoot();

// Runs the current case (its function and data row) once more in a child process of this test program as the
// user "nobody", with work and home folders of its own, and says whether it passed there; `log` gets the
// child's output. For VELMO_RUN_CASE_UNPRIVILEGED().
bool caseRunAsUnprivilegedUserPasses(QString *log);

}

// At the start of a case that needs a user without root's rights: run as root, the case runs as "nobody" in a
// child process and passes or fails with it; run as anyone else, the case goes on here.
#define VELMO_RUN_CASE_UNPRIVILEGED() \
    do { \
        if (velmo::test::runningAsRoot()) { \
            QString velmoUnprivilegedLog; \
            QVERIFY2(velmo::test::caseRunAsUnprivilegedUserPasses(&velmoUnprivilegedLog), \
                     qPrintable(velmoUnprivilegedLog)); \
            return; \
        } \
    } while (false)
