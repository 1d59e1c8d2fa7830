#include "export/ExportFiles.h"

#include "export/ExportData.h"
#include "export/ExportFileName.h"
#include "model/PrivateFolder.h"
#include "model/WholeFileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

namespace quillo::exporting {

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

ExportFileResult writeSharedExportFile(const NoteExportItem &item, const QByteArray &bytes)
{
    // The user's own cache folder holds the exports folder; each export gets a new folder.
    const QString exports = exportsFolder();
    const QString parent = QFileInfo(exports).absolutePath();
    if (!QDir().mkpath(parent))
        return {{},
                QStringLiteral("the folder %1 could not be created").arg(QDir::toNativeSeparators(parent))};
    if (QString error = model::checkPrivateFolder(exports, true); !error.isEmpty())
        return {{}, error};
    // A new folder of a new name for each export, made here, so nobody else's can be in its place.
    const QString folder =
        QDir(exports).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    if (QFileInfo::exists(folder))
        return {{}, QStringLiteral("%1 is in the way").arg(QDir::toNativeSeparators(folder))};
    if (QString error = model::checkPrivateFolder(folder, true); !error.isEmpty())
        return {{}, error};
    const QString path = QDir(folder).filePath(exportFileName(item.title, item.format));
    const QString error =
        writeExportFile(path, bytes, item.format, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!error.isEmpty())
        return {{}, error};
    return {path, {}};
}

} // namespace quillo::exporting
