#pragma once

#include "export/ExportPage.h"
#include "export/PageRange.h"
#include "model/AttributedText.h"

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;

namespace quillo::exporting {

// Draws a note on its paper, with the editor's ruled layout so that lines keep the heights
// and positions they have on screen, and the page in its light colors whatever the
// application's appearance (a page the editor always shows dark, such as black, keeps its
// dark ruling and a white title). Main thread only; each call builds its own document and
// layout.
//
// Both take text whose colors are resolved and whose runs all carry a font (exportData
// does that). A failure gives empty bytes, and so does a stop: `stopRequested`, when given,
// is asked once the text is laid out and before each page, and ends the drawing when it
// answers true.
class ExportRenderer
{
public:
    // An A4 page in points and the text area on it.
    static constexpr qreal pageWidth = 595.2;
    static constexpr qreal pageHeight = 841.8;
    static constexpr QRectF textArea{56.7, 64, 481.8, 713.8};
    static constexpr qreal pageNumberTop = pageHeight - 34;
    static constexpr qreal pageNumberPointSize = 9;

    // The picture: 820 points wide at scale 2, the body column from (64, 128), the title above.
    static constexpr qreal imageWidth = 820;
    static constexpr qreal imageScale = 2;
    static constexpr qreal imageColumnWidth = 692;
    static constexpr QPointF imageBodyOrigin{64, 128};
    static constexpr QRectF imageTitleRect{64, 72, 692, 64};
    static constexpr qreal imageTitlePointSize = 26;
    static constexpr qreal imageMaximumHeight = 12000;

    // A multi-page PDF: whole lines per page, every page with its paper and its number,
    // the title and the creator in the document information, the text selectable. Empty
    // when `range` holds none of the note's pages.
    static QByteArray pdfData(const model::AttributedText &text, const QString &title, const ExportPage &page,
                              const std::function<bool()> &stopRequested = {}, PageRange range = {});
    // The same pages drawn on `painter`, whose units are points with a page's top-left at
    // the origin (a printer's page, scaled), calling `newPage` between pages. Returns the
    // number of pages drawn: 0 when none was, or when drawing stopped or failed.
    static int paintPages(QPainter &painter, const model::AttributedText &text, const ExportPage &page,
                          PageRange range, const std::function<bool()> &newPage,
                          const std::function<bool()> &stopRequested = {});
    // One PNG of the whole note, the title in bold above the body, on one line (shortened
    // with an ellipsis when it is wider than the column).
    static QByteArray pngData(const model::AttributedText &text, const QString &title, const ExportPage &page,
                              const std::function<bool()> &stopRequested = {});

    // The picture's height in points for a body laid out `textHeight` high: a bottom margin
    // of 64, rounded up to the 32-point ruling, at most imageMaximumHeight.
    static qreal imageHeight(qreal textHeight);
};

} // namespace quillo::exporting
