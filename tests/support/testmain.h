#pragma once
// Included before every test source (tests/CMakeLists.txt): QTEST_MAIN, QTEST_GUILESS_MAIN and
// QTEST_APPLESS_MAIN run the test object through runTestObject() instead of QTest::qExec(), so an exception
// that escapes a test function (a database error, say) fails that case and the run goes on with the next
// function, instead of QtTest rethrowing it and std::terminate ending the whole program.
#include <QtTest/qtest.h>

class QObject;

namespace velmo::test {

// QTest::qExec() for the test object; an exception that leaves a test function is reported with its text as a
// failure of that function, and the functions after it still run. Returns the number of failures.
int runTestObject(QObject *testObject, int argc, char **argv);

}

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...) \
int main(int argc, char *argv[]) \
{ \
    QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
    __VA_ARGS__ \
    TestObject tc; \
    QTEST_SET_MAIN_SOURCE_PATH \
    return velmo::test::runTestObject(&tc, argc, argv); \
}
