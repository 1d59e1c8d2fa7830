#pragma once

#include "export/ExportFormat.h"
#include "export/ExportSource.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>

namespace quillo::exporting {

// Where exports for sharing are written: "Quillo/Exports" in the user's own cache folder
// ($XDG_CACHE_HOME, by default ~/.cache), never the shared temporary folder, where another
// user could read the files or take the name first.
QString exportsFolder();

// Writes `bytes` in `format` to `path` atomically (model::writeWholeFile, which takes
// `permissions` and `stopRequested` too). Empty bytes are a renderer's failure, nothing is
// written and that is the error, except in plain text, where an empty note is an empty
// file. Returns an empty text on success, otherwise what went wrong, in words for the user.
QString writeExportFile(const QString &path, const QByteArray &bytes, ExportFormat format,
                        QFileDevice::Permissions permissions = {},
                        const std::function<bool()> &stopRequested = {});

struct ExportFileResult
{
    QString path;  // the written file; empty on failure
    QString error; // why it failed
};

// Writes the item's file into a new folder of its own under exportsFolder() (a fresh UUID,
// so two exports of one title never meet), named after the title. The exports folder and
// each export's folder are open to their owner only (0700), the file too (0600); an exports
// folder that is a symbolic link, not a folder or someone else's is refused.
ExportFileResult writeSharedExportFile(const NoteExportItem &item, const QByteArray &bytes);

} // namespace quillo::exporting
