/*
 * Measures and paints a text-only button from whatever font and text it has at that moment, so a
 * font set after construction counts in both.
 */
#include "browse/HomeTextButton.h"

#include "model/Palette.h"
#include "ui/Shapes.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace quillo::browse {

HomeTextButton::HomeTextButton(const QString &text, QWidget *parent) : PressableButton(parent)
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize HomeTextButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up so that no fraction of a pixel is lost; drawn centred, the text then has about 4
    // points free at each side and 3 above and below.
    return QSize(qCeil(metrics.horizontalAdvance(text())) + 8, qCeil(metrics.height()) + 6);
}

void HomeTextButton::paintContent(QPainter &painter)
{
    painter.setFont(font());
    QColor color = model::Palette::accent().resolved(ui::Theme::isDark(this));
    if (underMouse())
        color = color.lighter(ui::Theme::isDark(this) ? 115 : 125);
    painter.setPen(color);
    painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
    if (showsFocusRing())
        paintFocusRing(painter, ui::continuousRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6));
}

} // namespace quillo::browse
