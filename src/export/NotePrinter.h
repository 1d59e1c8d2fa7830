#pragma once

#include "export/ExportPage.h"
#include "model/AttributedText.h"

#include <QString>

class QPrinter;

namespace quillo::exporting {

// Prints a note page for page as the PDF export lays it out: the same A4 pages, paper,
// margins and page numbers, scaled to the printer's paper when it is another size.
class NotePrinter
{
public:
    // Gives `printer` the note's title as its document name and the PDF export's page: A4,
    // portrait, the whole sheet (the page draws its own margins).
    static void prepare(QPrinter &printer, const QString &title);

    // Prints `text` (the note's text as it stands) onto `printer`, within the printer's page
    // range. A printer that writes a PDF file gets the PDF export's own file, with its text
    // layer. Returns an empty text, or what went wrong in words for the user.
    static QString print(QPrinter &printer, const model::AttributedText &text, const QString &title,
                         const ExportPage &page);

    // Whether `printer` is being drawn on by a print preview, not printing.
    static bool isPreview(QPrinter &printer);
};

} // namespace quillo::exporting
