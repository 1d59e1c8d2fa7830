#pragma once

#include "export/ExportSource.h"

#include <QByteArray>
#include <QString>

namespace quillo::exporting {

// Where exports for sharing are written: the temporary folder's "Exports".
QString exportsFolder();

// Writes `bytes` to `path` atomically (a temporary file that then replaces the target).
// Empty bytes are a renderer's failure: nothing is written and that is the error. Returns
// an empty text on success, otherwise what went wrong, in words for the user.
QString writeExportFile(const QString &path, const QByteArray &bytes);

struct ExportFileResult
{
    QString path;  // the written file; empty on failure
    QString error; // why it failed
};

// Writes the item's file into a new folder of its own under exportsFolder() (a fresh UUID,
// so two exports of one title never meet), named after the title.
ExportFileResult makeExportFile(const NoteExportItem &item);

} // namespace quillo::exporting
