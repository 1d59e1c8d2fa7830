/*
 * Turns a paper style into plain rectangles first and paints them second, so the geometry can be
 * had without a painter. The page path rounds the edges of the requested rectangle outward to band
 * numbers and derives positions from those, while the pattern path steps by a given spacing across
 * a fixed size. Both drawing functions fill rules as rectangles, draw dots as ellipses inside
 * their squares, and restore the painter state they change.
 */
#include "text/PaperDrawing.h"

#include "model/Palette.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quillo::text {

using model::PaperStyle;

namespace {

// Rounds down for negative values too: 100 gives band 3, and -1 gives band -1 where a plain cast
// would give 0.
int floorBand(qreal value)
{
    return int(std::floor(value / paperLineSpacing));
}

int ceilBand(qreal value)
{
    return int(std::ceil(value / paperLineSpacing));
}

// Rule k has its lower edge at 32k, so counting from 1 leaves the page's top edge bare. A rect
// from y 40 to 100 gives k = 1 to 4, with tops at 31.25, 63.25, 95.25 and 127.25; the outer two
// miss the rect.
void addHorizontalRules(const QRectF &rect, QList<QRectF> &rules)
{
    const int first = std::max(1, floorBand(rect.top()));
    const int last = std::max(ceilBand(rect.bottom()), first);
    for (int k = first; k <= last; ++k)
        rules.append(
            QRectF(rect.left(), paperLineSpacing * k - paperRuleThickness, rect.width(), paperRuleThickness));
}

void addVerticalRules(const QRectF &rect, QList<QRectF> &rules)
{
    const int first = std::max(1, floorBand(rect.left()));
    const int last = std::max(ceilBand(rect.right()), first);
    for (int j = first; j <= last; ++j)
        rules.append(
            QRectF(paperLineSpacing * j - paperRuleThickness, rect.top(), paperRuleThickness, rect.height()));
}

void addDots(const QRectF &rect, QList<QRectF> &dots)
{
    // Dots count from 0, unlike rules, because the first square has a dot in its middle, at 16.
    const int firstRow = std::max(0, floorBand(rect.top()));
    const int lastRow = std::max(ceilBand(rect.bottom()), firstRow);
    const int firstColumn = std::max(0, floorBand(rect.left()));
    const int lastColumn = std::max(ceilBand(rect.right()), firstColumn);
    const qreal offset = (paperLineSpacing - paperDotDiameter) / 2; // 14.75: dots centred in their square
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = firstColumn; c <= lastColumn; ++c)
            dots.append(QRectF(paperLineSpacing * c + offset, paperLineSpacing * r + offset, paperDotDiameter,
                               paperDotDiameter));
    }
}

} // namespace

PaperRuling paperRuling(PaperStyle style, const QRectF &rect)
{
    PaperRuling ruling;
    // Without this an empty rect would still get a rule or dot, since the last band is never below
    // the first.
    if (rect.isEmpty())
        return ruling;
    switch (style) {
    case PaperStyle::plain:
        break;
    case PaperStyle::lines:
        addHorizontalRules(rect, ruling.rules);
        break;
    case PaperStyle::grid:
        addHorizontalRules(rect, ruling.rules);
        addVerticalRules(rect, ruling.rules);
        break;
    case PaperStyle::dots:
        addDots(rect, ruling.dots);
        break;
    }
    return ruling;
}

QColor paperRulingColor(PaperStyle style, bool dark)
{
    QColor color = model::Palette::skyBlue();
    const bool isDots = style == PaperStyle::dots;
    color.setAlphaF(float(dark ? (isDots ? 0.55 : 0.42) : (isDots ? 0.6 : 0.3)));
    return color;
}

void drawPaper(QPainter &painter, PaperStyle style, const model::NoteBackground &background, bool dark,
               const QRectF &rect)
{
    // The fill stops at the rect, but ruling may be painted past its edge, where only a clip
    // already on the painter cuts it off.
    painter.fillRect(rect, background.pageColor(dark));
    if (style == PaperStyle::plain)
        return;
    const PaperRuling ruling = paperRuling(style, rect);
    const QColor color = paperRulingColor(style, dark);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Thin rules stay crisp without antialiasing at every scale; dots need it to be round.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const QRectF &rule : ruling.rules)
        painter.fillRect(rule, color);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const QRectF &dot : ruling.dots)
        painter.drawEllipse(dot);
    painter.restore();
}

// Here a rule's upper or left edge sits on the multiple of the spacing, and one that would start
// at the far edge is left out: spacing 9 over a height of 27 gives rules at 9 and 18, and dots
// centred at 4.5, 13.5 and 22.5.
PaperRuling patternRuling(model::PaperStyle style, qreal spacing, const QSizeF &size)
{
    constexpr qreal ruleThickness = 0.5;
    constexpr qreal dotDiameter = 1.2;
    PaperRuling ruling;
    // A spacing that is not positive would never end the loops below.
    if (!(spacing > 0) || style == model::PaperStyle::plain)
        return ruling;
    const qreal width = size.width();
    const qreal height = size.height();
    if (style == model::PaperStyle::lines || style == model::PaperStyle::grid) {
        for (qreal y = spacing; y < height; y += spacing)
            ruling.rules.append(QRectF(0, y, width, ruleThickness));
    }
    if (style == model::PaperStyle::grid) {
        for (qreal x = spacing; x < width; x += spacing)
            ruling.rules.append(QRectF(x, 0, ruleThickness, height));
    }
    if (style == model::PaperStyle::dots) {
        const qreal radius = dotDiameter / 2;
        for (qreal y = spacing / 2; y < height; y += spacing) {
            for (qreal x = spacing / 2; x < width; x += spacing)
                ruling.dots.append(QRectF(x - radius, y - radius, dotDiameter, dotDiameter));
        }
    }
    return ruling;
}

void drawPaperPattern(QPainter &painter, model::PaperStyle style, qreal spacing, const QSizeF &size)
{
    const PaperRuling ruling = patternRuling(style, spacing, size);
    if (ruling.rules.isEmpty() && ruling.dots.isEmpty())
        return;
    const QColor sky = model::Palette::skyBlue();
    QColor ruleColor = sky;
    ruleColor.setAlphaF(0.35f);
    QColor dotColor = sky;
    dotColor.setAlphaF(0.6f);
    painter.save();
    painter.setPen(Qt::NoPen);
    // Rules are smoothed here too: at 0.5 thick they can cover less than a pixel, and smoothing
    // gives them partial coverage.
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const QRectF &rule : ruling.rules)
        painter.fillRect(rule, ruleColor);
    painter.setBrush(dotColor);
    for (const QRectF &dot : ruling.dots)
        painter.drawEllipse(dot);
    painter.restore();
}

} // namespace quillo::text
