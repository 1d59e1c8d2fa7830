#pragma once

#include "export/ExportFormat.h"
#include "export/ExportPage.h"
#include "model/AttributedText.h"

#include <QByteArray>
#include <QString>

class QWidget;

namespace quillo::exporting {

// How long a picture or PDF is drawn before its progress window shows, in milliseconds:
// most notes are done by then, and a window that flashes up and away helps nobody.
inline constexpr int defaultExportProgressDelayMs = 400;
int exportProgressDelayMs();
// Tests show the progress window at once (0), so that they need no note slow enough.
void setExportProgressDelayMs(int milliseconds);

// What drawing a note for export gave.
struct DrawnExport
{
    QByteArray bytes;       // empty when a renderer failed, or when cancelled
    bool cancelled = false; // the user cancelled, or the application quit meanwhile
};

// Draws the note in `format` as exportData() does. A PDF or a picture is drawn on a thread
// of its own while the window goes on; after exportProgressDelayMs() a window-modal progress
// window over `parent`'s window says what is being drawn and offers Cancel, which stops the
// drawing at its next step. Plain text and Word documents take no time worth showing and are made
// at once.
DrawnExport drawExport(const model::AttributedText &text, const QString &title, ExportFormat format,
                       const ExportPage &page, QWidget *parent);

} // namespace quillo::exporting
