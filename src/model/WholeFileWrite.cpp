#include "model/WholeFileWrite.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace quillo::model {

QString writeWholeFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions permissions,
                       const std::function<bool()> &stopRequested)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    auto fail = [&file](const QString &error) {
        file.cancelWriting();
        return error;
    };
    // The temporary file is given its permissions before it holds a byte.
    if (permissions && !file.setPermissions(permissions))
        return fail(file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush())
        return fail(file.errorString());
#ifdef Q_OS_UNIX
    // A file system may report a lack of space only when the data is synced.
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
#endif
    if (stopRequested && stopRequested())
        return fail(QStringLiteral("stopped"));
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace quillo::model
