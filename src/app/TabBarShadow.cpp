/*
 * Draws a blurred capsule from a cached image, so an ordinary repaint only copies pixels; the blur
 * runs again when the size or pixel ratio changes.
 */
#include "app/TabBarShadow.h"

#include "model/Palette.h"
#include "ui/Shapes.h"
#include "ui/SoftShadow.h"

#include <QPainter>

namespace quillo::app {

TabBarShadow::TabBarShadow(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

void TabBarShadow::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    if (m_image.isNull() || m_size != size() || m_ratio != ratio) {
        m_size = size();
        m_ratio = ratio;
        QColor navy = model::Palette::navy();
        navy.setAlphaF(0.35f);
        // A 464 by 116 widget gives a 400 by 52 bar; moved 8 down, it leaves 24 below it.
        const QRectF bar = QRectF(rect()).adjusted(margin, margin, -margin, -margin);
        m_image = ui::softShadow(ui::capsule(bar.translated(0, 8)), QSizeF(size()), navy, 6, ratio);
    }
    QPainter painter(this);
    painter.drawImage(QRectF(rect()), m_image);
}

} // namespace quillo::app
