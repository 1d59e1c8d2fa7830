/*
 * Picks the family first, then the script fallback, and sets the size last, so it holds whatever
 * those steps return.
 */
#include "text/NoteBodyFont.h"

#include "model/TextAttributes.h"
#include "text/ScriptFonts.h"
#include "text/TextDocumentConversion.h"

namespace quillo::text {

QFont noteBodyFont(qreal pointSize)
{
    QFont font(resolvedFontFamily(model::TextFont::system(pointSize)));
    font = ScriptFonts::withScriptFallback(font);
    font.setPointSizeF(pointSize);
    return font;
}

} // namespace quillo::text
