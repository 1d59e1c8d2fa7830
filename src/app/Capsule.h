#pragma once

#include <QPainterPath>
#include <QRectF>

#include <algorithm>

namespace quillo::app {

// A rounded rectangle whose short sides are half circles: the shape of the tab bar and of
// its buttons.
inline QPainterPath capsule(const QRectF &rect)
{
    QPainterPath path;
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace quillo::app
