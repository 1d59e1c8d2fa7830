#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QSizeF>

namespace quillo::ui {

// A transparent premultiplied image of `size` points for `devicePixelRatio` (null when it
// cannot be allocated).
QImage transparentImage(const QSizeF &size, qreal devicePixelRatio);

// Blurs a premultiplied ARGB image in place like a Gaussian of standard deviation `sigma`
// pixels, with three passes of a box blur each way; the cost does not grow with `sigma`.
void blurPremultiplied(QImage &image, qreal sigma);

// A soft shadow: `shape` (in the canvas's coordinates, already offset) filled with `color`
// and blurred like a Gaussian of standard deviation `sigma` points, on a transparent
// canvas of `canvasSize` points rendered for `devicePixelRatio`. Shadows are rendered once
// and kept by their callers; the blur's cost does not grow with `sigma`.
QImage softShadow(const QPainterPath &shape, const QSizeF &canvasSize, const QColor &color, qreal sigma,
                  qreal devicePixelRatio);

} // namespace quillo::ui
