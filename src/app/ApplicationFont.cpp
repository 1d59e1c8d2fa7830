/*
 * Adds the script fallback to a given font and installs the result for the whole application.
 */
#include "app/ApplicationFont.h"

#include "text/ScriptFonts.h"

#include <QApplication>

namespace quillo::app {

void installApplicationFont()
{
    installApplicationFont(QApplication::font());
}

void installApplicationFont(const QFont &desktopFont)
{
    const QFont font = text::ScriptFonts::withScriptFallback(desktopFont);
    // Setting an equal font would send needless font change events.
    if (font != QApplication::font())
        QApplication::setFont(font);
}

} // namespace quillo::app
