/*
 * Finds or makes a folder that only the current user can reach, and reads regular files with a
 * bound on their size. privateFolder() tries the session's runtime folder first and falls back to
 * lastingPrivateFolder(); both rely on checkPrivateFolder(), where an empty text means the folder
 * passed. Nothing is remembered between calls, so each call looks at the disk afresh.
 */
#include "model/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillo::model {

namespace {

#if defined(Q_OS_UNIX)
QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}
#endif

} // namespace

QString checkPrivateFolder(const QString &path, bool create)
{
#if defined(Q_OS_UNIX)
    const QByteArray name = QFile::encodeName(path);
    // An existing folder is no failure here: it goes through the same checks below as a new one.
    // The umask can only take bits away from 0700, so a new folder never opens to group or others.
    if (create && ::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("%1 cannot be made: %2").arg(path, systemError(errno));
    // Opened without following a link, and judged by what was opened, so nothing can be
    // swapped in between the check and the use.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP || errno == ENOTDIR)
            return QStringLiteral("%1 is not a folder of its own (a link or a file is in its place)")
                .arg(path);
        return QStringLiteral("%1 cannot be opened: %2").arg(path, systemError(errno));
    }
    struct stat info = {};
    const bool statted = ::fstat(fd, &info) == 0;
    // Saved at once, since close() may overwrite errno before the message is built.
    const int statError = errno;
    ::close(fd);
    if (!statted)
        return QStringLiteral("%1 cannot be examined: %2").arg(path, systemError(statError));
    if (info.st_uid != ::getuid())
        return QStringLiteral("%1 belongs to another user").arg(path);
    // Any group or other bit refuses the folder: 0750 & 0077 leaves 050, while 0700 leaves 0. The
    // message prints the mode as three octal digits, here 750.
    if ((info.st_mode & 0077) != 0)
        return QStringLiteral("%1 can be reached by other users (its permissions are %2, not 700)")
            .arg(path)
            .arg(info.st_mode & 0777, 3, 8, QLatin1Char('0'));
    return {};
#else
    // Elsewhere the per-user application folders are private to the user already.
    if (create && !QDir().mkpath(path))
        return QStringLiteral("%1 cannot be made").arg(path);
    return QDir(path).exists() ? QString() : QStringLiteral("%1 does not exist").arg(path);
#endif
}

QString lastingPrivateFolder(QString *error)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    QString problem = QStringLiteral("there is no cache folder");
    if (!cache.isEmpty()) {
        // The mkdir() in checkPrivateFolder() makes one level only, so the parent has to exist
        // first; mkpath() also succeeds when it already does.
        const QString parent = QDir(cache).filePath(QStringLiteral("Quillo"));
        const QString folder = QDir(parent).filePath(QStringLiteral("private"));
        problem = QDir().mkpath(parent) ? checkPrivateFolder(folder, true)
                                        : QStringLiteral("%1 cannot be made").arg(parent);
        if (problem.isEmpty())
            return folder;
    }
    if (error)
        *error = problem;
    return {};
}

QString privateFolder(QString *error)
{
#if defined(Q_OS_UNIX)
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QString problem;
    if (!runtime.isEmpty()) {
        problem = checkPrivateFolder(runtime, false);
        const QString folder = QDir(runtime).filePath(QStringLiteral("quillo"));
        if (problem.isEmpty())
            problem = checkPrivateFolder(folder, true);
        if (problem.isEmpty())
            return folder;
    }
    QString lastingProblem;
    const QString lasting = lastingPrivateFolder(&lastingProblem);
    // An error is written only when both places fail. With XDG_RUNTIME_DIR unset, problem is empty
    // and the lasting reason stands alone; otherwise the two are joined by a semicolon.
    if (lasting.isEmpty() && error)
        *error = problem.isEmpty() ? lastingProblem : problem + QStringLiteral("; ") + lastingProblem;
    return lasting;
#else
    return lastingPrivateFolder(error);
#endif
}

std::optional<QByteArray> readRegularFile(const QString &path, qint64 maximumBytes, QString *error)
{
    const auto fail = [&](const QString &why) -> std::optional<QByteArray> {
        if (error)
            *error = QStringLiteral("%1 %2").arg(path, why);
        return std::nullopt;
    };
#if defined(Q_OS_UNIX)
    // No link is followed and a pipe never blocks the open; only a regular file is read.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(errno == ELOOP ? QStringLiteral("is a link")
                                   : QStringLiteral("cannot be opened: %1").arg(systemError(errno)));
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("is not a regular file"));
    }
    if (info.st_size > maximumBytes) {
        ::close(fd);
        return fail(QStringLiteral("is too large"));
    }
    // Once open() succeeds the QFile owns the descriptor and closes it on destruction, so the
    // returns below need no close().
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(QStringLiteral("cannot be read: %1").arg(file.errorString()));
    }
#else
    QFile file(path);
    if (QFileInfo(path).isSymLink() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("is not a regular file that can be read"));
#endif
    // The size may change after the check: the read itself stays bounded.
    QByteArray bytes;
    // The one byte past the limit tells a full file from a longer one: with a limit of 10, an
    // 11-byte file yields 11 bytes and is refused, while a 10-byte file yields 10 and then an
    // empty chunk.
    while (bytes.size() <= maximumBytes) {
        const QByteArray chunk = file.read(std::min<qint64>(1 << 20, maximumBytes + 1 - bytes.size()));
        // An empty chunk means the end or a failure, and error() tells which; an empty file thus
        // gives an empty array, not nullopt.
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                return fail(QStringLiteral("cannot be read: %1").arg(file.errorString()));
            break;
        }
        bytes += chunk;
    }
    if (bytes.size() > maximumBytes)
        return fail(QStringLiteral("is too large"));
    return bytes;
}

} // namespace quillo::model
