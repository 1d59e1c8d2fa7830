#include "ui/Shapes.h"

#include <QtGlobal>

namespace quillo::ui {

namespace {

// The corner starts this many radii before the corner point, and its Bézier handles
// reach this far towards it (measured from the corner point): a common smooth
// approximation of a continuous-curvature corner.
constexpr qreal kCornerExtent = 1.28;
constexpr qreal kHandleReach = 0.25;

} // namespace

QPainterPath continuousRoundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    if (rect.isEmpty())
        return path;
    const qreal shorter = qMin(rect.width(), rect.height());
    radius = qBound<qreal>(0, radius, shorter / 2);
    if (radius <= 0) {
        path.addRect(rect);
        return path;
    }
    // Where the corner eases in; it may not pass the middle of a side.
    const qreal extent = qMin(radius * kCornerExtent, shorter / 2);
    const qreal handle = radius * kHandleReach;
    const qreal l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();

    path.moveTo(l + extent, t);
    path.lineTo(r - extent, t);
    path.cubicTo(r - handle, t, r, t + handle, r, t + extent);
    path.lineTo(r, b - extent);
    path.cubicTo(r, b - handle, r - handle, b, r - extent, b);
    path.lineTo(l + extent, b);
    path.cubicTo(l + handle, b, l, b - handle, l, b - extent);
    path.lineTo(l, t + extent);
    path.cubicTo(l, t + handle, l + handle, t, l + extent, t);
    path.closeSubpath();
    return path;
}

QPainterPath capsule(const QRectF &rect)
{
    QPainterPath path;
    const qreal radius = qMin(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace quillo::ui
