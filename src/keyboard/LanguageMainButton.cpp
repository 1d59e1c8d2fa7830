/*
 * Sorts the mouse input on a round button into a click or a drag, and paints its short label. A
 * press starts tracking and clears the position samples; each tracked move adds a sample until the
 * pointer has gone far enough, and from then on the base class no longer sees the moves. A release
 * goes to the base class as a normal click, or ends the drag with its whole translation and a
 * velocity taken from the samples. Positions are global, so the figures hold even if the button
 * moves under the pointer.
 */
#include "keyboard/LanguageMainButton.h"

#include "model/Palette.h"
#include "ui/TextLine.h"
#include "ui/Theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace quillo::keyboard {

namespace {

constexpr qreal kLabelPadding = 6;
constexpr qreal kLabelMinimumScale = 0.6;
constexpr qreal kMainTintOpacity = 0.85;

// Release velocity is measured over the pointer's last moves within this window.
constexpr quint64 kVelocityWindowMs = 100;

} // namespace

LanguageMainButton::LanguageMainButton(QWidget *parent) : ui::GlassButton(parent) {}

LanguageMainButton::~LanguageMainButton() = default;

void LanguageMainButton::setDiameter(qreal diameter)
{
    m_diameter = diameter;
    update();
}

QColor LanguageMainButton::tint() const
{
    return ui::Theme::withAlpha(model::Palette::royalBlue(), kMainTintOpacity);
}

void LanguageMainButton::paintLabel(QPainter &painter, const QRectF &area, bool)
{
    const QRectF inner = area.adjusted(kLabelPadding, kLabelPadding, -kLabelPadding, -kLabelPadding);
    painter.setFont(
        ui::shrunkToFit(ui::Theme::font(ui::TextStyle::headline), text(), inner.width(), kLabelMinimumScale));
    painter.setPen(Qt::white);
    ui::drawOneLine(painter, inner, text(), Qt::AlignCenter);
}

void LanguageMainButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_tracking = true;
        m_dragging = false;
        m_pressPosition = event->globalPosition();
        m_samples.clear();
        record(event);
    }
    GlassButton::mousePressEvent(event);
}

void LanguageMainButton::mouseMoveEvent(QMouseEvent *event)
{
    if (m_tracking && (event->buttons() & Qt::LeftButton)) {
        record(event);
        const QPointF translation = event->globalPosition() - m_pressPosition;
        // The distance is the straight line from the press: a move of (6, 6) is about 8.5 long and
        // starts the drag, (5, 6) is about 7.8 and does not.
        if (!m_dragging && qHypot(translation.x(), translation.y()) >= dragThreshold) {
            // From here on the press is a drag and can no longer click.
            m_dragging = true;
            setDown(false);
            Q_EMIT dragBegan();
        }
        if (m_dragging) {
            Q_EMIT dragMoved(translation);
            event->accept();
            return;
        }
    }
    GlassButton::mouseMoveEvent(event);
}

void LanguageMainButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Read before the flags are cleared below, which would lose whether this release ends a drag.
    const bool endsDrag = event->button() == Qt::LeftButton && m_dragging;
    if (event->button() == Qt::LeftButton)
        m_tracking = m_dragging = false;
    if (!endsDrag) {
        GlassButton::mouseReleaseEvent(event);
        return;
    }
    // The release counts as a sample too. After a rest longer than the window it pushes out all
    // earlier moves, and the velocity becomes zero.
    record(event);
    setDown(false);
    // Lets the base class forget the press; with the button up it clicks nothing.
    GlassButton::mouseReleaseEvent(event);
    event->accept();
    Q_EMIT dragEnded(event->globalPosition() - m_pressPosition, releaseVelocity());
}

void LanguageMainButton::record(const QMouseEvent *event)
{
    m_samples.push_back({event->timestamp(), event->globalPosition()});
    // The newest sample stays in any case. With samples at 0, 40 and 120 ms the first is dropped,
    // since 0 + 100 < 120, and 80 ms remain.
    while (m_samples.size() > 1 && m_samples.front().time + kVelocityWindowMs < m_samples.back().time)
        m_samples.pop_front();
}

QPointF LanguageMainButton::releaseVelocity() const
{
    if (m_samples.size() < 2)
        return {};
    const Sample &first = m_samples.front(), &last = m_samples.back();
    // Equal times would divide by zero, and as the times are unsigned, a step backward would wrap
    // to a huge difference.
    if (last.time <= first.time)
        return {};
    // Milliseconds become seconds here: 30 points in 60 ms give 30 * 1000 / 60 = 500 points per
    // second.
    return (last.position - first.position) * (1000.0 / qreal(last.time - first.time));
}

} // namespace quillo::keyboard
