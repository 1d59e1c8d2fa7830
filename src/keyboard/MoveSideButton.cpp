/*
 * Paints a button whose text and arrow name the side opposite to the current one. setSide stores
 * the side and renews the text, which naturalSize measures and paintLabel draws; both must use the
 * same font, icon size and spacing for the label to fit.
 */
#include "keyboard/MoveSideButton.h"

#include "keyboard/LanguageListStyle.h"
#include "ui/Icons.h"
#include "ui/TextLine.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace quillo::keyboard {

using languageList::labelColor;
using languageList::rowPaddingH;
using languageList::rowPaddingV;

namespace {

constexpr qreal kMoveIconSpacing = 6;

} // namespace

MoveSideButton::MoveSideButton(QWidget *parent) : ui::GlassButton(parent)
{
    // Gives the button its text and accessible name before anything measures it.
    setSide(false);
}

MoveSideButton::~MoveSideButton() = default;

void MoveSideButton::setSide(bool onLeft)
{
    m_onLeft = onLeft;
    // The text names the target, not the current side. As naturalSize measures it, the natural
    // width changes with the side.
    setText(onLeft ? QStringLiteral("Move to Right") : QStringLiteral("Move to Left"));
    setAccessibleName(text());
    update();
}

QSizeF MoveSideButton::naturalSize() const
{
    const QFont font = ui::Theme::font(ui::TextStyle::subheadline);
    // With an icon of 15 and text 90 wide this is 32 + 15 + 6 + 90 = 143.
    const qreal width =
        rowPaddingH * 2 + iconSize() + kMoveIconSpacing + QFontMetricsF(font).horizontalAdvance(text());
    return QSizeF(qCeil(width), qCeil(ui::lineHeight(font) + rowPaddingV * 2));
}

void MoveSideButton::paintLabel(QPainter &painter, const QRectF &area, bool dark)
{
    const QFont font = ui::Theme::font(ui::TextStyle::subheadline);
    const qreal side = iconSize();
    qreal x = area.left() + rowPaddingH;
    ui::Icons::paint(painter, m_onLeft ? QStringLiteral("arrow.right") : QStringLiteral("arrow.left"),
                     QRectF(x, area.center().y() - side / 2, side, side), labelColor(dark));
    x += side + kMoveIconSpacing;
    painter.setFont(font);
    painter.setPen(labelColor(dark));
    // The text may run to the area's right edge, so it uses up the right padding before it is cut.
    painter.drawText(QRectF(x, area.top(), area.right() - x, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}

qreal MoveSideButton::iconSize()
{
    return ui::Theme::pixelSize(ui::TextStyle::subheadline);
}

} // namespace quillo::keyboard
