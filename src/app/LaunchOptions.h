#pragma once

#include "app/AppTab.h"
#include "browse/NewNoteKind.h"
#include "export/ExportFormat.h"
#include "model/AppAppearance.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace quillo::app {

// What the command line asks of this start, read by parseCommandLine. A command line that
// cannot be followed sets `error`; the program then prints it and `usage` and exits with 2.
struct LaunchOptions
{
    // Why the command line is refused; empty when it is not.
    QString error;
    // The help text, with the program called "quillo".
    QString usage;
    // --help: print `usage` and exit.
    bool showHelp = false;
    // --version: print the program's name and version and exit.
    bool showVersion = false;

    // --data-dir; empty for the default folder.
    QString dataDirectory;
    std::optional<browse::NewNoteKind> newKind;
    std::optional<QString> openTitle;
    std::optional<AppTab> shownTab;

    // --screenshot: the .png to render the window to, at `screenshotSize` (none: the
    // window's own default size) and in `appearance` (none: as the preferences say).
    std::optional<QString> screenshotFile;
    std::optional<QSize> screenshotSize;
    std::optional<model::AppAppearance> appearance;

    // --export: the format to write the note titled `openTitle` in, to `outputPath`
    // (empty: a name made from the title; "-": standard output).
    std::optional<exporting::ExportFormat> exportFormat;
    QString outputPath;

    // --sync: one sync with the target and exit, without a window; `syncTarget` is the
    // folder or the WebDAV folder's address (normalized, without a password) given with
    // --sync-target (kept for later syncs), none for the stored one.
    bool sync = false;
    std::optional<QString> syncTarget;

    bool failed() const { return !error.isEmpty(); }
};

// Reads the program's arguments, the first being the program's own name. An option given
// as one of `lossyArguments` (texts whose bytes did not survive the locale's encoding) is
// refused where it names a file, as it would name another file than the one given.
LaunchOptions parseCommandLine(const QStringList &arguments, const QStringList &lossyArguments = {});

// The arguments of main() as texts; those whose bytes do not come back from their text are
// added to `lossy` as well.
QStringList decodeArguments(int argc, char *argv[], QStringList *lossy);

} // namespace quillo::app
