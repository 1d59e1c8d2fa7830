/*
 * Paints a capsule in layers, from body, tint and sheen through the pressed shade and edge lines
 * to the label and focus ring. Subclasses supply the natural size, tint and label, while the
 * widget's current size and the fade decide how large and how opaque the result is.
 */
#include "ui/GlassButton.h"

#include "ui/Shapes.h"
#include "ui/Theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace quillo::ui {

GlassButton::GlassButton(QWidget *parent) : PressableButton(parent)
{
    setFocusPolicy(Qt::TabFocus);
    // Qt then does not fill the widget's background, so the corners outside the capsule stay
    // unpainted.
    setAttribute(Qt::WA_NoSystemBackground);
}

GlassButton::~GlassButton() = default;

void GlassButton::setFade(qreal opacity)
{
    if (m_fade == opacity)
        return;
    m_fade = opacity;
    update();
}

void GlassButton::paintContent(QPainter &painter)
{
    // Only the drawing stops here; the button is neither hidden nor disabled.
    if (m_fade <= 0)
        return;
    painter.setOpacity(qMin<qreal>(m_fade, 1));
    const bool dark = Theme::isDark(this);
    const QRectF area = QRectF(rect());
    const QPainterPath shape = capsule(area);

    // The frosted body, the tint over it, then a sheen that lights its upper half.
    painter.fillPath(shape, dark ? QColor(46, 46, 52, 222) : QColor(252, 252, 254, 226));
    const QColor color = tint();
    const bool tinted = color.isValid();
    if (tinted)
        painter.fillPath(shape, color);
    QLinearGradient sheen(area.topLeft(), area.bottomLeft());
    sheen.setColorAt(0, Theme::withAlpha(Qt::white, tinted ? 0.22 : (dark ? 0.12 : 0.5)));
    sheen.setColorAt(0.55, Theme::withAlpha(Qt::white, 0));
    painter.fillPath(shape, sheen);
    if (isDown())
        painter.fillPath(shape, dark ? Theme::withAlpha(Qt::white, 0.1) : Theme::withAlpha(Qt::black, 0.07));

    // Hairline: a faint outer edge, and a brighter inner rim towards the top.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(
        dark ? Theme::withAlpha(Qt::white, 0.16) : Theme::withAlpha(Qt::black, tinted ? 0.16 : 0.1), 0.75));
    // Inset by half the 0.75 pen width, so the stroke stays inside the widget.
    painter.drawPath(capsule(area.adjusted(0.375, 0.375, -0.375, -0.375)));
    QLinearGradient rim(area.topLeft(), area.bottomLeft());
    rim.setColorAt(0, Theme::withAlpha(Qt::white, dark ? 0.3 : 0.75));
    rim.setColorAt(1, Theme::withAlpha(Qt::white, dark ? 0.04 : 0.15));
    painter.setPen(QPen(QBrush(rim), 0.75));
    painter.drawPath(capsule(area.adjusted(1.1, 1.1, -1.1, -1.1)));

    const QSizeF natural = naturalSize();
    if (!natural.isEmpty()) {
        // The tighter dimension decides, and 1 caps it so the label never grows: a natural 120 by
        // 40 in an area of 60 by 30 gives min(0.5, 0.75) = 0.5.
        const qreal scale =
            qMin<qreal>(1, qMin(area.width() / natural.width(), area.height() / natural.height()));
        painter.save();
        painter.translate(area.center());
        painter.scale(scale, scale);
        // Labels fade faster than the glass so they never smear while it is small.
        const qreal fade = qMin<qreal>(m_fade, 1);
        // setOpacity replaces the earlier value rather than multiplying it, so a fade of 0.5 draws
        // the label at 0.25. The restore below brings back the plain fade for the focus ring.
        painter.setOpacity(fade * fade);
        // The origin is now the button's center, so the natural-size rect is placed around it.
        paintLabel(painter, QRectF(QPointF(-natural.width() / 2, -natural.height() / 2), natural), dark);
        painter.restore();
    }
    if (showsFocusRing())
        paintFocusRing(painter, capsule(area.adjusted(1.5, 1.5, -1.5, -1.5)));
}

} // namespace quillo::ui
