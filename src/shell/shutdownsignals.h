#pragma once
#include <QObject>

class QSocketNotifier;

namespace velmo {

// SIGTERM, SIGINT and SIGHUP (kill, timeout, Ctrl+C, a closed terminal) end the program the way closing
// its main window does. The signal handler only writes into a pipe; the pipe's notifier brings the
// request into the event loop, where it is safe to close windows and detach from the database.
class ShutdownSignals : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers (once per process) and returns the one receiver.
    static ShutdownSignals &install();

    // A signal has come (also before the event loop ran).
    bool requested() const { return m_signal != -1; }
    int signalNumber() const { return m_signal; }

    // Safe in a signal handler and in any thread: passes a signal on (0 when the sender does not say
    // which one).
    static int notify(int signalNumber);

signals:
    // Emitted once, for the first signal.
    void shutdownRequested(int signalNumber);

private:
    ShutdownSignals();
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
    int m_signal = -1;
};

}
