/*
 * Draws a rounded search field around a standard line edit. The constructor makes the edit's own
 * panel transparent and reserves space on the left; paintEvent then draws background, focus
 * outline and magnifying glass before QLineEdit adds the text on top. The glass is a static
 * function, so other widgets can draw it too.
 */
#include "browse/SearchField.h"

#include "model/Palette.h"
#include "ui/Shapes.h"
#include "ui/Theme.h"

#include <QPainter>

namespace quillo::browse {

namespace {

constexpr int kHeight = 30;
constexpr int kWidth = 240;
constexpr qreal kCornerRadius = 9;
constexpr int kSymbolSide = 13;
constexpr int kSymbolInset = 9;

} // namespace

SearchField::SearchField(QWidget *parent) : QLineEdit(parent)
{
    setPlaceholderText(QStringLiteral("Search"));
    setAccessibleName(QStringLiteral("Search"));
    setClearButtonEnabled(true);
    setFrame(false);
    setFont(ui::Theme::font(ui::TextStyle::body));
    // The text starts 9 + 13 + 2 = 24 from the left, clear of the symbol; changing the symbol's
    // size or inset moves it along.
    setTextMargins(kSymbolInset + kSymbolSide + 2, 0, 4, 0);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The native macOS focus ring is off because paintEvent strokes its own outline.
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // The field paints its own rounded background; the line edit's panel stays clear. Only
    // this role is set, so the text colors still follow the application's appearance.
    QPalette clear;
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
}

QSize SearchField::sizeHint() const
{
    return QSize(kWidth, kHeight);
}

void SearchField::paintSymbol(QPainter &painter, const QRectF &rect, const QColor &color)
{
    const qreal side = qMin(rect.width(), rect.height());
    const QRectF square(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // The stroke scales with the symbol, 1.43 at a side of 13 and 4.4 at 40, but never gets
    // thinner than 1.2.
    painter.setPen(QPen(color, qMax<qreal>(1.2, side * 0.11), Qt::SolidLine, Qt::RoundCap));
    const QRectF lens(square.left() + side * 0.06, square.top() + side * 0.06, side * 0.6, side * 0.6);
    painter.drawEllipse(lens);
    // The handle leaves the lens at its lower right, at 45 degrees.
    const QPointF start = lens.center() + QPointF(lens.width(), lens.height()) * 0.5 * 0.7071;
    painter.drawLine(start, square.bottomRight() - QPointF(side * 0.06, side * 0.06));
    painter.restore();
}

void SearchField::paintEvent(QPaintEvent *event)
{
    {
        // The inner block destroys this painter before QLineEdit::paintEvent opens its own; two
        // painters must not be active on one widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = ui::Theme::isDark(this);
        const QRectF field = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = ui::continuousRoundedRect(field, kCornerRadius);
        painter.fillPath(shape, model::Palette::groupedBackground().resolved(dark));
        if (hasFocus())
            painter.strokePath(shape, QPen(palette().color(QPalette::Highlight), 1.5));
        // Dividing by 2.0 keeps the half: (30 - 13) / 2.0 is 8.5, which centers the symbol
        // exactly.
        paintSymbol(painter, QRectF(kSymbolInset, (height() - kSymbolSide) / 2.0, kSymbolSide, kSymbolSide),
                    ui::Theme::secondaryText(palette()));
    }
    QLineEdit::paintEvent(event);
}

} // namespace quillo::browse
