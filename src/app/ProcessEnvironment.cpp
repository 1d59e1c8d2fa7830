/*
 * Checks and prepares the environment variables Qt goes by at startup, so both functions have to
 * run before the application object is constructed.
 */
#include "app/ProcessEnvironment.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <cstdlib>

#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillo::app {

bool hasDisplay()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    // A variable set to an empty text counts as unset. One of the three is enough, so
    // QT_QPA_PLATFORM=offscreen passes with no display at all.
    auto set = [](const char *name) {
        const char *value = std::getenv(name);
        return value && *value;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

void provideRuntimeDirectory()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QString user = qEnvironmentVariable("USER");
    const QString folder = QDir::tempPath() + QStringLiteral("/runtime-") +
                           (user.isEmpty() ? QString::number(::getuid()) : user);
    const QByteArray path = QFile::encodeName(folder);
    // A folder left by an earlier start gives EEXIST and goes on to the checks below.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return;
    // lstat does not follow a symbolic link, so a link at this path fails S_ISDIR. Mode 0750 fails
    // too, as 0750 & 0077 leaves 0050.
    struct stat info
    {
    };
    // Only a folder of our own that nobody else can enter will do; otherwise Qt says why.
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
        (info.st_mode & 0077) != 0)
        return;
    qputenv("XDG_RUNTIME_DIR", path);
#endif
}

} // namespace quillo::app
