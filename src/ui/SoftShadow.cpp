/*
 * Renders a shape as a blurred image for use as a shadow. softShadow fills the shape on a
 * transparent canvas, then blurs it in place, with sigma converted from logical units to device
 * pixels. A canvas that cannot be created comes back as a null image.
 */
#include "ui/SoftShadow.h"

#include <QPainter>
#include <QtMath>

#include <vector>

namespace quillo::ui {

// Three passes of a box blur approximate a Gaussian of standard deviation `sigma` (pixels):
// each pass of width 2r + 1 adds a variance of ((2r + 1)^2 - 1) / 12. Each pass keeps a
// running sum, so its cost does not grow with the radius. The image is premultiplied, so
// every channel is blurred alike.
void blurPremultiplied(QImage &image, qreal sigma)
{
    // Solves 3 * ((2r + 1)^2 - 1) / 12 = sigma^2 for r. A sigma of 4 gives 3.53, rounded to 4, so
    // a span of 9.
    const int radius = qMax(1, qRound((qSqrt(4 * sigma * sigma + 1) - 1) / 2));
    const int span = 2 * radius + 1;
    const int width = image.width();
    const int height = image.height();
    std::vector<quint32> line(size_t(qMax(width, height)));
    const auto pass = [&](int count, int length, auto pixelAt) {
        for (int index = 0; index < count; ++index) {
            // Copied first, because the pass overwrites pixels whose old values must still leave
            // the sum.
            for (int i = 0; i < length; ++i)
                line[size_t(i)] = *pixelAt(index, i);
            // Pixels beyond the ends count as transparent.
            const auto at = [&](int k) { return (k >= 0 && k < length) ? line[size_t(k)] : 0u; };
            int sum[4] = {0, 0, 0, 0};
            for (int k = -radius; k <= radius; ++k) {
                for (int c = 0; c < 4; ++c)
                    sum[c] += int((at(k) >> (8 * c)) & 0xFF);
            }
            for (int i = 0; i < length; ++i) {
                quint32 result = 0;
                // Adding half the span rounds to nearest; the sum is at most 255 * span, so the
                // result fits its byte.
                for (int c = 0; c < 4; ++c)
                    result |= quint32((sum[c] + span / 2) / span) << (8 * c);
                *pixelAt(index, i) = result;
                // With radius 2, moving from pixel 5 to 6 drops pixel 3 and adds pixel 8.
                const quint32 leaving = at(i - radius);
                const quint32 entering = at(i + radius + 1);
                for (int c = 0; c < 4; ++c)
                    sum[c] += int((entering >> (8 * c)) & 0xFF) - int((leaving >> (8 * c)) & 0xFF);
            }
        }
    };
    const auto horizontal = [&](int row, int column) {
        return reinterpret_cast<quint32 *>(image.scanLine(row)) + column;
    };
    const auto vertical = [&](int column, int row) {
        return reinterpret_cast<quint32 *>(image.scanLine(row)) + column;
    };
    for (int i = 0; i < 3; ++i) {
        pass(height, width, horizontal);
        pass(width, height, vertical);
    }
}

QImage transparentImage(const QSizeF &size, qreal devicePixelRatio)
{
    // Rounded up so a fractional size is not cut: 10.5 at ratio 1.5 becomes 16 pixels.
    QImage image(qCeil(size.width() * devicePixelRatio), qCeil(size.height() * devicePixelRatio),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    return image;
}

QImage softShadow(const QPainterPath &shape, const QSizeF &canvasSize, const QColor &color, qreal sigma,
                  qreal devicePixelRatio)
{
    QImage image = transparentImage(canvasSize, devicePixelRatio);
    if (image.isNull())
        return image;
    {
        // The inner scope ends the painter before the blur writes to the pixels directly.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shape, color);
    }
    if (sigma > 0)
        blurPremultiplied(image, sigma * devicePixelRatio);
    return image;
}

} // namespace quillo::ui
