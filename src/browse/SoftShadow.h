#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QSizeF>

namespace quillo::browse {

// A soft shadow: `shape` (in the canvas's coordinates, already offset) filled with `color`
// and blurred like a Gaussian of standard deviation `sigma` points, on a transparent
// canvas of `canvasSize` points rendered for `devicePixelRatio`. Shadows are rendered once
// and kept by their callers; the blur's cost does not grow with `sigma`.
QImage softShadow(const QPainterPath &shape, const QSizeF &canvasSize, const QColor &color, qreal sigma,
                  qreal devicePixelRatio);

} // namespace quillo::browse
