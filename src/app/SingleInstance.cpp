#include "app/SingleInstance.h"

#include "app/LaunchOptions.h"
#include "app/LocalListener.h"
#include "model/NoteRecovery.h"
#include "model/PrivateFolder.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillo::app {

namespace {

// A request is a short JSON array of texts on one line; anything longer is not ours.
constexpr qint64 kMaximumRequestBytes = 64 * 1024;
const QByteArray kAcknowledgement = QByteArrayLiteral("ok\n");
const QByteArray kConfirmation = QByteArrayLiteral("go\n");
const char *const kTakenRequest = "quilloTakenRequest";
// A lock file younger than this may belong to a start that has made it but not yet locked
// and filled it; only an older one that names no live process is stale.
constexpr qint64 kLockSettleMs = 2000;

// The other end of a connection belongs to this user: checked on both sides, so that no
// other user can send requests or pose as the running Quillo.
bool peerIsSameUser(QLocalSocket &socket)
{
#if defined(Q_OS_LINUX)
    struct ucred credentials = {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
#elif defined(Q_OS_UNIX)
    uid_t user = 0;
    gid_t group = 0;
    return ::getpeereid(int(socket.socketDescriptor()), &user, &group) == 0 && user == ::getuid();
#else
    Q_UNUSED(socket);
    return true; // the pipe admits only its own user (UserAccessOption)
#endif
}

// The lock's own process id, as the lock file's first line holds it; 0 when it names none.
qint64 lockedProcessId(const QByteArray &contents)
{
    bool ok = false;
    const qint64 pid = contents.left(contents.indexOf('\n')).trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

QString timeStamp()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
}

} // namespace

SingleInstance::SingleInstance(const QString &dataDirectory, QObject *parent)
    : QObject(parent), m_dataDirectory(dataDirectory), m_lock(lockFilePath(dataDirectory))
{
    // Never stale by age: a long-running Quillo keeps its lock. A lock whose process is
    // gone is recognised as stale all the same.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverPath(const QString &dataDirectory, QString *error)
{
#if defined(Q_OS_WIN)
    // A pipe name, in the pipes' own namespace, open to this user only (UserAccessOption).
    Q_UNUSED(error);
    return QStringLiteral("quillo-") + model::dataFolderKey(dataDirectory);
#endif
    const QString folder = model::privateFolder(error);
    return folder.isEmpty()
               ? QString()
               : QDir(folder).filePath(model::dataFolderKey(dataDirectory) + QStringLiteral(".socket"));
}

QString SingleInstance::lockFilePath(const QString &dataDirectory)
{
    return QDir(dataDirectory).filePath(QStringLiteral(".quillo.lock"));
}

SingleInstance::Claim SingleInstance::claim(QString *error)
{
    m_claimNotice.clear();
    // A few rounds: a lock that was cleared may be taken by another start first, and a fresh
    // one that names nobody is looked at again until it has settled (about two seconds).
    for (int round = 0; round < 16; ++round) {
        if (m_lock.tryLock(0))
            return Claim::claimed;
        if (m_lock.error() != QLockFile::LockFailedError) {
            if (error)
                *error = QStringLiteral("cannot take the lock %1").arg(lockFilePath(m_dataDirectory));
            return Claim::unavailable;
        }
        QString problem;
        switch (inspectLock(&problem)) {
        case LockState::live:
            return Claim::heldElsewhere;
        case LockState::stuck:
            if (error)
                *error = problem;
            return Claim::unavailable;
        case LockState::cleared:
            break;
        }
    }
    return Claim::heldElsewhere;
}

// Looks at a lock that QLockFile would not take. Quillo's lock is a regular file that its
// live owner keeps locked (flock) and that names the owner's process; QLockFile has already
// taken over one that names a process that is gone. What is left to judge here is a lock
// that names nobody (empty or unreadable, as a power cut right after a start leaves it) and
// anything else in its place (a folder, a link), which names nobody either.
SingleInstance::LockState SingleInstance::inspectLock(QString *problem)
{
    const QString path = lockFilePath(m_dataDirectory);
#if defined(Q_OS_UNIX)
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    if (::lstat(name.constData(), &info) != 0) {
        if (errno == ENOENT)
            return LockState::cleared; // gone meanwhile
        *problem = QStringLiteral("cannot examine the lock %1: %2")
                       .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return LockState::stuck;
    }
    if (!S_ISREG(info.st_mode)) {
        // Moved aside, never deleted and never followed: it may be somebody's folder.
        const QString aside = path + QStringLiteral(".in-the-way-") + timeStamp();
        if (::rename(name.constData(), QFile::encodeName(aside).constData()) != 0) {
            if (errno == ENOENT)
                return LockState::cleared; // another start moved it first
            *problem = QStringLiteral("%1 is in the way of Quillo's lock and cannot be moved: %2")
                           .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            return LockState::stuck;
        }
        m_claimNotice =
            QStringLiteral("Something that was not Quillo's lock was in its place; it was moved to %1.")
                .arg(aside);
        return LockState::cleared;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ELOOP ? LockState::cleared : LockState::live;
    const auto closing = qScopeGuard([fd] { ::close(fd); });
    struct stat opened = {};
    if (::fstat(fd, &opened) != 0 || opened.st_ino != info.st_ino || opened.st_dev != info.st_dev)
        return LockState::cleared; // replaced meanwhile: look again
    // A live owner holds it locked.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        return LockState::live;
    char contents[256] = {};
    const ssize_t length = ::read(fd, contents, sizeof contents - 1);
    if (length > 0 && lockedProcessId(QByteArray(contents, int(length))) != 0)
        return LockState::live; // names a process QLockFile found running
    const qint64 age = QDateTime::currentMSecsSinceEpoch() - qint64(opened.st_mtime) * 1000;
    if (age >= 0 && age < kLockSettleMs) {
        QThread::msleep(250); // perhaps a start that is filling it in: look again
        return LockState::cleared;
    }
    // Removed under the lock that QLockFile itself takes for clearing a stale lock, and
    // only if it is still the same file, so two starts never both clear one.
    QLockFile clearing(path + QStringLiteral(".rmlock"));
    if (!clearing.tryLock(0))
        return LockState::cleared;
    struct stat current = {};
    if (::lstat(name.constData(), &current) != 0 || current.st_ino != info.st_ino ||
        current.st_dev != info.st_dev)
        return LockState::cleared;
    if (::unlink(name.constData()) != 0) {
        *problem = QStringLiteral("the lock %1 names no running Quillo but cannot be removed: %2")
                       .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return LockState::stuck;
    }
    m_claimNotice =
        QStringLiteral(
            "The lock %1 named no running Quillo (it was left empty or damaged); it was taken over.")
            .arg(path);
    return LockState::cleared;
#else
    // Elsewhere a live owner keeps its lock file open, so it cannot be removed.
    QFile file(path);
    if (QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly) && lockedProcessId(file.read(256)) != 0)
        return LockState::live;
    file.close();
    if (!QFileInfo(path).isFile() || !QFile::remove(path))
        return LockState::live;
    m_claimNotice = QStringLiteral("The lock %1 named no running Quillo; it was taken over.").arg(path);
    Q_UNUSED(problem);
    return LockState::cleared;
#endif
}

bool SingleInstance::listen(QString *error)
{
    const QString path = serverPath(m_dataDirectory, error);
    if (path.isEmpty())
        return false;
    m_listener = new LocalListener(this);
    connect(m_listener, &LocalListener::newConnection, this, &SingleInstance::accept);
    connect(m_listener, &LocalListener::acceptFailed, this, &SingleInstance::problem);
    // We hold the folder's lock, so a socket of that name is left over from a process that died.
    return m_listener->listen(path, error);
}

void SingleInstance::accept(QLocalSocket *socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsSameUser(*socket)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // A connection that does not complete its request in time is closed, so idle ones never
    // pile up.
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    timer->start(m_connectionTimeoutMs);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
    readFrom(socket);
}

void SingleInstance::readFrom(QLocalSocket *socket)
{
    const auto drop = [socket] {
        socket->abort();
        socket->deleteLater();
    };
    if (!socket->property(kTakenRequest).isValid()) {
        if (socket->bytesAvailable() > kMaximumRequestBytes)
            return drop();
        if (!socket->canReadLine())
            return;
        const QJsonDocument document = QJsonDocument::fromJson(socket->readLine(kMaximumRequestBytes));
        QStringList request;
        bool valid = document.isArray() && !document.array().isEmpty();
        for (const QJsonValue &value : document.array()) {
            valid = valid && value.isString();
            request.append(value.toString());
        }
        if (!valid)
            return drop();
        // Taken, not yet carried out: that waits for the second start's confirmation, which
        // it sends only if it is still there to report success.
        socket->setProperty(kTakenRequest, request);
        socket->write(kAcknowledgement);
        socket->flush();
        return;
    }
    if (socket->bytesAvailable() > kConfirmation.size())
        return drop();
    if (!socket->canReadLine())
        return;
    if (socket->readLine() != kConfirmation)
        return drop();
    const QStringList request = socket->property(kTakenRequest).toStringList();
    disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
    socket->disconnectFromServer();
    announce(request);
}

void SingleInstance::announce(const QStringList &request)
{
    Q_EMIT requestReceived(request);
    if (request.size() != 2)
        return;
    if (request[0] == QLatin1String("new")) {
        if (const auto kind = browse::newNoteKindFromRawValue(request[1]))
            Q_EMIT newNoteRequested(*kind);
    } else if (request[0] == QLatin1String("open")) {
        Q_EMIT openRequested(request[1]);
    } else if (request[0] == QLatin1String("show")) {
        if (const auto tab = appTabFromRawValue(request[1]))
            Q_EMIT tabRequested(*tab);
    }
}

QStringList SingleInstance::requestFor(const LaunchOptions &options)
{
    if (options.newKind)
        return {QStringLiteral("new"), browse::rawValue(*options.newKind)};
    if (options.openTitle)
        return {QStringLiteral("open"), *options.openTitle};
    if (options.shownTab)
        return {QStringLiteral("show"), rawValue(*options.shownTab)};
    return {QStringLiteral("show")};
}

bool SingleInstance::handOver(const QString &dataDirectory, const QStringList &request, int timeoutMs,
                              QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QString folderError;
    const QString path = serverPath(dataDirectory, &folderError);
    if (path.isEmpty())
        return fail(folderError);
    const QDeadlineTimer deadline(timeoutMs);
    const auto remaining = [&deadline] { return int(std::max<qint64>(1, deadline.remainingTime())); };
    QString lastError = QStringLiteral("the running Quillo is not listening");
    // The running process may still be starting: it listens once its window can act.
    // Connecting is tried again; a request that was sent is never sent twice.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(remaining())) {
            lastError = socket.errorString();
            QThread::msleep(100);
            continue;
        }
        if (!peerIsSameUser(socket))
            return fail(QStringLiteral("%1 is held by another user").arg(path));
        socket.write(QJsonDocument(QJsonArray::fromStringList(request)).toJson(QJsonDocument::Compact) +
                     '\n');
        socket.flush();
        QByteArray answer;
        while (!answer.endsWith('\n') && answer.size() <= kAcknowledgement.size() && !deadline.hasExpired() &&
               socket.waitForReadyRead(remaining()))
            answer += socket.readAll();
        if (answer != kAcknowledgement) {
            // Closing without the confirmation withdraws the request.
            socket.abort();
            return fail(
                QStringLiteral("the running Quillo did not answer in time; it will not act on this start"));
        }
        // Success is reported exactly when the confirmation reached the running Quillo's
        // side of the connection.
#if defined(Q_OS_LINUX)
        const bool confirmed = ::send(int(socket.socketDescriptor()), kConfirmation.constData(),
                                      size_t(kConfirmation.size()), MSG_NOSIGNAL) == kConfirmation.size();
#else
        socket.write(kConfirmation);
        const bool confirmed = socket.waitForBytesWritten(remaining()) && socket.bytesToWrite() == 0;
#endif
        if (!confirmed)
            return fail(QStringLiteral("the running Quillo went away before it could act"));
        socket.disconnectFromServer();
        return true;
    }
    return fail(QStringLiteral("the running Quillo cannot be reached: %1").arg(lastError));
}

} // namespace quillo::app
