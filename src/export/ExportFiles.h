#pragma once

#include "export/ExportFormat.h"
#include "export/ExportSource.h"

#include <QByteArray>
#include <QString>

namespace quillo::exporting {

// Where exports for sharing are written: the temporary folder's "Exports".
QString exportsFolder();

// Writes `bytes` in `format` to `path` atomically (model::writeWholeFile). Empty bytes are
// a renderer's failure, nothing is written and that is the error, except in plain text,
// where an empty note is an empty file. Returns an empty text on success, otherwise what
// went wrong, in words for the user.
QString writeExportFile(const QString &path, const QByteArray &bytes, ExportFormat format);

struct ExportFileResult
{
    QString path;  // the written file; empty on failure
    QString error; // why it failed
};

// Writes the item's file into a new folder of its own under exportsFolder() (a fresh UUID,
// so two exports of one title never meet), named after the title.
ExportFileResult makeExportFile(const NoteExportItem &item);

} // namespace quillo::exporting
