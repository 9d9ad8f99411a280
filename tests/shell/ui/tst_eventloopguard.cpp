/*
 * Checks that an exception thrown in an event handler does not escape TVelmoApplication's event
 * loop. The test program starts itself again with "--child", the kind of exception and a log path.
 * That child posts an event that throws, then queues exit(7). It prints what the scripted prompter
 * collected and flushes the trace log. The parent requires a normal exit with code 7, which shows
 * the loop went on after the throw. The child's output must contain the first line of the
 * unexpected-error message and the error text, and the log must contain "Unexpected error in " and
 * the text.
 */
#include "common/errorreport.h"
#include "common/messages.h"
#include "common/trace.h"
#include "shell/ui/velmoapplication.h"
#include "support/testsupport.h"

#include <QFile>
#include <QProcess>
#include <QtTest>
#include <iostream>

using namespace velmo;

namespace {

// What a window's event handler might throw: a database error naming a value, or anything at all.
class FailingWidget : public QObject
{
public:
    // "std" makes the handler throw a std::runtime_error whose message carries non-ASCII
    // characters; any other kind makes it throw a plain int.
    explicit FailingWidget(QString kind) : m_kind(std::move(kind)) {}

protected:
    // Only QEvent::User throws; every other event goes to QObject::event so the object otherwise
    // behaves normally.
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        if (m_kind == QLatin1String("std"))
            throw std::runtime_error("Der Name \"Zoë €\" kann nicht gespeichert werden.");
        // An int has no message at all; the data row expects "Unbekannter Fehler" for it.
        throw 42;
    }

private:
    QString m_kind;
};

// The program's application object in a process of its own: an exception from an event handler,
// then a queued end of the event loop. Prints the messages it would have shown.
int runChild(int argc, char *argv[], const QString &kind, const QString &log)
{
    TVelmoApplication app(argc, argv);
    // Traces go to the log path the parent passed, so the parent can read them once the child has
    // ended.
    TraceLog::instance().setFile(log);
    // The scripted prompter records the texts of messages instead of showing dialogs; they are
    // printed after the loop ends.
    ScopedScriptedPrompter prompter;
    FailingWidget widget(kind);
    // The throwing event is posted before the exit call is queued, so the loop has to survive the
    // throw before it can reach exit(7).
    QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
    QMetaObject::invokeMethod(&app, [] { QCoreApplication::exit(7); }, Qt::QueuedConnection);
    const int result = app.exec();
    for (const QString &text : prompter->texts())
        std::cout << text.toStdString() << std::endl;
    // Flushed before returning so the log is complete when the parent opens it.
    traceFlush();
    return result;
}

}

class TestEventLoopGuard : public QObject
{
    Q_OBJECT

private slots:
    void noExceptionCrossesTheEventLoop_data();
    void noExceptionCrossesTheEventLoop();
};

// Each row gives the kind of exception and the text expected in the shown message and in the
// trace.
void TestEventLoopGuard::noExceptionCrossesTheEventLoop_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a std::exception") << "std" << "Der Name \"Zoë €\" kann nicht gespeichert werden.";
    QTest::newRow("something else") << "other" << "Unbekannter Fehler";
}

void TestEventLoopGuard::noExceptionCrossesTheEventLoop()
{
    QFETCH(QString, kind);
    QFETCH(QString, shown);
    // A fresh folder for each run, so no log from an earlier run can satisfy the checks.
    const QString log = test::freshWorkFolder("eventloopguard") + "/velmodental.log";
    QProcess child;
    // Three arguments after the program path make argc 4, which is what main() tests for to enter
    // the child branch.
    child.start(QCoreApplication::applicationFilePath(), {"--child", kind, log});
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    // The loop went on after the error and ended as asked.
    QCOMPARE(child.exitCode(), 7);
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    // Only the first line of unexpectedErrorMessage is sought, taken up to the first CR or LF,
    // since the child prints each text as it stands.
    QVERIFY2(output.contains(unexpectedErrorMessage(shown).replace('\r', '\n').section('\n', 0, 0)), qPrintable(output));
    QVERIFY2(output.contains(shown), qPrintable(output));
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString traced = QString::fromUtf8(file.readAll());
    QVERIFY2(traced.contains("Unexpected error in ") && traced.contains(shown), qPrintable(traced));
}

int main(int argc, char *argv[])
{
    // Only exactly "--child" plus two further arguments runs the child; anything else runs the
    // tests.
    if (argc == 4 && QByteArray(argv[1]) == "--child")
        return runChild(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QApplication app(argc, argv);
    TestEventLoopGuard test;
    return velmo::test::runTestObject(&test, argc, argv);
}

#include "tst_eventloopguard.moc"
