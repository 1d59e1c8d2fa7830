#pragma once

#include "export/PdfTextObject.h"

#include <QByteArray>

namespace quillo::exporting {

// How many of a PDF's text objects were given their text and how many were left as they
// were, because they did not match what was recorded for them.
struct PdfReplacementResult
{
    bool written = false;
    int matched = 0;
    int unmatched = 0;
};

// Gives the text objects of `pdf`, a file Qt's PDF writer made, the text they were drawn
// from: each replacement of `pages` becomes a marked-content span with replacement text
// (/ActualText) around its glyphs, so that a reader's search, copy and text extraction get
// the characters as written, in their order, instead of what the glyphs map back to. The
// drawing itself is not touched. A text object whose font or glyph count differs from its
// record keeps no span, and when the number of pages differs no page gets any.
// On success `pdf` holds the new file; on failure (a file the library cannot read or
// write) it is left as it was and `written` is false.
PdfReplacementResult addPdfReplacementText(QByteArray &pdf, const PdfTextPages &pages);

} // namespace quillo::exporting
