#pragma once

#include <QString>

#include <vector>

namespace quillo::exporting {

// What one text object of a PDF page shows, as Qt's PDF writer draws it: one run of glyphs
// of one font, each glyph shown with its own text operator, in drawing order.
struct PdfTextObject
{
    // Text that stands for glyphs [firstGlyph, firstGlyph + glyphCount) of the object: the
    // characters they were shaped from, in the order they were written.
    struct Replacement
    {
        int firstGlyph = 0;
        int glyphCount = 0;
        QString text;
    };

    // The font, numbered in the order fonts are first drawn in the document.
    int font = 0;
    int glyphCount = 0;
    // Glyphs outside every replacement read back correctly through the font's own
    // character map; they need none.
    std::vector<Replacement> replacements;
};

// The text objects of each page, page by page.
using PdfTextPages = std::vector<std::vector<PdfTextObject>>;

} // namespace quillo::exporting
