#include "app/SingleInstance.h"

#include "model/NoteRecovery.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

#if defined(Q_OS_LINUX)
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace quillo::app {

namespace {

// A request is a short JSON array of texts on one line; anything longer is not ours.
constexpr qint64 kMaximumRequestBytes = 64 * 1024;
const QByteArray kAcknowledgement = QByteArrayLiteral("ok\n");

// Only a process of the same user may hand requests over.
bool peerIsSameUser(QLocalSocket *socket)
{
#if defined(Q_OS_LINUX)
    struct ucred credentials = {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
#else
    Q_UNUSED(socket);
    return true; // the server accepts only its own user (UserAccessOption)
#endif
}

} // namespace

SingleInstance::SingleInstance(const QString &dataDirectory, QObject *parent)
    : QObject(parent), m_dataDirectory(dataDirectory), m_lock(lockFilePath(dataDirectory))
{
    // Never stale by age: a long-running Quillo keeps its lock. A lock whose process is
    // gone is recognised as stale all the same.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::serverName(const QString &dataDirectory)
{
    return QStringLiteral("quillo-") + model::dataFolderKey(dataDirectory);
}

QString SingleInstance::lockFilePath(const QString &dataDirectory)
{
    return QDir(dataDirectory).filePath(QStringLiteral(".quillo.lock"));
}

SingleInstance::Claim SingleInstance::claim(QString *error)
{
    if (m_lock.tryLock(0))
        return Claim::claimed;
    if (m_lock.error() == QLockFile::LockFailedError)
        return Claim::heldElsewhere;
    if (error)
        *error = QStringLiteral("cannot take the lock %1").arg(lockFilePath(m_dataDirectory));
    return Claim::unavailable;
}

bool SingleInstance::listen(QString *error)
{
    const QString name = serverName(m_dataDirectory);
    // We hold the folder's lock, so a socket of that name is left over from a process that died.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        if (error)
            *error = m_server->errorString();
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!peerIsSameUser(socket)) {
                socket->abort();
                continue;
            }
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
            readRequest(socket);
        }
    });
    return true;
}

void SingleInstance::readRequest(QLocalSocket *socket)
{
    if (socket->bytesAvailable() > kMaximumRequestBytes) {
        socket->abort();
        return;
    }
    if (!socket->canReadLine())
        return;
    const QByteArray line = socket->readLine(kMaximumRequestBytes);
    const QJsonDocument document = QJsonDocument::fromJson(line);
    QStringList request;
    bool valid = document.isArray() && !document.array().isEmpty();
    for (const QJsonValue &value : document.array()) {
        valid = valid && value.isString();
        request.append(value.toString());
    }
    if (!valid) {
        socket->abort();
        return;
    }
    socket->write(kAcknowledgement);
    socket->flush();
    socket->disconnectFromServer();
    Q_EMIT requestReceived(request);
}

bool SingleInstance::handOver(const QString &dataDirectory, const QStringList &request, int timeoutMs,
                              QString *error)
{
    const QDeadlineTimer deadline(timeoutMs);
    QString lastError;
    // The running process may still be starting: it listens right after taking the lock.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(serverName(dataDirectory));
        if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime())))) {
            const QByteArray line =
                QJsonDocument(QJsonArray::fromStringList(request)).toJson(QJsonDocument::Compact) + '\n';
            socket.write(line);
            socket.flush();
            QByteArray answer;
            while (!answer.endsWith('\n') && !deadline.hasExpired() &&
                   socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
                answer += socket.readAll();
            if (answer == kAcknowledgement)
                return true;
            lastError = QStringLiteral("the running Quillo did not answer");
        } else {
            lastError = socket.errorString();
        }
        QThread::msleep(100);
    }
    if (error)
        *error = lastError;
    return false;
}

} // namespace quillo::app
