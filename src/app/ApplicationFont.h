#pragma once

class QFont;

namespace quillo::app {

// Gives the application's font (the desktop's) the Myanmar family the app chose as its
// fallback, so that every label, field and menu that shows Myanmar-script text (a title, a
// search, the language list's native names) draws it in that family, never in one the system
// falls back to, which may be a font of another encoding that draws Unicode text wrongly.
// Fonts the screens derive from the application's keep it. Called once, before any window.
void installApplicationFont();
// The same for `desktopFont`, when the desktop's font has changed; nothing when the
// application's font is that already.
void installApplicationFont(const QFont &desktopFont);

} // namespace quillo::app
