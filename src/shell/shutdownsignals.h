#pragma once
#include <QObject>

class QSocketNotifier;

namespace velmo {

// SIGTERM, SIGINT and SIGHUP (kill, timeout, Ctrl+C, a closed terminal) end the program the way closing
// its main window does. The signals are blocked in every thread and read from a signal file descriptor
// in the event loop: no signal handler runs, so neither the embedded database engine (which would shut
// itself down on SIGINT and SIGTERM) nor a thread waiting inside it is ever interrupted, and the request
// is handled where it is safe to close windows and detach from the database.
class ShutdownSignals : public QObject
{
    Q_OBJECT
public:
    // Blocks the three signals for this thread and every thread started after it. Call it first thing
    // in main(), before the application object and the database client start their threads.
    static void blockInThisProcess();
    // A child process inherits the blocked signals. A fork of this process unblocks them in the child
    // by itself; a child started without fork (posix_spawn) should call this from its start
    // (QProcess::setChildProcessModifier) so that it can be stopped as usual.
    static void unblockInChild();

    // Starts reading the signals in the event loop (once per process) and returns the one receiver.
    static ShutdownSignals &install();

    // A signal has come (also before the event loop ran).
    bool requested() const { return m_signal != 0; }
    int signalNumber() const { return m_signal; }
    // For work without an event loop (the command-line modes): reads a signal that came meanwhile and
    // returns the number of the first one, 0 while none came.
    int poll();

signals:
    // Emitted once, for the first signal.
    void shutdownRequested(int signalNumber);

private:
    ShutdownSignals();
    void readSignal();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    int m_signal = 0;
};

}
