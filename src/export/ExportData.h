#pragma once

#include "export/ExportFormat.h"
#include "export/ExportPage.h"
#include "model/AttributedText.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace quillo::exporting {

// The text as exports draw it: every color as a fixed sRGB color (text without one in
// black), every run with a font (the 17-point system font where it has none). Colors that
// follow the appearance take their light values, except on a page the editor always shows
// dark (black, or a dark custom color): there they take the dark values the editor shows,
// so the text stays readable on the page.
model::AttributedText normalizedForExport(const model::AttributedText &text, bool darkPage = false);

// The bytes of the note in `format`; empty when a renderer failed or `stopRequested` (asked
// between the steps of a PDF or a picture) answered true. It makes its own document, layout
// and painter, so it runs on any thread.
QByteArray exportData(const model::AttributedText &text, const QString &title, ExportFormat format,
                      const ExportPage &page, const std::function<bool()> &stopRequested = {});

} // namespace quillo::exporting
