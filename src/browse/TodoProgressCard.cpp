/*
 * Builds the texts of the to-do progress card and paints it by hand. setProgress stores the two
 * counts, rebuilds the accessible name and schedules a repaint; paintContent derives the texts and
 * the bar's fraction from those counts on every paint. Title and subtitle are placed downward from
 * the top edge, percentage and bar upward from the bottom edge. sizeHint adds up the same
 * constants and line heights, so a change to the layout has to be made in both.
 */
#include "browse/TodoProgressCard.h"

#include "model/Palette.h"
#include "ui/Shapes.h"
#include "ui/StripedProgressBar.h"
#include "ui/TextLine.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QPainter>

namespace quillo::browse {

namespace {

constexpr qreal kPadding = 20;
constexpr qreal kSpacing = 12;
constexpr qreal kTitleSpacing = 4;
constexpr qreal kBarHeight = 22;
constexpr qreal kCornerRadius = 28;

QFont titleFont()
{
    return ui::Theme::font(ui::TextStyle::title3, QFont::DemiBold);
}
QFont subtitleFont()
{
    return ui::Theme::font(ui::TextStyle::subheadline);
}
QFont percentFont()
{
    return ui::Theme::font(ui::TextStyle::headline);
}

} // namespace

int percentDone(int done, int total)
{
    if (total <= 0)
        return 0;
    // Integer form of round(100 × done / total) with halves away from zero.
    const qint64 numerator = 200 * qint64(done);
    // Integer division truncates toward zero, so the half is added with the numerator's sign: 3 of
    // 8 gives (600 + 8) / 16 = 38, and -3 of 8 gives -608 / 16 = -38.
    const qint64 sign = numerator < 0 ? -1 : 1;
    return int((numerator + sign * total) / (2 * qint64(total)));
}

QString todoProgressTitle(int total)
{
    return total != 0 ? QStringLiteral("Your To-Dos") : QStringLiteral("Plan Your Day");
}

QString todoProgressSubtitle(int done, int total)
{
    if (total == 0)
        return QStringLiteral("Create a task list to track progress");
    return QString::number(done) + QStringLiteral(" of ") + QString::number(total) +
           QStringLiteral(" tasks done");
}

QString todoProgressPercentText(int done, int total)
{
    return QString::number(percentDone(done, total)) + QStringLiteral("% Done");
}

TodoProgressCard::TodoProgressCard(QWidget *parent) : PressableButton(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    // Gives the card its accessible name for the empty state before any counts arrive.
    setProgress(0, 0);
}

void TodoProgressCard::setProgress(int done, int total)
{
    m_done = done;
    m_total = total;
    // The card is one element for assistive technology: all its texts in reading order.
    setAccessibleName(todoProgressTitle(total) + QStringLiteral(", ") + todoProgressSubtitle(done, total) +
                      QStringLiteral(", ") + todoProgressPercentText(done, total));
    update();
}

QSize TodoProgressCard::sizeHint() const
{
    // Of the four spacings, three are the free room between subtitle and bar (36) and one is the
    // gap between bar and percentage (12).
    const qreal content = ui::lineHeight(titleFont()) + kTitleSpacing + ui::lineHeight(subtitleFont()) +
                          3 * kSpacing + kSpacing + kBarHeight + ui::lineHeight(percentFont());
    return QSize(220, qCeil(content + 2 * kPadding));
}

QSize TodoProgressCard::minimumSizeHint() const
{
    // Only the width may shrink below the hint; with less height the bar, which hangs from the
    // bottom edge, would move up towards the subtitle.
    return QSize(120, sizeHint().height());
}

void TodoProgressCard::changeEvent(QEvent *event)
{
    // The colors are looked up from the palette while painting, so a repaint is enough to follow a
    // theme change.
    if (event->type() == QEvent::PaletteChange)
        update();
    PressableButton::changeEvent(event);
}

void TodoProgressCard::paintContent(QPainter &painter)
{
    const QRectF card(rect());
    const bool dark = ui::Theme::isDark(this);
    const QPainterPath shape = ui::continuousRoundedRect(card, kCornerRadius);
    painter.fillPath(shape, model::Palette::groupedBackground().resolved(dark));

    const QRectF content = card.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QColor primary = palette().color(QPalette::WindowText);
    const QColor secondary = ui::Theme::secondaryText(palette());
    const Qt::Alignment leading = Qt::AlignLeading | Qt::AlignVCenter;

    qreal y = content.top();
    const qreal titleHeight = ui::lineHeight(titleFont());
    painter.setFont(titleFont());
    painter.setPen(primary);
    ui::drawOneLine(painter, QRectF(content.left(), y, content.width(), titleHeight),
                    todoProgressTitle(m_total), leading);
    y += titleHeight + kTitleSpacing;
    const qreal subtitleHeight = ui::lineHeight(subtitleFont());
    painter.setFont(subtitleFont());
    painter.setPen(secondary);
    ui::drawOneLine(painter, QRectF(content.left(), y, content.width(), subtitleHeight),
                    todoProgressSubtitle(m_done, m_total), leading);

    // The bar and the percentage sit at the bottom; the flexible space takes the rest.
    const qreal percentHeight = ui::lineHeight(percentFont());
    // Measured from the bottom edge, so any extra height widens the gap above the bar.
    const QRectF percentRect(content.left(), content.bottom() - percentHeight, content.width(),
                             percentHeight);
    const QRectF barRect(content.left(), percentRect.top() - kSpacing - kBarHeight, content.width(),
                         kBarHeight);
    // The bar's paint call receives only a size, so the origin is moved to the bar's corner and
    // restored before the percentage is drawn in card coordinates.
    painter.save();
    painter.translate(barRect.topLeft());
    ui::StripedProgressBar::paint(painter, barRect.size(), m_total > 0 ? double(m_done) / m_total : 0.0,
                                  dark);
    painter.restore();
    painter.setFont(percentFont());
    painter.setPen(primary);
    ui::drawOneLine(painter, percentRect, todoProgressPercentText(m_done, m_total), leading);

    // The ring's path is inset by 1.5 and its radius is reduced by the same amount, to 26.5, so
    // its corners stay parallel to the card's.
    if (showsFocusRing())
        paintFocusRing(painter,
                       ui::continuousRoundedRect(card.adjusted(1.5, 1.5, -1.5, -1.5), kCornerRadius - 1.5));
}

} // namespace quillo::browse
