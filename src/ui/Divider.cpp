/*
 * Draws a line one unit high that stretches with its layout, picking its color on each paint so
 * that a change of appearance shows at the next repaint.
 */
#include "ui/Divider.h"

#include "ui/Accessibility.h"
#include "ui/PanelColors.h"
#include "ui/Theme.h"

#include <QPainter>

namespace quillo::ui {

Divider::Divider(QWidget *parent, Tone tone) : QWidget(parent), m_tone(tone)
{
    // The paint handler fills the whole rect, so this height is the line's thickness.
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui::hideFromAccessibility(this);
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_tone == Tone::separator)
        painter.fillRect(rect(), Theme::isDark(this) ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 30));
    else
        painter.fillRect(rect(), Theme::withAlphaScaled(PanelColors::secondaryColor(this), 0.35));
}

} // namespace quillo::ui
