/*
 * Shows the window, takes its picture and turns the outcome into an exit status.
 */
#include "app/ScreenshotMode.h"

#include "app/ContentView.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>

namespace quillo::app {

int takeScreenshot(MainWindow &window, const QString &file, const std::optional<QSize> &size,
                   bool noteCreated)
{
    if (size) {
        // Qt holds a resize to the minimum size, so both minimums go first.
        window.setMinimumSize(1, 1);
        window.contentView()->setMinimumSize(1, 1);
        window.resize(*size);
    }
    window.show();
    QApplication::processEvents();
    const bool saved = window.grab().save(file, "PNG");
    // Left only after the grab, so the picture still shows the open editor.
    const auto left = window.contentView()->leaveEditor(ContentView::UnkeptText::discard);
    if (!saved) {
        std::fprintf(stderr, "quillo: cannot write %s\n", qPrintable(file));
        return 1;
    }
    return noteCreated && left.saved ? 0 : 1;
}

} // namespace quillo::app
