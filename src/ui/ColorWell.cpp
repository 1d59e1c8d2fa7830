/*
 * Paints a fixed-size round swatch from the outside in: a hue ring, a gap, then a disc in the
 * color that the stored function returns. The function is called on each paint, so it must be
 * callable and a new color appears at the next repaint.
 */
#include "ui/ColorWell.h"

#include "ui/PanelColors.h"
#include "ui/Theme.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace quillo::ui {

ColorWell::ColorWell(std::function<QColor()> color, const QString &name, QWidget *parent)
    : StateButton(parent), m_color(std::move(color))
{
    setAccessibleName(name);
    setToolTip(name);
    setFixedSize(int(PanelColors::swatchSize), int(PanelColors::swatchSize));
}

void ColorWell::paintContent(QPainter &painter)
{
    const QRectF bounds = QRectF(rect());
    QConicalGradient hues(bounds.center(), 90);
    // Stop 6 wraps to hue 0, the same as stop 0, so the circle closes without a seam.
    for (int i = 0; i <= 6; ++i)
        hues.setColorAt(i / 6.0, QColor::fromHsvF(float(i % 6) / 6.0f, 0.85f, 1.0f));
    QPainterPath ring;
    ring.addEllipse(bounds);
    // The path's default odd-even fill leaves this inner ellipse empty, making a ring 3 wide.
    ring.addEllipse(bounds.adjusted(3, 3, -3, -3));
    painter.fillPath(ring, hues);
    const QRectF inner = bounds.adjusted(5, 5, -5, -5);
    painter.setPen(QPen(Theme::withAlphaScaled(PanelColors::secondaryColor(this), 0.35), 1));
    painter.setBrush(m_color());
    painter.drawEllipse(inner.adjusted(0.5, 0.5, -0.5, -0.5));
    if (showsFocusRing()) {
        QPainterPath focus;
        focus.addEllipse(bounds.adjusted(1.25, 1.25, -1.25, -1.25));
        paintFocusRing(painter, focus);
    }
}

} // namespace quillo::ui
