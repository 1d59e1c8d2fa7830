#include "sync/FolderTarget.h"

#include "model/WholeFileWrite.h"
#include "sync/RemoteName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace quillo::sync {

namespace {

// A note file larger than this is not one of ours: it is refused before it is read whole.
constexpr qint64 kLargestFile = 512LL * 1024 * 1024;

// Size, modification time and, where there is one, the file's inode: a file written anew
// is renamed into place, so it is another inode even when size and time look the same.
QString tagOf(const QFileInfo &info)
{
#if defined(Q_OS_UNIX)
    struct stat status = {};
    if (::lstat(QFile::encodeName(info.filePath()).constData(), &status) == 0)
        return QStringLiteral("%1:%2.%3:%4")
            .arg(qint64(status.st_size))
            .arg(qint64(status.st_mtim.tv_sec))
            .arg(qint64(status.st_mtim.tv_nsec))
            .arg(quint64(status.st_ino));
#endif
    return QStringLiteral("%1:%2")
        .arg(info.size())
        .arg(info.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch());
}

} // namespace

FolderTarget::FolderTarget(const QString &path) : m_path(QDir::cleanPath(QDir(path).absolutePath())) {}

QString FolderTarget::check() const
{
    const QFileInfo info(m_path);
    if (!info.exists())
        return QStringLiteral("the sync folder %1 does not exist").arg(m_path);
    if (!info.isDir())
        return QStringLiteral("%1 is not a folder").arg(m_path);
    if (!info.isWritable())
        return QStringLiteral("the sync folder %1 cannot be written").arg(m_path);
    return {};
}

QString FolderTarget::key() const
{
    const QString canonical = QFileInfo(m_path).canonicalFilePath();
    return QStringLiteral("folder:") + (canonical.isEmpty() ? m_path : canonical);
}

QString FolderTarget::pathOf(const QString &name, QString *error) const
{
    if (!RemoteName::isOurs(name)) {
        *error = QStringLiteral("%1 is not a name of a Quillo sync file").arg(name);
        return {};
    }
    return m_path + QLatin1Char('/') + name;
}

std::optional<QList<SyncTarget::Entry>> FolderTarget::list(QString *error)
{
    if (const QString problem = check(); !problem.isEmpty()) {
        *error = problem;
        return std::nullopt;
    }
    QDir dir(m_path);
    if (!dir.isReadable()) {
        *error = QStringLiteral("the sync folder %1 cannot be read").arg(m_path);
        return std::nullopt;
    }
    QList<Entry> entries;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : files) {
        if (info.isSymLink() || !RemoteName::isOurs(info.fileName()))
            continue;
        entries.append(Entry{info.fileName(), tagOf(info)});
    }
    return entries;
}

std::optional<QByteArray> FolderTarget::read(const QString &name, QString *tag, QString *error)
{
    const QString path = pathOf(name, error);
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile()) {
        *error = QStringLiteral("%1 is not a regular file").arg(name);
        return std::nullopt;
    }
    if (info.size() > kLargestFile) {
        *error = QStringLiteral("%1 is too large to be a note").arg(name);
        return std::nullopt;
    }
    // The tag is taken before and after reading: a file the file-sync program replaced
    // meanwhile would otherwise pair the old bytes with the new file's tag, and the new
    // version would never be read.
    const QString before = tagOf(info);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1 cannot be read: %2").arg(name, file.errorString());
        return std::nullopt;
    }
    // Only as much as the file holds (one byte more tells that it grew): a read of the
    // largest size allowed would allocate that much for every note.
    const QByteArray bytes = file.read(std::min(info.size(), kLargestFile) + 1);
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("%1 cannot be read: %2").arg(name, file.errorString());
        return std::nullopt;
    }
    file.close();
    if (tagOf(QFileInfo(path)) != before) {
        *error = QStringLiteral("%1 changed in the sync folder while it was read; the next sync takes it in")
                     .arg(name);
        return std::nullopt;
    }
    if (tag)
        *tag = before;
    return bytes;
}

bool FolderTarget::write(const QString &name, const QByteArray &bytes, const QString &expectedTag,
                         QString *tag, QString *error)
{
    const QString path = pathOf(name, error);
    if (path.isEmpty())
        return false;
    const QFileInfo existing(path);
    // A link in the folder would have the note written wherever it points.
    if (existing.isSymLink()) {
        *error = QStringLiteral("%1 is a link, which Quillo does not write through").arg(name);
        return false;
    }
    const QString currentTag = existing.exists() ? tagOf(existing) : QString();
    if (currentTag != expectedTag) {
        *error =
            QStringLiteral("%1 changed in the sync folder meanwhile; the next sync takes it in").arg(name);
        return false;
    }
    if (const QString problem = model::writeWholeFile(path, bytes); !problem.isEmpty()) {
        *error = QStringLiteral("%1 cannot be written: %2").arg(name, problem);
        return false;
    }
    if (tag)
        *tag = tagOf(QFileInfo(path));
    return true;
}

bool FolderTarget::remove(const QString &name, const QString &expectedTag, QString *error)
{
    const QString path = pathOf(name, error);
    if (path.isEmpty())
        return false;
    QFile file(path);
    const QFileInfo existing(path);
    if (!existing.exists() && !existing.isSymLink())
        return true;
    // As for writes, this narrows the window for removing another machine's change; a
    // folder cannot compare and remove in one step.
    if (!expectedTag.isEmpty() && !existing.isSymLink() && tagOf(existing) != expectedTag) {
        *error =
            QStringLiteral("%1 changed in the sync folder meanwhile; the next sync takes it in").arg(name);
        return false;
    }
    if (!file.remove()) {
        *error = QStringLiteral("%1 cannot be removed: %2").arg(name, file.errorString());
        return false;
    }
    return true;
}

} // namespace quillo::sync
