/*
 * Paints a rounded card with a symbol beside wrapped text, and derives its height from its width.
 * heightForWidth() and paintEvent() both measure through textWidth() and layoutText(), so the
 * height asked of the layout is the one the painted text needs.
 */
#include "browse/NoRecentNotesCard.h"

#include "model/Palette.h"
#include "ui/Icons.h"
#include "ui/Shapes.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace quillo::browse {

namespace {

const QString kInvitation =
    QStringLiteral("Your notes will appear here. Tap Create to start writing in English, Sgaw or Myanmar.");

} // namespace

NoRecentNotesCard::NoRecentNotesCard(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(kInvitation);
}

int NoRecentNotesCard::heightForWidth(int width) const
{
    const qreal textHeight = layoutText(textWidth(width)).height();
    // The taller of symbol and text decides, with the padding of 18 above and below: a text 40
    // high beside a lower symbol gives 76.
    return qCeil(qMax<qreal>(symbolSide(), textHeight) + 2 * padding);
}

void NoRecentNotesCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    const bool dark = ui::Theme::isDark(this);
    painter.fillPath(ui::continuousRoundedRect(QRectF(rect()), cornerRadius),
                     model::Palette::groupedBackground().resolved(dark));
    const QRectF content = QRectF(rect()).adjusted(padding, padding, -padding, -padding);
    const qreal side = symbolSide();
    ui::Icons::paint(painter, QStringLiteral("square.and.pencil"),
                     QRectF(content.left(), content.center().y() - side / 2, side, side),
                     model::Palette::accent().resolved(dark));
    const QRectF text = layoutText(textWidth(width()));
    painter.setFont(ui::Theme::font(ui::TextStyle::subheadline));
    painter.setPen(ui::Theme::secondaryText(palette()));
    painter.drawText(QRectF(content.left() + side + spacing, content.center().y() - text.height() / 2,
                            text.width(), text.height()),
                     Qt::AlignLeading | Qt::AlignVCenter | Qt::TextWordWrap, kInvitation);
}

qreal NoRecentNotesCard::symbolSide()
{
    return ui::Theme::pixelSize(ui::TextStyle::title2) + 5;
}

qreal NoRecentNotesCard::textWidth(int width)
{
    // What is left beside the symbol: with a symbol of 27, a card 500 wide leaves 500 - 36 - 27 -
    // 14 = 423. The floor of 40 keeps a very narrow card from asking for a negative width.
    return qMax<qreal>(40, width - 2 * padding - symbolSide() - spacing);
}

QRectF NoRecentNotesCard::layoutText(qreal width)
{
    const QFontMetricsF metrics(ui::Theme::font(ui::TextStyle::subheadline));
    // The height of 10000 is only room to wrap in; the result is the box the text really takes.
    // Font and wrapping must match those in paintEvent(), or the text would not fit the height.
    return metrics.boundingRect(QRectF(0, 0, width, 10000), Qt::AlignLeading | Qt::TextWordWrap, kInvitation);
}

} // namespace quillo::browse
