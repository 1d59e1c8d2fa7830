/*
 * Renders the logo into an image and paints that image from then on. The first paint makes it, and
 * a later one makes it again when the pixel ratio has changed, as on a move to another screen.
 */
#include "browse/AppLogoView.h"

#include "model/Palette.h"
#include "ui/Accessibility.h"
#include "ui/Icons.h"
#include "ui/Shapes.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>

namespace quillo::browse {

namespace {

const QString kLogoResource = QStringLiteral(":/quillo/QuilloLogo.svg");

} // namespace

AppLogoView::AppLogoView(QWidget *parent) : QWidget(parent)
{
    setFixedSize(side, side);
    ui::hideFromAccessibility(this);
}

void AppLogoView::paintEvent(QPaintEvent *)
{
    const qreal dpr = devicePixelRatioF();
    if (m_rendered.isNull() || m_rendered.devicePixelRatio() != dpr)
        m_rendered = render(dpr);
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_rendered);
}

QImage AppLogoView::render(qreal dpr) const
{
    // Rounded up so that a fraction keeps its pixel: 96 points at 1.3 are 124.8, so 125 pixels.
    // With the ratio set on the image, the painter below works in points.
    QImage image(qCeil(side * dpr), qCeil(side * dpr), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // A new image holds undefined pixels, and the corners outside the clip are never painted.
    image.fill(Qt::transparent);
    const QRectF square(0, 0, side, side);
    const QPainterPath shape = ui::continuousRoundedRect(square, cornerRadius);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setClipPath(shape);
    QSvgRenderer svg(kLogoResource);
    if (QFile::exists(kLogoResource) && svg.isValid()) {
        // Stretched to the square, whatever the artwork's own proportions.
        svg.render(&painter, square);
    } else {
        painter.fillPath(shape, model::Palette::tabGradient().on(square));
        ui::Icons::paint(painter, QStringLiteral("square.and.pencil"), square.adjusted(26, 26, -26, -26),
                         Qt::white, ui::Icons::Weight::semibold);
    }
    return image;
}

} // namespace quillo::browse
