#include "export/ExportFiles.h"

#include "export/ExportData.h"
#include "export/ExportFileName.h"
#include "model/WholeFileWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace quillo::exporting {

QString exportsFolder()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("Exports"));
}

QString writeExportFile(const QString &path, const QByteArray &bytes, ExportFormat format)
{
    // Plain text of an empty note is an empty file; the other formats always have bytes.
    if (bytes.isEmpty() && format != ExportFormat::text)
        return QStringLiteral("the note could not be drawn in this format");
    return model::writeWholeFile(path, bytes);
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
    const QString error = writeExportFile(path, exportData(content, item.title, item.format, page), item.format);
    if (!error.isEmpty())
        return {{}, error};
    return {path, {}};
}

} // namespace quillo::exporting
