#pragma once

#include <QPainterPath>
#include <QRectF>

namespace quillo::ui {

// A rounded rectangle with continuous corners: each corner eases out of the straight
// edge instead of joining a circular arc abruptly, so cards and tiles look smooth.
// The radius is reduced when the rectangle is too small for it; a radius of half the
// shorter side gives a capsule.
QPainterPath continuousRoundedRect(const QRectF &rect, qreal radius);

// A capsule over the rectangle (fully rounded ends).
QPainterPath capsule(const QRectF &rect);

} // namespace quillo::ui
