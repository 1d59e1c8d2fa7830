/*
 * Paints in two passes: the subclass's paintContent, dimmed while the button is down, then the
 * focus ring at full strength. The ring depends on the reason focusInEvent recorded when the focus
 * last arrived, not on the focus alone.
 */
#include "browse/TodoCardButton.h"

#include "browse/TodoCardMetrics.h"
#include "ui/FocusReason.h"
#include "ui/Shapes.h"

#include <QFocusEvent>
#include <QPainter>

namespace quillo::browse {

TodoCardButton::TodoCardButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

QPainterPath TodoCardButton::focusShape() const
{
    return ui::continuousRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8);
}

void TodoCardButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    // Restoring drops both the dimming and whatever font, pen or brush paintContent left set, so
    // neither reaches the ring.
    painter.save();
    if (isDown())
        painter.setOpacity(TodoCardMetrics::pressedOpacity);
    paintContent(painter);
    painter.restore();
    if (hasFocus() && m_keyboardFocus) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawPath(focusShape());
    }
}

void TodoCardButton::focusInEvent(QFocusEvent *event)
{
    // The base handler schedules the repaint that reads this value.
    m_keyboardFocus = ui::isKeyboardFocusReason(event->reason());
    QAbstractButton::focusInEvent(event);
}

void TodoCardButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QAbstractButton::changeEvent(event);
}

} // namespace quillo::browse
