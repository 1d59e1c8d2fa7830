/*
 * Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on Unix: onSignal() sets a flag and writes a
 * byte to one end of a socket pair, and a notifier on the other end emits quitRequested() from the
 * event loop. installEarly() can run before the object exists, as a byte written in between waits
 * in the socket. On other systems nothing is installed and wasSignalled() stays false.
 */
#include "app/SignalHandler.h"

#include <QSocketNotifier>

#include <atomic>

#if defined(Q_OS_UNIX)
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace quillo::app {

namespace {

std::atomic<bool> g_signalled = false;

#if defined(Q_OS_UNIX)
int g_signalPipe[2] = {-1, -1}; // written by the handler, read on the main thread
const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int)
{
    // A signal can interrupt code that holds a lock, so nothing here allocates or calls into Qt.
    g_signalled.store(true);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
}
#endif

} // namespace

void SignalHandler::installEarly()
{
#if defined(Q_OS_UNIX)
    if (g_signalPipe[0] >= 0)
        return;
    // Both ends are made non-blocking: a full socket can't stall the handler, and the notifier's
    // read loop ends once the socket is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    ::fcntl(g_signalPipe[0], F_SETFL, O_NONBLOCK);
    ::fcntl(g_signalPipe[1], F_SETFL, O_NONBLOCK);
    ::fcntl(g_signalPipe[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(g_signalPipe[1], F_SETFD, FD_CLOEXEC);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
#endif
}

bool SignalHandler::wasSignalled()
{
    return g_signalled.load();
}

SignalHandler::SignalHandler(QObject *parent) : QObject(parent)
{
#if defined(Q_OS_UNIX)
    installEarly();
    if (g_signalPipe[1] < 0)
        return;
    m_notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte;
        while (::read(g_signalPipe[1], &byte, 1) > 0) {
        }
        Q_EMIT quitRequested();
    });
#endif
}

SignalHandler::~SignalHandler()
{
#if defined(Q_OS_UNIX)
    // Default handling comes back first, so that no later signal writes to a closed descriptor.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(g_signalPipe[0]);
    ::close(g_signalPipe[1]);
    g_signalPipe[0] = g_signalPipe[1] = -1;
#endif
}

} // namespace quillo::app
