#include "support/testmain.h"

#include <QFile>
#include <QMetaMethod>
#include <QObject>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <exception>

namespace velmo::test {

namespace {

// The functions QtTest runs, in its order: private slots without parameters that are neither data functions
// nor init/cleanup.
QStringList testFunctionsOf(const QObject *testObject)
{
    static const QStringList reserved{QStringLiteral("initTestCase"), QStringLiteral("cleanupTestCase"),
                                      QStringLiteral("init"), QStringLiteral("cleanup")};
    QStringList functions;
    const QMetaObject *meta = testObject->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        const QString name = QString::fromLatin1(method.name());
        if (method.methodType() != QMetaMethod::Slot || method.access() != QMetaMethod::Private
            || method.parameterCount() != 0 || name.endsWith(QLatin1String("_data")) || reserved.contains(name))
            continue;
        functions << name;
    }
    return functions;
}

// Whether the command line chooses the output itself or names the functions to run: then the run is left as
// QtTest makes it, and an exception only fails it.
bool choosesOutputOrFunctions(const QStringList &args)
{
    static const QStringList outputOptions{"-o", "-txt", "-csv", "-xml", "-lightxml", "-junitxml", "-teamcity",
                                           "-tap", "-xunitxml"};
    static const QStringList optionsWithValue{"-maxwarnings", "-eventdelay", "-keydelay", "-mousedelay",
                                              "-platform", "-minimumvalue", "-minimumtotal", "-iterations",
                                              "-median", "-callgrindpath", "-perfcounter", "-maxdepth"};
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (outputOptions.contains(args.at(i)))
            return true;
        if (optionsWithValue.contains(args.at(i))) {
            ++i;
            continue;
        }
        if (!args.at(i).startsWith(QLatin1Char('-')))
            return true;  // a function name
    }
    return false;
}

// The function (and data row) that an exception ended, as QtTest logged it.
QString functionEndedByException(const QString &logFile, QString *row)
{
    QFile file(logFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression failure(
        QStringLiteral(R"(^FAIL!\s+:\s+\S+::(\w+)\((.*)\) Caught unhandled exception)"),
        QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = failure.match(QString::fromUtf8(file.readAll()));
    if (!match.hasMatch())
        return {};
    *row = match.captured(2);
    return match.captured(1);
}

int execOnce(QObject *testObject, const QStringList &args, bool *ended, QString *what)
{
    *ended = false;
    try {
        return QTest::qExec(testObject, args);
    } catch (const std::exception &e) {
        *what = QString::fromUtf8(e.what());
    } catch (...) {
        *what = QStringLiteral("(an exception that is no std::exception)");
    }
    *ended = true;
    return 1;
}

}

int runTestObject(QObject *testObject, int argc, char **argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    bool ended = false;
    QString what;
    if (choosesOutputOrFunctions(args)) {
        const int failures = execOnce(testObject, args, &ended, &what);
        if (ended)
            std::fprintf(stderr, "The test ended with an exception: %s\n", qPrintable(what));
        return failures;
    }

    // A second log beside the usual output names the function that an exception ended.
    QTemporaryFile log;
    if (!log.open())
        return QTest::qExec(testObject, args);
    log.close();
    const QStringList outputs{QStringLiteral("-o"), QStringLiteral("-,txt"), QStringLiteral("-o"),
                              log.fileName() + QStringLiteral(",txt")};
    const QStringList functions = testFunctionsOf(testObject);
    QStringList toRun;  // empty: all of them
    int failures = 0;
    for (;;) {
        failures += execOnce(testObject, args + outputs + toRun, &ended, &what);
        if (!ended)
            break;
        QString row;
        const QString function = functionEndedByException(log.fileName(), &row);
        std::fprintf(stderr, "%s(%s) ended with an exception: %s\n", qPrintable(function), qPrintable(row),
                     qPrintable(what));
        const qsizetype at = functions.indexOf(function);
        if (at < 0 || at + 1 >= functions.size())
            break;  // initTestCase or the last function: nothing left to run
        toRun = functions.mid(at + 1);
        std::fprintf(stderr, "Going on with %s.\n", qPrintable(toRun.join(QStringLiteral(", "))));
    }
    return qMin(failures, 127);
}

}
