#pragma once

#include "export/ExportFormat.h"

#include <QString>

namespace quillo::model {
class NoteStore;
}

namespace quillo::app {

// `quillo --export FORMAT --open TITLE [--output PATH]`: writes the most recently changed
// note titled TITLE in FORMAT, without a window. Without an output path the file is the
// note's file name in the current folder. Prints the written path on standard output and
// returns 0; a title that matches no note or a failed write prints the reason on standard
// error and returns 1.
int exportFromCommandLine(model::NoteStore &store, exporting::ExportFormat format, const QString &title,
                          const QString &outputPath);

} // namespace quillo::app
