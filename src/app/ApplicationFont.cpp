#include "app/ApplicationFont.h"

#include "text/ScriptFonts.h"

#include <QApplication>

namespace quillo::app {

void installApplicationFont()
{
    QApplication::setFont(text::ScriptFonts::withScriptFallback(QApplication::font()));
}

} // namespace quillo::app
