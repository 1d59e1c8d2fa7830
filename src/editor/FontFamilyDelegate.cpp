/*
 * Paints each row of a font list from the model's display text and font, taking colours from the
 * view's palette and theme. Every row has the same fixed height, and the name is placed by the
 * height of its capitals, so typefaces with very different metrics still line up.
 */
#include "editor/FontFamilyDelegate.h"

#include "ui/Shapes.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quillo::editor {

QSize FontFamilyDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Rows span the view's width by themselves; a small width keeps the first row's
    // name from widening the list.
    return QSize(1, rowHeight);
}

void FontFamilyDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    const QWidget *view = option.widget;
    const bool dark = ui::Theme::isDark(view);
    const bool current = option.state & QStyle::State_HasFocus;
    const bool hovered = option.state & QStyle::State_MouseOver;
    const QPalette::ColorGroup group =
        (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The fill is inset by half the text's padding, 8 on each side, so the name starts 8 inside
    // it. One unit off the top and bottom leaves a gap of 2 between neighbouring fills.
    const QRectF highlight =
        QRectF(option.rect).adjusted(horizontalPadding / 2, 1, -horizontalPadding / 2, -1);
    // The current row wins over hovering, so the pointer does not change its fill.
    if (current) {
        painter->fillPath(ui::continuousRoundedRect(highlight, 6),
                          option.palette.color(group, QPalette::Highlight));
    } else if (hovered) {
        painter->fillPath(ui::continuousRoundedRect(highlight, 6),
                          dark ? QColor(255, 255, 255, 22) : QColor(0, 0, 0, 14));
    }

    const QString family = index.data(Qt::DisplayRole).toString();
    const QFont font = qvariant_cast<QFont>(index.data(Qt::FontRole));
    const QFontMetricsF metrics(font);
    const QRectF textRect = QRectF(option.rect).adjusted(horizontalPadding, 0, -horizontalPadding, 0);
    // Centre the capitals, whatever the family's line metrics: symbol and script
    // fonts often have very tall ascents.
    const qreal capHeight = metrics.capHeight() > 0 ? metrics.capHeight() : metrics.ascent() * 0.7;
    // drawText places the baseline at this y. In a row from 0 to 28 with capitals 10 high, it is
    // 14 + 5 = 19, so they span 9 to 19 around the middle.
    const qreal baseline = std::round(textRect.center().y() + capHeight / 2);
    painter->setFont(font);
    painter->setPen(option.palette.color(group, current ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QPointF(textRect.left(), baseline),
                      metrics.elidedText(family, Qt::ElideRight, textRect.width()));
    painter->restore();
}

} // namespace quillo::editor
