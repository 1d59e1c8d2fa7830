#pragma once

#include "model/NoteBackground.h"
#include "model/PaperStyle.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>

class QPainter;

namespace quillo::text {

// The ruling of a page at the editor's scale: rules and dots every 32 points,
// anchored to the painter's origin, so separately drawn parts join seamlessly.
struct PaperRuling
{
    QList<QRectF> rules; // filled rectangles, 0.75 points thick
    QList<QRectF> dots;  // squares holding dots of diameter 2.5
};

inline constexpr qreal paperLineSpacing = 32;
inline constexpr qreal paperRuleThickness = 0.75;
inline constexpr qreal paperDotDiameter = 2.5;

// The rules and dots that meet `rect`; they may reach beyond it.
PaperRuling paperRuling(model::PaperStyle style, const QRectF &rect);

// The ruling color, sky blue at the opacity of the style and appearance.
QColor paperRulingColor(model::PaperStyle style, bool dark);

// Fills `rect` with the page color and draws the ruling that meets it.
void drawPaper(QPainter &painter, model::PaperStyle style, const model::NoteBackground &background, bool dark,
               const QRectF &rect);

// The ruling alone at any spacing, as the note cards draw it over the page color (9-point
// spacing): rules 0.5 thick from `spacing` on, dots 1.2 across from half of it, over a
// pattern of `size` with its origin at the painter's.
PaperRuling patternRuling(model::PaperStyle style, qreal spacing, const QSizeF &size);
void drawPaperPattern(QPainter &painter, model::PaperStyle style, qreal spacing, const QSizeF &size);

} // namespace quillo::text
