/*
 * Turns SIGTERM, SIGINT and SIGHUP into a Qt signal. blockInThisProcess masks them so the kernel
 * queues them; the ShutdownSignals singleton reads them from a non-blocking signalfd. The read
 * happens through a QSocketNotifier in the event loop, or through poll when there is no loop. Only
 * the first signal is recorded and emitted; later ones are read and dropped. blockInThisProcess
 * must run before threads start so that they inherit the mask.
 */
#include "shell/shutdownsignals.h"
#include "common/trace.h"

#include <QSocketNotifier>

#include <csignal>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace velmo {

namespace {

sigset_t endingSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, signalNumber);
    return set;
}

}

void ShutdownSignals::blockInThisProcess()
{
    const sigset_t set = endingSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // A program started from this one (after fork, before exec) gets the signals back.
    static bool once = (pthread_atfork(nullptr, nullptr, &ShutdownSignals::unblockInChild), true);
    (void)once;
}

void ShutdownSignals::unblockInChild()
{
    const sigset_t set = endingSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

ShutdownSignals::ShutdownSignals()
{
    const sigset_t set = endingSignals();
    // Non-blocking so that poll returns at once when nothing is queued; close-on-exec so that a
    // started program does not inherit the descriptor.
    m_fd = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_fd < 0) {
        // Without a descriptor, poll always returns 0 and the blocked signals simply stay pending.
        trace(QStringLiteral("Signals: no signal file descriptor; SIGTERM, SIGINT and SIGHUP are ignored."));
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ShutdownSignals::readSignal);
}

ShutdownSignals &ShutdownSignals::install()
{
    // Created on first call and never deleted, so it lives as long as the process.
    static ShutdownSignals *instance = new ShutdownSignals;
    return *instance;
}

int ShutdownSignals::poll()
{
    if (m_signal == 0 && m_fd >= 0)
        readSignal();
    return m_signal;
}

void ShutdownSignals::readSignal()
{
    signalfd_siginfo info{};
    // A failed or short read, e.g. EAGAIN when nothing is pending, changes nothing.
    if (::read(m_fd, &info, sizeof info) != ssize_t(sizeof info))
        return;
    // Later signals are still read so that the descriptor drains, but they are ignored.
    if (m_signal != 0)
        return;
    m_signal = int(info.ssi_signo);
    trace(QStringLiteral("Signal %1 received: the program ends.").arg(m_signal));
    // Flushed before the emit, so the line reaches the log even if the receiver ends the program
    // at once.
    traceFlush();
    emit shutdownRequested(m_signal);
}

}
