/*
 * Paints a circular swatch whose color is asked from a callback at each paint, with the darkness
 * of the widget's current palette, so a theme change needs a repaint and no stored color.
 */
#include "ui/SwatchButton.h"

#include "ui/PanelColors.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace quillo::ui {

SwatchButton::SwatchButton(std::function<QColor(bool dark)> color, qreal edgeOpacity, const QString &name,
                           QWidget *parent)
    : StateButton(parent), m_color(std::move(color)), m_edgeOpacity(edgeOpacity)
{
    setAccessibleName(name);
    setToolTip(name);
    setFixedSize(int(PanelColors::swatchSize), int(PanelColors::swatchSize));
}

void SwatchButton::paintContent(QPainter &painter)
{
    const QRectF bounds = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color(Theme::isDark(this)));
    painter.drawEllipse(bounds);
    // A one-point edge inside the circle, so that pale colors stand out from the panel.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Theme::withAlphaScaled(PanelColors::secondaryColor(this), m_edgeOpacity), 1));
    // Half the pen's width inward keeps the whole one-point stroke within the widget, whose bounds
    // would otherwise clip its outer half.
    painter.drawEllipse(bounds.adjusted(0.5, 0.5, -0.5, -0.5));
    if (showsFocusRing()) {
        QPainterPath ring;
        ring.addEllipse(bounds.adjusted(1.25, 1.25, -1.25, -1.25));
        paintFocusRing(painter, ring);
    }
}

} // namespace quillo::ui
