/*
 * Listens on a local socket and hands out each accepted connection as a connected QLocalSocket
 * through newConnection. On Linux it drives the socket itself: listen binds the path and sets up a
 * notifier, which calls acceptPending to empty the queue, and m_retry wakes the notifier again
 * after a failed accept. On other systems a QLocalServer does this work. Both forms of listen call
 * close first, so listening again replaces the earlier socket.
 */
#include "app/LocalListener.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSocketNotifier>

#if defined(Q_OS_LINUX)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace quillo::app {

namespace {

#if defined(Q_OS_LINUX)
QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}
#endif

} // namespace

LocalListener::LocalListener(QObject *parent) : QObject(parent)
{
#if defined(Q_OS_LINUX)
    m_retry.setSingleShot(true);
    m_retry.setInterval(retryAfterMs);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        // A connection still in the queue keeps the descriptor readable, so enabling the notifier
        // is enough to have acceptPending called again.
        if (m_notifier)
            m_notifier->setEnabled(true);
    });
#endif
}

LocalListener::~LocalListener()
{
    close();
}

bool LocalListener::isListening() const
{
#if defined(Q_OS_LINUX)
    return m_fd >= 0;
#else
    return m_server && m_server->isListening();
#endif
}

#if defined(Q_OS_LINUX)

bool LocalListener::listen(const QString &path, QString *error)
{
    close();
    // The reason is built before this runs, so closing the descriptor cannot change the errno it
    // reports.
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        return false;
    };
    const QByteArray name = QFile::encodeName(path);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The name needs room for its closing zero: with the 108 bytes Linux gives sun_path, 107 fit
    // and 108 are refused.
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return fail(QStringLiteral("the socket path %1 is too long").arg(path));
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));

    // A socket left by a process that died is removed; a folder is never.
    struct stat left = {};
    if (::lstat(name.constData(), &left) == 0 && !S_ISDIR(left.st_mode))
        ::unlink(name.constData());

    // Non-blocking is required: acceptPending loops until the queue is empty, and a blocking
    // accept would then freeze the event loop.
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0)
        return fail(QStringLiteral("no socket can be made: %1").arg(systemError(errno)));
    if (::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return fail(QStringLiteral("%1 cannot be bound: %2").arg(path, systemError(errno)));
    if (::listen(m_fd, 16) != 0)
        return fail(QStringLiteral("%1 cannot listen: %2").arg(path, systemError(errno)));
    struct stat bound = {};
    if (::lstat(name.constData(), &bound) == 0)
        m_inode = bound.st_ino;
    m_path = path;
    m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LocalListener::acceptPending);
    return true;
}

void LocalListener::close()
{
    m_retry.stop();
    // The notifier goes before the descriptor is closed, so it never watches a closed or reused
    // number.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
    // Only our own socket is removed: a later Quillo may have bound the name since.
    const QByteArray name = QFile::encodeName(m_path);
    struct stat current = {};
    if (::lstat(name.constData(), &current) == 0 && S_ISSOCK(current.st_mode) && current.st_ino == m_inode)
        ::unlink(name.constData());
}

void LocalListener::acceptPending()
{
    // Checked on each pass because a slot of newConnection may call close, which sets m_fd to -1.
    while (m_fd >= 0) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return;
            // Out of descriptors or memory: the connection waits in the queue, and the
            // notifier rests so that it does not spin; accepting is tried again shortly.
            const int code = errno;
            m_notifier->setEnabled(false);
            m_retry.start();
            // A run of failures is reported once; the next successful accept clears the flag, so a
            // later run is reported again.
            if (!m_failing) {
                m_failing = true;
                Q_EMIT acceptFailed(
                    QStringLiteral("Another start of Quillo could not be accepted (%1); trying again.")
                        .arg(systemError(code)));
            }
            return;
        }
        m_failing = false;
        auto *socket = new QLocalSocket(this);
        if (!socket->setSocketDescriptor(fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite)) {
            ::close(fd);
            delete socket;
            continue;
        }
        // The socket is a child of this listener and dies with it unless the receiver deletes it
        // or gives it another parent.
        Q_EMIT newConnection(socket);
    }
}

#else

bool LocalListener::listen(const QString &path, QString *error)
{
    close();
    // A name left by a process that died can make listen fail, so it is removed first. The access
    // option applies only when set before listening.
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        if (error)
            *error = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    m_path = path;
    connect(m_server, &QLocalServer::newConnection, this, &LocalListener::acceptPending);
    return true;
}

void LocalListener::close()
{
    delete m_server;
    m_server = nullptr;
}

void LocalListener::acceptPending()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // Pending sockets belong to the server, so without a new parent they would be deleted
        // along with it in close.
        socket->setParent(this);
        Q_EMIT newConnection(socket);
    }
}

#endif

} // namespace quillo::app
