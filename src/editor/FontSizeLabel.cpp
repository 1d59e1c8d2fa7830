/*
 * Paints its text character by character, giving each digit the width of the font's widest digit
 * and other characters their own width. tabularWidth() measures by the same rule for the size hint
 * and the centring, so it has to change together with paintEvent().
 */
#include "editor/FontSizeLabel.h"

#include "ui/PanelColors.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quillo::editor {

FontSizeLabel::FontSizeLabel(QWidget *parent) : QLabel(parent)
{
    setFont(ui::Theme::font(ui::TextStyle::body));
    setMinimumWidth(52);
    setAlignment(Qt::AlignCenter);
}

QSize FontSizeLabel::sizeHint() const
{
    return {std::max(52, tabularWidth()), QLabel::sizeHint().height()};
}

void FontSizeLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(ui::PanelColors::primaryColor(this));
    const QFontMetricsF metrics(font());
    const qreal cell = digitCell(metrics);
    // Centres the whole run: a 52 pixel text in a 60 pixel label starts at 4.
    qreal x = (width() - tabularWidth()) / 2.0;
    for (const QChar character : text()) {
        const qreal advance = metrics.horizontalAdvance(character);
        const qreal slot = character.isDigit() ? cell : advance;
        painter.drawText(QRectF(x, 0, slot, height()), Qt::AlignCenter, QString(character));
        x += slot;
    }
}

qreal FontSizeLabel::digitCell(const QFontMetricsF &metrics)
{
    qreal widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    return widest;
}

int FontSizeLabel::tabularWidth() const
{
    const QFontMetricsF metrics(font());
    const qreal cell = digitCell(metrics);
    qreal width = 0;
    for (const QChar character : text())
        width += character.isDigit() ? cell : metrics.horizontalAdvance(character);
    // Rounded up so the fraction keeps its room: 40.2 becomes 41.
    return int(std::ceil(width));
}

} // namespace quillo::editor
