#pragma once

#include <QSize>
#include <QString>

#include <optional>

namespace quillo::app {

class MainWindow;

// `quillo --screenshot FILE.png [--size WxH]`: renders the prepared window, at `size` when
// one is given (any size, even below the window's usual minimum), to `file`, then leaves the
// editor without keeping unsaved text. Returns the exit status: 0 when the picture was
// written, `noteCreated` holds (a --new note could be made) and the open note was saved;
// 1 otherwise, with a picture that cannot be written said on standard error.
int takeScreenshot(MainWindow &window, const QString &file, const std::optional<QSize> &size,
                   bool noteCreated);

} // namespace quillo::app
