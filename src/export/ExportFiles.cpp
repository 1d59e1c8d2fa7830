#include "export/ExportFiles.h"

#include "export/ExportData.h"
#include "export/ExportFileName.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

namespace quillo::exporting {

QString exportsFolder()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("Exports"));
}

QString writeExportFile(const QString &path, const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QStringLiteral("the note could not be drawn in this format");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}

ExportFileResult makeExportFile(const NoteExportItem &item)
{
    const model::AttributedText content = item.source && item.source->content ? item.source->content()
                                                                                : model::AttributedText();
    const QString folder =
        QDir(exportsFolder()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    if (!QDir().mkpath(folder))
        return {{}, QStringLiteral("the folder %1 could not be created").arg(QDir::toNativeSeparators(folder))};
    const QString path = QDir(folder).filePath(exportFileName(item.title, item.format));
    const ExportPage page = item.source ? item.source->page : ExportPage{};
    const QString error = writeExportFile(path, exportData(content, item.title, item.format, page));
    if (!error.isEmpty())
        return {{}, error};
    return {path, {}};
}

} // namespace quillo::exporting
