/*
 * Draws the tile for one kind of new note and maps each kind to its symbol or letter and its
 * colour. The tile stores just its kind and a width flag; badge, title and colours are looked up
 * again at each paint, so a palette change needs no more than a repaint. Painting goes from back
 * to front: background, tinted icon square, symbol or letter, title, and last the focus ring.
 */
#include "browse/ActionTile.h"

#include "model/Palette.h"
#include "ui/Icons.h"
#include "ui/Shapes.h"
#include "ui/TextLine.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QPainter>

namespace quillo::browse {

namespace {

constexpr qreal kPadding = 16;
constexpr qreal kIconTile = 46;
constexpr qreal kIconTileRadius = 14;
constexpr qreal kCornerRadius = 26;
constexpr qreal kSymbolSize = 22;
constexpr int kLetterSize = 24;

QFont titleFont()
{
    return ui::Theme::font(ui::TextStyle::subheadline, QFont::DemiBold);
}

} // namespace

// One of symbolName and letter is filled for each kind, and paintContent takes its branch by
// testing symbolName alone. The return after the switch covers a value outside the enumerators and
// falls back to the look of a plain note.
KindBadge kindBadge(NewNoteKind kind, bool dark)
{
    using model::Palette::coral;
    using model::Palette::skyBlue;
    const QColor accent = model::Palette::accent().resolved(dark);
    switch (kind) {
    case NewNoteKind::note:
        return {QStringLiteral("doc.text"), {}, accent};
    case NewNoteKind::todo:
        return {QStringLiteral("checklist"), {}, coral()};
    case NewNoteKind::lined:
        return {QStringLiteral("line.3.horizontal"), {}, skyBlue()};
    case NewNoteKind::grid:
        return {QStringLiteral("squareshape.split.3x3"), {}, coral()};
    case NewNoteKind::dotted:
        return {QStringLiteral("circle.grid.3x3"), {}, accent};
    case NewNoteKind::karen:
        return {{}, QString(QChar(0x1000)), coral()};
    case NewNoteKind::myanmar:
        return {{}, QString(QChar(0x1019)), skyBlue()};
    }
    return {QStringLiteral("doc.text"), {}, accent};
}

ActionTile::ActionTile(NewNoteKind kind, bool fillsWidth, QWidget *parent)
    : PressableButton(parent), m_kind(kind), m_fillsWidth(fillsWidth)
{
    setAccessibleName(QStringLiteral("New ") + title(kind));
    setSizePolicy(fillsWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize ActionTile::sizeHint() const
{
    return QSize(tileHeight, tileHeight);
}

QSize ActionTile::minimumSizeHint() const
{
    // A tile that fills its column may shrink to 80 wide, below its hint of 128; a fixed one keeps
    // 128 as its minimum.
    return QSize(m_fillsWidth ? 80 : tileHeight, tileHeight);
}

void ActionTile::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    PressableButton::changeEvent(event);
}

void ActionTile::paintContent(QPainter &painter)
{
    const QRectF tile(rect());
    const bool dark = ui::Theme::isDark(this);
    painter.fillPath(ui::continuousRoundedRect(tile, kCornerRadius),
                     model::Palette::groupedBackground().resolved(dark));

    const QRectF content = tile.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const KindBadge badge = kindBadge(m_kind, dark);
    const QRectF iconTile(content.topLeft(), QSizeF(kIconTile, kIconTile));
    QColor wash = badge.color;
    wash.setAlphaF(0.14f);
    painter.fillPath(ui::continuousRoundedRect(iconTile, kIconTileRadius), wash);
    if (!badge.symbolName.isEmpty()) {
        // The centre of the 46 square lies 23 from its edges, so the 22 symbol runs from 12 to 34
        // on both axes.
        const QRectF symbol(iconTile.center() - QPointF(kSymbolSize / 2, kSymbolSize / 2),
                            QSizeF(kSymbolSize, kSymbolSize));
        ui::Icons::paint(painter, badge.symbolName, symbol, badge.color, ui::Icons::Weight::semibold);
    } else {
        QFont letter = ui::Theme::font(ui::TextStyle::body, QFont::Bold);
        // Replaces the size that came with the body style, so the letter is 24 pixels high in its
        // fixed square whatever that style gives.
        letter.setPixelSize(kLetterSize);
        painter.setFont(letter);
        painter.setPen(badge.color);
        painter.drawText(iconTile, Qt::AlignCenter, badge.letter);
    }

    const QString text = title(m_kind);
    const QFont font = ui::shrunkToFit(titleFont(), text, content.width(), 0.8);
    // Measured from the fitted font, not from titleFont(), because the title's box is set up from
    // the bottom of the content by this height.
    const qreal height = ui::lineHeight(font);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    ui::drawOneLine(painter, QRectF(content.left(), content.bottom() - height, content.width(), height), text,
                    Qt::AlignLeading | Qt::AlignVCenter);

    // Inset and corner radius shrink by the same 1.5, which keeps the ring parallel to the tile's
    // edge round the corners.
    if (showsFocusRing())
        paintFocusRing(painter,
                       ui::continuousRoundedRect(tile.adjusted(1.5, 1.5, -1.5, -1.5), kCornerRadius - 1.5));
}

} // namespace quillo::browse
