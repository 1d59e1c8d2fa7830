/*
 * Paints a tab as a filled capsule with a centred symbol and title, and works out the size it asks
 * for from the same measures. Sizing and painting each measure the title in the same font and add
 * 15 for the symbol and 8 for the gap, so a change to one has to be made in the other.
 */
#include "app/TabButton.h"

#include "model/Palette.h"
#include "ui/Icons.h"
#include "ui/Shapes.h"
#include "ui/Theme.h"

#include <QPainter>

#include <algorithm>

namespace quillo::app {

TabButton::TabButton(AppTab tab, QWidget *parent) : QAbstractButton(parent), m_tab(tab)
{
    setText(title(tab));
    setAccessibleName(title(tab));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QSize TabButton::sizeHint() const
{
    const QFontMetrics metrics(ui::Theme::font(ui::TextStyle::subheadline, QFont::DemiBold));
    const int content = 15 + 8 + metrics.horizontalAdvance(text());
    // A title 70 wide gives 14 + 93 + 14 = 121. The fixed parts alone make 51, so the minimum of
    // 52 decides only for an empty title.
    return QSize(std::max(buttonSize, 14 + content + 14), buttonSize);
}

void TabButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pressed buttons shrink slightly about their centre.
    if (isDown()) {
        // Scaling works about the origin, so the centre is moved there and back.
        painter.translate(rect().center());
        painter.scale(0.97, 0.97);
        painter.translate(-rect().center());
    }
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isChecked())
        painter.fillPath(ui::capsule(bounds), model::Palette::blueGradient().on(bounds));
    else
        painter.fillPath(ui::capsule(bounds), QColor(255, 255, 255, 31));
    const QFont label = ui::Theme::font(ui::TextStyle::subheadline, QFont::DemiBold);
    const QFontMetrics metrics(label);
    const qreal contentWidth = 15 + 8 + metrics.horizontalAdvance(text());
    // At a width of 121 the centre is 60.5; content 93 wide starts at 14 and its title at 37.
    const qreal left = bounds.center().x() - contentWidth / 2;
    ui::Icons::paint(painter, systemImage(m_tab), QRectF(left, bounds.center().y() - 7.5, 15, 15), Qt::white);
    painter.setPen(Qt::white);
    painter.setFont(label);
    painter.drawText(QRectF(left + 15 + 8, bounds.top(), contentWidth, bounds.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
    if (hasFocus()) {
        painter.setPen(QPen(QColor(255, 255, 255, 160), 1.5));
        painter.drawPath(ui::capsule(bounds.adjusted(2, 2, -2, -2)));
    }
}

} // namespace quillo::app
