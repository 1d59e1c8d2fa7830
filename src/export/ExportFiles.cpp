#include "export/ExportFiles.h"

#include "export/ExportData.h"
#include "export/ExportFileName.h"
#include "model/WholeFileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillo::exporting {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Makes `path` a folder only its owner can enter, or checks the one there: it must be a real
// folder (a symbolic link is never followed) owned by this user; wider permissions are taken
// back. Returns what is wrong, or an empty text.
QString makePrivateFolder(const QString &path, bool mustBeNew)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && (mustBeNew || errno != EEXIST))
        return QStringLiteral("the folder %1 could not be created (%2)")
            .arg(QDir::toNativeSeparators(path), systemError(errno));
    struct stat info = {};
    if (::lstat(name.constData(), &info) != 0)
        return QStringLiteral("the folder %1 cannot be checked (%2)")
            .arg(QDir::toNativeSeparators(path), systemError(errno));
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return QStringLiteral("%1 is not a folder of this user's own").arg(QDir::toNativeSeparators(path));
    if ((info.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0)
        return QStringLiteral("the folder %1 cannot be made private (%2)")
            .arg(QDir::toNativeSeparators(path), systemError(errno));
    return {};
#else
    if (mustBeNew ? !QDir().mkdir(path) : !QDir().mkpath(path))
        return QStringLiteral("the folder %1 could not be created").arg(QDir::toNativeSeparators(path));
    return {};
#endif
}

} // namespace

QString exportsFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return QDir(cache).filePath(QStringLiteral("Quillo/Exports"));
}

QString writeExportFile(const QString &path, const QByteArray &bytes, ExportFormat format,
                        QFileDevice::Permissions permissions, const std::function<bool()> &stopRequested)
{
    // Plain text of an empty note is an empty file; the other formats always have bytes.
    if (bytes.isEmpty() && format != ExportFormat::text)
        return QStringLiteral("the note could not be drawn in this format");
    return model::writeWholeFile(path, bytes, permissions, stopRequested);
}

ExportFileResult makeExportFile(const NoteExportItem &item)
{
    const model::AttributedText content = item.source && item.source->content ? item.source->content()
                                                                                : model::AttributedText();
    // The user's own cache folder holds the exports folder; each export gets a new folder.
    const QString exports = exportsFolder();
    const QString parent = QFileInfo(exports).absolutePath();
    if (!QDir().mkpath(parent))
        return {{}, QStringLiteral("the folder %1 could not be created").arg(QDir::toNativeSeparators(parent))};
    if (QString error = makePrivateFolder(exports, false); !error.isEmpty())
        return {{}, error};
    const QString folder = QDir(exports).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    if (QString error = makePrivateFolder(folder, true); !error.isEmpty())
        return {{}, error};
    const QString path = QDir(folder).filePath(exportFileName(item.title, item.format));
    const ExportPage page = item.source ? item.source->page : ExportPage{};
    const QString error = writeExportFile(path, exportData(content, item.title, item.format, page), item.format,
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!error.isEmpty())
        return {{}, error};
    return {path, {}};
}

} // namespace quillo::exporting
