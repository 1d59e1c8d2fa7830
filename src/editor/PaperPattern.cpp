/*
 * Turns a paper style, a spacing and a size into rule rectangles and dot bounds, then fills them
 * in translucent sky blue. The geometry step holds no state and the painting step takes its
 * result, so both can run without a widget. The widget adds a stored style and spacing, which its
 * paint event passes on with its current size.
 */
#include "editor/PaperPattern.h"

#include "model/Palette.h"

#include <QPainter>

namespace quillo::editor {

using model::PaperStyle;

namespace {

constexpr qreal kRuleThickness = 0.5;
constexpr qreal kDotDiameter = 1.2;

} // namespace

PaperPattern::PaperPattern(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Qt then skips filling the widget's background, so what lies behind shows between the rules.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void PaperPattern::setStyle(PaperStyle style)
{
    if (style == m_style)
        return;
    m_style = style;
    update();
}

void PaperPattern::setSpacing(qreal spacing)
{
    if (spacing == m_spacing)
        return;
    m_spacing = spacing;
    update();
}

PaperRuling PaperPattern::shapes(PaperStyle style, qreal spacing, const QSizeF &size)
{
    PaperRuling ruling;
    // A spacing that is not positive would never end the loops below.
    if (!(spacing > 0) || style == PaperStyle::plain)
        return ruling;
    const qreal width = size.width();
    const qreal height = size.height();
    if (style == PaperStyle::lines || style == PaperStyle::grid) {
        // The first rule sits one spacing down and none lands on the bottom edge: spacing 9 and
        // height 27 give rules at 9 and 18.
        for (qreal y = spacing; y < height; y += spacing)
            ruling.rules.append(QRectF(0, y, width, kRuleThickness));
    }
    if (style == PaperStyle::grid) {
        for (qreal x = spacing; x < width; x += spacing)
            ruling.rules.append(QRectF(x, 0, kRuleThickness, height));
    }
    if (style == PaperStyle::dots) {
        const qreal radius = kDotDiameter / 2;
        // Dots are centred in their cells: with spacing 9 the first centre is 4.5, so its bounds
        // run from 3.9 to 5.1.
        for (qreal y = spacing / 2; y < height; y += spacing) {
            for (qreal x = spacing / 2; x < width; x += spacing)
                ruling.dots.append(QRectF(x - radius, y - radius, kDotDiameter, kDotDiameter));
        }
    }
    return ruling;
}

void PaperPattern::paint(QPainter &painter, PaperStyle style, qreal spacing, const QSizeF &size)
{
    const PaperRuling ruling = shapes(style, spacing, size);
    if (ruling.rules.isEmpty() && ruling.dots.isEmpty())
        return;
    const QColor sky = model::Palette::skyBlue();
    QColor ruleColor = sky;
    ruleColor.setAlphaF(0.35f);
    QColor dotColor = sky;
    dotColor.setAlphaF(0.6f);
    // Saving and restoring hands the caller's painter back with its own pen, brush and render
    // hints.
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const QRectF &rule : ruling.rules)
        painter.fillRect(rule, ruleColor);
    painter.setBrush(dotColor);
    for (const QRectF &dot : ruling.dots)
        painter.drawEllipse(dot);
    painter.restore();
}

void PaperPattern::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, m_style, m_spacing, size());
}

} // namespace quillo::editor
