/*
 * Measures, shrinks and draws single lines of text; a font from shrunkToFit can still leave the
 * text too wide at its minimum scale, and drawOneLine then elides it.
 */
#include "ui/TextLine.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace quillo::ui {

QFont shrunkToFit(const QFont &font, const QString &text, qreal width, qreal minimumScale)
{
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
    if (natural <= width || natural <= 0)
        return font;
    // A width of 150 for text 200 wide gives 0.75, which a minimumScale of 0.8 raises to 0.8.
    const qreal scale = qMax(minimumScale, width / natural);
    QFont smaller = font;
    // pixelSize() is -1 for a font set in points, so each font is scaled in its own unit.
    if (font.pixelSize() > 0)
        smaller.setPixelSize(qMax(1, qFloor(font.pixelSize() * scale)));
    else
        smaller.setPointSizeF(font.pointSizeF() * scale);
    return smaller;
}

void drawOneLine(QPainter &painter, const QRectF &rect, const QString &text, Qt::Alignment alignment)
{
    const QFontMetricsF metrics(painter.font());
    const QString shown = metrics.elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, int(alignment | Qt::TextSingleLine), shown);
}

qreal lineHeight(const QFont &font)
{
    return QFontMetricsF(font).height();
}

} // namespace quillo::ui
