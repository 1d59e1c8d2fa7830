/*
 * Draws a capsule track, then a gradient fill and diagonal stripes clipped to the fill's own
 * capsule. The widget stores the progress as given, and clamping happens when the fill is
 * computed. The geometry and painting functions are static and use no widget state, so the bar can
 * also be drawn with another painter; paintEvent only adds mirroring and the current appearance.
 */
#include "ui/StripedProgressBar.h"

#include "model/Palette.h"
#include "ui/Accessibility.h"
#include "ui/Shapes.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace quillo::ui {

double clampedProgress(double progress)
{
    // Written as a negation because comparisons with NaN are false; progress <= 0 would let NaN
    // through.
    if (!(progress > 0))
        return 0;
    return progress > 1 ? 1 : progress;
}

StripedProgressBar::StripedProgressBar(QWidget *parent) : QWidget(parent)
{
    hideFromAccessibility(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StripedProgressBar::setProgress(double progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    update();
}

QRectF StripedProgressBar::fillRect(const QSizeF &size, double progress)
{
    const double p = clampedProgress(progress);
    if (p <= 0 || size.isEmpty())
        return {};
    // On a 200 by 12 track, 0.5 gives a width of 100, while 0.01 gives 2 and is raised to 12. The
    // outer minimum keeps the fill inside a track narrower than it is high.
    const qreal width = qMin(size.width(), qMax(size.width() * p, size.height()));
    return QRectF(0, 0, width, size.height());
}

QList<qreal> StripedProgressBar::stripeStarts(qreal width, qreal height)
{
    QList<qreal> starts;
    for (int i = 0;; ++i) {
        // Multiples of the spacing rather than a running sum, so no error accumulates.
        const qreal x0 = -height + i * stripeSpacing;
        if (x0 >= width)
            break;
        starts.append(x0);
    }
    return starts;
}

void StripedProgressBar::paint(QPainter &painter, const QSizeF &size, double progress, bool dark)
{
    const QRectF track(QPointF(0, 0), size);
    if (track.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(model::Palette::cardBackground().resolved(dark));
    painter.drawPath(capsule(track));

    const QRectF fill = fillRect(size, progress);
    if (!fill.isEmpty()) {
        const QPainterPath fillShape = capsule(fill);
        // Intersecting keeps a clip the caller has set, and restore() below lifts this one.
        painter.setClipPath(fillShape, Qt::IntersectClip);
        painter.setBrush(model::Palette::brandGradient().on(fill));
        painter.drawPath(fillShape);
        painter.setPen(QPen(QColor(255, 255, 255, 77), stripeWidth, Qt::SolidLine, Qt::FlatCap));
        const qreal h = fill.height();
        for (qreal x0 : stripeStarts(fill.width(), h))
            painter.drawLine(QPointF(fill.left() + x0, fill.bottom()),
                             QPointF(fill.left() + x0 + h, fill.top()));
    }
    painter.restore();
}

QSize StripedProgressBar::sizeHint() const
{
    return QSize(200, 12);
}

void StripedProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Leading edge: mirror the drawing in a right-to-left layout.
    if (layoutDirection() == Qt::RightToLeft) {
        // Together these map x to width - x, so the fill starts at the right edge and the stripes
        // lean the other way.
        painter.translate(width(), 0);
        painter.scale(-1, 1);
    }
    paint(painter, size(), m_progress, Theme::isDark(this));
}

} // namespace quillo::ui
