#pragma once

#include "export/ExportFormat.h"

#include <QString>

#include <functional>

namespace quillo::model {
class NoteStore;
}

namespace quillo::app {

struct LaunchOptions;

// `quillo --export FORMAT --open TITLE [--output PATH]`: writes the most recently changed
// note titled TITLE in FORMAT, without a window, as the editor shows it. Without an output
// path the file is the note's file name in the current folder; "-" writes the bytes to
// standard output instead. Prints the written path on standard output and returns 0; a
// title that matches no note, an output that exists but is not a regular file (a pipe, a
// device, a folder) or a failed write prints the reason on standard error and returns 1.
//
// `stopRequested` (a termination signal) is asked while the note is drawn and once more
// before the file replaces an old one: when it answers true the export stops, nothing is
// written, an old file stays as it was, and 1 is returned.
int exportFromCommandLine(model::NoteStore &store, exporting::ExportFormat format, const QString &title,
                          const QString &outputPath, const std::function<bool()> &stopRequested = {});

// The program's export mode (`options.exportFormat` is set): opens the store in
// `options.dataDirectory` only to read it, as a running Quillo's other readers do, so it takes
// no lock, and exports the note titled `options.openTitle` from it. A termination signal
// stops the export. Returns the exit status; a store that cannot be opened is said on
// standard error and gives 1.
int exportFromCommandLine(const LaunchOptions &options);

} // namespace quillo::app
