/*
 * Paints a round button with a symbol in place of the style's own look. Colors are looked up at
 * each paint, so a new theme needs only a repaint. The way focus arrived is noted when it comes in
 * and decides at the next paint whether a ring is drawn.
 */
#include "browse/CircleSymbolButton.h"

#include "model/Palette.h"
#include "ui/FocusReason.h"
#include "ui/Icons.h"
#include "ui/Theme.h"

#include <QFocusEvent>
#include <QPainter>

namespace quillo::browse {

CircleSymbolButton::CircleSymbolButton(int diameter, qreal symbolSide, const QString &symbol, QWidget *parent)
    : QToolButton(parent), m_symbolSide(symbolSide), m_symbol(symbol)
{
    setPopupMode(QToolButton::InstantPopup);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(diameter, diameter);
}

void CircleSymbolButton::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    update();
}

void CircleSymbolButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const bool dark = ui::Theme::isDark(this);
    const QRectF circle(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(model::Palette::groupedBackground().resolved(dark));
    painter.drawEllipse(circle);
    // A symbol of side 18 in a circle of 40 starts at 20 - 9 = 11 from the left and top.
    const qreal side = m_symbolSide;
    ui::Icons::paint(painter, m_symbol,
                     QRectF(circle.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                     model::Palette::accent().resolved(dark), ui::Icons::Weight::semibold);
    // The flag only tells how focus last came in, so present focus is checked too.
    if (hasFocus() && m_keyboardFocus) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2.5));
        // Half of the 2.5 pen, 1.25, falls outside the path; the inset of 1.5 keeps it within the
        // widget.
        painter.drawEllipse(circle.adjusted(1.5, 1.5, -1.5, -1.5));
    }
}

void CircleSymbolButton::focusInEvent(QFocusEvent *event)
{
    // The ring shows for the keyboard only, not after a click.
    m_keyboardFocus = ui::isKeyboardFocusReason(event->reason());
    QToolButton::focusInEvent(event);
}

} // namespace quillo::browse
