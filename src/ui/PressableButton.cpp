/*
 * Ties the scale of a button's content to its down state. Signals, events and repaints lead to
 * followDownState, which starts the spring when isDown() has changed; each animation step stores
 * m_scale and asks for a repaint. paintEvent then sets up the scaled painter and hands it to the
 * subclass's paintContent.
 */
#include "ui/PressableButton.h"

#include "ui/FocusReason.h"

#include "ui/Spring.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace quillo::ui {

PressableButton::PressableButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Makes Qt repaint the button when the mouse enters or leaves, so a subclass can paint a hover
    // state.
    setAttribute(Qt::WA_Hover);
    m_animation = new QVariantAnimation(this);
    m_animation->setEasingCurve(springEasing(pressSpring));
    m_animation->setDuration(springDurationMs(pressSpring));
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scale = value.toReal();
        update();
    });
    // Every way the down state changes (mouse, drag off and back, keys, focus loss,
    // programmatic clicks) emits one of these or repaints; both lead here.
    connect(this, &QAbstractButton::pressed, this, &PressableButton::followDownState);
    connect(this, &QAbstractButton::released, this, &PressableButton::followDownState);
}

PressableButton::~PressableButton() = default;

void PressableButton::followDownState()
{
    const bool down = isDown();
    // Every animation step repaints, and paintEvent calls this method again. Without this check
    // each frame would restart the spring.
    if (down == m_shownDown)
        return;
    m_shownDown = down;
    // Start from wherever the content is now, so reversing mid-way stays smooth.
    m_animation->stop();
    m_animation->setStartValue(m_scale);
    m_animation->setEndValue(down ? pressedScale : 1.0);
    m_animation->start();
}

bool PressableButton::event(QEvent *event)
{
    // The base class goes first, so that isDown() already reflects this event when followDownState
    // reads it.
    const bool handled = QAbstractButton::event(event);
    if (event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Not reset when the focus leaves; showsFocusRing tests hasFocus() as well.
        m_keyboardFocus = isKeyboardFocusReason(reason);
    }
    switch (event->type()) {
    case QEvent::FocusOut:
    case QEvent::Hide:
    case QEvent::EnabledChange:
    case QEvent::KeyRelease:
        followDownState();
        break;
    default:
        break;
    }
    return handled;
}

void PressableButton::paintFocusRing(QPainter &painter, const QPainterPath &shape) const
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2.5));
    painter.drawPath(shape);
    painter.restore();
}

void PressableButton::paintEvent(QPaintEvent *)
{
    followDownState();
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    // Moving the origin to the centre and back keeps the centre fixed: at 0.97 a 100 wide button
    // paints its content from 1.5 to 98.5.
    if (m_scale != 1.0) {
        const QPointF centre = QRectF(rect()).center();
        painter.translate(centre);
        painter.scale(m_scale, m_scale);
        painter.translate(-centre);
    }
    paintContent(painter);
}

} // namespace quillo::ui
