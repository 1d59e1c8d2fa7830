/*
 * Draws a large card that starts a new note or task, and works out how tall it must be for its
 * text. Title, decoration symbol and gradient are fixed at construction, while the background
 * follows the light or dark theme at each paint. Painting runs from back to front inside a clip
 * with the card's rounded shape, with the focus ring added after the clip is lifted.
 */
#include "browse/CreateCard.h"

#include "ui/Icons.h"
#include "ui/Shapes.h"
#include "ui/TextLine.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QPainter>

namespace quillo::browse {

namespace {

constexpr qreal kPadding = 20;
constexpr qreal kPlusCircle = 48;
// Counts in the height hint alone; paintContent sets the circle from the top and the text from the
// bottom, and the gap is what is left between them.
constexpr qreal kMinimumGap = 28;
constexpr qreal kCornerRadius = 28;
constexpr qreal kDecorationSize = 96;
constexpr qreal kDecorationOffset = 18;
constexpr qreal kDecorationAngle = -12;

QFont createFont()
{
    return ui::Theme::font(ui::TextStyle::subheadline, QFont::Medium);
}

QFont titleFont()
{
    return ui::Theme::font(ui::TextStyle::title2, QFont::Bold);
}

} // namespace

CreateCard::CreateCard(const QString &title, const QString &decoration,
                       const model::PaletteGradient &gradient, QWidget *parent)
    : PressableButton(parent), m_title(title), m_decoration(decoration), m_gradient(gradient)
{
    setAccessibleName(QStringLiteral("Create ") + title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
}

QSize CreateCard::sizeHint() const
{
    // Padding, circle and gap make 40 + 48 + 28 = 116, so the card grows past its minimum of 176
    // once the two lines of text need more than 60.
    const qreal content =
        kPlusCircle + kMinimumGap + ui::lineHeight(createFont()) + ui::lineHeight(titleFont());
    return QSize(220, qMax(minimumCardHeight, qCeil(content + 2 * kPadding)));
}

QSize CreateCard::minimumSizeHint() const
{
    return QSize(120, sizeHint().height());
}

void CreateCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    PressableButton::changeEvent(event);
}

void CreateCard::paintContent(QPainter &painter)
{
    const QRectF card(rect());
    const QPainterPath shape = ui::continuousRoundedRect(card, kCornerRadius);
    const bool dark = ui::Theme::isDark(this);

    // Paired with the last restore, so the clip, pen and brush set below don't reach the focus
    // ring.
    painter.save();
    painter.setClipPath(shape);
    painter.fillPath(shape, model::Palette::inkGradient(dark).on(card));

    // The decoration: tilted about its own centre, then pushed past the corner.
    const QRectF decoration(card.right() - kDecorationSize, card.bottom() - kDecorationSize, kDecorationSize,
                            kDecorationSize);
    painter.save();
    // The origin moves to the symbol's shifted centre so that the rotation turns it in place. On a
    // card of 220 by 176 the centre goes from 172, 128 to 190, 146; before the tilt the square
    // then reaches 18 past both edges, and the clip cuts that off.
    painter.translate(decoration.center() + QPointF(kDecorationOffset, kDecorationOffset));
    painter.rotate(kDecorationAngle);
    const QRectF centred(-kDecorationSize / 2, -kDecorationSize / 2, kDecorationSize, kDecorationSize);
    painter.setOpacity(0.45);
    ui::Icons::paintFilled(painter, m_decoration, centred, QBrush(m_gradient.on(centred)));
    // Ends the shift, the tilt and the 0.45 opacity before the plus is drawn.
    painter.restore();

    // The plus on its gradient circle.
    const QRectF content = card.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QRectF circle(content.topLeft(), QSizeF(kPlusCircle, kPlusCircle));
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_gradient.on(circle));
    painter.drawEllipse(circle);
    const qreal plus = ui::Theme::pixelSize(ui::TextStyle::title3) + 3;
    ui::Icons::paint(painter, QStringLiteral("plus"),
                     QRectF(circle.center() - QPointF(plus / 2, plus / 2), QSizeF(plus, plus)), Qt::white,
                     ui::Icons::Weight::semibold);

    // "Create" and the title, from the bottom of the content up.
    const QFont big = ui::shrunkToFit(titleFont(), m_title, content.width(), 0.7);
    const qreal titleHeight = ui::lineHeight(big);
    const QRectF titleRect(content.left(), content.bottom() - titleHeight, content.width(), titleHeight);
    const qreal createHeight = ui::lineHeight(createFont());
    // Stands directly on the title's box, so "Create" moves down with it when a long title gets a
    // smaller font.
    const QRectF createRect(content.left(), titleRect.top() - createHeight, content.width(), createHeight);
    QColor white(Qt::white);
    painter.setFont(big);
    painter.setPen(white);
    ui::drawOneLine(painter, titleRect, m_title, Qt::AlignLeading | Qt::AlignVCenter);
    // Changed after the title is drawn, which leaves the title opaque and "Create" slightly
    // fainter.
    white.setAlphaF(0.9f);
    painter.setFont(createFont());
    painter.setPen(white);
    ui::drawOneLine(painter, createRect, QStringLiteral("Create"), Qt::AlignLeading | Qt::AlignVCenter);
    painter.restore();

    if (showsFocusRing())
        paintFocusRing(painter,
                       ui::continuousRoundedRect(card.adjusted(1.5, 1.5, -1.5, -1.5), kCornerRadius - 1.5));
}

} // namespace quillo::browse
