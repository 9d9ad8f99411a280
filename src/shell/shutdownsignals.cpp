#include "shell/shutdownsignals.h"
#include "common/trace.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace velmo {

namespace {

int g_pipe[2] = {-1, -1};

void onSignal(int signalNumber)
{
    ShutdownSignals::notify(signalNumber);
}

}

int ShutdownSignals::notify(int signalNumber)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (g_pipe[0] >= 0) {
        const ssize_t written = ::write(g_pipe[0], &byte, 1);
        (void)written;  // a full pipe already holds a request
    }
    errno = saved;
    return 0;
}

ShutdownSignals::ShutdownSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) {
        trace(QStringLiteral("Signals: no socket pair; SIGTERM, SIGINT and SIGHUP end the program at once."));
        return;
    }
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ShutdownSignals::readSignal);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signalNumber, &action, nullptr);
}

ShutdownSignals &ShutdownSignals::install()
{
    static ShutdownSignals *instance = new ShutdownSignals;
    return *instance;
}

void ShutdownSignals::readSignal()
{
    unsigned char byte = 0;
    if (::read(g_pipe[1], &byte, 1) != 1)
        return;
    const bool first = m_signal == -1;
    // Firebird's word comes without a number; the program's own handler names the signal.
    if (first || m_signal == 0)
        m_signal = byte;
    if (!first)
        return;
    trace(QStringLiteral("Signal %1 received: the program ends.").arg(byte));
    traceFlush();
    emit shutdownRequested(byte);
}

}
